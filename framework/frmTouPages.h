#pragma once

#include "Prompts.h"
#include "frmDeviceSettingsPage.h"
#include "glbHolidayCodes.h"
#include "glbTouBlocks.h"
#include "glbTouText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QObject>
#include <QScopeGuard>
#include <QString>

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <tuple>
#include <utility>
#include <vector>

class QGridLayout;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QWidget;
class TFormTOUHolidayCodeDefination;

// The parts the TOU settings and ten-year holiday pages of the families with a tariff calendar
// share: the entry grids ("MM-DD ID", "HH:MM TT"), the counts, billing and daylight-saving
// controls, the "Restore to Defaults" switch and the bindings of the controls to the logic form's
// TOU fields. Each family keeps its own page class (its base, blocks and writes); the layouts
// differ only in the parameters given here.
namespace TouPage {

// Where entry n (0-based) of a grid stands: DownColumns fills `Lines` rows and then the next
// column pair; else `Lines` entries make a row. FirstRow leaves rows above for other controls.
struct TEntryGrid {
    int Lines = 1;
    bool DownColumns = false;
    bool Dot = false; // "1." rather than "1" as the caption
    int FirstRow = 0;
    int MaxWidth = 0; // 0: the layout's own width
};

// `count` captioned edits named prefix + (n + 1), each with the hint, in the group's grid.
std::vector<QLineEdit*> AddEntryGrid(
    QGroupBox* group, const QString& prefix, int count, const QString& hint, const TEntryGrid& layout);

// The counts of the general group, as the Quorva K and Quorva-P show them.
struct TTouCountEdits {
    QLineEdit* YearTimeZoneNum = nullptr;
    QLineEdit* TariffNum = nullptr;
    QLineEdit* SpecialDayNum = nullptr;
    QLineEdit* DailyMeterNum = nullptr;
    QLineEdit* DailyNum = nullptr;
    QLineEdit* FaultStatusWord = nullptr; // read only
    QLineEdit* Weekend = nullptr;
    QLineEdit* WeekendNum = nullptr;
};
TTouCountEdits AddTouCounts(QGroupBox* general);

// The two billing radios ("End of Month" checked) and the "Time" edit of the billing group.
struct TTouBillingControls {
    QRadioButton* EndofMonth = nullptr;
    QRadioButton* SettingDay = nullptr;
    QLineEdit* BalanceTime = nullptr;
};
TTouBillingControls AddTouBilling(QGroupBox* billing);

// "Enable TOU", the "Restore to Defaults" tick and its button (from row `row` of the grid): the
// tick enables the button, also when a load ticks it.
struct TTouRestoreControls {
    QCheckBox* TOUEnable = nullptr;
    QCheckBox* ResetInitialization = nullptr;
    QPushButton* ResetInitiallization = nullptr;
};
TTouRestoreControls AddTouRestore(QWidget* parent, QGridLayout* grid, int row);
// The tick enables the button, also when a load ticks it.
void ConnectRestore(QCheckBox* tick, QPushButton* button);

// The daylight-saving group laid in rows: "DST Enable", "DST Format" and per side a format 1 and a
// format 2 row. Format 2 shows the weekday before the week number unless weekNumFirst.
struct TDstControls {
    QCheckBox* Enable = nullptr;
    QComboBox* Format = nullptr;
};
TDstControls AddDstRows(QGroupBox* dst, bool weekNumFirst);

// The month, week-number and weekday lists of the daylight-saving combos.
using TouText::DstMonths;
using TouText::DstWeekDays;
using TouText::DstWeekNums;

// ---- Bindings ----

using TTextFields = std::vector<std::pair<QLineEdit*, QString*>>;
// A list and its field; First is the meter's word of its first item (1 for months and week numbers,
// which the meter counts from 1), as a held word is shown.
struct TIndexField {
    QComboBox* Combo = nullptr;
    int* Field = nullptr;
    int First = 0;
};
using TIndexFields = std::vector<TIndexField>;

// Controls to fields and back; an index the combo does not hold is the meter's own: shown held
// and kept until the user picks an item.
void LoadFields(const TTextFields& texts, const TIndexFields& indexes = {});
void StoreFields(const TTextFields& texts, const TIndexFields& indexes = {});

// Each edit with its text, in order.
template <class Edits, class Texts> void AddPairs(TTextFields& f, const Edits& edits, Texts& texts)
{
    for (std::size_t n = 0; n < std::size(edits); ++n)
        f.emplace_back(edits[n], &texts[n]);
}

// The daylight-saving edits and combos of a page (found by name) with the fields of the logic
// form's TouDstSettings.
template <class Dst> TTextFields DstTextFields(const QObject& page, Dst& d)
{
    const std::pair<const char*, QString*> dst[]
        = { { "EditDSTStartDay1", &d.DSTStartDay1 }, { "EditDSTStartHour1", &d.DSTStartHour1 },
              { "EditDSTStartMinute1", &TouBlocks::DstStartMinute1(d) }, { "EditDSTStartAjTime1", &d.DSTStartAjTime1 },
              { "EditDSTEndDay1", &d.DSTEndDay1 }, { "EditDSTEndHour1", &d.DSTEndHour1 },
              { "EditDSTEndMinute1", &d.DSTEndMinute1 }, { "EditDSTEndAjTime1", &d.DSTEndAjTime1 },
              { "EditDSTStartHour2", &d.DSTStartHour2 }, { "EditDSTStartMinute2", &d.DSTStartMinute2 },
              { "EditDSTStartAjTime2", &d.DSTStartAjTime2 }, { "EditDSTEndHour2", &d.DSTEndHour2 },
              { "EditDSTEndMinute2", &d.DSTEndMinute2 }, { "EditDSTEndAjTime2", &d.DSTEndAjTime2 } };
    TTextFields f;
    for (const auto& [name, field] : dst)
        f.emplace_back(page.findChild<QLineEdit*>(QLatin1String(name)), field);
    return f;
}

template <class Dst> TIndexFields DstIndexFields(const QObject& page, Dst& d)
{
    // Months and week numbers are counted from 1 by the meter.
    const std::tuple<const char*, int*, int> dst[] = { { "CBDSTFormat", &d.DSTFormat, 0 },
        { "CBDSTStartMonth1", &d.DSTStartMonth1, 1 }, { "CBDSTEndMonth1", &d.DSTEndMonth1, 1 },
        { "CBDSTStartMonth2", &d.DSTStartMonth2, 1 }, { "CBDSTStartWeek2", &d.DSTStartWeek2, 0 },
        { "CBDSTStartWeekNum2", &d.DSTStartWeekNum2, 1 }, { "CBDSTEndMonth2", &d.DSTEndMonth2, 1 },
        { "CBDSTEndWeek2", &d.DSTEndWeek2, 0 }, { "CBDSTEndWeekNum2", &d.DSTEndWeekNum2, 1 } };
    TIndexFields f;
    for (const auto& [name, field, first] : dst)
        f.push_back({ page.findChild<QComboBox*>(QLatin1String(name)), field, first });
    return f;
}

// The text fields a Quorva K or Quorva-P TOU page shows, with their controls: counts, billing
// time, seasons, holidays, schedules and daylight saving. The page adds what only it has.
template <class Page, class Tou, class Dst> TTextFields TouTextFields(Page& p, Tou& t, Dst& d)
{
    TTextFields f = { { p.EditYearTimeZoneNum, &t.YearTimeZoneNo }, { p.EditTariffNum, &t.TariffNo },
        { p.EditSpecialDayNum, &t.SpecialDayNo }, { p.EditDailyMeterNum, &t.DailyMeterNo },
        { p.EditDailyNum, &t.DailyNo }, { p.EditFaultStatusWord, &t.FaultStatusWord }, { p.EditWeekend, &t.Weekend },
        { p.EditWeekendNum, &t.WeekendNo }, { p.EditBalanceTime, &t.BalanceTime } };
    AddPairs(f, p.EditTimeZone, t.TimeZone);
    AddPairs(f, p.EditOfficialHoliday, t.OfficialHoliday);
    for (std::size_t s = 0; s < std::size(p.EditDayTime); ++s)
        AddPairs(f, p.EditDayTime[s], t.DayTime[s]);
    const TTextFields dst = DstTextFields(p, d);
    f.insert(f.end(), dst.begin(), dst.end());
    return f;
}

// The counts, flags and billing of the general block as a Quorva K or Quorva-P page's controls
// stand (what "Restore to Defaults" sends); the billing mode is the page's to read.
template <class Page, class Tou> void StoreTouGeneral(const Page& p, Tou& t)
{
    t.YearTimeZoneNo = p.EditYearTimeZoneNum->text();
    t.TariffNo = p.EditTariffNum->text();
    t.SpecialDayNo = p.EditSpecialDayNum->text();
    t.DailyMeterNo = p.EditDailyMeterNum->text();
    t.DailyNo = p.EditDailyNum->text();
    t.Weekend = p.EditWeekend->text();
    t.WeekendNo = p.EditWeekendNum->text();
    t.BalanceTime = p.EditBalanceTime->text();
    StoreFlag(p.CheckTOUEnable, t.TOUEnable);
    t.ResetInitialization = p.CheckResetInitialization->isChecked();
}

// Hands the shared builders' controls to a page's named members.
template <class Page> void TakeTouCounts(Page& p, const TTouCountEdits& c)
{
    p.EditYearTimeZoneNum = c.YearTimeZoneNum;
    p.EditTariffNum = c.TariffNum;
    p.EditSpecialDayNum = c.SpecialDayNum;
    p.EditDailyMeterNum = c.DailyMeterNum;
    p.EditDailyNum = c.DailyNum;
    p.EditFaultStatusWord = c.FaultStatusWord;
    p.EditWeekend = c.Weekend;
    p.EditWeekendNum = c.WeekendNum;
}

template <class Page> void TakeTouBilling(Page& p, const TTouBillingControls& b)
{
    p.RadioButtonEndofMonth = b.EndofMonth;
    p.RadioButtonSettingDay = b.SettingDay;
    p.EditBalanceTime = b.BalanceTime;
}

template <class Page> void TakeTouRestore(Page& p, const TTouRestoreControls& r)
{
    p.CheckTOUEnable = r.TOUEnable;
    p.CheckResetInitialization = r.ResetInitialization;
    p.ButtonResetInitiallization = r.ResetInitiallization;
}

template <class Array> void TakeEdits(Array& target, const std::vector<QLineEdit*>& edits)
{
    for (std::size_t n = 0; n < std::size(target) && n < edits.size(); ++n)
        target[n] = edits[n];
}

// ---- Ten-year holiday pages ----

// "Enable Holidays Years Settings" and the first and last year, from the top of the group.
struct THolidayRangeControls {
    QCheckBox* HoliSetEnable = nullptr;
    QLineEdit* StartYear = nullptr;
    QLineEdit* EndYear = nullptr;
};
THolidayRangeControls AddHolidayRange(QGroupBox* range);

// Year slot k's 30 entries "EditYear"k"Hiliday"1..30.
std::vector<QLineEdit*> AddYearHolidays(QGroupBox* year, int k, const TEntryGrid& layout);

// Year slot k's "Settings Year" and "Holiday Number" in a row of their own across the group's grid
// (`columns` wide), so that the entry columns keep their widths.
std::pair<QLineEdit*, QLineEdit*> AddYearHead(QGroupBox* year, int k, int row, int columns);

// The ten-year holiday fields with the page's controls. Some families keep a year slot's fields
// in Years[k], others in parallel arrays.
template <class Holidays, class YearEdits, class HolidayEdits>
TTextFields HolidayTextFields(Holidays& h, QLineEdit* startYear, QLineEdit* endYear, const YearEdits& yearSettings,
    const YearEdits& holidayNum, const HolidayEdits& hiliday)
{
    TTextFields f = { { startYear, &h.HolidayStartYear }, { endYear, &h.HolidayEndYear } };
    for (std::size_t k = 0; k < std::size(hiliday); ++k) {
        if constexpr (requires { h.Years[k]; }) {
            AddPairs(f, hiliday[k], h.Years[k].Hiliday);
            f.emplace_back(yearSettings[k], &h.Years[k].YearSettings);
            f.emplace_back(holidayNum[k], &h.Years[k].HolidayNum);
        } else {
            AddPairs(f, hiliday[k], h.Hiliday[k]);
            f.emplace_back(yearSettings[k], &h.YearSettings[k]);
            f.emplace_back(holidayNum[k], &h.HolidayNum[k]);
        }
    }
    return f;
}

// "Make Holiday Settings(10 Year)" (enabled as given) and then the page's Update Device, which
// `makeUpdate` makes, at the right of a row of the grid; the two buttons, in that order.
std::pair<QPushButton*, QPushButton*> AddHolidayButtons(
    QWidget* parent, QGridLayout* grid, int row, bool enabled, const std::function<QPushButton*()>& makeUpdate);

// A ten-year holiday page's switch and fields into its controls and back, with the holiday-code
// dialog's rules while it is open (nullptr when not).
void LoadHolidayPage(QCheckBox* enable, TFlagWord on, const TTextFields& f, TFormTOUHolidayCodeDefination* dialog);
void StoreHolidayPage(
    const QCheckBox* enable, TFlagWord& on, const TTextFields& f, TFormTOUHolidayCodeDefination* dialog);

// Opens the family's holiday-code dialog modally on the logic form's rules; `open` names it
// while it is shown, so that a reload of the page reloads it too.
template <class Dialog, class Pointer, class Prepare>
void ShowHolidayCodeDialog(QWidget& page, THolidayCodeRows& rules, Pointer& open, Prepare prepare)
{
    auto dialog = std::make_unique<Dialog>(page, rules);
    prepare(*dialog);
    open = dialog.get();
    const auto forget = qScopeGuard([&open] { open = nullptr; });
    Prompts::ShowModal(*dialog);
}

} // namespace TouPage
