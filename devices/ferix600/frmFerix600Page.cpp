/*
 * Builds the parts the DC meter pages share: value labels in columns of a held width, relay rows,
 * command buttons and the settings grid. A user action passes its password check or question and
 * ends as a request appended to the logic form's CommandQueue; replies return through the Show
 * hooks. Buttons join DeviceActions as they are built, so that UpdatePageEnabling can switch them
 * together, and value columns join ValueColumns, so that a font change can widen them. The relay
 * labels stay null until AddRelays has run.
 */
#include "frmFerix600Page.h"

#include "DeviceFormWidget.h"
#include "glbFerix600Decode.h"

#include "FormatSettings.h"
#include "Prompts.h"
#include "cstFerix600.h"
#include "frmFerix600Form.h"
#include "frmInputTextDialog.h"
#include "glbMain.h"

#include <QAbstractItemView>
#include <QDateEdit>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimeEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

using namespace cstFerix600;

namespace Ferix600 {

QGridLayout* GridOf(QWidget* panel)
{
    // The cast is unchecked: the panel's layout must already be a QGridLayout. A panel with no
    // layout gives a null pointer.
    return static_cast<QGridLayout*>(panel->layout());
}

} // namespace Ferix600

using Ferix600::GridOf;

std::vector<int> TFrameFR6Page::ReplyTableCounts(std::uint16_t start)
{
    return Ferix600ReplyTableCounts(start);
}

// The form goes to the framework base and is also kept here under its own type, so Form() needs no
// cast. It is held by reference and must outlive the page.
TFrameFR6Page::TFrameFR6Page(const TFerix600PageOwner& owner)
    : TFrameDevicePage(owner.PageHost, owner.Form)
    , Ferix600Logic(owner.Form)
{
}

void TFrameFR6Page::ShowRegisterReply(std::uint16_t, const QList<std::uint16_t>&) { }

void TFrameFR6Page::ShowCoilStatus(const QList<bool>& values)
{
    // Coil 0 is relay 1 and coil 1 is relay 2. A shorter reply leaves the label of the absent
    // relay as it was.
    if (values.size() >= 1)
        ShowOnOff(LabelRO1, values[0]);
    if (values.size() >= 2)
        ShowOnOff(LabelRO2, values[1]);
}

void TFrameFR6Page::UpdatePageEnabling(bool running)
{
    for (QWidget* control : DeviceActions)
        control->setEnabled(running);
}

void TFrameFR6Page::Queue(const QString& request)
{
    Form().CommandQueue += request;
}

void TFrameFR6Page::Preset(
    QLabel* label, const QString& unitMark, const char* caption, const char* prompt, std::uint16_t reg)
{
    // The password check comes first, so a refusal opens no dialog and queues nothing.
    if (!Form().CheckDevicePassword())
        return;
    // The dialog starts from the number alone: with the mark " kWh", "12.50 kWh" becomes "12.50".
    // A text without the mark is offered whole.
    QString value = label->text();
    const int cut = value.indexOf(unitMark);
    if (cut >= 0)
        value.truncate(cut);
    const QFont font = TDeviceFormWidget::FontOf(Form());
    if (!InputTextDialog(QString::fromLatin1(caption), QString::fromLatin1(prompt), value, &font))
        return;
    // Queue runs only after the conversion and the builder have returned, so an exception from
    // either shows its message and leaves the command queue untouched.
    try {
        const std::int32_t hundredths = TextToHundredths(value);
        Queue(Ferix600PresetWrite(reg, hundredths));
    } catch (const std::exception& e) {
        Prompts::Message(PromptIcon::Error, QString::fromLatin1(ErrorCaption), QString::fromUtf8(e.what()));
    }
}

void TFrameFR6Page::ToggleRelay(int relay, QLabel* state)
{
    // The label's text is the only record of the state here. A null label or a text other than On
    // counts as off, so the question is then about switching the relay on.
    const bool on = state && state->text() == QLatin1String(cstFerix600::On);
    if (!Confirmed(QString::fromLatin1(on ? RelayOffText : RelayOnText).arg(relay)))
        return;
    Queue(Ferix600RelayWrite(relay, !on));
}

QPoint TFrameFR6Page::CellOf(QWidget* value)
{
    QGridLayout* grid = GridOf(value->parentWidget());
    int row = 0;
    int column = 0;
    int rowSpan = 0;
    int columnSpan = 0;
    // getItemPosition gives the row first, while the point returned holds the column as x and the
    // row as y. The widget must sit directly in its parent's grid.
    grid->getItemPosition(grid->indexOf(value), &row, &column, &rowSpan, &columnSpan);
    return { column, row };
}

void TFrameFR6Page::ShowValue(QLabel* value, bool shown)
{
    // A value in column 0 has no cell before it, and a neighbouring cell may be empty; in both
    // cases only the value itself changes.
    const QPoint cell = CellOf(value);
    // The caption stands in the cell before its value.
    if (QLayoutItem* caption
        = cell.x() > 0 ? GridOf(value->parentWidget())->itemAtPosition(cell.y(), cell.x() - 1) : nullptr)
        if (QWidget* w = caption->widget())
            w->setVisible(shown);
    value->setVisible(shown);
}

