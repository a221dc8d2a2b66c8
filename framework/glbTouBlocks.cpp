#include "glbTouBlocks.h"

#include "glbTouText.h"

namespace TouBlocks {

namespace {

template <class Format> void DecodeEntries(std::span<const std::uint16_t> w, std::span<QString> out, Format format)
{
    for (std::size_t n = 0; n < out.size() && 3 * n + 2 < w.size(); ++n)
        out[n] = format(w[3 * n], w[3 * n + 1], w[3 * n + 2]);
}

} // namespace

void DecodeMonthDayIds(std::span<const std::uint16_t> w, std::span<QString> out)
{
    DecodeEntries(w, out, &TouText::FormatMonthDayId);
}

void DecodeTimeTariffs(std::span<const std::uint16_t> w, std::span<QString> out)
{
    DecodeEntries(w, out, &TouText::FormatTimeTariff);
}

void DecodeHolidayYear(std::span<const std::uint16_t, HolidayYearWordCount> w, std::array<QString, 30>& hiliday,
    QString& yearSettings, QString& holidayNum)
{
    DecodeMonthDayIds(w.first(90), hiliday);
    yearSettings = QString::number(w[90]);
    holidayNum = QString::number(w[91]);
}

} // namespace TouBlocks
