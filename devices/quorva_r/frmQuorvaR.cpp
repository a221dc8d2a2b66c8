/*
 * Runs the device window: two trees choose a page, and at most one page frame exists at a time. A
 * selected node is turned into a page index from its caption and ancestors, CreatePageFrame
 * replaces the frame through the page table, and the logic form (Owner) is asked to queue the
 * reads. Replies come back through the Handle methods, which pass them to the page on show and
 * then apply the window's own cases. The page index, connection state and command queue live in
 * Owner, so both classes must agree on them. The trees are built in the constructor but pruned for
 * the model only when TimerOnShow fires.
 */
#include "frmQuorvaR.h"

#include "Prompts.h"
#include "SettingsPageHold.h"
#include "cstQuorvaR.h"
#include "frmDevicePage.h"
#include "frmDeviceSettingsPage.h"
#include "frmDeviceUI.h"
#include "frmQR_AlarmSettings.h"
#include "frmQR_Energy.h"
#include "frmQR_Harmonics.h"
#include "frmQR_LogLists.h"
#include "frmQR_Readings.h"
#include "frmQR_Settings.h"
#include "frmQR_TimeEnergyZone.h"
#include "frmQR_Trend.h"
#include "frmQR_VEligibility.h"
#include "frmQR_VEligibilitySettings.h"
#include "frmQR_Wave.h"
#include "frmQuorvaRForm.h"
#include "frmQuorvaRPage.h"
#include "glbMain.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <cmath>

