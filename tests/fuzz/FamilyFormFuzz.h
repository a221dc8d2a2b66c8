#pragma once

// One meter family's logic form fed a sequence of replies as the scheduler hands them over: register
// blocks of the family's own map (or of any start and count), the answer the request in flight asks
// for, coils, inputs, write acknowledgements, exceptions and failures, each followed by the end of its
// exchange. The input's first bytes choose
// the model, a serial or network line, whether a logging cycle is open with which items, and whether
// the real device window is built; with the window, some steps select a page of its trees as a click
// would, so the pages' own decoding runs as well.

#include "FuzzSupport.h"

#include "Clock.h"
#include "DeviceConnection.h"
#include "frmDeviceLogic.h"
#include "frmDeviceUI.h"
#include "glbReplyDispatch.h"

#include <QStringList>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace FamilyFuzz {

class Connection : public TDeviceConnection {
public:
    QString Name() const override { return QStringLiteral("Line 1"); }
    bool IsNetworkConnection() const override { return Network; }
    bool IsRunning() const override { return true; }
    void ResetNetworkLink() override { }
    bool Network = false;
};

// What the device factory does when the meter turns out to be another model of the family; a form
// kept without a window stays so (HoldDeviceWindow).
inline void ApplyModel(TFormDeviceLogic& form, int detected)
{
    form.FreeDeviceWindow();
    if (detected >= 0)
        form.ModelIndex = detected;
    form.ModelChangePending = false;
    form.CreateDeviceWindowFrame();
}

// Pauses the form takes pass on this clock without waiting.
inline void UseManualClock()
{
    static ManualClock clock;
    Clock::Install(&clock);
}

// The blocks of a family's reply table, with their first two word counts.
template <class TReply> std::vector<TFuzzBlock> BlocksOf(std::span<const TReplyRow<TReply>> table)
{
    std::vector<TFuzzBlock> blocks;
    for (const TReplyRow<TReply>& row : table)
        blocks.push_back({ row.Start, row.Counts[0], row.Counts[1] });
    return blocks;
}

inline void Initialize()
{
    EnsureFuzzApplication();
    UseManualClock();
    TFormDeviceLogic::SetModelChangeHandler(ApplyModel);
}

// Every node of both trees of a window, in tree order.
inline std::vector<QTreeWidgetItem*> PageNodes(const TDeviceWindowParts& window)
{
    std::vector<QTreeWidgetItem*> nodes;
    for (QTreeWidget* tree : { window.TreeViewData, window.TreeViewSettings }) {
        if (!tree)
            continue;
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            nodes.push_back(*it);
    }
    return nodes;
}

// The form as the device factory makes it, attached to the line.
template <class TForm>
std::unique_ptr<TForm> Open(Connection& connection, int model, TDeviceWindowClass windowClass, bool withWindow)
{
    Initialize();
    ForgetFuzzQuestions();
    auto form = std::make_unique<TForm>(nullptr, model, std::move(windowClass));
    form->HoldDeviceWindow = !withWindow;
    form->FormCreate();
    form->DeviceAddress = 5;
    form->SetConnection(&connection);
    return form;
}

// What the loop needs of a form class beyond the connection's view: its window's trees (nullptr
// without a window), and the end of an open logging cycle or the start of one. A form class that is
// no logic form of the shared base gives its own.
template <class TForm> struct FormSteps;

template <> struct FormSteps<TFormDeviceLogic> {
    static TDeviceWindowParts* Window(TFormDeviceLogic& form)
    {
        return dynamic_cast<TFormDeviceUI*>(form.DeviceWindow);
    }
    static void ToggleLoggingCycle(TFormDeviceLogic& form)
    {
        if (form.IsMonitoringCycleOpen())
            form.EndMonitoringCycle();
        else if (form.LoggingEnabled)
            form.StartMonitoringCycle();
    }
};

// The start register and count of a read or write request text ("AA,FF,SH,SL,CH,CL,..."); false for
// any other request.
inline bool RequestBlock(const QString& command, std::uint8_t& function, std::uint16_t& start, int& count)
{
    const QStringList fields = command.split(QLatin1Char(','));
    if (fields.size() < 6)
        return false;
    int bytes[5];
    for (int i = 0; i < 5; ++i) {
        bool ok = false;
        bytes[i] = fields[i + 1].trimmed().toInt(&ok, 16);
        if (!ok)
            return false;
    }
    function = static_cast<std::uint8_t>(bytes[0]);
    start = static_cast<std::uint16_t>(bytes[1] << 8 | bytes[2]);
    count = bytes[3] << 8 | bytes[4];
    return true;
}