void TFrameFR6Page::AddRelays(QFrame* panel)
{
    LabelRO1 = AddValue(panel, QStringLiteral("Relay 1:"), QStringLiteral("LabelRO1"), 1);
    LabelRO2 = AddValue(panel, QStringLiteral("Relay 2:"), QStringLiteral("LabelRO2"), 1);
    for (int relay : { 1, 2 }) {
        // Both labels must exist before this loop: the button takes its row from the label, and
        // the click handler keeps the label's pointer to read the state later.
        QLabel* state = relay == 1 ? LabelRO1 : LabelRO2;
        QToolButton* button = AddSpeedButton(panel, CellOf(state).y(), 2, QStringLiteral("SpeedRO%1").arg(relay),
            QStringLiteral("Control"), QStringLiteral("Control Relay"));
        connect(button, &QToolButton::clicked, this, [this, relay, state] { ToggleRelay(relay, state); });
    }
}

namespace {
constexpr int ValueWidth = 110;
}

QLabel* TFrameFR6Page::AddValue(QFrame* panel, const QString& caption, const QString& name, int columns)
{
    // The qualified call reaches the framework's method; without the class name this method would
    // call itself.
    QLabel* value = TFrameDevicePage::AddValue(panel, caption, name, columns);
    KeepValueColumn(value);
    return value;
}

TDeviceClickLabel* TFrameFR6Page::AddClickValue(QFrame* panel, const QString& caption, const QString& name, int columns)
{
    TDeviceClickLabel* value = TFrameDevicePage::AddClickValue(panel, caption, name, columns);
    KeepValueColumn(value);
    return value;
}

void TFrameFR6Page::KeepValueColumn(QLabel* value)
{
    // The column holds the design width; the label itself may grow with its text.
    value->setMinimumWidth(0);
    QGridLayout* grid = GridOf(value->parentWidget());
    const int column = CellOf(value).x();
    // The minimum goes on the grid column because the label's own minimum was just cleared.
    // Several values in one column add the same pair again, which only repeats the same width in
    // changeEvent.
    grid->setColumnMinimumWidth(column, ValueWidth);
    ValueColumns += { grid, column };
}

// Call this once the panels have their columns. The stretch goes to the column just past the last
// one, so with columns 0 to 2 in use the empty column 3 takes the spare width; a column added
// later would land on it.
void TFrameFR6Page::FinishPanels()
{
    // A panel with a list lets the list take its width.
    for (QFrame* panel : findChildren<QFrame*>(QString(), Qt::FindDirectChildrenOnly))
        if (auto* grid = qobject_cast<QGridLayout*>(panel->layout()); grid && !panel->findChild<QAbstractItemView*>())
            grid->setColumnStretch(grid->columnCount(), 1);
}

void TFrameFR6Page::changeEvent(QEvent* event)
{
    TFrameDevicePage::changeEvent(event);
    if (event->type() != QEvent::FontChange)
        return;
    // The width grows with the font but never falls below the design width: 12 points give a ratio
    // of 1.5 and 165 pixels, 6 points stay at 110. A font sized in pixels reports -1 points and
    // also stays at 110.
    const double ratio = std::max(1.0, font().pointSizeF() / 8.0);
    for (const auto& [grid, column] : ValueColumns)
        grid->setColumnMinimumWidth(column, static_cast<int>(ValueWidth * ratio));
}

QPushButton* TFrameFR6Page::AddButton(QFrame* panel, int row, int column, const QString& caption, const QString& name)
{
    auto* button = new QPushButton(caption, panel);
    button->setObjectName(name);
    GridOf(panel)->addWidget(button, row, column);
    // Every button of these pages sends to the meter: none goes while the connection is stopped.
    DeviceActions += button;
    MarkCommandControl(button);
    return button;
}

QToolButton* TFrameFR6Page::AddSpeedButton(
    QFrame* panel, int row, int column, const QString& name, const QString& caption, const QString& hint)
{
    auto* button = new QToolButton(panel);
    button->setObjectName(name);
    button->setText(caption);
    button->setToolTip(hint);
    GridOf(panel)->addWidget(button, row, column);
    // Every button of these pages sends to the meter: none goes while the connection is stopped.
    DeviceActions += button;
    MarkCommandControl(button);
    return button;
}

QGridLayout* TFrameFR6Page::AddSettingsPanel()
{
    // The page's own layout must be a QVBoxLayout, as the casts below are unchecked. The stretch
    // added after the panel takes the remaining height and keeps the groups at the top.
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("PanelSettings"));
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(4, 4, 4, 4);
    // The columns of groups stand one under the other where the view is too narrow for both.
    MarkWrappingRows(panel);
    static_cast<QVBoxLayout*>(layout())->addWidget(panel, 0, Qt::AlignTop | Qt::AlignLeft);
    static_cast<QVBoxLayout*>(layout())->addStretch(1);
    return grid;
}

QGridLayout* TFrameFR6Page::AddSettingsColumn(QGridLayout* panel, int column)
{
    // Object names count from 1, so column 0 becomes PanelColumn1. The top alignment keeps a short
    // column from being spread over the height of a taller neighbour.
    auto* groups = new QWidget(panel->parentWidget());
    groups->setObjectName(QStringLiteral("PanelColumn%1").arg(column + 1));
    auto* grid = new QGridLayout(groups);
    grid->setContentsMargins(0, 0, 0, 0);
    panel->addWidget(groups, 0, column, Qt::AlignTop);
    return grid;
}
