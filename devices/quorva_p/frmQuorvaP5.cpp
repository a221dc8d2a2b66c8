/*
 * Runs the device window's navigation: it builds the readings and settings trees, prunes them by
 * model and firmware, and turns a chosen node into a page number. CreatePageFrame then has
 * QuorvaPFrameClass pick a class name for that page and looks up its constructor in BuiltFrames.
 * Register replies go to the current page, and some also refresh its wiring-dependent state. The
 * model index and firmware text live in the logic form and are read afresh both for pruning and
 * for frame creation, so the trees must be rebuilt when either changes. Captions link the trees,
 * the pruning steps and the page tables, so a renamed node must change in all of them.
 */
#include "frmQuorvaP5.h"

#include "Prompts.h"
#include "frmQP5_DIDO.h"
#include "frmQP5_PulseInput.h"
#include "frmQP5_RTEnergy.h"
#include "frmQP5_SumTimeEnergy.h"
#include "frmQP5_TOUHolidaySettings.h"
#include "frmQP5_TOUSettings.h"
#include "frmQP5_UltimoTimeEnergy.h"
#include "frmQP9_Phase.h"
#include "frmQP9_SumTimeEnergy.h"
#include "frmQP9_TouDemand.h"
#include "frmQP9_UltimoTimeEnergy.h"
#include "frmQPN_NetModule.h"
#include "frmQP_Base.h"
#include "frmQP_BaseSettings.h"
#include "frmQP_EnergyTHD.h"
#include "frmQP_Harmonics.h"
#include "frmQP_Logs.h"
#include "frmQP_MeterInfo.h"
#include "frmQP_OutputSettings.h"
#include "frmQP_Spectrum.h"
#include "frmQuorvaP5Form.h"
#include "frmQuorvaPPage.h"
#include "glbMain.h"

#include <QTreeWidget>

#include <initializer_list>
#include <stdexcept>

