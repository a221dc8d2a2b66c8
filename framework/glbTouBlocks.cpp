/*
 * Turns register words of the TOU calendar into field texts and gives the value ranges of its
 * fields. The entry decoders share one loop over groups of three words and leave the wording to
 * TouText. DecodeHolidayYear adds a block's year and count to its entries.
 */
#include "glbTouBlocks.h"

#include "glbFieldNone.h"
#include "glbTouText.h"

namespace TouBlocks {

namespace {

template <class Format> void DecodeEntries(std::span<const std::uint16_t> w, std::span<QString> out, Format format)
{
    // Stops at whichever span runs out first; an entry without all three of its words keeps its
    // old text.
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

TFieldDomain HolidayYearDomain(const QString& caption)
{
    return FieldDomain::OrNotSet(FieldDomain::Whole(caption, 2000, 2099));
}

TFieldDomain DstDayDomain(const QString& caption)
{
    return FieldDomain::OrNotSet(FieldDomain::Whole(caption, 1, 31));
}

TFieldDomain DstAdjustDomain(const QString& caption)
{
    return FieldDomain::OrNotSet(FieldDomain::Whole(caption, 1, 120));
}

QString WeekendText(std::uint16_t word)
{
    // Bits above the low seven are dropped: 0x0181 gives "1".
    return QString::number(word & WeekendDays);
}

TFieldDomain WeekendDomain(const QString& caption)
{
    return FieldDomain::Whole(caption, 0, WeekendDays);
}

QString NotSetText(std::uint16_t word)
{
    return FieldNone::Text(word);
}

void DecodeHolidayYear(std::span<const std::uint16_t, HolidayYearWordCount> w, std::array<QString, 30>& hiliday,
    QString& yearSettings, QString& holidayNum)
{
    // Thirty entries of three words take words 0 to 89, so the year and the count follow at 90 and
    // 91.
    DecodeMonthDayIds(w.first(90), hiliday);
    yearSettings = FieldNone::Text(w[90]);
    holidayNum = QString::number(w[91]);
}

} // namespace TouBlocks
