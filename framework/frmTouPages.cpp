/*
 * Builds the controls of TOU settings pages inside group boxes and moves their contents to and
 * from the settings' fields. The Add functions create named widgets, place them in a grid layout
 * that must exist beforehand, and return pointers to widgets the page works with; others can be
 * found by object name. LoadFields and StoreFields copy between widgets and fields, and the
 * holiday page pair adds an enable flag and the holiday-code dialog. The ranges are tool tips, and
 * nothing here enforces them.
 */
#include "frmTouPages.h"

#include "frmDevicePage.h"
#include "frmDeviceSettingsPage.h"
#include "frmTOUHolidayCodeDefination.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace TouPage {

namespace {

// The cast is unchecked, so the group must already have a QGridLayout as its layout; without a
// layout this gives null, which the callers use at once.
QGridLayout* Grid(QWidget* group)
{
    return static_cast<QGridLayout*>(group->layout());
}

QLineEdit* Edit(QWidget* parent, const QString& name, const QString& hint)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setToolTip(hint);
    return edit;
}

// Filling an empty box makes Qt select the first item, so the choice is cleared after the items
// are in.
QComboBox* Combo(QWidget* parent, const QString& name, const QStringList& items)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->addItems(items);
    combo->setCurrentIndex(-1);
    return combo;
}

QCheckBox* Check(QWidget* parent, const QString& name, const QString& caption)
{
    auto* check = new QCheckBox(caption, parent);
    check->setObjectName(name);
    return check;
}

} // namespace

std::vector<QLineEdit*> AddEntryGrid(
    QGroupBox* group, const QString& prefix, int count, const QString& hint, const TEntryGrid& layout)
{
    std::vector<QLineEdit*> edits;
    // The count must not be negative: the cast would turn it into a huge size and reserve would
    // throw.
    edits.reserve(static_cast<std::size_t>(count));
    QGridLayout* grid = Grid(group);
    for (int n = 0; n < count; ++n) {
        const int row = layout.FirstRow + (layout.DownColumns ? n % layout.Lines : n / layout.Lines);
        const int column = 2 * (layout.DownColumns ? n / layout.Lines : n % layout.Lines);
        const QString caption = QString::number(n + 1) + (layout.Dot ? QStringLiteral(".") : QString());
        // The number stands against its entry, however wide the group makes the columns.
        grid->addWidget(new QLabel(caption, group), row, column, Qt::AlignRight | Qt::AlignVCenter);
        QLineEdit* edit = Edit(group, prefix + QString::number(n + 1), hint);
        if (layout.MaxWidth > 0)
            edit->setMaximumWidth(layout.MaxWidth);
        // An entry is "MM-DD ID" or "HH:MM ID": its whole text stays in view at any text size.
        TFrameDevicePage::FitToWidestText(edit, QStringLiteral("00-00 00"));
        // An entry held narrow keeps to the left of its cell, next to its number, not in its middle.
        grid->addWidget(
            edit, row, column + 1, layout.MaxWidth > 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::Alignment());
        edits.push_back(edit);
    }
    // Where the page is narrower than a row of entries, the row goes on below, whole entries at a
    // time (entries filled down their columns keep their columns).
    if (!layout.DownColumns)
        TFrameDevicePage::MarkWrappingRows(group, 0, 2);
    return edits;
}

TTouCountEdits AddTouCounts(QGroupBox* general)
{
    using DeviceSettingsLayout::AddEdit;
    TTouCountEdits c;
    c.YearTimeZoneNum = AddEdit(general, QStringLiteral("Season Setting"), QStringLiteral("EditYearTimeZoneNum"), {},
        QStringLiteral("Range:0~12"));
    c.TariffNum = AddEdit(
        general, QStringLiteral("Tariff Setting"), QStringLiteral("EditTariffNum"), {}, QStringLiteral("Range: 0~3"));
    c.SpecialDayNum = AddEdit(general, QStringLiteral("Holiday Setting"), QStringLiteral("EditSpecialDayNum"), {},
        QStringLiteral("Range:0~30"));
    c.DailyMeterNum = AddEdit(general, QStringLiteral("Schedule Setting"), QStringLiteral("EditDailyMeterNum"), {},
        QStringLiteral("Range: 0~14"));
    c.DailyNum = AddEdit(
        general, QStringLiteral("Segment Setting"), QStringLiteral("EditDailyNum"), {}, QStringLiteral("Range: 0~14"));
    c.FaultStatusWord = AddEdit(general, QStringLiteral("Fault Status Word"), QStringLiteral("EditFaultStatusWord"));
    // Read-only stops typing but not setText, so code can still fill this edit.
    c.FaultStatusWord->setReadOnly(true);
    c.Weekend = AddEdit(
        general, QStringLiteral("Weekend Setting"), QStringLiteral("EditWeekend"), {}, QStringLiteral("Range: 0~127"));
    c.WeekendNum = AddEdit(general, QStringLiteral("Weekend Schedule"), QStringLiteral("EditWeekendNum"), {},
        QStringLiteral("Range: 0~14"));
    return c;
}