namespace {

// The trees as built, before the model and firmware prune them: a node and its children.
struct TTreeNode {
    const char* Text;
    // Does not own its strings' array. The array lives as long as the table because the table is
    // initialized in place; a node copied from a temporary would be left pointing at a dead array.
    std::initializer_list<const char*> Children;
};

// Some captions contain others: "Real-Time" is in "Real-Time Metering" and "Energy" is in "Energy
// and Harmonics". Pruning those two therefore needs the exact form.
const TTreeNode ReadingsTree[] = {
    { "Real-Time Metering", {} },
    { "Digital I/O", {} },
    { "Energy", { "Real-Time", "Current Month TOU", "Prior Month TOU", "Maximum Demand" } },
    { "Energy and Harmonics", {} },
    { "Harmonics", { "THD", "Voltage Spectrum", "Current Spectrum" } },
    { "Sequence Component", {} },
    { "Phase Angles", {} },
    { "Max and Min", {} },
    { "SOE Log", {} },
    { "Alarm Log", {} },
    { "PQ Event Log", {} },
    { "Device Information", {} },
};

// Here "TOU" is part of "TOU Holiday" and "Net Module" part of "Net Module 2", so a containing
// match on the shorter caption fits both.
const char* const SettingsTree[]
    = { "General", "Digital I/O", "TOU", "TOU Holiday", "Net Module", "Net Module 2", "Pulse Input" };

// One pruning step: a node text of a tree, deleted by exact caption or by containing it.
struct TPrune {
    // True picks TreeViewData, false TreeViewSettings.
    bool Readings;
    const char* Text;
    bool Exact;
};

// Readings tree, any caption containing the text.
constexpr TPrune R(const char* text)
{
    return { true, text, false };
}
// Readings tree, exact caption, for texts that also occur inside a node that should stay.
constexpr TPrune RX(const char* text)
{
    return { true, text, true };
}
// Settings tree, any caption containing the text.
constexpr TPrune S(const char* text)
{
    return { false, text, false };
}

// Readings node to page index, tested in order; a parent of "" matches any node.
const TNodePageRow ReadingsPages[] = {
    { "Real-Time Metering", "", 0 },
    { "Digital I/O", "", 1 },
    { "Real-Time", "Energy", 2 },
    { "Current Month TOU", "Energy", 3 },
    { "Prior Month TOU", "Energy", 4 },
    { "Maximum Demand", "Energy", 18 },
    { "Energy and Harmonics", "", 13 },
    { "THD", "Harmonics", 19 },
    { "Voltage Spectrum", "Harmonics", 14 },
    { "Current Spectrum", "Harmonics", 15 },
    { "Sequence Component", "", 22 },
    { "Phase Angles", "", 23 },
    { "Max and Min", "", 5 },
    { "SOE Log", "", 6 },
    { "Alarm Log", "", 20 },
    { "PQ Event Log", "", 21 },
    { "Device Information", "", 7 },
};

// Shares one number range with ReadingsPages: the settings own 8 to 12, 16 and 17, the readings
// the rest of 0 to 23. QuorvaPFrameClass switches on both, so a number must not be used twice.
const std::pair<const char*, int> SettingsPages[] = {
    { "General", 8 },
    { "Digital I/O", 9 },
    { "TOU", 10 },
    { "TOU Holiday", 11 },
    { "Net Module", 16 },
    { "Net Module 2", 17 },
    { "Pulse Input", 12 },
};

// Gives every page class a plain function of the same type, as the address of a constructor cannot
// be stored in a table. The caller receives a new frame.
template <class Page> TFrameQuorvaPPage* Make(const TQuorvaPPageOwner& owner)
{
    return new Page(owner);
}

// The frames built so far, by class name; every other class shows an empty page.
const std::pair<const char*, TFrameQuorvaPPage* (*)(const TQuorvaPPageOwner&)> BuiltFrames[] = {
    { "TFrameQP_Base", &Make<TFrameQP_Base> },
    { "TFrameQP5_Base", &Make<TFrameQP5_Base> },
    { "TFrameQP6_Base", &Make<TFrameQP6_Base> },
    { "TFrameQP_MeterInfo", &Make<TFrameQP_MeterInfo> },
    { "TFrameQP5_MeterInfo", &Make<TFrameQP5_MeterInfo> },
    { "TFrameQP9_MeterInfo", &Make<TFrameQP9_MeterInfo> },
    { "TFrameQP5_DIDO", &Make<TFrameQP5_DIDO> },
    { "TFrameQP_OutputSettings", &Make<TFrameQP_OutputSettings> },
    { "TFrameQP5_OutputSettings", &Make<TFrameQP5_OutputSettings> },
    { "TFrameQP9_OutputSettings", &Make<TFrameQP9_OutputSettings> },
    { "TFrameQP5_PulseInputSettings", &Make<TFrameQP5_PulseInputSettings> },
    { "TFrameQPN_NetModuleSettings", &Make<TFrameQPN_NetModuleSettings> },
    { "TFrameQPN_NetModuleSettings2", &Make<TFrameQPN_NetModuleSettings2> },
    { "TFrameQP_BaseSettings", &Make<TFrameQP_BaseSettings> },
    { "TFrameQP5_BaseSettings", &Make<TFrameQP5_BaseSettings> },
    { "TFrameQP6_BaseSettings", &Make<TFrameQP6_BaseSettings> },
    { "TFrameQP9_BaseSettings", &Make<TFrameQP9_BaseSettings> },
    { "TFrameQP5_RTEnergy", &Make<TFrameQP5_RTEnergy> },
    { "TFrameQP_EnergyTHD", &Make<TFrameQP_EnergyTHD> },
    { "TFrameQP5_SumTimeEnergy", &Make<TFrameQP5_SumTimeEnergy> },
    { "TFrameQP5_UltimoTimeEnergy", &Make<TFrameQP5_UltimoTimeEnergy> },
    { "TFrameQP9_SumTimeEnergy", &Make<TFrameQP9_SumTimeEnergy> },
    { "TFrameQP9_UltimoTimeEnergy", &Make<TFrameQP9_UltimoTimeEnergy> },
    { "TFrameQP9_TouDemand", &Make<TFrameQP9_TouDemand> },
    { "TFrameQP9_THD_total", &Make<TFrameQP9_THD_total> },
    { "TFrameQP9_PhaseAngle", &Make<TFrameQP9_PhaseAngle> },
    { "TFrameQP9_PhaseSequence", &Make<TFrameQP9_PhaseSequence> },
    { "TFrameQP5_MaxMin", &Make<TFrameQP5_MaxMin> },
    { "TFrameQP5_SOE", &Make<TFrameQP5_SOE> },
    { "TFrameQP9_Alarm", &Make<TFrameQP9_Alarm> },
    { "TFrameQP9_PQEvent", &Make<TFrameQP9_PQEvent> },
    { "TFrameQP_THD_V", &Make<TFrameQP_THD_V> },
    { "TFrameQP_THD_I", &Make<TFrameQP_THD_I> },
    { "TFrameQPN_THD_V", &Make<TFrameQPN_THD_V> },
    { "TFrameQPN_THD_I", &Make<TFrameQPN_THD_I> },
    { "TFrameQP9_THD_V", &Make<TFrameQP9_THD_V> },
    { "TFrameQP9_THD_I", &Make<TFrameQP9_THD_I> },
    { "TFrameQP5_TOUSettings", &Make<TFrameQP5_TOUSettings> },
    { "TFrameQP5_TOUHolidaySettings", &Make<TFrameQP5_TOUHolidaySettings> },
};

} // namespace

