/*
 * Runs a window that shows a meter's readings and settings as pages picked from two trees. The
 * trees are built in full, cut down to what the model has, and then adjusted to the firmware. A
 * selected node is turned into a page index through the page table, whose row also creates the
 * page. HandleRegisterReply keeps capture samples to itself and hands other replies to the page on
 * show, with a window step before or after it. Node texts tie the tree, pruning, firmware and page
 * tables together, so they share the same constants.
 */
#include "frmQuorvaK.h"

#include "Prompts.h"
#include "cstQuorvaK.h"
#include "frmQKD_DataLog.h"
#include "frmQKD_DataLogSettings.h"
#include "frmQKF_EventLog.h"
#include "frmQKF_WaveSettings.h"
#include "frmQKF_Waveform.h"
#include "frmQKN_CustomReadSettings.h"
#include "frmQKT_TOUHolidaySettings.h"
#include "frmQKT_TOUSettings.h"
#include "frmQKT_TouEnergy.h"
#include "frmQK_AlarmSettings.h"
#include "frmQK_Base.h"
#include "frmQK_BaseFast.h"
#include "frmQK_BaseSettings.h"
#include "frmQK_BidiEnergy.h"
#include "frmQK_Energy.h"
#include "frmQK_HarmonicAmpAng.h"
#include "frmQK_IOModules.h"
#include "frmQK_IOModulesSettings.h"
#include "frmQK_InputSettings.h"
#include "frmQK_Logs.h"
#include "frmQK_MeterInfo.h"
#include "frmQK_NetModuleSettings.h"
#include "frmQK_Phasors.h"
#include "frmQK_SystemStatus.h"
#include "frmQK_THD_Spectrum.h"
#include "frmQK_THD_total.h"
#include "frmQK_WTModule.h"
#include "frmQuorvaKForm.h"
#include "frmQuorvaKPage.h"
#include "glbQuorvaKReads.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <memory>
#include <stdexcept>

using namespace cstQuorvaK;

