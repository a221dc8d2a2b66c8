/*
 * Gives the Quorva-P pages their shared construction and an empty register-reply hook, and looks
 * up the word counts the reply table holds for a start address.
 */
#include "frmQuorvaPPage.h"

#include "glbQuorvaPDecode.h"

#include "frmQuorvaP5Form.h"

#include <QLabel>

std::vector<int> TFrameQuorvaPPage::ReplyTableCounts(std::uint16_t start)
{
    return BlockCounts<TQuorvaPReply>(QuorvaPReplyTable(), start);
}

TFrameQuorvaPPage::TFrameQuorvaPPage(const TQuorvaPPageOwner& owner)
    : TFrameDevicePage(owner.PageHost, owner.Form)
    , QuorvaPForm(owner.Form)
{
}

void TFrameQuorvaPPage::ShowRegisterReply(std::uint16_t, const QList<std::uint16_t>&) { }