// Chooses by page, then by firmware and model; gen3 is tested ahead of gen2 because a version from
// 3.01 is also from 2.01. Page 9 on firmware "1.05" gives TFrameQP5_OutputSettings for model 2 and
// TFrameQP_OutputSettings for model 0. A page number without a case gives an empty string.
QString QuorvaPFrameClass(int pageIndex, int model, const QString& firmware)
{
    const bool gen3 = FirmwareFrom(firmware, "3.01");
    const bool gen2 = FirmwareFrom(firmware, "2.01");
    const char* name = "";
    switch (pageIndex) {
    case 0:
        // Model 3 comes first because it keeps its own class on every firmware; model 2 has
        // TFrameQP5_Base even below 3.01.
        if (model == 3)
            name = "TFrameQP6_Base";
        else
            name = gen3 || model == 2 ? "TFrameQP5_Base" : "TFrameQP_Base";
        break;
    case 1:
        name = "TFrameQP5_DIDO";
        break;
    case 2:
        name = "TFrameQP5_RTEnergy";
        break;
    case 3:
        name = gen3 ? "TFrameQP9_SumTimeEnergy" : "TFrameQP5_SumTimeEnergy";
        break;
    case 4:
        name = gen3 ? "TFrameQP9_UltimoTimeEnergy" : "TFrameQP5_UltimoTimeEnergy";
        break;
    case 5:
        name = "TFrameQP5_MaxMin";
        break;
    case 6:
        name = "TFrameQP5_SOE";
        break;
    case 7:
        // The 2.01 step makes no difference here: below 3.01 only the model decides.
        if (gen3)
            name = "TFrameQP9_MeterInfo";
        else
            name = model <= 1 ? "TFrameQP_MeterInfo" : "TFrameQP5_MeterInfo";
        break;
    case 8:
        // Model 3 has its own class only below 2.01; from there on it shares the class of the
        // other models.
        if (gen3)
            name = "TFrameQP9_BaseSettings";
        else if (gen2 || model == 2)
            name = "TFrameQP5_BaseSettings";
        else
            name = model == 3 ? "TFrameQP6_BaseSettings" : "TFrameQP_BaseSettings";
        break;
    case 9:
        if (gen3)
            name = "TFrameQP9_OutputSettings";
        else
            name = gen2 || model == 2 ? "TFrameQP5_OutputSettings" : "TFrameQP_OutputSettings";
        break;
    case 10:
        name = "TFrameQP5_TOUSettings";
        break;
    case 11:
        name = "TFrameQP5_TOUHolidaySettings";
        break;
    case 12:
        name = "TFrameQP5_PulseInputSettings";
        break;
    case 13:
        name = "TFrameQP_EnergyTHD";
        break;
    case 14:
        // The model plays no part in the choice; the spectrum classes test it themselves where it
        // matters.
        name = gen3 ? "TFrameQP9_THD_V" : gen2 ? "TFrameQPN_THD_V" : "TFrameQP_THD_V";
        break;
    case 15:
        name = gen3 ? "TFrameQP9_THD_I" : gen2 ? "TFrameQPN_THD_I" : "TFrameQP_THD_I";
        break;
    case 16:
        name = "TFrameQPN_NetModuleSettings";
        break;
    case 17:
        name = "TFrameQPN_NetModuleSettings2";
        break;
    // Pages 18 to 23 have one class each, without a firmware test: BuildPageTrees leaves their
    // nodes in the tree only from 3.01.
    case 18:
        name = "TFrameQP9_TouDemand";
        break;
    case 19:
        name = "TFrameQP9_THD_total";
        break;
    case 20:
        name = "TFrameQP9_Alarm";
        break;
    case 21:
        name = "TFrameQP9_PQEvent";
        break;
    case 22:
        name = "TFrameQP9_PhaseSequence";
        break;
    case 23:
        name = "TFrameQP9_PhaseAngle";
        break;
    default:
        break;
    }
    return QString::fromLatin1(name);
}

TFormQuorvaP5::TFormQuorvaP5(TFormDeviceLogic& owner)
    : TFamilyDeviceUI(owner, "the Quorva-P device window needs a Quorva-P logic form")
{
    setObjectName(QStringLiteral("FormQuorvaP5"));
}