// Both radio buttons have the group box as parent, so Qt makes them exclusive: choosing Assign
// clears End of Month. Checking End of Month here means one is chosen from the start.
TTouBillingControls AddTouBilling(QGroupBox* billing)
{
    TTouBillingControls b;
    b.EndofMonth = new QRadioButton(QStringLiteral("End of Month"), billing);
    b.EndofMonth->setObjectName(QStringLiteral("RadioButtonEndofMonth"));
    b.EndofMonth->setChecked(true);
    b.SettingDay = new QRadioButton(QStringLiteral("Assign"), billing);
    b.SettingDay->setObjectName(QStringLiteral("RadioButtonSettingDay"));
    Grid(billing)->addWidget(b.EndofMonth, 0, 0, 1, 2);
    Grid(billing)->addWidget(b.SettingDay, 1, 0, 1, 2);
    b.BalanceTime = DeviceSettingsLayout::AddEdit(
        billing, QStringLiteral("Time"), QStringLiteral("EditBalanceTime"), {}, QStringLiteral("Format: DD HH:MM:SS"));
    return b;
}

// Fills two grid rows, row and row + 1. The similar names are different widgets:
// ResetInitialization is the tick box, ResetInitiallization, with the double l, the button it
// unlocks.
TTouRestoreControls AddTouRestore(QWidget* parent, QGridLayout* grid, int row)
{
    TTouRestoreControls r;
    r.TOUEnable = Check(parent, QStringLiteral("CheckTOUEnable"), QStringLiteral("Enable TOU"));
    r.ResetInitialization
        = Check(parent, QStringLiteral("CheckResetInitialization"), QStringLiteral("Restore to Defaults"));
    r.ResetInitiallization = new QPushButton(QStringLiteral("Restore to Defaults"), parent);
    r.ResetInitiallization->setObjectName(QStringLiteral("ButtonResetInitiallization"));
    // The tick starts clear and toggled fires only on a change, so the button has to be turned off
    // by hand to match.
    r.ResetInitiallization->setEnabled(false);
    grid->addWidget(r.TOUEnable, row, 0, 1, 2);
    grid->addWidget(r.ResetInitialization, row + 1, 0);
    grid->addWidget(r.ResetInitiallization, row + 1, 1);
    ConnectRestore(r.ResetInitialization, r.ResetInitiallization);
    return r;
}

// Passes on changes of the tick, whether made by the user or by code, but not its state at the
// time of connecting; the caller must set the button to match first.
void ConnectRestore(QCheckBox* tick, QPushButton* button)
{
    QObject::connect(tick, &QCheckBox::toggled, button, &QPushButton::setEnabled);
}

