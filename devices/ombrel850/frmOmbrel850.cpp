/*
 * Builds the device window's navigation trees and maps their nodes to page frames that suit the
 * meter's model. A node's text is looked up to give a page index from 0 to 21, the index picks a
 * factory in the page table, and the factory reads ModelIndex to choose the frame class. Register
 * and write replies are then handed to whichever page is on show, or dropped when there is none.
 * The tree texts, the lookups and both tables share one numbering, so a reordering in one of them
 * has to be carried through the others.
 */
#include "frmOmbrel850.h"

#include "Prompts.h"
#include "cstOmbrel850.h"
#include "frmOmb850_AlarmSettings.h"
#include "frmOmb850_Base.h"
#include "frmOmb850_BaseSetting.h"
#include "frmOmb850_DIRO.h"
#include "frmOmb850_DIROSettings.h"
#include "frmOmb850_DataLog.h"
#include "frmOmb850_DataLogSettings.h"
#include "frmOmb850_Demand.h"
#include "frmOmb850_Energy.h"
#include "frmOmb850_Logs.h"
#include "frmOmb850_MeterInfo.h"
#include "frmOmb850_NetModuleSettings.h"
#include "frmOmb850_PulseInputSettings.h"
#include "frmOmb850_TOUSettings.h"
#include "frmOmb850_TenYearHoliday.h"
#include "frmOmb850_UserAndCTSettings.h"
#include "frmOmb852_Harmonious.h"
#include "frmOmbrel850Form.h"

#include <QSignalBlocker>
#include <QTreeWidget>

#include <stdexcept>

using namespace cstOmbrel850;

