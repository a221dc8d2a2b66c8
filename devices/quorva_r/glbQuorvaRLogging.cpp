/*
 * Builds the read requests of one logging cycle and turns the replies into a fixed array of 276
 * numbers. LoggingReads and Start must be given the same selections: the first decides what is
 * asked for, the second what Take accepts and which values stay NaN. Take recognises a reply by
 * its start register and length, decodes it mostly by way of the display texts, and sets the
 * block's bit in Arrived. GroupReceived reads those bits, and LogGroupSpan tells where a group's
 * values lie in the array.
 */
#include "glbQuorvaRLogging.h"

#include "glbMain.h"

#include <cmath>
#include <limits>

namespace QuorvaR {

namespace {

// NaN compares unequal to itself, so an empty value has to be found with std::isnan, not with ==.
constexpr double Empty = std::numeric_limits<double>::quiet_NaN();

// The logging blocks, one bit each in TLoggingCycleValues::Arrived.
enum TBlock { bRealTime, bDemandRecords, bDemands, bThd, bVoltageSpectra, bCurrentSpectra, bEnergy };

// Each request ends in the start register and the register count in hex, and Take tests for the
// same pair: 40,00 and 00,42 here are its 0x4000 and 66 words. Change both together, or the reply
// is no longer recognised.
const char* const RealTimeRead = "00,03,40,00,00,42";
const char* const DemandReads[2] = { "00,03,41,24,00,6C", "00,03,41,90,00,56" };
const char* const ThdRead = "00,03,40,42,00,08";
const char* const SpectrumReads[2] = { "00,03,40,4A,00,66", "00,03,40,B0,00,63" };
const char* const EnergyRead = "00,03,11,B2,00,12";

// A display text read back into the number it shows; empty when it shows none.
double Logged(const QString& text)
{
    double value = 0;
    // The parse result decides, not the number, so a real 0 is logged as 0 and stays distinct from
    // an empty value.
    return TryParseFloatWithUnit(text, value) ? value : Empty;
}

// LoggingReads and Start both ask here, so the zeros set by Start match the spectrum reads left
// out. onlyLogThd holds these blocks back only while the spectra themselves are not selected.
bool SpectraRead(const TQuorvaRLogItems& items, bool onlyLogThd)
{
    return items[qliSpectra] || (items[qliThd] && !onlyLogThd);
}

} // namespace

TLogGroupSpan LogGroupSpan(int group)
{
    // Rows are in TQuorvaRLogGroup order, not in array order: energy is the third group, but its
    // nine values are the last, 267 to 275. The counts add up to LogValueCount.
    static const TLogGroupSpan Spans[QuorvaRLogGroupCount]
        = { { 0, 32 }, { 32, 26 }, { 267, 9 }, { 58, 29 }, { 87, 90 }, { 177, 90 } };
    return group >= 0 && group < QuorvaRLogGroupCount ? Spans[group] : TLogGroupSpan { 0, 0 };
}

// All five items together give seven requests; THD alone with onlyLogThd gives just one.
QStringList LoggingReads(const TQuorvaRLogItems& items, bool onlyLogThd)
{
    QStringList reads;
    if (items[qliRealTime])
        reads << RealTimeRead;
    if (items[qliDemand])
        reads << DemandReads[0] << DemandReads[1];
    if (items[qliThd])
        reads << ThdRead;
    // The spectrum blocks also carry the odd, even, crest-factor, THFF and K-factor values of THD.
    if (SpectraRead(items, onlyLogThd))
        reads << SpectrumReads[0] << SpectrumReads[1];
    if (items[qliEnergy])
        reads << EnergyRead;
    return reads;
}

// Has to run before the first Take of a cycle, since Take matches replies against the Items stored
// here.
void TLoggingCycleValues::Start(const TQuorvaRLogItems& items, bool onlyLogThd)
{
    Items = items;
    Arrived = 0;
    // Nothing of an earlier cycle may pass for this one's: a value whose read is lost stays empty.
    Values.fill(Empty);
    if (items[qliThd] && !SpectraRead(items, onlyLogThd)) {
        // Twelve voltage values (66 to 77) and nine current values (78 to 86) come from the
        // spectrum blocks, which this cycle does not request; they would otherwise stay NaN to its
        // end.
        for (int i = 66; i <= 86; ++i)
            Values[static_cast<std::size_t>(i)] = 0;
    }
}

bool TLoggingCycleValues::GroupReceived(int group) const
{
    const auto has = [this](int block) { return (Arrived & (1u << block)) != 0; };
    switch (group) {
    case qlgRealTime:
        return has(bRealTime);
    case qlgDemand:
        return has(bDemandRecords) && has(bDemands);
    case qlgEnergy:
        return has(bEnergy);
    case qlgThd:
        return has(bThd);
    // The spectrum blocks are also read for THD alone, and Take then leaves the harmonics NaN. The
    // arrival bit by itself would report a group that has no values.
    case qlgVhs:
        return Items[qliSpectra] && has(bVoltageSpectra);
    case qlgIhs:
        return Items[qliSpectra] && has(bCurrentSpectra);
    default:
        return false;
    }
}

bool TLoggingCycleValues::Take(const TQuorvaRRatios& r, std::uint16_t start, std::span<const std::uint16_t> w)
{
    const auto set = [this](int index, double value) { Values[static_cast<std::size_t>(index)] = value; };
    const auto word = [&w](std::size_t n) { return static_cast<int>(w[n]); };
    const auto pair = [&w](std::size_t n) { return RegisterFloat(w[n], w[n + 1]); };
    const std::size_t count = w.size();
    // The exact length test guards the fixed indexes below, as the span does no bounds check of
    // its own.
    if (start == 0x4000 && count == 66 && Items[qliRealTime]) {
        for (int i = 0; i < 8; ++i)
            set(i, Logged(FormatFloatVoltageScaled(r, pair(2 + 2 * std::size_t(i)))));
        // Each quantity has four floats of two words: for i = 3, n is 6, so the current comes from
        // words 24 and 25 and goes to value 11.
        for (int i = 0; i < 4; ++i) {
            const std::size_t n = 2 * std::size_t(i);
            set(8 + i, Logged(FormatFloatCurrentScaled(r, pair(18 + n))));
            set(12 + i, Logged(FormatFloatActivePowerScaled(r, pair(28 + n))));
            set(16 + i, Logged(FormatFloatReactivePowerScaled(r, pair(36 + n))));
            set(20 + i, Logged(FormatFloatApparentPowerScaled(r, pair(44 + n))));
            set(24 + i, Logged(FormatFloatPowerFactor(pair(52 + n))));
        }
        set(28, Logged(FormatFloatFrequency(pair(0))));
        set(29, Logged(FormatFloatCurrentScaled(r, pair(26))));
        set(30, Logged(FormatFloatPercent(pair(60))));
        set(31, Logged(FormatFloatPercent(pair(62))));
        Arrived |= 1u << bRealTime;
        return true;
    }
    if (start == 0x4124 && count == 108 && Items[qliDemand]) {
        // The reply holds twelve records of nine words, active power in records 0 to 5 and
        // reactive in 6 to 11. The log interleaves them: k = 1 takes record 3, word 28, to value
        // 33, and k = 2 takes record 6, word 55, to value 34.
        static const int Order[12] = { 0, 3, 6, 9, 1, 4, 7, 10, 2, 5, 8, 11 };
        for (int k = 0; k < 12; ++k) {
            const int record = Order[k];
            const int raw = word(9 * std::size_t(record) + 1);
            set(32 + k, Logged(record < 6 ? FormatActivePower(r, raw) : FormatReactivePower(r, raw)));
        }
        Arrived |= 1u << bDemandRecords;
        return true;
    }
    if (start == 0x4190 && count == 86 && Items[qliDemand]) {
        set(44, Logged(FormatActivePower(r, word(1))));
        set(45, Logged(FormatActivePower(r, word(10))));
        set(46, Logged(FormatReactivePower(r, word(19))));
        set(47, Logged(FormatReactivePower(r, word(28))));
        set(48, Logged(FormatApparentPower(r, word(37))));
        set(49, Logged(FormatActivePower(r, word(81))));
        set(50, Logged(FormatActivePower(r, word(82))));
        set(51, Logged(FormatReactivePower(r, word(83))));
        set(52, Logged(FormatReactivePower(r, word(84))));
        set(53, Logged(FormatApparentPower(r, word(85))));
        // These continue the nine-word records read above, with the value in word 1 of each: words
        // 46, 55, 64 and 73.
        for (int i = 0; i < 4; ++i)
            set(54 + i, Logged(FormatCurrent(r, word(46 + 9 * std::size_t(i)))));
        Arrived |= 1u << bDemands;
        return true;
    }
    if (start == 0x4042 && count == 8 && Items[qliThd]) {
        for (int i = 0; i < 8; ++i)
            set(58 + i, Logged(FormatPercentHundredths(word(std::size_t(i)))));
        Arrived |= 1u << bThd;
        return true;
    }
    if (start == 0x404A && count == 102 && (Items[qliSpectra] || Items[qliThd])) {
        for (int p = 0; p < 3; ++p) {
            // Each of the three parts has 34 words, 30 harmonics and four further figures. For p =
            // 1, b is 34: word 34 goes to value 117 and word 64 to value 70.
            const std::size_t b = 34 * std::size_t(p);
            if (Items[qliSpectra]) {
                for (int j = 0; j < 30; ++j)
                    set(87 + 30 * p + j, w[b + std::size_t(j)] / 100.0);
            }
            // Word b + 33 is stored ahead of word b + 32, so the three percentages stand together
            // and the figure in thousandths comes last.
            if (Items[qliThd]) {
                set(66 + 4 * p, Logged(FormatPercentHundredths(word(b + 30))));
                set(67 + 4 * p, Logged(FormatPercentHundredths(word(b + 31))));
                set(68 + 4 * p, Logged(FormatPercentHundredths(word(b + 33))));
                set(69 + 4 * p, Logged(FormatThousandths(word(b + 32))));
            }
        }
        Arrived |= 1u << bVoltageSpectra;
        return true;
    }
    if (start == 0x40B0 && count == 99 && (Items[qliSpectra] || Items[qliThd])) {
        for (int p = 0; p < 3; ++p) {
            // Parts are 33 words here, with three figures after the harmonics. For p = 2, b is 66
            // and words 96 to 98 fill values 84 to 86.
            const std::size_t b = 33 * std::size_t(p);
            if (Items[qliSpectra]) {
                for (int j = 0; j < 30; ++j)
                    set(177 + 30 * p + j, w[b + std::size_t(j)] / 100.0);
            }
            if (Items[qliThd]) {
                set(78 + 3 * p, Logged(FormatPercentHundredths(word(b + 30))));
                set(79 + 3 * p, Logged(FormatPercentHundredths(word(b + 31))));
                set(80 + 3 * p, Logged(FormatTenths(word(b + 32))));
            }
        }
        Arrived |= 1u << bCurrentSpectra;
        return true;
    }
    // Apparent energy is last in the reply, words 16 and 17, but fifth in the log, at 271; the
    // pairs from word 8 on therefore follow it.
    if (start == 0x11B2 && count == 18 && Items[qliEnergy]) {
        set(267, Logged(FormatActiveEnergy(w[0], w[1])));
        set(268, Logged(FormatActiveEnergy(w[2], w[3])));
        set(269, Logged(FormatReactiveEnergy(w[4], w[5])));
        set(270, Logged(FormatReactiveEnergy(w[6], w[7])));
        set(271, Logged(FormatApparentEnergy(w[16], w[17])));
        set(272, Logged(FormatActiveEnergy(w[8], w[9])));
        set(273, Logged(FormatActiveEnergy(w[10], w[11])));
        set(274, Logged(FormatReactiveEnergy(w[12], w[13])));
        set(275, Logged(FormatReactiveEnergy(w[14], w[15])));
        Arrived |= 1u << bEnergy;
        return true;
    }
    // A known block whose item is off ends here too, with Values and Arrived untouched.
    return false;
}

} // namespace QuorvaR