namespace {

template <class Page> TFrameQuorvaRPage* Make(TQuorvaRPageOwner& owner)
{
    return new Page(owner);
}

// The table stores plain function pointers, which cannot carry a page index, so the index is a
// template argument and each energy page gets its own function.
template <int Index> TFrameQuorvaRPage* MakeEnergy(TQuorvaRPageOwner& owner)
{
    return new TFrameQR_EnergyPage(owner, Index);
}

template <int Index> TFrameQuorvaRPage* MakeVEligibility(TQuorvaRPageOwner& owner)
{
    return new TFrameQR_VEligibilityPage(owner, Index);
}

// Pages not listed with a frame show an empty page until they are built.
const TQuorvaRPageRow PageTable[] = {
    { 0, Make<TFrameQR_Base> },
    { 1, Make<TFrameQR_DIDO> },
    { 2, Make<TFrameQR_Demand> },
    { 3, Make<TFrameQR_THD_total> },
    { 4, Make<TFrameQR_THD_V> },
    { 5, Make<TFrameQR_THD_I> },
    { 6, Make<TFrameQR_PhaseSequence> },
    { 7, Make<TFrameQR_PhaseAngle> },
    { 8, MakeEnergy<8> },
    { 9, MakeEnergy<9> },
    { 10, MakeEnergy<10> },
    { 11, MakeEnergy<11> },
    { 12, MakeEnergy<12> },
    { 13, MakeEnergy<13> },
    { 14, MakeEnergy<14> },
    { 15, MakeEnergy<15> },
    { 16, MakeEnergy<16> },
    { 17, MakeEnergy<17> },
    { 18, MakeEnergy<18> },
    { 19, MakeEnergy<19> },
    { 20, MakeEnergy<20> },
    { 21, MakeEnergy<21> },
    { 22, MakeEnergy<22> },
    { 23, MakeEnergy<23> },
    { 24, MakeEnergy<24> },
    { 25, MakeEnergy<25> },
    { 26, MakeEnergy<26> },
    { 27, MakeEnergy<27> },
    { 28, MakeEnergy<28> },
    { 29, MakeEnergy<29> },
    { 30, Make<TFrameQR_MaxMin> },
    { 31, Make<TFrameQR_LastMaxMin> },
    { 32, MakeVEligibility<32> },
    { 33, MakeVEligibility<33> },
    { 34, MakeVEligibility<34> },
    { 35, MakeVEligibility<35> },
    { 36, MakeVEligibility<36> },
    { 37, Make<TFrameQR_SOE> },
    { 38, Make<TFrameQR_Alarm> },
    { 39, Make<TFrameQR_Wave> },
    { 40, Make<TFrameQR_Trend> },
    { 41, Make<TFrameQR_SystemStatus> },
    { 42, Make<TFrameQR_MeterInfo> },
    { 43, Make<TFrameQR_BaseSettings> },
    { 44, Make<TFrameQR_OutputSettings> },
    { 45, Make<TFrameQR_DemandSettings> },
    { 46, Make<TFrameQR_EnergySettings> },
    { 47, Make<TFrameQR_TimeEnergyZone> },
    { 48, Make<TFrameQR_AlarmSettings> },
    { 49, Make<TFrameQR_VEligibilitySettings> },
    { 50, Make<TFrameQR_OtherSettings> },
};

// The Readings tree: caption and the captions of its children, depth first.
struct TNode {
    const char* Caption;
    // May exceed the depth of the row before by one at most, because BuildPageTrees looks up the
    // parent among the nodes already made.
    int Depth;
};

// Captions repeat ("A" stands under five different parents), so a node is identified by its
// ancestors as well. Renaming one here also means changing QuorvaRDataNodePage, Prunings and
// StampedCaptions where they name it.
const TNode ReadingNodes[] = {
    { "Real-Time Metering", 0 },
    { "Digital I/O", 0 },
    { "Demand", 0 },
    { "Harmonics", 0 },
    { "THD", 1 },
    { "Voltage Spectrum", 1 },
    { "Current Spectrum", 1 },
    { "Sequence Component", 0 },
    { "Phase Angles", 0 },
    { "Energy", 0 },
    { "Real-Time", 1 },
    { "Current Month TOU", 1 },
    { "A", 2 },
    { "B", 2 },
    { "C", 2 },
    { "Prior Month TOU", 1 },
    { "A", 2 },
    { "B", 2 },
    { "C", 2 },
    { "Cumulative TOU", 1 },
    { "A", 2 },
    { "B", 2 },
    { "C", 2 },
    { "Frozen Energy", 1 },
    { "Real-Time", 2 },
    { "Current Month TOU", 2 },
    { "A", 3 },
    { "B", 3 },
    { "C", 3 },
    { "Cumulative TOU", 2 },
    { "A", 3 },
    { "B", 3 },
    { "C", 3 },
    { "Max and Min", 0 },
    { "Current", 1 },
    { "Prior", 1 },
    { "Voltage Eligibility Ratio", 0 },
    { "Daily", 1 },
    { "Monthly", 1 },
    { "Yearly", 1 },
    { "Cumulative", 1 },
    { "Frozen", 1 },
    { "SOE Log", 0 },
    { "Alarm Log", 0 },
    { "Waveform Log", 0 },
    { "Trending Log", 0 },
    { "System Status", 0 },
    { "Device Information", 0 },
};

// What each model leaves out of its trees: Readings captions, then Settings captions.
struct TPruning {
    // Compared with Owner.ModelIndex; a model without a row keeps both trees whole.
    int Model;
    std::initializer_list<const char*> Readings;
    std::initializer_list<const char*> Settings;
};

const TPruning Prunings[] = {
    { 1,
        { "Harmonics", "Sequence Component", "Phase Angles", "Max and Min", "Voltage Eligibility Ratio", "SOE Log",
            "Alarm Log", "Waveform Log", "Trending Log" },
        { "Alarm", "Voltage Eligibility Ratio", "Other" } },
    { 2, { "TOU", "Frozen Energy", "SOE Log", "Waveform Log", "Trending Log" }, { "TOU Schedules" } },
    { 3, { "Spectrum", "TOU", "Frozen Energy", "Voltage Eligibility Ratio" },
        { "TOU Schedules", "Voltage Eligibility Ratio" } },
};

QString Tr(const char* text)
{
    return QCoreApplication::translate("cstQuorvaR", text);
}

// An empty text for a null node lets StampCaption compare the parent of a top-level node without a
// test of its own.
QString CaptionOf(const QTreeWidgetItem* node)
{
    return node ? node->text(0) : QString();
}

bool Is(const QTreeWidgetItem* node, const char* caption)
{
    return node && node->text(0) == QLatin1String(caption);
}

// Needed for nodes that StampCaption renames: "Frozen Energy" turns into "Frozen Energy(" plus a
// time, which Is would no longer match.
bool Begins(const QTreeWidgetItem* node, const char* caption)
{
    return node && node->text(0).startsWith(QLatin1String(caption));
}

// The time-stamped captions: the register of the stamp, the caption and the parent it sits under
// (empty: any parent).
struct TStampedCaption {
    std::uint16_t Start;
    const char* Caption;
    const char* Parent;
};

// The parent tells apart captions with the same beginning: "Prior" also begins "Prior Month TOU",
// and "Frozen" also begins "Frozen Energy".
const TStampedCaption StampedCaptions[] = {
    { 0x11C4, "Frozen Energy", "" },
    { 0x1300, "Prior Month TOU", "Energy" },
    { 0x33AC, "Frozen", "Voltage Eligibility Ratio" },
    { 0x4344, "Prior", "Max and Min" },
};

} // namespace

