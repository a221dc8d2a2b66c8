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

void TFrameQuorvaPPage::ShowOnOff(QLabel* label, bool on)
{
    if (!label)
        return;
    label->setText(on ? QStringLiteral("ON") : QStringLiteral("OFF"));
    QPalette palette = label->palette();
    const QColor colour = on ? QColor(255, 0, 0) : QColor(0, 255, 0);
    for (QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive })
        palette.setColor(group, QPalette::WindowText, colour);
    label->setPalette(palette);
}