namespace {

constexpr auto R = TPageTree::Readings;
constexpr auto S = TPageTree::Settings;

template <class Page> TFrameQuorvaKPage* Make(TQuorvaKPageOwner& owner)
{
    return new Page(owner);
}

// Pages whose frame is not built yet show an empty page (Create nullptr).
const TQuorvaKPageRow PageTable[] = {
    { 0, &Make<TFrameQK_Base>, R, Node::RealTimeMetering },
    { 39, &Make<TFrameQK_BaseFast>, R, Node::HighSpeedMetering },
    { 1, &Make<TFrameQK_Energy>, R, Node::RealTime, Node::Energy },
    { 2, &Make<TFrameQKT_SumTimeEnergy>, R, Node::CurrentMonthTou, Node::Energy },
    { 3, &Make<TFrameQKT_UltimoTimeEnergy>, R, Node::PriorMonthTou, Node::Energy },
    { 38, &Make<TFrameQK_BidiEnergy>, R, Node::BiDirectional, Node::Energy },
    { 4, &Make<TFrameQK_THD_total>, R, Node::Thd, Node::Harmonics },
    { 5, &Make<TFrameQK_THD_V>, R, Node::VoltageSpectrum, Node::Harmonics },
    { 6, &Make<TFrameQK_THD_I>, R, Node::CurrentSpectrum, Node::Harmonics },
    { 37, &Make<TFrameQK_HarmonicAmpAng>, R, Node::AmplitudeAndAngle, Node::Harmonics },
    { 7, &Make<TFrameQK_PhaseSequence>, R, Node::SequenceComponent },
    { 8, &Make<TFrameQK_PhaseAngle>, R, Node::PhaseAngles },
    { 9, &Make<TFrameQK_IOModules1>, R, Node::IOModules1 },
    { 10, &Make<TFrameQK_IOModules2>, R, Node::IOModules2 },
    { 40, &Make<TFrameQK_WTModule>, R, Node::WirelessTemperature },
    { 11, &Make<TFrameQK_MaxMin>, R, Node::MaxAndMin },
    { 12, &Make<TFrameQK_SOE>, R, Node::SoeLog },
    { 13, &Make<TFrameQK_Alarm>, R, Node::AlarmLog },
    { 30, &Make<TFrameQKF_Waveform>, R, Node::WaveformLog },
    { 31, &Make<TFrameQKF_EventLog>, R, Node::EventLog },
    { 14, &Make<TFrameQKD_DataLog>, R, Node::DataLog },
    { 36, &Make<TFrameQKD_DataLog4>, R, Node::DataLog4 },
    { 15, &Make<TFrameQK_SystemStatus>, R, Node::SystemStatus },
    { 16, &Make<TFrameQK_MeterInfo>, R, Node::DeviceInformation },
    { 17, &CreateQuorvaKGeneralPage, S, Node::General, Node::PowerMeter },
    { 18, &Make<TFrameQK_IOModules1Settings>, S, Node::IOModules1, Node::PowerMeter },
    { 19, &Make<TFrameQK_IOModules2Settings>, S, Node::IOModules2, Node::PowerMeter },
    { 20, &Make<TFrameQK_AlarmSettings>, S, Node::Alarm, Node::PowerMeter },
    { 32, &Make<TFrameQKF_WaveSettings>, S, Node::Waveform, Node::PowerMeter },
    { 21, &Make<TFrameQK_NetModuleSettings>, S, Node::NetModule, Node::PowerMeter },
    { 22, &Make<TFrameQK_NetModuleSettings2>, S, Node::NetModule2, Node::PowerMeter },
    { 33, &Make<TFrameQKN_BACnetModuleSettings>, S, Node::BacnetModule, Node::PowerMeter },
    { 34, &Make<TFrameQKN_CustomReadSettings>, S, Node::CustomRead, Node::PowerMeter },
    { 23, &Make<TFrameQKD_DataLog1Settings>, S, Node::DataLog1, Node::PowerMeter },
    { 24, &Make<TFrameQKD_DataLog2Settings>, S, Node::DataLog2, Node::PowerMeter },
    { 25, &Make<TFrameQKD_DataLog3Settings>, S, Node::DataLog3, Node::PowerMeter },
    { 35, &Make<TFrameQKD_DataLog4Settings>, S, Node::DataLog4, Node::PowerMeter },
    { 26, &Make<TFrameQKT_TOUSettings>, S, Node::Tou, Node::PowerMeter },
    { 27, &Make<TFrameQKT_TOUHolidaySettings>, S, Node::TenYearsHoliday, Node::PowerMeter },
    { 28, &Make<TFrameQK_PulseInputSettings>, S, Node::PulseInput },
    { 29, &Make<TFrameQK_AnalogInputSettings>, S, Node::AnalogInput },
};

// The trees as built, before the model's pages are removed: a node and its children.
struct TTreeNode {
    const char* Text;
    std::initializer_list<const char*> Children;
};

// The order matters beyond display: InsertNode can place a node before whatever follows its
// anchor.
const TTreeNode ReadingsTree[] = {
    { Node::RealTimeMetering, {} },
    { Node::HighSpeedMetering, {} },
    { Node::Energy, { Node::RealTime, Node::CurrentMonthTou, Node::PriorMonthTou, Node::BiDirectional } },
    { Node::Harmonics, { Node::Thd, Node::VoltageSpectrum, Node::CurrentSpectrum, Node::AmplitudeAndAngle } },
    { Node::SequenceComponent, {} },
    { Node::PhaseAngles, {} },
    { Node::IOModules1, {} },
    { Node::IOModules2, {} },
    { Node::WirelessTemperature, {} },
    { Node::MaxAndMin, {} },
    { Node::SoeLog, {} },
    { Node::AlarmLog, {} },
    { Node::WaveformLog, {} },
    { Node::EventLog, {} },
    { Node::DataLog, {} },
    { Node::DataLog4, {} },
    { Node::SystemStatus, {} },
    { Node::DeviceInformation, {} },
};

const TTreeNode SettingsTree[] = {
    { Node::PowerMeter,
        { Node::General, Node::IOModules1, Node::IOModules2, Node::Alarm, Node::Waveform, Node::NetModule,
            Node::NetModule2, Node::BacnetModule, Node::CustomRead, Node::DataLog1, Node::DataLog2, Node::DataLog3,
            Node::DataLog4, Node::Tou, Node::TenYearsHoliday } },
    { Node::PulseInput, {} },
    { Node::AnalogInput, {} },
};

// Nodes each model does not offer, removed in containing mode ("Data Log" also takes "Data Log 4").
struct TModelPruning {
    std::initializer_list<const char*> Readings;
    std::initializer_list<const char*> Settings;
};

// The row number is the form's ModelIndex. Index 0 loses the most, index 2 only the waveform and
// event log pages, and index 4 has no row, so it keeps the full trees.
const TModelPruning ModelPruning[] = {
    { { Node::CurrentMonthTou, Node::PriorMonthTou, Node::WaveformLog, Node::EventLog, Node::DataLog, Node::DataLog4 },
        { Node::Waveform, Node::DataLog1, Node::DataLog2, Node::DataLog3, Node::DataLog4, Node::Tou,
            Node::TenYearsHoliday } },
    { { Node::CurrentMonthTou, Node::PriorMonthTou, Node::WaveformLog, Node::EventLog },
        { Node::Waveform, Node::Tou, Node::TenYearsHoliday } },
    { { Node::WaveformLog, Node::EventLog }, { Node::Waveform } },
    { { Node::CurrentMonthTou, Node::PriorMonthTou }, { Node::Tou, Node::TenYearsHoliday } },
};

// Where a node that the firmware offers goes back in.
enum class TPlace {
    None,
    After, // before the node that follows the anchor top to bottom, as its sibling
    LastChild, // after the last node under the anchor's parent
};

struct TFirmwareNode {
    TPageTree Tree;
    const char* Text;
    const char* Threshold;
    // Anchor and place depend on the model because pruning can remove an anchor or change what
    // follows it.
    const char* (*Anchor)(int model);
    TPlace (*Place)(int model);
};

// The rows are worked through in order, and some build on an earlier one: NetModule2 is the anchor
// of BacnetModule, which is the anchor of CustomRead. After suits models 1 to 4, whose data log
// settings follow the net modules. At model 0 the net modules end the Power Meter group, so the
// next node top to bottom would be the top-level PulseInput and the new node would land outside
// the group; LastChild keeps it inside.
const TFirmwareNode FirmwareNodes[] = {
    { R, Node::HighSpeedMetering, "A.01", [](int) { return Node::RealTimeMetering; },
        [](int) { return TPlace::After; } },
    { R, Node::BiDirectional, "A.01", [](int m) { return m == 2 || m == 4 ? Node::PriorMonthTou : Node::RealTime; },
        [](int) { return TPlace::LastChild; } },
    { R, Node::AmplitudeAndAngle, "A.01", [](int) { return Node::CurrentSpectrum; },
        [](int) { return TPlace::LastChild; } },
    { R, Node::WirelessTemperature, "A.01", [](int) { return Node::IOModules2; }, [](int) { return TPlace::After; } },
    { R, Node::DataLog4, "A.01", [](int) { return Node::DataLog; }, [](int) { return TPlace::After; } },
    { S, Node::NetModule2, "2.01", [](int) { return Node::NetModule; },
        [](int m) { return m >= 1 && m <= 4 ? TPlace::After : TPlace::LastChild; } },
    { S, Node::BacnetModule, "3.01", [](int) { return Node::NetModule2; },
        [](int m) { return m >= 1 && m <= 4 ? TPlace::After : TPlace::LastChild; } },
    { S, Node::CustomRead, "3.53", [](int) { return Node::BacnetModule; },
        [](int m) { return m >= 1 && m <= 4 ? TPlace::After : TPlace::LastChild; } },
    { S, Node::DataLog4, "A.01", [](int) { return Node::DataLog3; },
        [](int m) {
            // Models 2 and 4 keep the Tou pages, so DataLog4 goes in before them. Models 1 and 3
            // have lost those pages, which leaves DataLog3 last in the group. Model 0 has no data
            // log settings.
            if (m == 2 || m == 4)
                return TPlace::After;
            return m == 1 || m == 3 ? TPlace::LastChild : TPlace::None;
        } },
};

// Compares the whole text, so "Data Log" does not find "Data Log 4". Gives the first match from
// top to bottom, or nullptr.
QTreeWidgetItem* FindNode(QTreeWidget* tree, const QString& text)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->text(0) == text)
            return *it;
    return nullptr;
}