// Makes four rows under the top one: formats 1 and 2 for the start, then for the end. Only the
// enable tick and the format box are returned; the other widgets are known by name, such as
// CBDSTStartMonth1 or EditDSTEndHour2, where the last digit is the format.
TDstControls AddDstRows(QGroupBox* dst, bool weekNumFirst)
{
    TDstControls c;
    QGridLayout* g = Grid(dst);
    c.Enable = Check(dst, QStringLiteral("CheckDSTEnable"), QStringLiteral("DST Enable"));
    c.Format = Combo(dst, QStringLiteral("CBDSTFormat"), { QStringLiteral("Format 1"), QStringLiteral("Format 2") });
    g->addWidget(c.Enable, 0, 0, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("DST Format"), dst), 0, 2);
    g->addWidget(c.Format, 0, 3, 1, 2);
    // After a row's caption and month, each field takes three grid columns: what names it, the
    // field, and its unit. A row too wide for the page goes on below by whole fields, so a caption
    // or a unit never stands on another line than its edit.
    constexpr int Cells = 3;
    // Field and cell count from 0: field 1 starts at column 5, and cell 2 of field 3 is column 13.
    const auto at = [](int field, int cell) { return 2 + field * Cells + cell; };
    int row = 1;
    for (const char* side : { "Start", "End" }) {
        const QString s = QString::fromLatin1(side);
        const QString caption
            = s == QLatin1String("Start") ? QStringLiteral("DST Start") : QStringLiteral("DST Ending");
        g->addWidget(new QLabel(QStringLiteral("Format 1: ") + caption, dst), row, 0);
        g->addWidget(Combo(dst, QStringLiteral("CBDST%1Month1").arg(s), DstMonths()), row, 1);
        g->addWidget(new QLabel(QStringLiteral("Day"), dst), row, at(0, 0));
        g->addWidget(Edit(dst, QStringLiteral("EditDST%1Day1").arg(s), QStringLiteral("Range: 1~31")), row, at(0, 1));
        g->addWidget(new QLabel(QStringLiteral("Hour"), dst), row, at(1, 0));
        g->addWidget(Edit(dst, QStringLiteral("EditDST%1Hour1").arg(s), QStringLiteral("Range: 0~23")), row, at(1, 1));
        g->addWidget(new QLabel(QStringLiteral("Min"), dst), row, at(2, 0));
        g->addWidget(
            Edit(dst, QStringLiteral("EditDST%1Minute1").arg(s), QStringLiteral("Range: 0~59")), row, at(2, 1));
        g->addWidget(new QLabel(QStringLiteral("Adjust Time"), dst), row, at(3, 0));
        g->addWidget(
            Edit(dst, QStringLiteral("EditDST%1AjTime1").arg(s), QStringLiteral("Range: 1~120")), row, at(3, 1));
        g->addWidget(new QLabel(QStringLiteral("Minutes"), dst), row, at(3, 2));
        ++row;
        g->addWidget(new QLabel(QStringLiteral("Format 2: ") + caption, dst), row, 0);
        g->addWidget(Combo(dst, QStringLiteral("CBDST%1Month2").arg(s), DstMonths()), row, 1);
        // Made in the order they stand, so that Tab follows the row.
        const auto weekDay = [&] { return Combo(dst, QStringLiteral("CBDST%1Week2").arg(s), DstWeekDays()); };
        const auto weekNum = [&] { return Combo(dst, QStringLiteral("CBDST%1WeekNum2").arg(s), DstWeekNums()); };
        // Each box spans the name and edit cells of its field, as it has no label. Both are made
        // once per side whichever comes first, so their names do not depend on the order.
        g->addWidget(weekNumFirst ? weekNum() : weekDay(), row, at(0, 0), 1, 2);
        g->addWidget(weekNumFirst ? weekDay() : weekNum(), row, at(1, 0), 1, 2);
        // The time "at hh : mm" is one field: its hour and minute stand in one cell.
        g->addWidget(new QLabel(QStringLiteral("at"), dst), row, at(2, 0));
        auto* time = new QWidget(dst);
        auto* hhmm = new QHBoxLayout(time);
        hhmm->setContentsMargins(0, 0, 0, 0);
        hhmm->addWidget(Edit(time, QStringLiteral("EditDST%1Hour2").arg(s), QStringLiteral("Range: 0~23")));
        hhmm->addWidget(new QLabel(QStringLiteral(":"), time));
        hhmm->addWidget(Edit(time, QStringLiteral("EditDST%1Minute2").arg(s), QStringLiteral("Range: 0~59")));
        g->addWidget(time, row, at(2, 1));
        // This is column 12, under the adjust time of the format 1 row; the name cell before it
        // stays empty here.
        g->addWidget(
            Edit(dst, QStringLiteral("EditDST%1AjTime2").arg(s), QStringLiteral("Range: 1~120")), row, at(3, 1));
        g->addWidget(new QLabel(QStringLiteral("Minutes"), dst), row, at(3, 2));
        ++row;
    }
    // The first column and the cell count must match those in `at`, or a row could break inside a
    // field.
    TFrameDevicePage::MarkWrappingRows(dst, 2, Cells);
    return c;
}

// The edit, box and field pointers are followed unchecked, so none may be null. Give StoreFields
// the same lists, so that each widget writes back to the field it showed.
void LoadFields(const TTextFields& texts, const TIndexFields& indexes)
{
    for (const auto& [edit, field] : texts)
        edit->setText(*field);
    for (const TIndexField& f : indexes)
        ShowListIndex(f.Combo, *f.Field, f.First);
}

