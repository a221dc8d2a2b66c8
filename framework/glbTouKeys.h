#pragma once

#include <QString>
#include <cstddef>

// The device-settings-file keys of the daylight-saving block and the ten-year holiday table, laid
// out alike by the families whose fields carry the keys' names. Each calls add(key, field) in the
// file's order.

template <class Dst, class Add> void ForEachTouDstKey(Dst& d, Add&& add)
{
    add(QStringLiteral("DSTEnable"), &d.DSTEnable);
    add(QStringLiteral("DSTFormat"), &d.DSTFormat);
    add(QStringLiteral("DSTStartMonth1"), &d.DSTStartMonth1);
    add(QStringLiteral("DSTStartDay1"), &d.DSTStartDay1);
    add(QStringLiteral("DSTStartHour1"), &d.DSTStartHour1);
    // Some families keep the first start minute under the name of its edit.
    if constexpr (requires { d.EditDSTStartMinute1; })
        add(QStringLiteral("EditDSTStartMinute1"), &d.EditDSTStartMinute1);
    else
        add(QStringLiteral("DSTStartMinute1"), &d.DSTStartMinute1);
    add(QStringLiteral("DSTStartAjTime1"), &d.DSTStartAjTime1);
    add(QStringLiteral("DSTEndMonth1"), &d.DSTEndMonth1);
    add(QStringLiteral("DSTEndDay1"), &d.DSTEndDay1);
    add(QStringLiteral("DSTEndHour1"), &d.DSTEndHour1);
    add(QStringLiteral("DSTEndMinute1"), &d.DSTEndMinute1);
    add(QStringLiteral("DSTEndAjTime1"), &d.DSTEndAjTime1);
    add(QStringLiteral("DSTStartMonth2"), &d.DSTStartMonth2);
    add(QStringLiteral("DSTStartWeek2"), &d.DSTStartWeek2);
    add(QStringLiteral("DSTStartWeekNum2"), &d.DSTStartWeekNum2);
    add(QStringLiteral("DSTStartHour2"), &d.DSTStartHour2);
    add(QStringLiteral("DSTStartMinute2"), &d.DSTStartMinute2);
    add(QStringLiteral("DSTStartAjTime2"), &d.DSTStartAjTime2);
    add(QStringLiteral("DSTEndMonth2"), &d.DSTEndMonth2);
    add(QStringLiteral("DSTEndWeek2"), &d.DSTEndWeek2);
    add(QStringLiteral("DSTEndWeekNum2"), &d.DSTEndWeekNum2);
    add(QStringLiteral("DSTEndHour2"), &d.DSTEndHour2);
    add(QStringLiteral("DSTEndMinute2"), &d.DSTEndMinute2);
    add(QStringLiteral("DSTEndAjTime2"), &d.DSTEndAjTime2);
}

// Year block k (0-9) holds "Year"k"Hiliday"1..30, then "YearSettings"k+1 and "HolidayNum"k+1.
template <class Holidays, class Add> void ForEachTenYearHolidayKey(Holidays& h, Add&& add)
{
    add(QStringLiteral("HoliSetEnable"), &h.HoliSetEnable);
    add(QStringLiteral("HolidayStartYear"), &h.HolidayStartYear);
    add(QStringLiteral("HolidayEndYear"), &h.HolidayEndYear);
    for (std::size_t y = 0; y < h.Years.size(); ++y) {
        auto& year = h.Years[y];
        for (std::size_t k = 0; k < year.Hiliday.size(); ++k)
            add(QStringLiteral("Year%1Hiliday%2").arg(y).arg(k + 1), &year.Hiliday[k]);
        add(QStringLiteral("YearSettings") + QString::number(y + 1), &year.YearSettings);
        add(QStringLiteral("HolidayNum") + QString::number(y + 1), &year.HolidayNum);
    }
}
