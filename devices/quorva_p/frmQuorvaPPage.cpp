#include "frmQuorvaPPage.h"

#include "frmQuorvaP5.h"
#include "frmQuorvaP5Form.h"

#include <QLabel>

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