// Texts are stored as typed, without trimming or a range check. A box with no choice hands -1 to
// StoreListIndex.
void StoreFields(const TTextFields& texts, const TIndexFields& indexes)
{
    for (const auto& [edit, field] : texts)
        *field = edit->text();
    for (const TIndexField& f : indexes)
        StoreListIndex(f.Combo->currentIndex(), *f.Field);
}

// The holiday-code dialog finds the two year edits by these names when it generates; under another
// name it would read an empty year.
THolidayRangeControls AddHolidayRange(QGroupBox* range)
{
    THolidayRangeControls c;
    c.HoliSetEnable
        = Check(range, QStringLiteral("CheckHoliSetEnable"), QStringLiteral("Enable Holidays Years Settings"));
    Grid(range)->addWidget(c.HoliSetEnable, 0, 0, 1, 2);
    c.StartYear = DeviceSettingsLayout::AddEdit(range, QStringLiteral("Start Year"),
        QStringLiteral("EditHolidayStartYear"), {}, QStringLiteral("Range: 2000~2099"));
    c.EndYear = DeviceSettingsLayout::AddEdit(range, QStringLiteral("Ending Year"),
        QStringLiteral("EditHolidayEndYear"), {}, QStringLiteral("Range: 2000~2099"));
    return c;
}

// Here k goes into the name counted from 0: the first year's edits are EditYear0Hiliday1 to
// EditYear0Hiliday30, the names ShowTableOnPage fills.
std::vector<QLineEdit*> AddYearHolidays(QGroupBox* year, int k, const TEntryGrid& layout)
{
    return AddEntryGrid(
        year, QStringLiteral("EditYear%1Hiliday").arg(k), 30, QStringLiteral("Format: MM-DD ID"), layout);
}

// These names count from 1, so k = 0 makes EditYearSettings1 and EditHolidayNum1, unlike the
// holiday edits of the same year. The pair has its own layout across `columns` grid columns, so
// the entry columns do not set the width of each edit.
std::pair<QLineEdit*, QLineEdit*> AddYearHead(QGroupBox* year, int k, int row, int columns)
{
    auto* head = new QHBoxLayout;
    Grid(year)->addLayout(head, row, 0, 1, columns);
    const auto add = [&](const QString& caption, const QString& name, const QString& hint) {
        QLineEdit* edit = Edit(year, name + QString::number(k + 1), hint);
        head->addWidget(new QLabel(caption, year));
        head->addWidget(edit);
        head->addSpacing(24);
        return edit;
    };
    QLineEdit* settings
        = add(QStringLiteral("Settings Year"), QStringLiteral("EditYearSettings"), QStringLiteral("Range: 2000~2099"));
    QLineEdit* count
        = add(QStringLiteral("Holiday Number"), QStringLiteral("EditHolidayNum"), QStringLiteral("Range: 0~30"));
    head->addStretch();
    return { settings, count };
}

std::pair<QPushButton*, QPushButton*> AddHolidayButtons(
    QWidget* parent, QGridLayout* grid, int row, bool enabled, const std::function<QPushButton*()>& makeUpdate)
{
    auto* make = new QPushButton(QStringLiteral("Make Holiday Settings(10 Year)"), parent);
    make->setObjectName(QStringLiteral("ButtonHolidaySetting"));
    make->setEnabled(enabled);
    // makeUpdate must hold a function, since calling an empty one throws. It runs after the Make
    // button exists, so a button it creates on the same parent follows Make in the default Tab
    // order.
    QPushButton* update = makeUpdate();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(make);
    buttons->addWidget(update);
    grid->addLayout(buttons, row, 0);
    return { make, update };
}

// The dialog may be null and is then skipped. Otherwise it rereads the rows it refers to, which
// drops edits not yet stored, so new rules must be in those rows before this call.
void LoadHolidayPage(QCheckBox* enable, TFlagWord on, const TTextFields& f, TFormTOUHolidayCodeDefination* dialog)
{
    ShowFlag(enable, on);
    LoadFields(f);
    if (dialog)
        dialog->LoadRows();
}

// Without a dialog the rules keep their last stored values; with one, its current edits are stored
// even if Generate was not clicked.
void StoreHolidayPage(
    const QCheckBox* enable, TFlagWord& on, const TTextFields& f, TFormTOUHolidayCodeDefination* dialog)
{
    StoreFlag(enable, on);
    StoreFields(f);
    if (dialog)
        dialog->StoreRows();
}

} // namespace TouPage
