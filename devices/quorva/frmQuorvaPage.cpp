/*
 * Gives the meter's page frames their common base: the logic form they read, a reply hook that
 * does nothing by default, and value labels found by object name.
 */
#include "frmQuorvaPage.h"

#include "glbQuorvaDecode.h"

#include "frmQuorvaForm.h"

#include <QFont>

std::vector<int> TFrameQuorvaPage::ReplyTableCounts(std::uint16_t start)
{
    return BlockCounts<Quorva::TReply>(Quorva::ReplyTable(), start);
}

TFrameQuorvaPage::TFrameQuorvaPage(const TQuorvaPageOwner& owner)
    : TFrameDevicePage(owner.PageHost, owner.Form)
    , QuorvaLogic(owner.Form)
{
}

void TFrameQuorvaPage::ShowRegisterReply(std::uint16_t, const QList<std::uint16_t>&) { }

QLabel* TFrameQuorvaPage::Value(const char* name) const
{
    // Null when no label below this page has that name.
    return findChild<QLabel*>(QLatin1String(name));
}

TClickLabel::TClickLabel(QWidget* parent)
    : TDeviceClickLabel(parent)
{
    QFont plain = font();
    plain.setUnderline(false);
    setFont(plain);
}