void BuildTree(QTreeWidget* tree, std::span<const TTreeNode> nodes)
{
    for (const TTreeNode& node : nodes) {
        auto* item = new QTreeWidgetItem(tree, { QString::fromLatin1(node.Text) });
        for (const char* child : node.Children)
            new QTreeWidgetItem(item, { QString::fromLatin1(child) });
    }
}

// Puts a new node in relative to the anchor. With DataLog3 as anchor and Tou after it,
// TPlace::After makes the new node Tou's previous sibling under Power Meter. The unique_ptr owns
// the node until it is placed, so TPlace::None frees it and leaves the tree alone.
void InsertNode(QTreeWidget* tree, QTreeWidgetItem* anchor, TPlace place, const QString& text)
{
    auto item = std::make_unique<QTreeWidgetItem>(QStringList { text });
    if (place == TPlace::After) {
        QTreeWidgetItemIterator it(anchor);
        // The iterator goes depth first: after a group's last child comes the next top-level node,
        // not a sibling. The new node takes the parent of that next node, which need not be the
        // anchor's.
        QTreeWidgetItem* next = *++it;
        if (!next)
            tree->addTopLevelItem(item.release());
        else if (QTreeWidgetItem* parent = next->parent())
            parent->insertChild(parent->indexOfChild(next), item.release());
        else
            tree->insertTopLevelItem(tree->indexOfTopLevelItem(next), item.release());
    } else if (place == TPlace::LastChild) {
        if (QTreeWidgetItem* parent = anchor->parent())
            parent->addChild(item.release());
        else
            tree->addTopLevelItem(item.release());
    }
}

