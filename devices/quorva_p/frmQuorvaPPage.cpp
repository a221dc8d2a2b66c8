#include "frmQuorvaPPage.h"

#include "glbQuorvaPDecode.h"

#include "frmQuorvaP5.h"
#include "frmQuorvaP5Form.h"

#include <QLabel>

std::vector<int> TFrameQuorvaPPage::ReplyTableCounts(std::uint16_t start)
{
    return BlockCounts<TQuorvaPReply>(QuorvaPReplyTable(), start);
}

TFrameQuorvaPPage::TFrameQuorvaPPage(TFormQuorvaP5& owner)
    : TFrameDevicePage(owner.PageHost, owner.QuorvaPForm())
    , Owner(owner)
{
}

TFormQuorvaP5Form& TFrameQuorvaPPage::Form() const
{
    return Owner.QuorvaPForm();
}

void TFrameQuorvaPPage::ShowRegisterReply(std::uint16_t, const QList<std::uint16_t>&) { }
