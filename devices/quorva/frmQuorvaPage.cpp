#include "frmQuorvaPage.h"

#include "frmQuorva.h"

#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {

constexpr int PageWidth = 765;
constexpr const char* CellCount = "qcCells";

} // namespace

TFrameQuorvaPage::TFrameQuorvaPage(TFormQuorva& owner)
    : QWidget(owner.PageHost)
    , Owner(owner)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSize(8);
    setFont(font);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
}

TFormQuorvaForm& TFrameQuorvaPage::Form() const
{
    return Owner.QuorvaForm();
}

void TFrameQuorvaPage::ShowRegisterReply(std::uint16_t, const QList<std::uint16_t>&) { }

QFrame* TFrameQuorvaPage::AddPanel(const QString& name, const QString& title)
{
    auto* panel = new QFrame(this);
    panel->setObjectName(name);
    panel->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(8, 4, 8, 4);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(2);
    if (!title.isEmpty()) {
        grid->addWidget(new QLabel(title, panel), 0, 0, 1, 8);
        panel->setProperty(CellCount, -1); // the title takes the first row
    }
    static_cast<QVBoxLayout*>(layout())->addWidget(panel, 0, Qt::AlignTop);
    return panel;
}

void TFrameQuorvaPage::AddWidthReference()
{
    auto* reference = new QWidget(this);
    reference->setObjectName(QStringLiteral("PanelButtom"));
    reference->setGeometry(0, 0, PageWidth, 0);
    reference->hide();
    static_cast<QVBoxLayout*>(layout())->addStretch(1);
    for (QFrame* panel : findChildren<QFrame*>(QString(), Qt::FindDirectChildrenOnly))
        panel->setMaximumWidth(reference->width());
}

QLabel* TFrameQuorvaPage::AddValue(QFrame* panel, const QString& caption, const QString& name, int columns)
{
    auto* grid = static_cast<QGridLayout*>(panel->layout());
    const int titled = panel->property(CellCount).toInt() < 0 ? 1 : 0;
    const int cell = panel->property("qcNext").toInt();
    panel->setProperty("qcNext", cell + 1);
    const int row = titled + cell / columns;
    const int col = (cell % columns) * 2;
    auto* text = new QLabel(caption, panel);
    auto* value = new QLabel(panel);
    value->setObjectName(name);
    value->setMinimumWidth(110);
    MarkAsValue(value);
    grid->addWidget(text, row, col);
    grid->addWidget(value, row, col + 1);
    return value;
}

QLabel* TFrameQuorvaPage::Value(const char* name) const
{
    return findChild<QLabel*>(QLatin1String(name));
}

void TFrameQuorvaPage::MarkAsValue(QLabel* label)
{
    QPalette palette = label->palette();
    for (QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive })
        palette.setColor(group, QPalette::WindowText, QColor(0, 0, 255));
    label->setPalette(palette);
    label->clear();
}

void TFrameQuorvaPage::ShowOnOff(QLabel* label, bool on)
{
    if (!label)
        return;
    label->setText(on ? QStringLiteral("ON") : QStringLiteral("OFF"));
    QPalette palette = label->palette();
    const QColor colour = on ? QColor(Qt::red) : QColor(0, 255, 0);
    for (QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive })
        palette.setColor(group, QPalette::WindowText, colour);
    label->setPalette(palette);
}

void TClickLabel::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && isEnabled() && rect().contains(event->position().toPoint()))
        emit Clicked();
}