// The window's own reply cases; the page on show gets every reply after `Before` and before `After`.
struct TWindowCase {
    std::uint16_t Start;
    int Count;
    void (TFormQuorvaK::*Before)();
    void (TFormQuorvaK::*After)();
};

} // namespace

std::span<const TQuorvaKPageRow> QuorvaKPageTable()
{
    return PageTable;
}

TFormQuorvaK::TFormQuorvaK(TFormDeviceLogic& owner)
    : TFamilyDeviceUI(owner, "the Quorva K device window needs a Quorva K logic form")
{
    setObjectName(QStringLiteral("FormQuorvaK"));
}

TFormQuorvaK::~TFormQuorvaK() = default;

// ---- Trees ----

void TFormQuorvaK::BuildPageTrees()
{
    // Cleared first so that a rebuild does not add a second set of nodes. Pruning must come before
    // the firmware step, whose anchors and places count on the trees as the model leaves them.
    TreeViewData->clear();
    TreeViewSettings->clear();
    BuildTree(TreeViewData, ReadingsTree);
    BuildTree(TreeViewSettings, SettingsTree);
    const int model = QuorvaKForm().ModelIndex;
    if (model >= 0 && model < static_cast<int>(std::size(ModelPruning))) {
        for (const char* text : ModelPruning[model].Readings)
            DeleteTreeNodes(TreeViewData, QString::fromLatin1(text), false);
        for (const char* text : ModelPruning[model].Settings)
            DeleteTreeNodes(TreeViewSettings, QString::fromLatin1(text), false);
    }
    // A window rebuilt after the identification (another model, or the firmware now known) shows
    // the firmware's pages from the start.
    if (!QuorvaKForm().FirmwareVersion.isEmpty())
        ApplyFirmwareToTrees();
}