// The span refers to a static array, so it stays valid as long as the program runs.
std::span<const TQuorvaRPageRow> QuorvaRPageTable()
{
    return PageTable;
}

// Returns the page index, or -1 for a node that only groups others, such as "Harmonics" or
// "Energy". The result depends on up to two ancestors: "Real-Time" is page 8 under "Energy" but 21
// under "Frozen Energy".
int QuorvaRDataNodePage(const QTreeWidgetItem* node)
{
    if (!node)
        return -1;
    const QTreeWidgetItem* parent = node->parent();
    const QTreeWidgetItem* grand = parent ? parent->parent() : nullptr;
    const QString caption = node->text(0);
    const auto pick = [&caption](std::initializer_list<std::pair<const char*, int>> rows) {
        for (const auto& [text, index] : rows)
            if (caption == QLatin1String(text))
                return index;
        return -1;
    };
    // Tariff pages are numbered in a row after their total: with first = 10, "B" gives 11 and "C"
    // gives 12.
    const auto abc = [&caption](int first) {
        return caption == QLatin1String("A") ? first
            : caption == QLatin1String("B")  ? first + 1
            : caption == QLatin1String("C")  ? first + 2
                                             : -1;
    };
    if (!parent)
        return pick({ { "Real-Time Metering", 0 }, { "Digital I/O", 1 }, { "Demand", 2 }, { "Sequence Component", 6 },
            { "Phase Angles", 7 }, { "SOE Log", 37 }, { "Alarm Log", 38 }, { "Waveform Log", 39 },
            { "Trending Log", 40 }, { "System Status", 41 }, { "Device Information", 42 } });
    if (Is(parent, "Harmonics"))
        return pick({ { "THD", 3 }, { "Voltage Spectrum", 4 }, { "Current Spectrum", 5 } });
    if (Is(parent, "Energy")) {
        if (Begins(node, "Prior Month TOU"))
            return 13;
        return pick({ { "Real-Time", 8 }, { "Current Month TOU", 9 }, { "Cumulative TOU", 17 } });
    }
    // Children of "Frozen Energy" enter here too, as their grandparent is "Energy"; no inner test
    // fits them, so they fall through to the frozen tests below.
    if (Is(grand, "Energy")) {
        if (Is(parent, "Current Month TOU"))
            return abc(10);
        if (Begins(parent, "Prior Month TOU"))
            return abc(14);
        if (Is(parent, "Cumulative TOU"))
            return abc(18);
    }
    if (Begins(parent, "Frozen Energy"))
        return pick({ { "Real-Time", 21 }, { "Current Month TOU", 22 }, { "Cumulative TOU", 26 } });
    // For "C" under "Current Month TOU" in the frozen branch, the parent test picks abc(23), which
    // gives page 25.
    if (Begins(grand, "Frozen Energy")) {
        if (Is(parent, "Current Month TOU"))
            return abc(23);
        if (Is(parent, "Cumulative TOU"))
            return abc(27);
    }
    if (Is(parent, "Max and Min"))
        return caption == QLatin1String("Current") ? 30 : Begins(node, "Prior") ? 31 : -1;
    if (Is(parent, "Voltage Eligibility Ratio")) {
        if (Begins(node, "Frozen"))
            return 36;
        return pick({ { "Daily", 32 }, { "Monthly", 33 }, { "Yearly", 34 }, { "Cumulative", 35 } });
    }
    return -1;
}

int QuorvaRSettingsNodePage(const QTreeWidgetItem* node)
{
    if (!node)
        return -1;
    // A prefix match, so this node is found even when its caption has more text after "Alarm".
    if (Begins(node, "Alarm"))
        return 48;
    // Relies on SettingsNodes being in page order: entry 0 is page 43 and entry 7 is page 50.
    for (int k = 0; k < 8; ++k)
        if (Is(node, cstQuorvaR::SettingsNodes[k]))
            return 43 + k;
    return -1;
}

// ---- The window ----

