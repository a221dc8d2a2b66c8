#include "frmDeviceSettingsPage.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

// ---- Lists ----

void ShowListHeld(QComboBox* combo, const QString& shown)
{
    combo->setCurrentIndex(-1);
    // A non-editable box shows its placeholder only while no item is chosen: once the user picks
    // one, the meter's value is gone from the box, as it is from the field.
    combo->setPlaceholderText(shown);
}

void ShowListIndex(QComboBox* combo, int value, int first)
{
    if (value >= combo->count()) {
        ShowListHeld(combo, QString::number(value + first));
        return;
    }
    combo->setCurrentIndex(value < 0 ? -1 : value);
    combo->setPlaceholderText(QString());
}

void ShowListText(QComboBox* combo, const QString& text)
{
    const int index = combo->findText(text, Qt::MatchExactly);
    if (index < 0 && !text.trimmed().isEmpty()) {
        ShowListHeld(combo, text.trimmed());
        return;
    }
    combo->setCurrentIndex(index);
    combo->setPlaceholderText(QString());
}

// Exclusive buttons, in a group or not, cannot be unchecked one by one: each is set on its own.
static void SetRadioChecked(QRadioButton* radio, bool checked)
{
    QButtonGroup* group = radio->group();
    const bool groupExclusive = group && group->exclusive();
    const bool exclusive = radio->autoExclusive();
    if (group)
        group->setExclusive(false);
    radio->setAutoExclusive(false);
    radio->setChecked(checked);
    radio->setAutoExclusive(exclusive);
    if (group)
        group->setExclusive(groupExclusive);
}

void ShowRadioIndex(QGroupBox& box, std::initializer_list<QRadioButton*> radios, int value, int first)
{
    const int count = static_cast<int>(radios.size());
    if (!box.property("heldRadios").toBool()) {
        // A click on any of them is the user's choice: the meter's value leaves the title.
        box.setProperty("heldRadios", true);
        for (QRadioButton* radio : radios)
            QObject::connect(radio, &QRadioButton::clicked, &box, [&box] { ShowHeldValue(box, QString()); });
    }
    ShowHeldValue(box, value >= count ? QString::number(value + first) : QString());
    int k = 0;
    for (QRadioButton* radio : radios)
        SetRadioChecked(radio, k++ == value);
}

void ShowRadioPair(int value, QRadioButton* first, QRadioButton* second, int firstWord)
{
    if (value < 0 || !first || !second)
        return;
    QGroupBox* box = nullptr;
    for (QWidget* w = first->parentWidget(); w && !box; w = w->parentWidget())
        box = qobject_cast<QGroupBox*>(w);
    if (box) {
        ShowRadioIndex(*box, { first, second }, value, firstWord);
        return;
    }
    // No box to name the held value in: neither button is checked for it.
    SetRadioChecked(first, value == 0);
    SetRadioChecked(second, value == 1);
}

void SetRadioPair(int value, QRadioButton* first, QRadioButton* second)
{
    // A value past the pair is the meter's own: shown held, never taken for the second.
    ShowRadioPair(value, first, second);
}

int GetRadioPair(const QRadioButton* first, const QRadioButton* second)
{
    if (first && first->isChecked())
        return 0;
    if (second && second->isChecked())
        return 1;
    return -1;
}

int RadioIndex(std::initializer_list<const QRadioButton*> radios)
{
    int k = 0;
    for (const QRadioButton* radio : radios) {
        if (radio->isChecked())
            return k;
        ++k;
    }
    return -1;
}

// ---- TSettingsPageReloads ----

void TSettingsPageReloads::ReloadOn(std::uint16_t start, int count)
{
    Blocks.append({ start, count });
}

bool TSettingsPageReloads::Reloads(std::uint16_t start, qsizetype count) const
{
    for (const TBlock& block : Blocks)
        if (block.Start == start && block.Count == count)
            return true;
    return false;
}

QPushButton* TSettingsPageReloads::AddSendingButton(const QString& name, const QString& caption, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    // Every sending button writes to the meter: none goes while the connection is stopped.
    TFrameDevicePage::MarkCommandControl(button);
    SendingButtons.append(button);
    return button;
}

void TSettingsPageReloads::EnableSending(bool running) const
{
    for (QPushButton* button : SendingButtons)
        button->setEnabled(running);
}

// ---- TDeviceUpDown ----

int UpDownStep(const QString& text, int delta, int min, int max, TUpDownEnds ends)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        return min;
    if (value < min || value > max)
        return std::clamp(value, min, max);
    const int next = value + delta;
    if (next > max)
        return ends == TUpDownEnds::Wrap ? min : max;
    if (next < min)
        return ends == TUpDownEnds::Wrap ? max : min;
    return next;
}

TDeviceUpDown::TDeviceUpDown(
    const QString& name, QLineEdit* associate, int min, int max, QWidget* parent, TUpDownEnds ends)
    : QWidget(parent)
    , Associate(associate)
    , Min(min)
    , Max(max)
    , Ends(ends)
{
    setObjectName(name);
    // As tall as its two arrows, whatever the row it stands in.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (int delta : { 1, -1 }) {
        auto* arrow = new QToolButton(this);
        arrow->setObjectName(name + (delta > 0 ? QStringLiteral("Up") : QStringLiteral("Down")));
        arrow->setArrowType(delta > 0 ? Qt::UpArrow : Qt::DownArrow);
        arrow->setFixedSize(16, 10);
        arrow->setAutoRepeat(true);
        connect(arrow, &QToolButton::clicked, this, [this, delta] { Step(delta); });
        column->addWidget(arrow);
    }
}