void TFormQuorvaK::ApplyFirmwareToTrees()
{
    // Brings the trees in line with the firmware in both directions: a node the firmware lacks is
    // taken out, and an offered one that is missing is put in. Nodes that already fit are not
    // touched, so a second run with the same firmware and model changes nothing.
    const QString firmware = QuorvaKForm().FirmwareVersion;
    const int model = QuorvaKForm().ModelIndex;
    for (const TFirmwareNode& row : FirmwareNodes) {
        QTreeWidget* tree = row.Tree == R ? TreeViewData : TreeViewSettings;
        const QString text = QString::fromLatin1(row.Text);
        const bool offered = FirmwareFrom(firmware, row.Threshold);
        QTreeWidgetItem* found = FindNode(tree, text);
        if (found && !offered) {
            QTreeWidgetItem* parent = found->parent();
            // takeChild and takeTopLevelItem only detach the item and hand it over; the unique_ptr
            // deletes it at the end of this block.
            std::unique_ptr<QTreeWidgetItem> gone(parent ? parent->takeChild(parent->indexOfChild(found))
                                                         : tree->takeTopLevelItem(tree->indexOfTopLevelItem(found)));
        } else if (!found && offered) {
            // Without its anchor a node is not added. At model 0 pruning removes DataLog, so
            // DataLog4 stays out of the readings even when the firmware offers it.
            if (QTreeWidgetItem* anchor = FindNode(tree, QString::fromLatin1(row.Anchor(model))))
                InsertNode(tree, anchor, row.Place(model), text);
        }
    }
}

void TFormQuorvaK::SelectFirstPages()
{
    TFormDeviceUI::SelectFirstPages();
    if (IsConnectionRunning())
        QuorvaKForm().QueueIdentifyAndPageReads();
}

// ---- Pages ----

QWidget* TFormQuorvaK::CreatePageFrame(int index)
{
    return CreatePageFromTable<TFrameQuorvaKPage>(std::span<const TQuorvaKPageRow>(PageTable), index, PageOwner());
}

void TFormQuorvaK::TreeViewDataChange(QTreeWidgetItem* node)
{
    ShowReadingsNodePage(node, TreePageIndex(node, R));
}

void TFormQuorvaK::TreeViewSettingsChange(QTreeWidgetItem* node)
{
    ShowSettingsNodePage(node, TreePageIndex(node, S));
}

// Some texts, such as IOModules1 and DataLog4, occur in both trees with different pages (9 and 18,
// 36 and 35), so only rows of the given tree may match.
int TFormQuorvaK::TreePageIndex(const QTreeWidgetItem* node, TPageTree tree)
{
    // A group node keeps the page on show.
    return NodePageIndex(std::span<const TQuorvaKPageRow>(PageTable), node,
        [tree](const TQuorvaKPageRow& row) { return row.Tree == tree; });
}

// Keeps the user on the page while it reads a log, and tells them why. With no page on show the
// change is allowed.
bool TFormQuorvaK::PageChangeAllowed()
{
    TFrameQuorvaKPage* page = Page();
    if (!page || !page->IsReadingLog())
        return true;
    Prompts::Message(PromptIcon::Information, QString::fromLatin1(PromptCaption),
        QString::fromLatin1(DataLogBeingReadText), PromptButtons::Ok);
    return false;
}