TFormQuorvaP5::~TFormQuorvaP5() = default;

// ---- Trees ----

void TFormQuorvaP5::BuildPageTrees()
{
    // Makes a rebuild start from empty trees; without it the nodes would be added a second time.
    // Clearing deletes the items, so node pointers kept from before are no longer valid.
    TreeViewData->clear();
    TreeViewSettings->clear();
    for (const TTreeNode& node : ReadingsTree) {
        // An item constructed with a parent adds itself to it and is owned by it, so the pointer
        // need not be kept.
        auto* item = new QTreeWidgetItem(TreeViewData, { QString::fromLatin1(node.Text) });
        for (const char* child : node.Children)
            new QTreeWidgetItem(item, { QString::fromLatin1(child) });
    }
    for (const char* text : SettingsTree)
        new QTreeWidgetItem(TreeViewSettings, { QString::fromLatin1(text) });

    const int model = QuorvaPForm().ModelIndex;
    const QString& firmware = QuorvaPForm().FirmwareVersion;
    const bool gen3 = FirmwareFrom(firmware, "3.01");
    const bool gen2 = FirmwareFrom(firmware, "2.01");
    QList<TPrune> steps;
    // All four children of "Energy" go, so where that node stays ReadingsPageIndex treats it as a
    // page. Below 2.01 "Energy" goes and "Energy and Harmonics" stays; from 2.01 it is the other
    // way round.
    if (model == 0) {
        steps = { RX("Real-Time"), R("Current Month TOU"), R("Prior Month TOU"), R("Maximum Demand"), R("PQ Event Log"),
            S("TOU"), S("TOU Holiday") };
        if (!gen3)
            steps += { R("Digital I/O"), R("THD"), R("Sequence Component"), R("Phase Angles"), R("SOE Log"),
                R("Alarm Log"), S("Digital I/O"), S("Net Module"), S("Net Module 2"), S("Pulse Input") };
        steps += gen2 ? R("Energy and Harmonics") : RX("Energy");
    } else if (model == 1) {
        steps = { RX("Real-Time"), R("Current Month TOU"), R("Prior Month TOU"), R("Maximum Demand"), S("TOU"),
            S("TOU Holiday") };
        if (!gen3)
            steps += { R("THD"), R("Sequence Component"), R("Phase Angles"), R("Alarm Log"), R("PQ Event Log") };
        // Below 2.01 the Digital I/O node leaves the readings tree only; its settings node stays.
        if (gen2)
            steps += R("Energy and Harmonics");
        else
            steps += { R("Digital I/O"), RX("Energy"), R("SOE Log"), S("Net Module"), S("Net Module 2"),
                S("Pulse Input") };
    } else if (model == 2) {
        // The one model that keeps children under "Energy"; "Maximum Demand" joins them from 3.01.
        steps = { R("Energy and Harmonics") };
        if (!gen3)
            steps += { R("Maximum Demand"), R("THD"), R("Sequence Component"), R("Phase Angles"), R("Alarm Log"),
                R("PQ Event Log") };
        // Below 3.01 "THD" is already listed, so these steps leave "Harmonics" without children
        // and it is removed too.
        if (!gen2)
            steps += { R("Voltage Spectrum"), R("Current Spectrum"), RX("Harmonics"), S("Net Module"),
                S("Net Module 2") };
    } else {
        // Any other model index, whatever the firmware. What remains is Real-Time Metering, Energy
        // and Device Information, and General in the settings.
        steps = { R("Digital I/O"), RX("Real-Time"), R("Current Month TOU"), R("Prior Month TOU"), R("Maximum Demand"),
            R("Energy and Harmonics"), R("THD"), R("Voltage Spectrum"), R("Current Spectrum"), RX("Harmonics"),
            R("Sequence Component"), R("Phase Angles"), R("Max and Min"), R("SOE Log"), R("Alarm Log"),
            R("PQ Event Log"), S("Digital I/O"), S("TOU"), S("TOU Holiday"), S("Net Module"), S("Net Module 2"),
            S("Pulse Input") };
    }
    for (const TPrune& step : steps)
        DeleteTreeNodes(step.Readings ? TreeViewData : TreeViewSettings, QString::fromLatin1(step.Text), step.Exact);
}

void TFormQuorvaP5::SelectFirstPages()
{
    // The base class selects first, so the reads are queued with the first pages already chosen.
    TFormDeviceUI::SelectFirstPages();
    if (IsConnectionRunning())
        QuorvaPForm().QueueIdentifyAndPageReads();
}