void TDeviceUpDown::Step(int delta)
{
    Associate->setText(QString::number(UpDownStep(Associate->text(), delta, Min, Max, Ends)));
}

namespace DeviceSettingsLayout {

QStringList Texts(std::span<const char* const> texts)
{
    QStringList list;
    list.reserve(static_cast<qsizetype>(texts.size()));
    for (const char* t : texts)
        list += QString::fromLatin1(t);
    return list;
}

QGroupBox* AddGroup(
    QGridLayout* grid, const QString& name, const QString& caption, int row, int column, int rowSpan, int columnSpan)
{
    auto* group = new QGroupBox(caption, grid->parentWidget());
    group->setObjectName(name);
    auto* inner = new QGridLayout(group);
    inner->setContentsMargins(6, 4, 6, 4);
    inner->setVerticalSpacing(2);
    grid->addWidget(group, row, column, rowSpan, columnSpan);
    return group;
}

int NextRow(const QGridLayout* grid)
{
    return grid->count() == 0 ? 0 : grid->rowCount();
}

namespace {
void AddRow(QGroupBox* group, const QString& caption, QWidget* control, const QString& unit)
{
    auto* grid = static_cast<QGridLayout*>(group->layout());
    const int row = NextRow(grid);
    auto* label = new QLabel(caption, group);
    label->setObjectName(CaptionName(control->objectName()));
    label->setBuddy(control);
    grid->addWidget(label, row, 0);
    grid->addWidget(control, row, 1);
    if (!unit.isEmpty()) {
        auto* unitLabel = new QLabel(unit, group);
        unitLabel->setObjectName(label->objectName() + QStringLiteral("Unit"));
        grid->addWidget(unitLabel, row, 2);
    }
}
} // namespace

QString CaptionName(const QString& controlName)
{
    for (const char* prefix : { "Edit", "Combo" })
        if (controlName.startsWith(QLatin1String(prefix)))
            return QStringLiteral("Label") + controlName.mid(static_cast<int>(qstrlen(prefix)));
    return QStringLiteral("Label") + controlName;
}

QString WidestRangeText(const QString& hint)
{
    if (!hint.contains(QLatin1String("Range")))
        return {};
    QString body = hint.mid(hint.indexOf(QLatin1Char(':')) + 1);
    // A remark in brackets ("(should be 300 multiples)") holds no bound.
    static const QRegularExpression remark(QStringLiteral("\\([^)]*\\)"));
    static const QRegularExpression number(QStringLiteral("-?\\d+(?:\\.\\d+)?"));
    body.remove(remark);
    QString widest;
    for (auto it = number.globalMatch(body); it.hasNext();) {
        const QString text = it.next().captured(0);
        if (text.size() > widest.size())
            widest = text;
    }
    return widest;
}

QLineEdit* AddEdit(
    QGroupBox* group, const QString& caption, const QString& name, const QString& unit, const QString& hint)
{
    auto* edit = new QLineEdit(group);
    edit->setObjectName(name);
    edit->setToolTip(hint);
    // The edit keeps room for the widest number its range hint allows ("1440" of "Range: 0~1440").
    if (const QString widest = WidestRangeText(hint); !widest.isEmpty())
        TFrameDevicePage::FitToWidestText(edit, widest);
    AddRow(group, caption, edit, unit);
    return edit;
}

QComboBox* AddCombo(
    QGroupBox* group, const QString& caption, const QString& name, const QStringList& items, const QString& unit)
{
    auto* combo = new QComboBox(group);
    combo->setObjectName(name);
    combo->addItems(items);
    combo->setCurrentIndex(-1);
    AddRow(group, caption, combo, unit);
    return combo;
}

TDeviceUpDown* AddUpDown(const QString& name, QLineEdit* edit, int min, int max, TUpDownEnds ends)
{
    QWidget* group = edit->parentWidget();
    auto* grid = static_cast<QGridLayout*>(group->layout());
    int row = 0;
    int column = 0;
    int rowSpan = 0;
    int columnSpan = 0;
    grid->getItemPosition(grid->indexOf(edit), &row, &column, &rowSpan, &columnSpan);
    auto* upDown = new TDeviceUpDown(name, edit, min, max, group, ends);
    // The arrows sit against the edit they step, in its cell: a column of their own would stand
    // wherever the widest control of that column ends, far from a short edit.
    grid->removeWidget(edit);
    grid->addLayout(UpDownPair(edit, upDown), row, column, rowSpan, columnSpan);
    return upDown;
}

QHBoxLayout* UpDownPair(QLineEdit* edit, TDeviceUpDown* upDown)
{
    auto* pair = new QHBoxLayout;
    // One pixel: a row laid out with none gets a caption's spacing when the text size is applied.
    pair->setSpacing(1);
    pair->addWidget(edit);
    pair->addWidget(upDown);
    return pair;
}

TDeviceRadioGroup* AddRadio(QGridLayout* grid, const QString& name, const QString& caption, const QStringList& items,
    int row, int column, int columnSpan, int itemColumns)
{
    auto* group = new TDeviceRadioGroup(name, caption, items, grid->parentWidget(), itemColumns);
    grid->addWidget(group, row, column, 1, columnSpan);
    return group;
}

} // namespace DeviceSettingsLayout