TFormQuorvaR::TFormQuorvaR(TFormQuorvaRForm& owner)
    : QWidget(owner.DeviceForm())
    , Owner(owner)
{
    setObjectName(QStringLiteral("FormQuorvaR"));
    resize(756, 425);
    // Fills the inherited pointers to the widgets; the timer, the trees and the tab control are
    // used from here on and must exist first.
    static_cast<TDeviceWindowParts&>(*this) = BuildDeviceWindowParts(this);
    TimerOnShow->setSingleShot(true);
    connect(TimerOnShow, &QTimer::timeout, this, &TFormQuorvaR::TimerOnShowTimer);
    ConnectDeviceWindowParts(
        this, *this, [this] { PageControlIndexChange(); }, [this](QTreeWidgetItem* node) { TreeViewDataChange(node); },
        [this](QTreeWidgetItem* node) { TreeViewSettingsChange(node); });
    BuildPageTrees();
    // The first page is made from the timer and not here, so it appears only after the constructor
    // has returned to the event loop.
    TimerOnShow->start();
}

TFormQuorvaR::~TFormQuorvaR()
{
    // The page may reach the logic form and this frame while it goes: free it while both exist.
    delete PageFrame.data();
    PageFrame = nullptr;
}

int TFormQuorvaR::CurrentPageIndex() const
{
    return Owner.PageIndex;
}

// Null when no page is on show or the frame is of another type; callers test for it before use.
TFrameQuorvaRPage* TFormQuorvaR::Page() const
{
    return qobject_cast<TFrameQuorvaRPage*>(PageFrame.data());
}

void TFormQuorvaR::BuildPageTrees()
{
    // Holds the latest node of each depth. After "Energy" and "Current Month TOU" it has two
    // entries, so "A" with depth 2 becomes a child of entry 1, and the next depth 1 row cuts the
    // list back to "Energy".
    QList<QTreeWidgetItem*> levels;
    for (const TNode& n : ReadingNodes) {
        auto* item = n.Depth == 0 ? new QTreeWidgetItem(TreeViewData) : new QTreeWidgetItem(levels.at(n.Depth - 1));
        item->setText(0, Tr(n.Caption));
        levels.resize(n.Depth);
        levels.append(item);
    }
    for (const char* caption : cstQuorvaR::SettingsNodes)
        (new QTreeWidgetItem(TreeViewSettings))->setText(0, Tr(caption));
}

// Brings the window to its starting state: drops the page, prunes the trees for the model, opens
// them and shows the first reading page. Pruning comes before the selection, so that no removed
// node can be chosen.
void TFormQuorvaR::TimerOnShowTimer()
{
    TimerOnShow->stop();
    delete PageFrame.data();
    PageFrame = nullptr;
    Owner.PageIndex = 0;
    for (const TPruning& p : Prunings) {
        if (p.Model != Owner.ModelIndex)
            continue;
        // Some entries, such as "Spectrum" and "TOU", are only parts of captions and stand for
        // several nodes.
        for (const char* text : p.Readings)
            TFormDeviceUI::DeleteTreeNodes(TreeViewData, Tr(text), false);
        for (const char* text : p.Settings)
            TFormDeviceUI::DeleteTreeNodes(TreeViewSettings, Tr(text), false);
    }
    TreeViewData->expandAll();
    TreeViewSettings->expandAll();
    // Runs after expandAll, which would open these branches again; the tariff nodes A, B and C
    // stay folded under their totals.
    for (QTreeWidgetItemIterator it(TreeViewData); *it; ++it)
        if ((*it)->text(0).contains(QLatin1String("TOU")))
            (*it)->setExpanded(false);
    ShownPagePath.clear();
    if (QTreeWidgetItem* first = TreeViewData->topLevelItem(0))
        TreeViewData->scrollToItem(first);
    TFormDeviceUI::SelectFirstNodeAtLevel(TreeViewData, -1);
    // The node may have been selected before (the first reading page that logging shows): its
    // page was freed above.
    ShowSelectedPage(*this, false);
    // Without a connection nothing is queued here.
    if (Owner.ConnectionRunning())
        Owner.QueueIdentifyAndPageReads();
}

void TFormQuorvaR::PageControlIndexChange()
{
    ShowSelectedPage(*this, true);
}

// A grouping node leaves the present page as it is. CreatePageFrame goes first because it sets
// Owner.PageIndex, and reads are queued only while the readings tab is in front.
void TFormQuorvaR::TreeViewDataChange(QTreeWidgetItem* node)
{
    const int index = QuorvaRDataNodePage(node);
    if (index < 0)
        return;
    CreatePageFrame(index);
    ShowPagePath(node);
    if (PageControlIndex->currentWidget() == TabSheetDataView)
        Owner.QueuePageReads();
}

