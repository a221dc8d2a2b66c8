/*
 * Ties the page base to the family's logic form and reply table, leaving the block lookup and the
 * save dialog to the framework.
 */
#include "frmQuorvaKPage.h"

#include "glbQuorvaKDecode.h"

#include "frmQuorvaKForm.h"

std::vector<int> TFrameQuorvaKPage::ReplyTableCounts(std::uint16_t start)
{
    return BlockCounts<TQuorvaKReply>(QuorvaKReplyTable(), start);
}

TFrameQuorvaKPage::TFrameQuorvaKPage(const TQuorvaKPageOwner& owner)
    : TFrameDevicePage(owner.PageHost, owner.Form)
    , FamilyForm(owner.Form)
{
}

// Empty rather than pure, so a page without register cases need not override it.
void TFrameQuorvaKPage::ShowRegisterReply(std::uint16_t, const QList<std::uint16_t>&) { }

ListExport::ExportKind TFrameQuorvaKPage::AskSaveFile(QString& fileName)
{
    return ListExport::ChooseExportFile(QString(), fileName, QStringLiteral("xls"), SaveFolder);
}