// Up to 64 exchanges, each a reply (or a click, or the end or start of a logging cycle) the input
// describes, each followed by the end of its exchange.
template <class TForm> void Steps(TForm& form, FuzzInput& in, std::span<const TFuzzBlock> blocks)
{
    auto words = [&in](int count) {
        QList<std::uint16_t> out;
        for (int i = 0; i < count && !in.Empty(); ++i)
            out << in.Word();
        return out;
    };
    auto bits = [&in](int count) {
        QList<bool> out;
        for (int i = 0; i < count && !in.Empty(); i += 8) {
            const std::uint8_t b = in.Byte();
            for (int k = 0; k < 8 && i + k < count; ++k)
                out << bool(b >> k & 1);
        }
        return out;
    };
    for (int exchange = 0; exchange < 64 && !in.Empty(); ++exchange) {
        QString command;
        if (!form.NextPriorityCommand(command))
            form.NextBackgroundCommand(command);
        const std::uint8_t kind = in.Byte();
        std::uint16_t start = in.Word();
        int count = in.Byte();
        if ((kind & 0x0F) < 4 && start < blocks.size()) {
            // A block of the family's map, so that most replies reach a decoder.
            const TFuzzBlock& block = blocks[start];
            start = block.Start;
            count = (count & 1) && block.OtherCount > 0 ? block.OtherCount : block.Count;
        }
        switch (kind & 0x0F) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
            form.DeliverRegisters(start, words(count));
            break;
        case 5:
            form.DeliverCoilStatus(start, bits(count));
            break;
        case 6:
            form.DeliverInputStatus(start, bits(count));
            break;
        case 7:
            form.DeliverWriteAck(start, static_cast<std::uint16_t>(count));
            break;
        case 8:
            form.DeliverException(static_cast<std::uint8_t>(count), start & 0xFF);
            break;
        case 9:
            form.DeliverOtherReply(static_cast<std::uint8_t>(count));
            break;
        case 10:
            form.CountResponseError(count & 1);
            break;
        case 11:
            // A click on a node of the window's trees.
            if (TDeviceWindowParts* window = FormSteps<TForm>::Window(form)) {
                const auto nodes = PageNodes(*window);
                if (!nodes.empty()) {
                    QTreeWidgetItem* node = nodes[start % nodes.size()];
                    node->treeWidget()->setCurrentItem(node);
                }
            }
            break;
        case 12:
            FormSteps<TForm>::ToggleLoggingCycle(form);
            break;
        case 13: {
            // The answer the request in flight asks for, whatever page or log it reads; its words
            // or bits come from the input.
            std::uint8_t function = 0;
            std::uint16_t at = 0;
            int asked = 0;
            if (!RequestBlock(command, function, at, asked))
                break;
            // Where the input says so, one word more or less than asked.
            asked = std::clamp(asked + (start % 3) - 1, 0, 125);
            if (function == 3 || function == 4)
                form.DeliverRegisters(at, words(asked));
            else if (function == 1)
                form.DeliverCoilStatus(at, bits(asked));
            else if (function == 2)
                form.DeliverInputStatus(at, bits(asked));
            else
                form.DeliverWriteAck(at, static_cast<std::uint16_t>(asked));
            break;
        }
        default:
            break;
        }
        form.ReplyFinished();
    }
}

// The form is let go of as the Device Manager lets it go: off its line, then freed.
template <class TForm> void Release(std::unique_ptr<TForm> form)
{
    form->SetConnection(nullptr);
    form.reset();
    // Whatever the form posted or left for later runs now, with the form gone.
    QCoreApplication::processEvents();
}

// The loop over a logic form of the shared base, then the form is let go of.
inline void Exchanges(std::unique_ptr<TFormDeviceLogic> form, FuzzInput& in, std::span<const TFuzzBlock> blocks)
{
    Steps(*form, in, blocks);
    Release(std::move(form));
}

// Mode byte: bit 7 network line, bit 6 device window, bit 5 logging cycle; the model is the byte
// modulo the number of models. With a logging cycle, the next byte chooses the logged items.
template <class TForm>
void Run(FuzzInput& in, int modelCount, TDeviceWindowClass windowClass, std::span<const TFuzzBlock> blocks)
{
    const std::uint8_t mode = in.Byte();
    Connection connection;
    connection.Network = mode & 0x80;
    auto form = Open<TForm>(connection, (mode & 0x1F) % modelCount, std::move(windowClass), mode & 0x40);
    if (mode & 0x20) {
        const std::uint32_t items = static_cast<std::uint32_t>(in.Byte()) << 8 | in.Byte();
        for (int k = 0; k < LogItemCount; ++k)
            form->LogItems[static_cast<std::size_t>(k)] = items >> (k % 16) & 1;
        form->LoggingEnabled = true;
        form->StartMonitoringCycle();
    }
    Exchanges(std::move(form), in, blocks);
}

} // namespace FamilyFuzz