namespace {

TFrameOmbrel850Page* MakeMetering(TOmbrel850PageOwner& owner)
{
    // Metering and demand pages split between model 0 and the rest, while the input pages split
    // between 1 and 2. Model 1 therefore gets TFrameOmb852_Base here but still the eight-input
    // TFrameOmb850_DIRO.
    if (owner.Form.ModelIndex == 0)
        return new TFrameOmb850_Base(owner);
    return new TFrameOmb852_Base(owner);
}

// Gives pages that are the same on all models a plain function with the table's factory signature,
// so that its address can stand in a row.
template <class Page> TFrameOmbrel850Page* Make(TOmbrel850PageOwner& owner)
{
    return new Page(owner);
}

TFrameOmbrel850Page* MakeDemand(TOmbrel850PageOwner& owner)
{
    if (owner.Form.ModelIndex == 0)
        return new TFrameOmb850_Demand(owner);
    return new TFrameOmb852_Demand(owner);
}

// The 8-input models' page, or the 18-input models'.
template <class Eight, class Eighteen> TFrameOmbrel850Page* MakeByInputs(TOmbrel850PageOwner& owner)
{
    // Models 2 and 3 take the second class. The logic form counts 8 or 18 inputs by the same
    // boundary, so the two must move together.
    if (owner.Form.ModelIndex >= 2)
        return new Eighteen(owner);
    return new Eight(owner);
}

// The pages built so far, by page index; every other page of the table shows an empty page.
const TOmbrel850PageRow PageTable[] = {
    { 0, &MakeMetering },
    { 1, &MakeByInputs<TFrameOmb850_DIRO, TFrameOmb860_DIRO> },
    { 2, &Make<TFrameOmb850_Energy> },
    { 3, &MakeDemand },
    { 4, &Make<TFrameOmb852_Harmonious> },
    { 5, &Make<TFrameOmb850_SOE> },
    { 6, &Make<TFrameOmb850_Alarm> },
    { 7, &Make<TFrameOmb850_Event> },
    { 8, &Make<TFrameOmb850_DataLog> },
    { 9, &Make<TFrameOmb850_MeterInfo> },
    { 10, &Make<TFrameOmb850_BaseSetting> },
    { 11, &Make<TFrameOmb850_UserAndCTSettings> },
    { 12, &MakeByInputs<TFrameOmb850_DIROandEventAlarmSettings, TFrameOmb860_DIROandEventAlarmSettings> },
    { 13, &Make<TFrameOmb850_AlarmSettings> },
    { 14, &Make<TFrameOmb850_NetModuleSettings> },
    { 15, &Make<TFrameOmb850_NetModuleSettings2> },
    { 16, &Make<TFrameOmb850_DataLog1Settings> },
    { 17, &Make<TFrameOmb850_DataLog2Settings> },
    { 18, &Make<TFrameOmb850_DataLog3Settings> },
    { 19, &Make<TFrameOmb850_TOUSettings> },
    { 20, &Make<TFrameOmb850_TenYearHoliday> },
    { 21, &MakeByInputs<TFrameOmb850_PulseInputSettings, TFrameOmb860_PulseInputSettings> },
};

// Frame classes by page index: for model index 0, 1 and 2-3.
struct TFrameClasses {
    const char* Model0;
    const char* Model1;
    const char* Model23;
};

// The position in this array is the page index, unlike PageTable, whose rows carry theirs.
// Inserting a row in the middle would shift the names of all later pages.
const TFrameClasses FrameClasses[22] = {
    { "TFrameOmb850_Base", "TFrameOmb852_Base", "TFrameOmb852_Base" },
    { "TFrameOmb850_DIRO", "TFrameOmb850_DIRO", "TFrameOmb860_DIRO" },
    { "TFrameOmb850_Energy", "TFrameOmb850_Energy", "TFrameOmb850_Energy" },
    { "TFrameOmb850_Demand", "TFrameOmb852_Demand", "TFrameOmb852_Demand" },
    { "TFrameOmb852_Harmonious", "TFrameOmb852_Harmonious", "TFrameOmb852_Harmonious" },
    { "TFrameOmb850_SOE", "TFrameOmb850_SOE", "TFrameOmb850_SOE" },
    { "TFrameOmb850_Alarm", "TFrameOmb850_Alarm", "TFrameOmb850_Alarm" },
    { "TFrameOmb850_Event", "TFrameOmb850_Event", "TFrameOmb850_Event" },
    { "TFrameOmb850_DataLog", "TFrameOmb850_DataLog", "TFrameOmb850_DataLog" },
    { "TFrameOmb850_MeterInfo", "TFrameOmb850_MeterInfo", "TFrameOmb850_MeterInfo" },
    { "TFrameOmb850_BaseSetting", "TFrameOmb850_BaseSetting", "TFrameOmb850_BaseSetting" },
    { "TFrameOmb850_UserAndCTSettings", "TFrameOmb850_UserAndCTSettings", "TFrameOmb850_UserAndCTSettings" },
    { "TFrameOmb850_DIROandEventAlarmSettings", "TFrameOmb850_DIROandEventAlarmSettings",
        "TFrameOmb860_DIROandEventAlarmSettings" },
    { "TFrameOmb850_AlarmSettings", "TFrameOmb850_AlarmSettings", "TFrameOmb850_AlarmSettings" },
    { "TFrameOmb850_NetModuleSettings", "TFrameOmb850_NetModuleSettings", "TFrameOmb850_NetModuleSettings" },
    { "TFrameOmb850_NetModuleSettings2", "TFrameOmb850_NetModuleSettings2", "TFrameOmb850_NetModuleSettings2" },
    { "TFrameOmb850_DataLog1Settings", "TFrameOmb850_DataLog1Settings", "TFrameOmb850_DataLog1Settings" },
    { "TFrameOmb850_DataLog2Settings", "TFrameOmb850_DataLog2Settings", "TFrameOmb850_DataLog2Settings" },
    { "TFrameOmb850_DataLog3Settings", "TFrameOmb850_DataLog3Settings", "TFrameOmb850_DataLog3Settings" },
    { "TFrameOmb850_TOUSettings", "TFrameOmb850_TOUSettings", "TFrameOmb850_TOUSettings" },
    { "TFrameOmb850_TenYearHoliday", "TFrameOmb850_TenYearHoliday", "TFrameOmb850_TenYearHoliday" },
    { "TFrameOmb850_PulseInputSettings", "TFrameOmb850_PulseInputSettings", "TFrameOmb860_PulseInputSettings" },
};

} // namespace

