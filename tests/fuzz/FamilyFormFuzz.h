#pragma once

// One meter family's logic form fed a sequence of replies as the scheduler hands them over: register
// blocks of the family's own map (or of any start and count), coils, inputs, write acknowledgements,
// exceptions and failures, each followed by the end of its exchange. The input's first bytes choose
// the model, a serial or network line, whether a logging cycle is open with which items, and whether
// the real device window is built; with the window, some steps select a page of its trees as a click
// would, so the pages' own decoding runs as well.

#include "FuzzSupport.h"

#include "Clock.h"
#include "DeviceConnection.h"
#include "frmDeviceLogic.h"
#include "frmDeviceUI.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

// A register block the family decodes: its start and a word count it accepts (and another count, where
// the block has two forms; an odd count byte of the input picks that one).
struct TFuzzBlock {
    std::uint16_t Start;
    int Count;
    int OtherCount = 0;
};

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

inline void Initialize()
{
    EnsureFuzzApplication();
    UseManualClock();
    TFormDeviceLogic::SetModelChangeHandler(ApplyModel);
}

// Every node of both trees of the window, in tree order.
inline std::vector<QTreeWidgetItem*> PageNodes(TFormDeviceUI& window)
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

// Up to 64 exchanges, each a reply (or a click, or the end or start of a logging cycle) the input
// describes, then the form is let go of.
inline void Exchanges(std::unique_ptr<TFormDeviceLogic> form, FuzzInput& in, std::span<const TFuzzBlock> blocks)
{
    for (int exchange = 0; exchange < 64 && !in.Empty(); ++exchange) {
        QString command;
        if (!form->NextPriorityCommand(command))
            form->NextBackgroundCommand(command);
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
        case 11:
            // A click on a node of the window's trees.
            if (auto* window = dynamic_cast<TFormDeviceUI*>(form->DeviceWindow)) {
                const auto nodes = PageNodes(*window);
                if (!nodes.empty()) {
                    QTreeWidgetItem* node = nodes[start % nodes.size()];
                    node->treeWidget()->setCurrentItem(node);
                }
            }
            break;
        case 12:
            if (form->IsMonitoringCycleOpen())
                form->EndMonitoringCycle();
            else if (form->LoggingEnabled)
                form->StartMonitoringCycle();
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
