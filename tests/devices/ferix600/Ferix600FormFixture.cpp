#include "Ferix600FormFixture.h"

#include "SmModbusRequest.h"
#include "frmDeviceUI.h"
#include "frmFerix600.h"

#include <algorithm>

QList<int> Ferix600FormFixture::ModelChanges;

namespace {

// What the device factory does when a meter identifies as another model: the window goes, the
// model of the family is taken, and the window is built again (not while the type is wrong).
void ApplyModel(TFormDeviceLogic& form, int detected)
{
    Ferix600FormFixture::ModelChanges.append(detected);
    form.FreeDeviceWindow();
    if (detected >= 0)
        form.ModelIndex = detected;
    form.ModelChangePending = false;
    form.CreateDeviceWindowFrame();
}

} // namespace

void Ferix600FormFixture::SetUp()
{
    TimeScope = std::make_unique<ClockScope>(Time);
    ModelChanges.clear();
    TFormDeviceLogic::SetModelChangeHandler(ApplyModel);
    Asked = std::make_unique<ScriptedPrompts>();
}

void Ferix600FormFixture::TearDown()
{
    Form.reset();
    TFormDeviceLogic::SetModelChangeHandler(nullptr);
    Asked.reset();
    TimeScope.reset();
}

void Ferix600FormFixture::Create(int modelIndex, int page)
{
    Page = page;
    Form = std::make_unique<TFormFerix600Form>(nullptr, modelIndex, [this](TFormDeviceLogic&) {
        auto window = std::make_unique<TestWindow>(Page);
        CurrentWindow = window.get();
        return window;
    });
    Form->FormCreate();
    Form->DeviceAddress = 5;
    Form->DeviceMemo = QStringLiteral("Feeder");
    Form->SetConnection(&Connection);
    Form->SetCaption(Form->DeviceCaption(Form->Caption()));
    LoadMeter();
}

void Ferix600FormFixture::CreateWithWindow(int modelIndex)
{
    Form = std::make_unique<TFormFerix600Form>(nullptr, modelIndex, DeviceWindowClassOf<TFormFerix600>());
    Form->DeviceAddress = 5;
    Form->DeviceMemo = QStringLiteral("Feeder");
    Form->SetConnection(&Connection);
    Form->FormCreate();
    Form->SetCaption(Form->DeviceCaption(Form->Caption()));
    LoadMeter();
}

void Ferix600FormFixture::LoadMeter()
{
    Sim.RemoveUnit(5);
    Log = Meter.ApplyTo(Sim, 5);
}

QString Ferix600FormFixture::Exchange()
{
    QString request;
    if (!Form->NextPriorityCommand(request))
        Form->NextBackgroundCommand(request);
    if (request.isEmpty()) {
        Form->ReplyFinished();
        return request;
    }
    Sent += request;
    QByteArray bytes;
    EXPECT_TRUE(HexTextToBytes(request, pvOldFormat, bytes)) << request.toStdString();
    QVector<SimFault> faults;
    const std::optional<QByteArray> answer = Sim.Serve(bytes, false, 0, &faults);
    const bool dropped = std::any_of(faults.begin(), faults.end(),
        [](const SimFault& f) { return f.Kind == SimFault::NoReply || f.Kind == SimFault::CloseSocket; });
    if (!answer || answer->size() < 3 || dropped) {
        Form->CountResponseError(true);
        Form->ReplyFinished();
        return request;
    }
    const QByteArray& r = *answer;
    const auto byte = [&r](int k) { return static_cast<std::uint8_t>(r.at(k)); };
    const int unit = byte(0);
    const int function = byte(1);
    // The connection drops replies from other addresses.
    if (unit != Form->DeviceAddress) {
        Form->ReplyFinished();
        return request;
    }
    if (function & 0x80) {
        Form->DeliverException(static_cast<std::uint8_t>(function & 0x7F), byte(2));
    } else if (function == 0x01 || function == 0x02) {
        const int count
            = static_cast<int>(static_cast<std::uint8_t>(bytes.at(4)) << 8 | static_cast<std::uint8_t>(bytes.at(5)));
        QList<bool> bits;
        for (int k = 0; k < count; ++k)
            bits += (byte(3 + k / 8) >> (k % 8) & 1) != 0;
        const auto first = static_cast<std::uint16_t>(
            static_cast<std::uint8_t>(bytes.at(2)) << 8 | static_cast<std::uint8_t>(bytes.at(3)));
        if (function == 0x01)
            Form->DeliverCoilStatus(first, bits);
        else
            Form->DeliverInputStatus(first, bits);
    } else if (function == 0x03) {
        QList<std::uint16_t> words;
        for (int k = 0; k < byte(2) / 2; ++k)
            words += static_cast<std::uint16_t>(byte(3 + 2 * k) << 8 | byte(4 + 2 * k));
        const auto first = static_cast<std::uint16_t>(
            static_cast<std::uint8_t>(bytes.at(2)) << 8 | static_cast<std::uint8_t>(bytes.at(3)));
        Form->DeliverRegisters(first, words);
    } else if (function == 0x10 && r.size() >= 6) {
        Form->DeliverWriteAck(
            static_cast<std::uint16_t>(byte(2) << 8 | byte(3)), static_cast<std::uint16_t>(byte(4) << 8 | byte(5)));
    } else {
        Form->DeliverOtherReply(static_cast<std::uint8_t>(function));
    }
    Form->ReplyFinished();
    return request;
}

QStringList Ferix600FormFixture::Drain(int limit)
{
    QStringList sent;
    while (limit-- > 0 && (!Form->PriorityQueue.isEmpty() || !Form->CommandQueue.isEmpty()))
        sent += Exchange();
    return sent;
}

void Ferix600FormFixture::Feed(std::uint16_t start, const QVector<std::uint16_t>& words)
{
    Form->DeliverRegisters(start, words);
}
