/*
 * Drives the meter's device window: it fills the Readings and Settings trees, turns a selected
 * node into a page index, and builds that page's frame, with one table behind both steps. Nodes
 * the connected model lacks are taken out after the trees are built, so page indices stay the same
 * for both models. A register reply reaches the page on show only when its length fits its block.
 * Replies for the general block also refresh what depends on the wiring.
 */
#include "frmQuorva.h"

#include "cstQuorva.h"
#include "frmQC_Readings.h"
#include "frmQC_Settings.h"
#include "frmQuorvaForm.h"
#include "frmQuorvaPage.h"
#include "glbQuorvaDecode.h"

#include <QPushButton>
#include <QTreeWidget>

#include <stdexcept>

using namespace cstQuorva;

namespace {

constexpr auto R = TPageTree::Readings;
constexpr auto S = TPageTree::Settings;

// Gives every page class the same plain function signature, so that its address can stand in the
// table below.
template <class Page> TFrameQuorvaPage* Make(TQuorvaPageOwner& owner)
{
    return new Page(owner);
}

// The first column is the page index; the last one, where present, is the parent node. Index 4,
// for example, is the voltage spectrum under Harmonics. The trees below use the same Node
// constants, so a node's text and its row cannot drift apart.
const TQuorvaPageRow PageTable[] = {
    { 0, &Make<TFrameQC_Base>, R, Node::RealTimeMetering },
    { 1, &Make<TFrameQC_DIDO>, R, Node::DigitalIO },
    { 2, &Make<TFrameQC_RTEnergy>, R, Node::Energy },
    { 3, &Make<TFrameQC_THD_total>, R, Node::Thd, Node::Harmonics },
    { 4, &Make<TFrameQC_THD_V>, R, Node::VoltageSpectrum, Node::Harmonics },
    { 5, &Make<TFrameQC_THD_I>, R, Node::CurrentSpectrum, Node::Harmonics },
    { 6, &Make<TFrameQC_PhaseAngle>, R, Node::PhaseAngles },
    { 7, &Make<TFrameQC_MaxMin>, R, Node::MaxAndMin },
    { 8, &Make<TFrameQC_Alarm>, R, Node::AlarmLog },
    { 9, &Make<TFrameQC_MeterInfo>, R, Node::DeviceInformation },
    { 10, &Make<TFrameQC_BaseSettings>, S, Node::General },
    { 11, &Make<TFrameQC_AlarmSettings>, S, Node::Alarm },
};

struct TTreeNode {
    const char* Text;
    std::initializer_list<const char*> Children;
};

const TTreeNode ReadingsTree[] = {
    { Node::RealTimeMetering, {} },
    { Node::DigitalIO, {} },
    { Node::Energy, {} },
    { Node::Harmonics, { Node::Thd, Node::VoltageSpectrum, Node::CurrentSpectrum } },
    { Node::PhaseAngles, {} },
    { Node::MaxAndMin, {} },
    { Node::AlarmLog, {} },
    { Node::DeviceInformation, {} },
};
const TTreeNode SettingsTree[] = { { Node::General, {} }, { Node::Alarm, {} } };

// What only the Quorva-S offers, removed by contained text on the other model.
const char* const QuorvaSOnlyReadings[] = { Node::Spectrum, Node::MaxAndMin, Node::AlarmLog };
const char* const QuorvaSOnlySettings[] = { Node::Alarm };

// Building an item with its parent both appends it and hands it over to that parent, so clearing
// the tree also deletes the items made here.
void BuildTree(QTreeWidget* tree, std::span<const TTreeNode> nodes)
{
    for (const TTreeNode& node : nodes) {
        auto* item = new QTreeWidgetItem(tree, { QString::fromLatin1(node.Text) });
        for (const char* child : node.Children)
            new QTreeWidgetItem(item, { QString::fromLatin1(child) });
    }
}

} // namespace

std::span<const TQuorvaPageRow> QuorvaPageTable()
{
    return PageTable;
}

TFormQuorva::TFormQuorva(TFormDeviceLogic& owner)
    : TFamilyDeviceUI(owner, "the Quorva device window needs a Quorva logic form")
{
    setObjectName(QStringLiteral("FormQuorva"));
}

TFormQuorva::~TFormQuorva() = default;

void TFormQuorva::BuildPageTrees()
{
    TreeViewData->clear();
    TreeViewSettings->clear();
    BuildTree(TreeViewData, ReadingsTree);
    BuildTree(TreeViewSettings, SettingsTree);
    // Model index 1 keeps the full trees; any other index loses the nodes listed above.
    if (QuorvaForm().ModelIndex != 1) {
        for (const char* text : QuorvaSOnlyReadings)
            DeleteTreeNodes(TreeViewData, QString::fromLatin1(text), false);
        for (const char* text : QuorvaSOnlySettings)
            DeleteTreeNodes(TreeViewSettings, QString::fromLatin1(text), false);
    }
}

void TFormQuorva::SelectFirstPages()
{
    // The page must be selected first, because the page reads are chosen by the page on show.
    TFormDeviceUI::SelectFirstPages();
    if (IsConnectionRunning())
        QuorvaForm().QueueIdentifyAndPageReads();
}

QWidget* TFormQuorva::CreatePageFrame(int index)
{
    return CreatePageFromTable<TFrameQuorvaPage>(std::span<const TQuorvaPageRow>(PageTable), index, PageOwner());
}

void TFormQuorva::TreeViewDataChange(QTreeWidgetItem* node)
{
    ShowReadingsNodePage(node, TreePageIndex(node, R));
}

void TFormQuorva::TreeViewSettingsChange(QTreeWidgetItem* node)
{
    ShowSettingsNodePage(node, TreePageIndex(node, S));
}

// Just the rows of the given tree are compared, so a Settings node cannot pick a Readings page.
int TFormQuorva::TreePageIndex(const QTreeWidgetItem* node, TPageTree tree)
{
    // A group node ("Harmonics") keeps the page on show.
    return NodePageIndex(std::span<const TQuorvaPageRow>(PageTable), node,
        [tree](const TQuorvaPageRow& row) { return row.Tree == tree; });
}

void TFormQuorva::PageFrameCreated()
{
    TFormDeviceUI::PageFrameCreated();
    // A frame just built has seen no earlier reply, so it takes the wiring from the form's stored
    // field.
    ApplyWiringVisibility();
}

void TFormQuorva::UpdatePageEnabling()
{
    if (TFrameQuorvaPage* page = Page())
        page->UpdatePageEnabling(IsConnectionRunning());
}

void TFormQuorva::ApplyWiringVisibility()
{
    if (TFrameQuorvaPage* page = Page())
        page->ApplyWiring(QuorvaForm().LineToLineWiring);
}

// BlockCount gives 0 for a start address the reply table does not list, so words from such an
// address are dropped. A reply at 0x0100 passes with 19 words and is ignored with 18.
void TFormQuorva::HandleRegisterReply(std::uint16_t startAddr, const QList<std::uint16_t>& values)
{
    // Only a block of exactly its register count is shown.
    if (Quorva::BlockCount(startAddr) != values.size())
        return;
    if (TFrameQuorvaPage* page = Page()) {
        page->ShowRegisterReply(startAddr, values);
        // Settings pages show what was read, replacing unsent edits.
        if (startAddr == 0x0100 || startAddr == 0x0113 || startAddr == 0x0330)
            page->LoadSettings();
    }
    // The wiring is word 3 of this block, so no other reply can change it.
    if (startAddr == 0x0100)
        ApplyWiringVisibility();
}