void TFormQuorvaR::TreeViewSettingsChange(QTreeWidgetItem* node)
{
    const int index = QuorvaRSettingsNodePage(node);
    if (index < 0)
        return;
    CreatePageFrame(index);
    ShowPagePath(node);
    // The size before queuing marks where this page's commands begin, so mid(before) passes on
    // just those added below, or an empty list if none were. This holds as long as QueuePageReads
    // appends at the end.
    const qsizetype before = Owner.CommandQueue.size();
    // Only the page on show asks.
    if (!Owner.SelectingSettingsPage && PageControlIndex->currentWidget() == TabSheetParaSet)
        Owner.QueuePageReads();
    Owner.PageReadsQueued(Owner.CommandQueue.mid(before));
}

// Frees the old frame before making the new one, so pointers to the former page or its widgets are
// invalid after this call. If no frame results, Owner.PageIndex keeps its previous value and
// Page() returns null.
void TFormQuorvaR::CreatePageFrame(int index)
{
    delete PageFrame.data();
    PageFrame = nullptr;
    QWidget* frame = CreatePageFromTable<TFrameQuorvaRPage>(QuorvaRPageTable(), index, PageOwner());
    if (!frame)
        return;
    // Set before RefreshPageEnabling, since Page() finds the frame through this pointer.
    PageFrame = frame;
    Owner.PageIndex = index;
    PageHost->layout()->addWidget(frame);
    frame->show();
    Owner.RefreshPageEnabling();
}

void TFormQuorvaR::ShowPagePath(QTreeWidgetItem* node)
{
    ShowPagePathOf(*this, node);
}

void TFormQuorvaR::UpdatePageEnabling()
{
    if (TFrameQuorvaRPage* page = Page()) {
        // The general rule comes first and the page's own second, so a page can still disable a
        // control, as the waveform page does with its retrieve button while reads are pending.
        TFrameDevicePage::EnableCommandControls(page, Owner.ConnectionRunning());
        page->UpdatePageEnabling(Owner.ConnectionRunning());
    }
    UpdateWiringVisibility();
}

void TFormQuorvaR::UpdateWiringVisibility()
{
    if (TFrameQuorvaRPage* page = Page())
        page->UpdateWiringVisibility(Owner.Wiring2LL);
}

void TFormQuorvaR::SetTreePanelVisible(bool visible)
{
    ShowDeviceWindowExplorerBar(Splitter1, visible);
}

void TFormQuorvaR::HandleCoilStatus(std::uint16_t, const QList<bool>& values)
{
    if (TFrameQuorvaRPage* page = Page())
        page->ShowCoilStatus(values);
}

void TFormQuorvaR::HandleInputStatus(std::uint16_t, const QList<bool>& values)
{
    if (TFrameQuorvaRPage* page = Page())
        page->ShowInputStatus(values);
}

void TFormQuorvaR::HandleRegisterReply(std::uint16_t startAddr, const QList<std::uint16_t>& values)
{
    // The window's own cases: they apply whatever page is on show.
    struct TWindowCase {
        std::uint16_t Start;
        // The exact count protects StampCaption, which reads w[0] to w[5] without checking.
        int Count;
        void (TFormQuorvaR::*After)(std::uint16_t, const QList<std::uint16_t>&);
    };
    static const TWindowCase rows[] = {
        { 0x1000, 19, &TFormQuorvaR::AfterGeneralBlock },
        { 0x11C4, 6, &TFormQuorvaR::StampCaption },
        { 0x1300, 6, &TFormQuorvaR::StampCaption },
        { 0x33AC, 6, &TFormQuorvaR::StampCaption },
        { 0x4344, 6, &TFormQuorvaR::StampCaption },
    };
    // The page gets the reply before the window's cases, because StampCaption may rebuild the page
    // and free this one.
    if (TFrameQuorvaRPage* page = Page())
        page->ShowRegisterReply(startAddr, values);
    for (const TWindowCase& row : rows)
        if (row.Start == startAddr && values.size() == row.Count)
            (this->*row.After)(startAddr, values);
}

void TFormQuorvaR::AfterGeneralBlock(std::uint16_t, const QList<std::uint16_t>&)
{
    // Applies Owner.Wiring2LL to the page again after each 19-register reply from 0x1000.
    UpdateWiringVisibility();
}

