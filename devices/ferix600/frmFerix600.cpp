/*
 * Runs the device window: it builds the two page trees, creates the page frame for a chosen node
 * and passes replies on to the page on show. Group, firmware version and logging option, read from
 * the logic form, decide which nodes and frames exist. Node text leads to a page index through the
 * two tables, and CreatePageFrame turns that index into a frame. The form's DataLogReading flag is
 * shared state: it blocks page changes, and it is cleared when the trees are rebuilt or the
 * connection stops.
 */
#include "frmFerix600.h"

#include "Prompts.h"
#include "cstFerix600.h"
#include "frmFR62_GeneralSettings.h"
#include "frmFR62_RTMetering.h"
#include "frmFR64_DataLog.h"
#include "frmFR64_DataLogSettings.h"
#include "frmFR64_GeneralSettings.h"
#include "frmFR64_RTMetering.h"
#include "frmFR6_DeviceInfo.h"
#include "frmFerix600Form.h"
#include "glbFerix600Reads.h"

#include <QSignalBlocker>
#include <QTabWidget>
#include <QTreeWidget>

#include <stdexcept>

using namespace cstFerix600;

namespace {

// Page index by tree node text.
const TNodePageRow ReadingsPages[] = { { Node::RealTimeMetering, "", fpRealTime }, { Node::DataLog, "", fpDataLog },
    { Node::DeviceInformation, "", fpDeviceInfo } };
// The Data Log text appears in both tables with different page indexes, so each tree must be
// looked up in its own table.
const TNodePageRow SettingsPages[] = { { Node::General, "", fpGeneral }, { Node::DataLog, "", fpDataLogSettings } };

} // namespace

TFormFerix600::TFormFerix600(TFormDeviceLogic& owner)
    : TFamilyDeviceUI(owner, "the Ferix 600 device window needs a Ferix 600 logic form")
{
    setObjectName(QStringLiteral("FormFerix600"));
}

TFormFerix600::~TFormFerix600() = default;

void TFormFerix600::BuildPageTrees()
{
    TreeViewData->clear();
    TreeViewSettings->clear();
    for (const char* text : { Node::RealTimeMetering, Node::DataLog, Node::DeviceInformation })
        new QTreeWidgetItem(TreeViewData, { QString::fromLatin1(text) });
    for (const char* text : { Node::General, Node::DataLog })
        new QTreeWidgetItem(TreeViewSettings, { QString::fromLatin1(text) });
    TFormFerix600Form& form = Ferix600Form();
    // A flag left set from before the rebuild would make PageChangeAllowed refuse to leave the
    // Data Log page.
    form.DataLogReading = false;
    // The nodes are added first and taken out here unless all three conditions hold: group 1,
    // firmware 2.01 or later, and the logging option present.
    if (form.Group() != 1 || !Ferix600FirmwareFrom(form.FirmwareVersion, "2.01") || !form.LoggingOptionPresent) {
        DeleteTreeNodes(TreeViewData, QString::fromLatin1(Node::DataLog), false);
        DeleteTreeNodes(TreeViewSettings, QString::fromLatin1(Node::DataLog), false);
    }
}

void TFormFerix600::SelectFirstPages()
{
    // The base class selects the pages before the reads are queued, because the page reads depend
    // on which page is on show.
    TFormDeviceUI::SelectFirstPages();
    if (IsConnectionRunning())
        Ferix600Form().QueueIdentifyAndPageReads();
}

QWidget* TFormFerix600::CreatePageFrame(int index)
{
    const bool g640 = Ferix600Form().Group() == 1;
    const TFerix600PageOwner owner = PageOwner();
    switch (index) {
    case fpRealTime:
        // The cast gives both branches one pointer type; two unrelated frame classes have no
        // common type for the conditional operator.
        return g640 ? static_cast<QWidget*>(new TFrameFR64_RTMetering(owner)) : new TFrameFR62_RTMetering(owner);
    case fpDeviceInfo:
        return new TFrameFR6_DeviceInfo(owner);
    case fpGeneral:
        return g640 ? static_cast<QWidget*>(new TFrameFR64_GeneralSettings(owner))
                    : new TFrameFR62_GeneralSettings(owner);
    case fpDataLog:
        // Group 0 has no log pages, and BuildPageTrees removes their nodes, so a null frame is
        // returned for it.
        return g640 ? new TFrameFR64_DataLog(owner) : nullptr;
    case fpDataLogSettings:
        return g640 ? new TFrameFR64_DataLogSettings(owner) : nullptr;
    default:
        return nullptr;
    }
}

void TFormFerix600::PageFrameCreated()
{
    TFormDeviceUI::PageFrameCreated();
    TellPageConnectionKind();
}

void TFormFerix600::UpdatePageEnabling()
{
    // A stopped connection also ends a log read, which would otherwise keep the user on the page.
    // There may be no page yet, hence the null check below.
    const bool running = IsConnectionRunning();
    if (!running)
        Ferix600Form().DataLogReading = false;
    if (TFrameFR6Page* page = Page())
        page->UpdatePageEnabling(running);
}

void TFormFerix600::HandleExceptionReply(std::uint8_t funcCode, int exceptionCode)
{
    // Function 0x10 is the Modbus write of several registers. Its exception 4 is the one case
    // reported to the user here; other exceptions pass without a message.
    if (funcCode == 0x10 && exceptionCode == 4)
        Prompts::Message(PromptIcon::Confirm, QString::fromLatin1(ConfirmCaption), QString::fromLatin1(OverLimitText),
            PromptButtons::Ok);
}

void TFormFerix600::HandleRegisterReply(std::uint16_t startAddr, const QList<std::uint16_t>& values)
{
    // Each page knows its own blocks and counts; a reply for a page not on show is dropped.
    if (TFrameFR6Page* page = Page())
        page->ShowRegisterReply(startAddr, values);
}

bool TFormFerix600::PageChangeAllowed()
{
    // Both conditions count: a read in progress holds the user back only while the Data Log page
    // is the one on show.
    if (!Ferix600Form().DataLogReading || PageIndex != fpDataLog)
        return true;
    Prompts::Message(PromptIcon::Information, QString::fromLatin1(PromptCaption),
        QString::fromLatin1(DataLogBeingReadText), PromptButtons::Ok);
    return false;
}

void TFormFerix600::TreeViewDataChange(QTreeWidgetItem* node)
{
    ShowReadingsNodePage(node, NodePageIndex(ReadingsPages, node));
}

void TFormFerix600::TreeViewSettingsChange(QTreeWidgetItem* node)
{
    ShowSettingsNodePage(node, NodePageIndex(SettingsPages, node));
}
