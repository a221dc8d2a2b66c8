#include "frmOmbrel850Page.h"

#include "frmOmbrel850.h"
#include "frmOmbrel850Form.h"

#include <QLabel>

TFrameOmbrel850Page::TFrameOmbrel850Page(TFormOmbrel850& owner)
    : TFrameDevicePage(owner.PageHost, owner.Ombrel850Form())
    , Owner(owner)
{
}

TFormOmbrel850Form& TFrameOmbrel850Page::Form() const
{
    return Owner.Ombrel850Form();
}

void TFrameOmbrel850Page::ShowRegisterReply(std::uint16_t, const QList<std::uint16_t>&) { }

void TFrameOmbrel850Page::ShowOnOff(QLabel* label, bool on)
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