QString Ombrel850FrameClass(int pageIndex, int modelIndex)
{
    // The bound repeats the size of FrameClasses and has to grow with it; an index outside 0 to 21
    // yields a null QString.
    if (pageIndex < 0 || pageIndex >= 22)
        return {};
    const TFrameClasses& c = FrameClasses[pageIndex];
    // For page 1, model index 3 gives TFrameOmb860_DIRO and model index 1 gives TFrameOmb850_DIRO.
    // An index below 0 falls through to the model 0 name.
    return QString::fromLatin1(modelIndex >= 2 ? c.Model23 : modelIndex == 1 ? c.Model1 : c.Model0);
}

std::span<const TOmbrel850PageRow> Ombrel850PageTable()
{
    // The span refers to an array with static storage, so callers may keep it for the life of the
    // program.
    return PageTable;
}

TFormOmbrel850::TFormOmbrel850(TFormDeviceLogic& owner)
    : TFamilyDeviceUI(owner, "the Ombrel 850 device window needs an Ombrel 850 logic form")
{
    setObjectName(QStringLiteral("FormOmbrel850"));
}

TFormOmbrel850::~TFormOmbrel850() = default;

// ---- Trees ----

void TFormOmbrel850::BuildPageTrees()
{
    // Clearing deletes the old items, so a rebuild for another model starts empty and node
    // pointers held from before are no longer valid.
    TreeViewData->clear();
    TreeViewSettings->clear();
    for (const char* text : ReadingsPages)
        new QTreeWidgetItem(TreeViewData, { QString::fromLatin1(text) });
    // The settings pages hang under this node, and SettingsPageIndex recognises them by that
    // parent's text.
    auto* meter = new QTreeWidgetItem(TreeViewSettings, { QString::fromLatin1(PowerMeterNode) });
    for (const char* text : SettingsPages)
        new QTreeWidgetItem(meter, { QString::fromLatin1(text) });
    new QTreeWidgetItem(TreeViewSettings, { QString::fromLatin1(PulseInputNode) });

    // Nodes are removed only after the full lists are in place. Page indexes come from the node's
    // text and not from its row, so the pages after a removed node keep their numbers.
    const int model = Ombrel850Form().ModelIndex;
    if (model == 0 || (model == 1 && Ombrel850Form().Ombrel851Variant))
        DeleteTreeNodes(TreeViewData, QStringLiteral("Harmonics"), false);
    else if (model >= 2)
        DeleteTreeNodes(TreeViewData, QStringLiteral("SOE Log"), false);
}

void TFormOmbrel850::SelectFirstPages()
{
    // The base class selects the pages first, so that the reads queued below are for a page
    // already chosen. Without a running connection nothing is queued.
    TFormDeviceUI::SelectFirstPages();
    if (IsConnectionRunning())
        Ombrel850Form().QueueIdentifyAndPageReads();
}

int TFormOmbrel850::ReadingsPageIndex(const QTreeWidgetItem* node)
{
    if (!node)
        return -1;
    // The position of the text in ReadingsPages is the page index, which covers pages 0 to 9. A
    // text that matches none of the ten gives -1.
    for (int k = 0; k < 10; ++k)
        if (node->text(0) == QLatin1String(ReadingsPages[k]))
            return k;
    return -1;
}

int TFormOmbrel850::SettingsPageIndex(const QTreeWidgetItem* node)
{
    if (!node)
        return -1;
    // Tested before the parent check, because this node sits at the top level and would otherwise
    // be turned away with -1.
    if (node->text(0) == QLatin1String(PulseInputNode))
        return 21;
    // The Power Meter node itself has no parent and so shows no page; the null test also guards
    // the text comparison after it.
    if (!node->parent() || node->parent()->text(0) != QLatin1String(PowerMeterNode))
        return -1;
    // Settings pages follow the ten readings pages, so entry 3 of SettingsPages becomes page 13,
    // and the eleven entries fill 10 to 20, just below the pulse input page at 21.
    for (int k = 0; k < 11; ++k)
        if (node->text(0) == QLatin1String(SettingsPages[k]))
            return 10 + k;
    return -1;
}