// Gives -1 for a node without a page, such as "Energy" on model 2, where it only groups its
// children. It has to be tested by itself because ReadingsPages has no row for it.
int TFormQuorvaP5::ReadingsPageIndex(const QTreeWidgetItem* node) const
{
    // "Energy" is a page of its own where it has no children (every model but the P5).
    if (NodeMatches(node, "Energy"))
        return QuorvaPForm().ModelIndex != 2 ? 2 : -1;
    return NodePageIndex(ReadingsPages, node);
}

// Compares whole captions, so "TOU" does not catch "TOU Holiday"; a null or unknown node gives -1.
int TFormQuorvaP5::SettingsPageIndex(const QTreeWidgetItem* node)
{
    if (node)
        for (const auto& [text, index] : SettingsPages)
            if (node->text(0) == QLatin1String(text))
                return index;
    return -1;
}

void TFormQuorvaP5::TreeViewDataChange(QTreeWidgetItem* node)
{
    ShowReadingsNodePage(node, ReadingsPageIndex(node));
}

void TFormQuorvaP5::TreeViewSettingsChange(QTreeWidgetItem* node)
{
    // While all settings are sent, the page is shown without queuing its reads.
    ShowSettingsNodePage(node, SettingsPageIndex(node));
}

// ---- Pages ----

QWidget* TFormQuorvaP5::CreatePageFrame(int index)
{
    // An empty name means the page number is unknown, and no frame is made.
    const QString name = QuorvaPFrameClass(index, QuorvaPForm().ModelIndex, QuorvaPForm().FirmwareVersion);
    if (name.isEmpty())
        return nullptr;
    for (const auto& [built, create] : BuiltFrames)
        if (name == QLatin1String(built))
            return create(PageOwner());
    // Reached when a name from QuorvaPFrameClass has no row in BuiltFrames. The property keeps the
    // name, so the page tells which class was asked for; both places must spell it alike.
    auto* empty = new TFrameQuorvaPPage(PageOwner());
    empty->setObjectName(QStringLiteral("EmptyPage"));
    empty->setProperty("frameClass", name);
    return empty;
}

// A new frame has not yet been told the wiring or the kind of connection, so both are passed on
// here instead of waiting for the next reply or change.
void TFormQuorvaP5::PageFrameCreated()
{
    TFormDeviceUI::PageFrameCreated();
    UpdateReadOnlyState();
    TellPageConnectionKind();
}

void TFormQuorvaP5::UpdatePageEnabling()
{
    // There may be no current page, hence the test here and in the methods below.
    if (TFrameQuorvaPPage* page = Page())
        page->UpdatePageEnabling(IsConnectionRunning());
}

void TFormQuorvaP5::UpdateReadOnlyState()
{
    if (TFrameQuorvaPPage* page = Page())
        page->UpdateReadOnlyState(QuorvaPForm().LineToLineWiring);
}

// ---- Replies ----

void TFormQuorvaP5::HandleExceptionReply(std::uint8_t funcCode, int exceptionCode)
{
    // In Modbus, 0x10 is Write Multiple Registers and exception 4 a device failure, which the user
    // is told as values over their limit. Other exceptions bring no message here.
    if (funcCode == 0x10 && exceptionCode == 4)
        Prompts::Message(PromptIcon::Confirm, QStringLiteral("Confirm"),
            QStringLiteral("Parameters are over limit. Writing failed."), PromptButtons::Ok);
}

void TFormQuorvaP5::HandleRegisterReply(std::uint16_t startAddr, const QList<std::uint16_t>& values)
{
    // The page sees every reply and decides by address and count whether it is its own.
    if (TFrameQuorvaPPage* page = Page())
        page->ShowRegisterReply(startAddr, values);
    // The window's own cases: the General blocks carry the voltage wiring (any count of the
    // older map's block, the full block of the newer one), whatever page is shown.
    struct TWindowCase {
        std::uint16_t Start;
        int Count; // -1: any
    };
    // A reply of 45 words from 0x1000 matches, one of 44 does not, while 0x0100 matches with any
    // count.
    static constexpr TWindowCase WiringBlocks[] = { { 0x0100, -1 }, { 0x1000, 45 } };
    // UpdateReadOnlyState takes LineToLineWiring from the logic form and not from `values`, so the
    // form must have stored the new wiring before this call for the page to show it.
    for (const TWindowCase& row : WiringBlocks)
        if (row.Start == startAddr && (row.Count < 0 || values.size() == row.Count))
            UpdateReadOnlyState();
}
