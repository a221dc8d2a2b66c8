#include "frmQuorvaKPage.h"

#include "frmQuorvaK.h"
#include "frmQuorvaKForm.h"

TFrameQuorvaKPage::TFrameQuorvaKPage(TFormQuorvaK& owner)
    : TFrameDevicePage(owner.PageHost, owner.QuorvaKForm())
    , Owner(owner)
{
}

TFormQuorvaKForm& TFrameQuorvaKPage::Form() const
{
    return Owner.QuorvaKForm();
}

void TFrameQuorvaKPage::ShowRegisterReply(std::uint16_t, const QList<std::uint16_t>&) { }

ListExport::ExportKind TFrameQuorvaKPage::AskSaveFile(QString& fileName)
{
    return ListExport::ChooseExportFile(QString(), fileName, QStringLiteral("xls"), SaveFolder);
}