void TFormQuorvaK::PageFrameCreated()
{
    // A new page has missed the replies that came before it existed, so its module, wiring and
    // connection state are brought up to date here.
    TFormDeviceUI::PageFrameCreated();
    UpdateModuleDependents();
    UpdateWiringDependentLabels();
    TellPageConnectionKind();
}

// This and the two methods below do nothing when there is no page; PageFrameCreated repeats the
// module and wiring steps for a page made later.
void TFormQuorvaK::UpdatePageEnabling()
{
    if (TFrameQuorvaKPage* page = Page())
        page->UpdatePageEnabling(IsConnectionRunning());
}

void TFormQuorvaK::UpdateModuleDependents()
{
    if (TFrameQuorvaKPage* page = Page())
        page->UpdateModuleDependents();
}

void TFormQuorvaK::UpdateWiringDependentLabels()
{
    if (TFrameQuorvaKPage* page = Page())
        page->UpdateWiringDependentLabels();
}

// ---- Replies ----

void TFormQuorvaK::HandleExceptionReply(std::uint8_t funcCode, int exceptionCode)
{
    // Function 0x10 is the Modbus write of several registers. Other functions and exception codes
    // show no message here.
    if (funcCode == 0x10 && exceptionCode == 4)
        Prompts::Message(PromptIcon::Confirm, QString::fromLatin1(ConfirmCaption), QString::fromLatin1(OverLimitText),
            PromptButtons::Ok);
}

void TFormQuorvaK::HandleRegisterReply(std::uint16_t startAddr, const QList<std::uint16_t>& values)
{
    // Sample blocks of a capture below "3.01" arrive whatever page is on show.
    TQuorvaKWaveformLogState& wave = QuorvaKForm().WaveformLogState;
    // Address and size decide together, and only while windows are still awaited; at other times
    // the same block is handled like any other reply.
    if (IsQuorvaKWaveG1SampleBlock(startAddr, static_cast<int>(values.size())) && wave.WindowsLeft > 0) {
        // A true result is the point at which the page is offered the samples. If there is no
        // page, or its G1SamplesComplete gives false, the collected text is dropped here.
        if (QuorvaKWaveG1SampleBlock(wave, QuorvaKWaveScalingOf(QuorvaKForm()), startAddr, values)) {
            if (TFrameQuorvaKPage* page = Page(); !page || !page->G1SamplesComplete())
                wave.SampleText.clear();
        }
        return;
    }
    // Transfers that go on whatever page is shown add their rows here.
    static const TWindowCase rows[] = {
        { 0xF000, 9, &TFormQuorvaK::ApplyFirmwareToTrees, &TFormQuorvaK::IdentificationReceived },
        { 0x102E, 10, nullptr, &TFormQuorvaK::UpdateModuleDependents },
        { 0x1000, 29, nullptr, &TFormQuorvaK::UpdateWiringDependentLabels },
    };
    // Address and length both have to match: 9 words from 0xF000 run the identification steps,
    // while another length from there goes to the page alone.
    const TWindowCase* own = nullptr;
    for (const TWindowCase& row : rows)
        if (row.Start == startAddr && values.size() == row.Count)
            own = &row;
    // ApplyFirmwareToTrees reads the version from the logic form, so the form has to store it
    // before this reply is passed to the window.
    if (own && own->Before)
        (this->*own->Before)();
    // Taken after the window's step: a tree change may have shown another page.
    if (TFrameQuorvaKPage* page = Page())
        page->ShowRegisterReply(startAddr, values);
    // Runs last, so the page has already seen the reply when its module or wiring state is
    // updated.
    if (own && own->After)
        (this->*own->After)();
}

void TFormQuorvaK::IdentificationReceived()
{
    if (TFrameQuorvaKPage* page = Page())
        page->IdentificationReceived();
    QuorvaKForm().ForwardPageFrameCreated();
}
