#include "frmQuorvaPage.h"

#include "glbQuorvaDecode.h"

#include "frmQuorva.h"
#include "frmQuorvaForm.h"

#include <QFont>

std::vector<int> TFrameQuorvaPage::ReplyTableCounts(std::uint16_t start)
{
    return BlockCounts<Quorva::TReply>(Quorva::ReplyTable(), start);
}

TFrameQuorvaPage::TFrameQuorvaPage(TFormQuorva& owner)
    : TFrameDevicePage(owner.PageHost, owner.QuorvaForm())
    , Owner(owner)
{
}

TFormQuorvaForm& TFrameQuorvaPage::Form() const
{
    return Owner.QuorvaForm();
}

void TFrameQuorvaPage::ShowRegisterReply(std::uint16_t, const QList<std::uint16_t>&) { }

QLabel* TFrameQuorvaPage::Value(const char* name) const
{
    return findChild<QLabel*>(QLatin1String(name));
}

TClickLabel::TClickLabel(QWidget* parent)
    : TDeviceClickLabel(parent)
{
    QFont plain = font();
    plain.setUnderline(false);
    setFont(plain);
}
