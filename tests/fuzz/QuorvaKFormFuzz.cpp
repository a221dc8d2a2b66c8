// The Quorva K logic form with its real device window: a sequence of replies of every kind the
// connection delivers (registers, coils, inputs, write acknowledgements, exceptions, failures), each
// followed by the end of its exchange, as the scheduler hands them over.

#include "FuzzSupport.h"

#include "Clock.h"
#include "DeviceConnection.h"
#include "frmQuorvaK.h"
#include "frmQuorvaKForm.h"
#include "glbQuorvaKDecode.h"

#include <memory>

namespace {

class FuzzConnection : public TDeviceConnection {
public:
    QString Name() const override { return QStringLiteral("Line 1"); }
    bool IsNetworkConnection() const override { return Network; }
    bool IsRunning() const override { return true; }
    void ResetNetworkLink() override { }
    bool Network = false;
};

// What the device factory does when the meter turns out to be another model of the family.
void ApplyModel(TFormDeviceLogic& form, int detected)
{
    form.FreeDeviceWindow();
    if (detected >= 0)
        form.ModelIndex = detected;
    form.ModelChangePending = false;
    form.CreateDeviceWindowFrame();
}

// Pauses the form takes (after an address change, for instance) pass on this clock without waiting.
void UseManualClock()
{
    static ManualClock clock;
    Clock::Install(&clock);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    EnsureFuzzApplication();
    UseManualClock();
    TFormDeviceLogic::SetModelChangeHandler(ApplyModel);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    EnsureFuzzApplication();
    UseManualClock();
    TFormDeviceLogic::SetModelChangeHandler(ApplyModel);
    FuzzInput in(data, size);
    const std::uint8_t mode = in.Byte();
    FuzzConnection connection;
    connection.Network = mode & 0x80;
    auto form = std::make_unique<TFormQuorvaKForm>(nullptr, mode % 5, DeviceWindowClassOf<TFormQuorvaK>());
    form->FormCreate();
    form->DeviceAddress = 5;
    form->SetConnection(&connection);
    const auto table = QuorvaKReplyTable();
    for (int exchange = 0; exchange < 64 && !in.Empty(); ++exchange) {
        QString command;
        if (!form->NextPriorityCommand(command))
            form->NextBackgroundCommand(command);
        const std::uint8_t kind = in.Byte();
        std::uint16_t start = in.Word();
        int count = in.Byte();
        if ((kind & 0x0F) < 4 && start < table.size()) {
            // A block of the family's table, so that most replies reach a decoder.
            const TQuorvaKReplyRow& row = table[start];
            start = row.Start;
            count = (count & 1) && row.OtherCount > 0 ? row.OtherCount : row.Count;
        }
        switch (kind & 0x0F) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4: {
            QList<std::uint16_t> words;
            for (int i = 0; i < count && !in.Empty(); ++i)
                words << in.Word();
            form->DeliverRegisters(start, words);
            break;
        }
        case 5:
        case 6: {
            QList<bool> bits;
            for (int i = 0; i < count && !in.Empty(); i += 8) {
                const std::uint8_t b = in.Byte();
                for (int k = 0; k < 8 && i + k < count; ++k)
                    bits << bool(b >> k & 1);
            }
            if ((kind & 0x0F) == 5)
                form->DeliverCoilStatus(start, bits);
            else
                form->DeliverInputStatus(start, bits);
            break;
        }
        case 7:
            form->DeliverWriteAck(start, static_cast<std::uint16_t>(count));
            break;
        case 8:
            form->DeliverException(static_cast<std::uint8_t>(count), start & 0xFF);
            break;
        case 9:
            form->DeliverOtherReply(static_cast<std::uint8_t>(count));
            break;
        case 10:
            form->CountResponseError(count & 1);
            break;
        default:
            break;
        }
        form->ReplyFinished();
    }
    form->SetConnection(nullptr);
    form.reset();
    // Whatever the form posted or left for later runs now, with the form gone.
    QCoreApplication::processEvents();
    return 0;
}