// Puts the time from the reply in brackets after the caption of the matching nodes. Nodes are
// found by the beginning of their text, so one that already carries an older time is found again
// and its time replaced, not added to.
void TFormQuorvaR::StampCaption(std::uint16_t start, const QList<std::uint16_t>& w)
{
    const TStampedCaption* stamped = nullptr;
    for (const TStampedCaption& s : StampedCaptions)
        if (s.Start == start)
            stamped = &s;
    if (!stamped)
        return;
    const QString base = Tr(stamped->Caption);
    const QString caption
        = base + QLatin1Char('(') + DateTimeText(w[0], w[1], w[2], w[3], w[4], w[5]) + QLatin1Char(')');
    bool changed = false;
    for (QTreeWidgetItemIterator it(TreeViewData); *it; ++it) {
        QTreeWidgetItem* node = *it;
        if (!node->text(0).startsWith(base))
            continue;
        // An empty parent in the table skips this test. For "Prior" it leaves out "Prior Month
        // TOU", whose parent is "Energy".
        if (*stamped->Parent && CaptionOf(node->parent()) != Tr(stamped->Parent))
            continue;
        if (node->text(0) != caption) {
            node->setText(0, caption);
            changed = true;
        }
    }
    // Only a caption that really changed rebuilds the page on show (its path label names it).
    if (changed)
        PageControlIndexChange();
}

void TFormQuorvaR::CheckLogRetrievalFailure()
{
    // The retrievals live in the logic form, which checks after every exchange itself.
    Owner.CheckLogRetrievalFailure();
}

// Returns false when the page on show does not display this log, which tells the caller that
// nobody took the data.
bool TFormQuorvaR::LogRetrieved(QuorvaR::TRetrievedLog log)
{
    TFrameQuorvaRPage* page = Page();
    if (!page || !page->ShowsLog(log))
        return false;
    page->LogRetrieved();
    return true;
}

void TFormQuorvaR::LogRetrievalFailed(QuorvaR::TRetrievedLog log)
{
    // Recomputes the buttons, so that a retrieve button switched off at the start of a retrieval
    // can be used again if the page's conditions allow it.
    if (TFrameQuorvaRPage* page = Page(); page && page->ShowsLog(log))
        page->UpdatePageEnabling(Owner.ConnectionRunning());
}

void TFormQuorvaR::ShowFirstReadingPage()
{
    // The tab goes to the front before the node is selected, because TreeViewDataChange queues
    // reads only for the tab on show.
    if (PageControlIndex && TabSheetDataView)
        PageControlIndex->setCurrentWidget(TabSheetDataView);
    if (TreeViewData)
        TFormDeviceUI::SelectFirstNodeAtLevel(TreeViewData, -1);
    // The first leaf may have been selected already while another page is on show.
    ShowSelectedPage(*this, false);
}

void TFormQuorvaR::LoadSettingsToPage()
{
    PageControlIndex->setFocus();
    if (TFrameQuorvaRPage* page = Page(); page && page->IsSettingsPage())
        page->LoadSettings();
}

void TFormQuorvaR::StoreSettingsFromPage()
{
    // Taking the focus off an edit makes Qt finish its editing, so a value still being typed is
    // settled before the page stores its settings.
    PageControlIndex->setFocus();
    if (TFrameQuorvaRPage* page = Page(); page && page->IsSettingsPage())
        page->StoreSettings();
}

void TFormQuorvaR::ShowSettingsPage(const QString& caption)
{
    if (caption.isEmpty())
        return;
    // If several captions begin with the text, the last one in tree order is taken.
    QTreeWidgetItem* last = nullptr;
    for (QTreeWidgetItemIterator it(TreeViewSettings); *it; ++it)
        if ((*it)->text(0).startsWith(caption))
            last = *it;
    // A caption no node begins with does nothing.
    if (!last)
        return;
    // Raised before the tab and node change, since both can run TreeViewSettingsChange, which then
    // shows the page without queuing its reads.
    Owner.SelectingSettingsPage = true;
    // The destructor lowers the flag on every way out; left raised, later selections of settings
    // pages would not be read from the meter.
    struct TClear {
        TFormQuorvaRForm& Form;
        ~TClear() { Form.SelectingSettingsPage = false; }
    } clear { Owner };
    PageControlIndex->setCurrentWidget(TabSheetParaSet);
    // Selecting the node that is already current gives no change signal, so the handler is called
    // directly to build the page.
    if (TreeViewSettings->currentItem() == last)
        TreeViewSettingsChange(last);
    else
        TreeViewSettings->setCurrentItem(last);
}