bool TFormOmbrel850::PageChangeAllowed()
{
    // With no page on show there is no log read to protect, so the change is allowed.
    TFrameOmbrel850Page* page = Page();
    if (!page || !page->IsReadingLog())
        return true;
    Prompts::Message(PromptIcon::Prompt, QString::fromLatin1(PromptCaption), QString::fromLatin1(DataLogBeingReadText),
        PromptButtons::Ok);
    return false;
}

void TFormOmbrel850::TreeViewDataChange(QTreeWidgetItem* node)
{
    ShowReadingsNodePage(node, ReadingsPageIndex(node));
}

void TFormOmbrel850::TreeViewSettingsChange(QTreeWidgetItem* node)
{
    // While all settings are sent, the page is shown without queuing its reads.
    ShowSettingsNodePage(node, SettingsPageIndex(node));
}

// ---- Pages ----

QWidget* TFormOmbrel850::CreatePageFrame(int index)
{
    // The result is checked for null before its object name is read, and is handed on as it is.
    QWidget* page = CreatePageFromTable<TFrameOmbrel850Page>(Ombrel850PageTable(), index, PageOwner());
    // An empty page carries the class it stands for.
    if (page && page->objectName() == QLatin1String("EmptyPage"))
        page->setProperty("frameClass", Ombrel850FrameClass(index, Ombrel850Form().ModelIndex));
    return page;
}

void TFormOmbrel850::PageFrameCreated()
{
    // The base class's step runs first, then the page learns the kind of connection.
    // HandleRegisterReply calls this again for a page that already exists, so the work here must
    // bear repeating.
    TFormDeviceUI::PageFrameCreated();
    TellPageConnectionKind();
}

void TFormOmbrel850::UpdatePageEnabling()
{
    if (TFrameOmbrel850Page* page = Page())
        page->UpdatePageEnabling(IsConnectionRunning());
}

// ---- Replies ----

void TFormOmbrel850::HandleExceptionReply(std::uint8_t funcCode, int exceptionCode)
{
    // In Modbus, 0x10 is the write of multiple registers and exception 4 a device failure; here
    // the pair is reported as a value over its limit. Other combinations show no message from this
    // window.
    if (funcCode == 0x10 && exceptionCode == 4)
        Prompts::Message(PromptIcon::Confirm, QString::fromLatin1(ConfirmCaption), QString::fromLatin1(OverLimitText),
            PromptButtons::Ok);
}

void TFormOmbrel850::HandleRegisterReply(std::uint16_t startAddr, const QList<std::uint16_t>& values)
{
    // The page gets the values before its connection state is renewed. Only a full block of 27
    // registers at F000 triggers that renewal; a reply of another length there is merely shown.
    if (TFrameOmbrel850Page* page = Page())
        page->ShowRegisterReply(startAddr, values);
    // After every identification the page on show takes its connection-dependent state again.
    if (startAddr == 0xF000 && values.size() == 27)
        PageFrameCreated();
}

void TFormOmbrel850::HandleWriteReply(std::uint16_t startAddr, std::uint16_t)
{
    // Pages are told only where the write began; the register count is left unnamed because
    // nothing here uses it.
    if (TFrameOmbrel850Page* page = Page())
        page->ShowWriteReply(startAddr);
}

int TFormOmbrel850::CheckedRadioIndex(const QRadioButton* first, const QRadioButton* second)
{
    return TFrameOmbrel850Page::CheckedRadioIndex(first, second);
}

void TFormOmbrel850::CheckRadioByIndex(int index, QRadioButton* first, QRadioButton* second)
{
    TFrameOmbrel850Page::CheckRadioByIndex(index, first, second);
}
