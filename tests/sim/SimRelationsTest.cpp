// What the simulated meters serve with live values holds together the way a real meter's values do:
// phasors that turn A-B-C in the sign their family's page draws, sequence components that match
// the real-time values, odd and even THD that make up the THD, maxima and minima around the
// present value, a running clock, records, energies and settings that agree with what is measured.
// One case per profile and model that the README lists.
#include "MeterSim.h"
#include "QuorvaKDataLogSim.h"
#include "SimProfiles.h"

#include <QDateTime>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <deque>
#include <functional>
#include <iostream>
#include <map>
#include <numeric>
#include <optional>
#include <set>
#include <tuple>
#include <vector>

namespace {

struct TProfileCase {
    const char* Family;
    const char* Model;
};

void PrintTo(const TProfileCase& c, std::ostream* os)
{
    *os << c.Family << ':' << c.Model;
}

// A test's name for a profile: family and model, in the characters a test name may hold.
std::string ProfileCaseName(const ::testing::TestParamInfo<TProfileCase>& info)
{
    QString name = QString::fromLatin1(info.param.Family) + QLatin1Char('_') + QString::fromLatin1(info.param.Model);
    name.replace(QLatin1Char(':'), QLatin1Char('_'))
        .replace(QLatin1Char('.'), QLatin1Char('_'))
        .remove(QLatin1Char('-'));
    return name.toStdString();
}

const TProfileCase ProfileCases[] = {
    { "QuorvaK", "" },
    { "QuorvaK", "K" },
    { "QuorvaK", "KD" },
    { "QuorvaK", "KT" },
    { "QuorvaK", "KV" },
    { "QuorvaK", "KZ" },
    { "QuorvaR", "R4" },
    { "QuorvaR", "R5" },
    { "QuorvaR", "R6" },
    { "QuorvaR", "R7" },
    { "QuorvaR", "R7:1A" },
    { "QuorvaP", "P3" },
    { "QuorvaP", "P4" },
    { "QuorvaP", "P5" },
    { "QuorvaP", "P6" },
    { "QuorvaP", "P5:2.50" }, // the older register map
    { "QuorvaP", "P3:1.20" }, // the older map without max and min time stamps
    { "Quorva", "Quorva" },
    { "Quorva", "Quorva-S" },
    { "Quorva", "Quorva-G" },
    { "Quorva", "Quorva-S-G" },
    { "Quorva", "Quorva:1A" },
    { "Ferix600", "621" },
    { "Ferix600", "622" },
    { "Ferix600", "623" },
    { "Ferix600", "641" },
    { "Ferix600", "642" },
    { "Ferix600", "643" },
    { "Ombrel850", "851" },
    { "Ombrel850", "852" },
    { "Ombrel850", "861" },
    { "Generic", "" },
};

// Where a family keeps what the relations compare (-1: the family has no such block).
struct TFamilyMap {
    // Angles of V B, V C, I A, I B, I C against V A in signed tenths of a degree; +1 when the page
    // draws them at minus the value (a lagging phasor has a positive angle), -1 when at plus it.
    int Angles = -1;
    int AngleSign = 1;
    // After the five angles against V A: V BC, then these phases' currents against V AB.
    std::vector<int> LineAngleCurrents;
    // Sequence components (V+, V-, V0 real and imaginary in tenths of a volt, then I+, I-, I0 in
    // thousandths of an ampere) on the secondary side.
    int Sequence = -1;
    // THD, odd THD and even THD registers (hundredths of a percent), one triple per channel.
    std::function<QVector<std::array<int, 3>>()> Thd;
    // Max and min blocks (rows 0-12, rows 13 on), their rows with a maximum and a minimum, the
    // demand rows after them with a maximum only, and the reset command (0x0A to the register).
    std::array<int, 2> Max { -1, -1 };
    std::array<int, 2> Min { -1, -1 };
    int MaxMinRows = 25;
    int DemandRows = 0;
    int ResetRegister = -1;
    // A row's record: its value word and where its stamp starts, six words (year ... second) or
    // three packed ones (year - 2000 and month, day and hour, minute and second); or no stamp.
    int Stride = 7;
    int ValueWord = 0;
    int StampWord = 1;
    bool PackedStamp = false;
    bool Stamps = true;
    std::set<int> SignedRows { 9, 10, 12, 14, 15 }; // watt, var, power factor and their demands
    bool FloatValues = false; // a float in two words, not a 16-bit word
    // The volts AN ... I C rows as the real-time block holds them now, in the rows' units.
    std::function<double(const MeterSim&, int unit, int row)> Present;
};

QVector<std::array<int, 3>> ThdTriples(int thd, int voltages, int vStride, int currents, int iStride)
{
    QVector<std::array<int, 3>> triples;
    for (int p = 0; p < 3; ++p) {
        triples.append({ thd + p, voltages + vStride * p + 30, voltages + vStride * p + 31 });
        triples.append({ thd + 4 + p, currents + iStride * p + 30, currents + iStride * p + 31 });
    }
    return triples;
}

// Rows 0-8 from a block of floats laid out as the Quorva K and the X-series do (volts and amperes
// on the secondary side).
double FloatRow(const MeterSim& sim, int unit, int row)
{
    const int index = row < 3 ? 1 + row : row < 6 ? 5 + row - 3 : 9 + row - 6;
    return sim.Float(unit, 0x4000 + 2 * index) * (row < 6 ? 10 : 1000);
}

// The Quorva-P's PT and CT ratios, from the General block of its newer register map.
std::pair<double, double> QuorvaPRatios(const MeterSim& sim, int unit)
{
    return { static_cast<double>(sim.Long(unit, 0x1006)) / sim.Holding(unit, 0x1008),
        static_cast<double>(sim.Holding(unit, 0x1009)) / sim.Holding(unit, 0x100A) };
}

// The Quorva-P's older register map (firmware below 3.01): nine rows with a maximum and a minimum
// (volts AN to CA, I A to C), then six demand maxima (W, var, I A to C, VA), the minima after them.
// The oldest Quorva-P3 keeps the values alone at 0x0460, the others a packed stamp after each.
TFamilyMap OlderQuorvaPMap(bool stamps)
{
    TFamilyMap map;
    const int start = stamps ? 0x1000 : 0x0460;
    map.Stride = stamps ? 4 : 1;
    const int minima = start + map.Stride * (stamps ? 15 : 16);
    map.Max = { start, start + map.Stride * 13 };
    map.Min = { minima, minima + map.Stride * 13 };
    map.MaxMinRows = 9;
    map.DemandRows = 6;
    map.ResetRegister = 0x010D;
    map.Stamps = stamps;
    map.PackedStamp = true;
    map.SignedRows = { 9, 10 };
    // The 16-bit real-time block holds secondary values in the rows' units.
    map.Present = [](const MeterSim& sim, int unit, int row) {
        return static_cast<double>(sim.Holding(unit, 0x0130 + 1 + row));
    };
    return map;
}

TFamilyMap MapOf(const QString& family, const QString& model)
{
    TFamilyMap map;
    const QString firmware = model.section(QLatin1Char(':'), 1, 1);
    if (family == QLatin1String("QuorvaP") && !firmware.isEmpty() && firmware < QLatin1String("3.01"))
        return OlderQuorvaPMap(firmware >= QLatin1String("2.01") || !model.startsWith(QLatin1String("P3")));
    if (family == QLatin1String("QuorvaK")) {
        map.Angles = 0x42A0;
        map.LineAngleCurrents = { 0, 1, 2 };
        map.Sequence = 0x4294;
        map.Thd = [] { return ThdTriples(0x405A, 0x4062, 34, 0x40C8, 33); };
        map.Max = { 0x4136, 0x4191 };
        map.Min = { 0x41E5, 0x4240 };
        map.ResetRegister = 0x1010;
        map.Present = FloatRow;
    } else if (family == QLatin1String("QuorvaR")) {
        map.Angles = 0x44B4;
        map.AngleSign = -1;
        map.LineAngleCurrents = { 0, 1, 2 };
        map.Sequence = 0x44A8;
        map.Thd = [] { return ThdTriples(0x4042, 0x404A, 34, 0x40B0, 33); };
        map.Max = { 0x41E6, 0x4241 };
        map.Min = { 0x4295, 0x42F0 };
        map.ResetRegister = 0x1014;
        map.Present = FloatRow;
    } else if (family == QLatin1String("QuorvaP")) {
        map.Angles = 0x238C;
        map.Sequence = 0x2380;
        map.Max = { 0x3000, 0x3000 + 4 * 13 };
        map.Min = { 0x307C, 0x307C + 4 * 13 };
        map.MaxMinRows = 24;
        map.DemandRows = 7;
        map.ResetRegister = 0x1024;
        map.Stride = 4;
        map.ValueWord = 3;
        map.StampWord = 0;
        map.PackedStamp = true;
        map.SignedRows = { 10, 11, 13, 24, 25 };
        // The real-time floats are primary values.
        map.Present = [](const MeterSim& sim, int unit, int row) {
            const auto [pt, ct] = QuorvaPRatios(sim, unit);
            const int index = row < 3 ? 1 + row : row < 6 ? 2 + row : 3 + row;
            return sim.Float(unit, 0x2180 + 2 * index) * (row < 6 ? 10 / pt : 1000 / ct);
        };
        map.Thd = [] {
            QVector<std::array<int, 3>> triples;
            for (int p = 0; p < 3; ++p) {
                triples.append({ 0x23C0 + p, 0x23C9 + 4 * p, 0x23CA + 4 * p });
                triples.append({ 0x23C4 + p, 0x23D5 + 3 * p, 0x23D6 + 3 * p });
            }
            triples.append({ 0x23C7, 0x23DE, 0x23DF }); // the fourth current
            return triples;
        };
    } else if (family == QLatin1String("Quorva")) {
        map.Angles = 0x039D;
        map.LineAngleCurrents = { 0, 2 };
        map.Thd = [] { return ThdTriples(0x0168, 0x0170, 34, 0x01D6, 33); };
        map.Max = { 0x0239, 0x0239 + 91 };
        map.Min = { 0x02B0, 0x02B0 + 91 };
        map.MaxMinRows = 17;
        map.ResetRegister = 0x0114;
        map.Present = [](const MeterSim& sim, int unit, int row) {
            const int index = row < 3 ? 1 + row : row < 6 ? 5 + row - 3 : 9 + row - 6;
            return static_cast<double>(sim.Holding(unit, 0x0130 + index));
        };
    } else if (family == QLatin1String("Ferix600") && model.startsWith(QLatin1String("64"))) {
        // Voltage, current and power: a float and a packed stamp each.
        map.Max = { 0x0400, -1 };
        map.Min = { 0x0460, -1 };
        map.MaxMinRows = 3;
        map.ResetRegister = 0x0128;
        map.Stride = 5;
        map.StampWord = 2;
        map.PackedStamp = true;
        map.SignedRows = {};
        map.FloatValues = true;
        map.Present = [](const MeterSim& sim, int unit, int row) { return sim.Float(unit, 0x0200 + 2 * row); };
    } else if (family == QLatin1String("Ombrel850")) {
        map.Thd = [] {
            QVector<std::array<int, 3>> triples;
            for (int p = 0; p < 3; ++p)
                triples.append({ 0x3201 + p, 0x3260 + 4 * p, 0x3261 + 4 * p });
            return triples;
        };
    }
    return map;
}

double Signed(std::uint16_t word)
{
    return static_cast<std::int16_t>(word);
}

double Normalized(double degrees)
{
    return std::fmod(std::fmod(degrees, 360.0) + 360.0, 360.0);
}

class SimRelations : public ::testing::TestWithParam<TProfileCase> {
protected:
    void SetUp() override
    {
        const TProfileCase c = GetParam();
        ASSERT_TRUE(ApplySimProfile(Sim, Unit, QString::fromLatin1(c.Family), QString::fromLatin1(c.Model)));
        // As metersim --fixed serves it: one instant, which only the test moves on.
        Sim.SetLiveValues(true);
        Sim.SetLiveTimeFrozen(true);
        Map = MapOf(QString::fromLatin1(c.Family), QString::fromLatin1(c.Model));
        Refresh(0);
    }
    // The meter measures again, `seconds` later.
    void Refresh(double seconds = 1)
    {
        Sim.AdvanceLiveTime(seconds);
        Now = Sim.LiveSeconds();
        Sim.RefreshLive(Unit, Now);
    }
    QVector<std::uint16_t> Words(int address, int count) const
    {
        return Sim.Words(Unit, SimBank::Holding, address, count);
    }
    // A read as the program makes it: the meter measures, then answers.
    QVector<std::uint16_t> Read(int address, int count)
    {
        const QByteArray request = QByteArray::fromHex(QStringLiteral("%1 03 %2 %3")
                                                           .arg(Unit, 2, 16, QLatin1Char('0'))
                                                           .arg(address, 4, 16, QLatin1Char('0'))
                                                           .arg(count, 4, 16, QLatin1Char('0'))
                                                           .toLatin1());
        EXPECT_TRUE(Sim.Serve(request, true, 1).has_value());
        return Words(address, count);
    }
    void Write(int address, const QVector<std::uint16_t>& values)
    {
        QByteArray request = QByteArray::fromHex(QStringLiteral("%1 10 %2 %3 %4")
                                                     .arg(Unit, 2, 16, QLatin1Char('0'))
                                                     .arg(address, 4, 16, QLatin1Char('0'))
                                                     .arg(values.size(), 4, 16, QLatin1Char('0'))
                                                     .arg(2 * values.size(), 2, 16, QLatin1Char('0'))
                                                     .toLatin1());
        for (std::uint16_t v : values)
            request += QByteArray::fromHex(QByteArray::number(v, 16).rightJustified(4, '0'));
        ASSERT_TRUE(Sim.Serve(request, true, 1).has_value());
    }
    int RowAddress(const std::array<int, 2>& blocks, int row) const
    {
        return row < 13 ? blocks[0] + Map.Stride * row : blocks[1] + Map.Stride * (row - 13);
    }
    double RowValue(const std::array<int, 2>& blocks, int row) const
    {
        if (Map.FloatValues)
            return Sim.Float(Unit, RowAddress(blocks, row) + Map.ValueWord);
        const std::uint16_t w = Sim.Holding(Unit, RowAddress(blocks, row) + Map.ValueWord);
        return Map.SignedRows.count(row) ? Signed(w) : w;
    }
    QDateTime RowStamp(const std::array<int, 2>& blocks, int row) const
    {
        const int at = RowAddress(blocks, row) + Map.StampWord;
        if (Map.PackedStamp) {
            const QVector<std::uint16_t> s = Words(at, 3);
            return QDateTime(
                QDate(2000 + (s[0] >> 8), s[0] & 0xFF, s[1] >> 8), QTime(s[1] & 0xFF, s[2] >> 8, s[2] & 0xFF));
        }
        const QVector<std::uint16_t> s = Words(at, 6);
        return QDateTime(QDate(s[0], s[1], s[2]), QTime(s[3], s[4], s[5]));
    }
    bool Is(const char* family) const { return qstrcmp(GetParam().Family, family) == 0; }

    static constexpr int Unit = 1;
    MeterSim Sim;
    TFamilyMap Map;
    double Now = 0;
};

TEST_P(SimRelations, PhasorsTurnABCAndCurrentsLagInTheSignTheirPageDraws)
{
    if (Map.Angles < 0)
        GTEST_SKIP() << "no phase angles";
    const QVector<std::uint16_t> w = Read(Map.Angles, 6 + static_cast<int>(Map.LineAngleCurrents.size()));
    // Where the page draws each phasor, in degrees clockwise from V A.
    const auto clockwise = [&](int k) { return Normalized(Map.AngleSign * Signed(w[k]) / 10); };
    EXPECT_NEAR(clockwise(0), 120, 3) << "V B a third of a turn after V A";
    EXPECT_NEAR(clockwise(1), 240, 3) << "V C two thirds of a turn after V A";
    std::array<double, 3> lags {};
    for (int p = 0; p < 3; ++p) {
        lags[p] = Normalized(clockwise(2 + p) - 120 * p);
        EXPECT_GT(lags[p], 5) << "an inductive load: I " << char('A' + p) << " lags its voltage, word "
                              << Signed(w[2 + p]);
        EXPECT_LT(lags[p], 45) << "by the angle of a power factor near 0.93, word " << Signed(w[2 + p]);
    }
    if (Map.LineAngleCurrents.empty())
        return;
    // Against V AB, which leads V A by 30 degrees: V BC a third of a turn after it, and each current
    // 30 degrees further behind than behind its own phase voltage.
    EXPECT_NEAR(clockwise(5), 120, 3) << "V BC against V AB";
    for (std::size_t k = 0; k < Map.LineAngleCurrents.size(); ++k) {
        const int p = Map.LineAngleCurrents[k];
        const double lag = Normalized(clockwise(6 + static_cast<int>(k)) - 120 * p - 30);
        EXPECT_NEAR(lag, lags[p], 0.2) << "I " << char('A' + p) << " against V AB, word " << Signed(w[6 + k]);
    }
}

TEST_P(SimRelations, SequenceComponentsMatchTheRealTimeValues)
{
    if (Map.Sequence < 0)
        GTEST_SKIP() << "no sequence components";
    // The phase voltage and current on the secondary side, as the real-time block holds them.
    double volts = 0;
    double amperes = 0;
    if (Is("QuorvaP")) {
        const auto [pt, ct] = QuorvaPRatios(Sim, Unit);
        volts = Sim.Float(Unit, 0x2188) / pt;
        amperes = Sim.Float(Unit, 0x219E) / ct;
    } else {
        volts = Sim.Float(Unit, 0x4008);
        amperes = Sim.Float(Unit, 0x4018);
    }
    const QVector<std::uint16_t> w = Words(Map.Sequence, 12);
    const auto magnitude = [&](int k, double unit) { return std::hypot(Signed(w[k]), Signed(w[k + 1])) / unit; };
    EXPECT_NEAR(magnitude(0, 10), volts, 0.02 * volts) << "V1 is the phase voltage";
    EXPECT_LT(magnitude(2, 10), 0.05 * volts) << "V2 is small";
    EXPECT_LT(magnitude(4, 10), 0.05 * volts) << "V0 is small";
    EXPECT_NEAR(magnitude(6, 1000), amperes, 0.05 * amperes) << "I1 is the average current";
    // The positive sequence current lags its voltage as the phase currents do.
    const double lag = Normalized(
        std::atan2(Signed(w[1]), Signed(w[0])) * 180 / M_PI - std::atan2(Signed(w[7]), Signed(w[6])) * 180 / M_PI);
    EXPECT_GT(lag, 5);
    EXPECT_LT(lag, 45);
    // And they follow the load: another measurement gives other values.
    Refresh(300);
    EXPECT_NE(Words(Map.Sequence, 12), w);
}

TEST_P(SimRelations, OddAndEvenThdMakeUpTheThd)
{
    if (!Map.Thd)
        GTEST_SKIP() << "no odd and even THD";
    // Each block read on its own, as the THD page and the data log read them, within one instant.
    for (const auto& [thd, odd, even] : Map.Thd()) {
        const double t = Read(thd, 1)[0];
        const double o = Read(odd, 1)[0];
        const double e = Read(even, 1)[0];
        EXPECT_GT(t, 0) << std::hex << thd;
        // Each rounded to a hundredth of a percent.
        EXPECT_NEAR(std::hypot(o, e), t, 1.5) << std::hex << "THD at 0x" << thd << " " << t << ", odd at 0x" << odd
                                              << " " << o << ", even at 0x" << even << " " << e;
    }
}

// The meter's clock at its latest measurement, as its stamps hold it: to the second.
QDateTime WholeSeconds(const QDateTime& time)
{
    return time.addMSecs(-time.time().msec());
}

TEST_P(SimRelations, MaxAndMinHoldOnlyWhatWasMeasuredSinceTheStartOrAReset)
{
    if (Map.Max[0] < 0)
        GTEST_SKIP() << "no max and min";
    const int rows = Map.MaxMinRows;
    // Every row starts from one measurement, as after a reset: maximum and minimum the value of
    // then, reached at that measurement by the meter's clock.
    const auto startedAt = [&](const QDateTime& when, const char* what) {
        for (int row = 0; row < rows + Map.DemandRows; ++row) {
            SCOPED_TRACE(::testing::Message() << "row " << row << " " << what);
            if (Map.Stamps) {
                EXPECT_EQ(RowStamp(Map.Max, row), when);
                if (row < rows) {
                    EXPECT_EQ(RowStamp(Map.Min, row), when);
                }
            }
            if (row >= rows) {
                EXPECT_GT(RowValue(Map.Max, row), 0) << "a demand of now";
                continue;
            }
            EXPECT_LE(RowValue(Map.Max, row) - RowValue(Map.Min, row), std::max(2.0, 0.001 * RowValue(Map.Max, row)))
                << "maximum and minimum are the one value of now";
            if (row < 9) {
                EXPECT_NEAR(RowValue(Map.Max, row), Map.Present(Sim, Unit, row), 0.5);
            }
        }
    };
    const QDateTime start = WholeSeconds(Sim.DeviceClock(Unit));
    startedAt(start, "at the start");

    std::map<int, std::pair<double, double>> before;
    std::map<int, std::pair<double, double>> served;
    for (int row = 0; row < std::min(rows, 9); ++row)
        served[row] = { Map.Present(Sim, Unit, row), Map.Present(Sim, Unit, row) };
    for (int step = 0; step < 12; ++step) {
        // Over an hour and a half the load swings through its course.
        Refresh(step == 0 ? 1 : 470);
        const QDateTime now = WholeSeconds(Sim.DeviceClock(Unit));
        for (int row = 0; row < rows + Map.DemandRows; ++row) {
            SCOPED_TRACE(::testing::Message() << "row " << row << " after " << Now << " s");
            const double max = RowValue(Map.Max, row);
            const double min = row < rows ? RowValue(Map.Min, row) : max;
            EXPECT_LE(min, max);
            if (row < 9) {
                // The highest and lowest of the values served, each measured once.
                const double present = Map.Present(Sim, Unit, row);
                auto& [highest, lowest] = served.at(row);
                highest = std::max(highest, present);
                lowest = std::min(lowest, present);
                EXPECT_NEAR(max, highest, 0.5);
                EXPECT_NEAR(min, lowest, 0.5);
            }
            if (before.count(row)) {
                EXPECT_GE(max, before[row].first) << "a maximum fell";
                if (row < rows) {
                    EXPECT_LE(min, before[row].second) << "a minimum rose";
                }
            }
            before[row] = { max, min };
            if (Map.Stamps) {
                for (const auto& blocks : row < rows ? std::vector { Map.Max, Map.Min } : std::vector { Map.Max }) {
                    EXPECT_GE(RowStamp(blocks, row), start) << "reached before the meter started";
                    EXPECT_LE(RowStamp(blocks, row), now);
                }
            }
        }
    }
    if (Map.ResetRegister < 0)
        return;
    // A reset starts every row again from the next measurement.
    ASSERT_NO_FATAL_FAILURE(Write(Map.ResetRegister, { 0x000A }));
    Refresh();
    startedAt(WholeSeconds(Sim.DeviceClock(Unit)), "after the reset");
}

// A channel's alarm records, oldest first, go out of limit and come back in, in turn.
TEST_P(SimRelations, AlarmRecordsComeBackInAfterTheyWentOut)
{
    struct TRecord {
        int Parameter;
        bool Out;
        QDateTime Time;
    };
    QVector<TRecord> records; // newest first
    if (Is("QuorvaK") || Is("QuorvaR")) {
        const int start = Is("QuorvaK") ? 0x42A9 : 0x1540;
        for (int k = 0; k < 16; ++k) {
            const QVector<std::uint16_t> r = Words(start + 10 * k, 10);
            records.append({ r[1], (r[0] & 1) != 0, QDateTime(QDate(r[3], r[4], r[5]), QTime(r[6], r[7], r[8])) });
        }
    } else if (Is("Quorva")) {
        for (int k = 0; k < 9; ++k) {
            const QVector<std::uint16_t> r = Words(0x0355 + 8 * k, 8);
            records.append(
                { r[0] & 0x7FFF, (r[0] & 0x8000) == 0, QDateTime(QDate(r[2], r[3], r[4]), QTime(r[5], r[6], r[7])) });
        }
    } else {
        GTEST_SKIP() << "no alarm log with live values";
    }
    std::map<int, TRecord> last;
    for (auto r = records.crbegin(); r != records.crend(); ++r) {
        const auto before = last.find(r->Parameter);
        if (before == last.end()) {
            EXPECT_TRUE(r->Out) << "channel " << r->Parameter << " comes back in at "
                                << r->Time.toString(Qt::ISODate).toStdString() << " before it went out";
        } else {
            EXPECT_NE(r->Out, before->second.Out) << "channel " << r->Parameter;
            EXPECT_GE(r->Time, before->second.Time);
        }
        last[r->Parameter] = *r;
    }
}

// What a meter has stored never changes: one record of every stored log, read as the program reads
// it (a window or selector written, then the record read), is the same words a minute later.
TEST_P(SimRelations, AStoredRecordReadsTheSameAMinuteLater)
{
    // Registers as the reply carries them, in reads of at most 125.
    const auto block = [this](int address, int count) {
        QVector<std::uint16_t> words;
        for (int at = address; at < address + count; at += 125) {
            const int n = std::min(125, address + count - at);
            const QByteArray request = QByteArray::fromHex(QStringLiteral("%1 03 %2 %3")
                                                               .arg(Unit, 2, 16, QLatin1Char('0'))
                                                               .arg(at, 4, 16, QLatin1Char('0'))
                                                               .arg(n, 4, 16, QLatin1Char('0'))
                                                               .toLatin1());
            const std::optional<QByteArray> reply = Sim.Serve(request, true, 1);
            EXPECT_TRUE(reply && reply->size() == 3 + 2 * n) << "read of " << n << " at 0x" << std::hex << at;
            for (int k = 0; reply && k < n && 4 + 2 * k < reply->size(); ++k)
                words += static_cast<std::uint16_t>(static_cast<std::uint8_t>(reply->at(3 + 2 * k)) << 8
                    | static_cast<std::uint8_t>(reply->at(4 + 2 * k)));
        }
        return words;
    };
    const auto longAt = [](const QVector<std::uint16_t>& w, int k) {
        return static_cast<std::uint32_t>(w.value(k)) << 16 | w.value(k + 1);
    };
    // The records to read: a name and how the program reads it.
    std::vector<std::pair<std::string, std::function<QVector<std::uint16_t>()>>> records;
    const auto add = [&records](const QString& name, std::function<QVector<std::uint16_t>()> read) {
        records.emplace_back(name.toStdString(), std::move(read));
    };
    const auto fixed = [&](const char* name, int address, int count) {
        add(QString::fromLatin1(name), [=] { return block(address, count); });
    };
    // A windowed log: the first, a middle and the newest of `used` records (numbered from `from`).
    const auto windowed = [&](const QString& name, std::int64_t from, std::int64_t used,
                              std::function<QVector<std::uint16_t>(std::int64_t)> read) {
        if (used <= 0)
            return;
        for (std::int64_t r : { from, from + used / 2, from + used - 1 })
            add(QStringLiteral("%1 record %2").arg(name).arg(r), [read, r] { return read(r); });
    };
    const auto window = [&](int address, const QVector<std::uint16_t>& select, int count) {
        Write(address, select);
        return block(address, count);
    };
    const auto dataLog = [&](const QString& name, int windowAt, int log, int info, std::int64_t from = 0) {
        windowed(QStringLiteral("%1 %2").arg(name).arg(log + 1), from, longAt(block(info, 12), 2), [=](std::int64_t r) {
            return window(windowAt,
                { static_cast<std::uint16_t>(log << 8), 0x0100, static_cast<std::uint16_t>(r >> 16),
                    static_cast<std::uint16_t>(r) },
                124);
        });
    };
    if (Is("QuorvaK")) {
        for (int log = 0; log < 4; ++log)
            dataLog(QStringLiteral("data log"), log == 3 ? 0x6400 : 0x6000, log,
                std::array { 0x6100, 0x6200, 0x6300, 0x6500 }[log]);
        fixed("alarm log", 0x42A9, 160);
        fixed("SOE log", 0x4399, 160);
        windowed(QStringLiteral("event log"), 1, block(0x8CFD, 1)[0], [=](std::int64_t r) {
            return window(0x8CFE, { static_cast<std::uint16_t>(r), 1 }, 82);
        });
        windowed(QStringLiteral("switching log"), 1, block(0x6D01, 1)[0],
            [=](std::int64_t r) { return window(0x6D00, { static_cast<std::uint16_t>(r) }, 88); });
        for (int base : { 0x8E00, 0x8F00 })
            windowed(QStringLiteral("waveform capture"), 1, block(base + 3, 1)[0], [=](std::int64_t r) {
                return window(base, { static_cast<std::uint16_t>(r), 1 }, 68);
            });
    } else if (Is("QuorvaR")) {
        fixed("SOE log", 0x15E0, 160);
        fixed("alarm log", 0x1540, 160);
        for (int k = 0; k < 5; ++k)
            add(QStringLiteral("waveform capture %1").arg(k + 1), [=] { return block(0x1680 + 970 * k, 970); });
        // The trending ring holds the record of interval n (seconds since the epoch / interval) in
        // slot n % 336: the record ten intervals before the newest, wherever the ring stands.
        const qint64 interval = 60LL * block(0x1027, 1)[0];
        const QVector<std::uint16_t> s = block(0x2972, 6);
        const qint64 n = QDateTime(QDate(s[0], s[1], s[2]), QTime(s[3], s[4], s[5])).toSecsSinceEpoch() / interval - 10;
        add(QStringLiteral("trending record %1").arg(n), [=] {
            const QVector<std::uint16_t> t = block(0x2972, 6);
            const qint64 newest
                = QDateTime(QDate(t[0], t[1], t[2]), QTime(t[3], t[4], t[5])).toSecsSinceEpoch() / interval;
            EXPECT_TRUE(n > newest - 336 && n <= newest) << "still in the ring";
            return block(0x2978 + 7 * static_cast<int>(n % 336), 7);
        });
    } else if (Is("QuorvaP")) {
        fixed("SOE log", 0x3200, 120);
        fixed("SOE log of the older map", 0x0300, 120);
        fixed("alarm log", 0x3300, 112);
        fixed("event log", 0x3400, 80);
    } else if (Is("Quorva")) {
        fixed("alarm log", 0x0354, 73);
    } else if (Is("Ombrel850")) {
        // SOE, alarm and event records through their selectors; the newest number follows the record.
        for (const auto& [name, selector, at, words, newestWord] :
            { std::tuple { "SOE log", 0x390A, 0x3900, 11, 9 }, std::tuple { "alarm log", 0x370B, 0x3700, 12, 10 },
                std::tuple { "event log", 0x3808, 0x3800, 8, 7 } }) {
            const auto read = [=, this](std::int64_t r) {
                Write(selector, { static_cast<std::uint16_t>(r) });
                return block(at, words);
            };
            windowed(QString::fromLatin1(name), 1, read(1)[newestWord], read);
        }
        for (int log = 0; log < 3; ++log)
            dataLog(QStringLiteral("data log"), 0x3B00, log, 0x3C00 + 0x100 * log);
    } else if (Is("Ferix600") && longAt(block(0x0700, 16), 0) > 0) {
        // The record log: status with the last and first record numbers, a window from a record.
        const QVector<std::uint16_t> status = block(0x0700, 16);
        const std::int64_t first = longAt(status, 7);
        windowed(QStringLiteral("record log"), first, static_cast<std::int64_t>(longAt(status, 5)) - first + 1,
            [=](std::int64_t r) {
                return window(
                    0x0600, { 0, static_cast<std::uint16_t>(r >> 16), static_cast<std::uint16_t>(r), 0 }, 124);
            });
    }
    if (records.empty())
        GTEST_SKIP() << "no stored log";
    std::vector<QVector<std::uint16_t>> before;
    for (const auto& [name, read] : records)
        before.push_back(read());
    Refresh(60);
    for (std::size_t k = 0; k < records.size(); ++k) {
        SCOPED_TRACE(records[k].first);
        EXPECT_FALSE(before[k].isEmpty());
        EXPECT_EQ(records[k].second(), before[k]) << "a stored record changed a minute later";
    }
    std::cout << GetParam().Family << ':' << GetParam().Model << ": " << records.size()
              << " stored records read twice\n";
}

// A clear dates what it clears by the meter's clock, also a maximum that stays 0 (a tariff not in
// force, an energy the load never exports): after each clear every stamp of what it cleared is a
// real date, no earlier than the clear and no later than now.
TEST_P(SimRelations, EveryStampAfterAClearIsADateOfTheMeterClock)
{
    struct TClear {
        int Register;
        std::uint16_t Value;
        std::vector<int> Stamps;
        bool Packed = true;
    };
    std::vector<TClear> clears;
    if (Map.ResetRegister >= 0 && Map.Stamps) {
        TClear reset { Map.ResetRegister, 0x000A, {}, Map.PackedStamp };
        for (int row = 0; row < Map.MaxMinRows + Map.DemandRows; ++row) {
            reset.Stamps.push_back(RowAddress(Map.Max, row) + Map.StampWord);
            if (row < Map.MaxMinRows)
                reset.Stamps.push_back(RowAddress(Map.Min, row) + Map.StampWord);
        }
        // The Quorva K's peaks of the phase currents' demands go with its max and min.
        for (int p = 0; p < 3 && Is("QuorvaK"); ++p)
            reset.Stamps.push_back(0x4607 + 7 * p);
        clears.push_back(reset);
    }
    // Maximum demands by tariff (Sharp, Peak, Valley, Normal, Total), 10 to each tariff's clear.
    const QString firmware = QString::fromLatin1(GetParam().Model).section(QLatin1Char(':'), 1, 1);
    const bool olderQuorvaP = Is("QuorvaP") && !firmware.isEmpty() && firmware < QLatin1String("3.01");
    for (int t = 0; t < 5; ++t) {
        TClear clear { -1, 10, {} };
        for (int k = 0; k < 10; ++k) {
            if (Is("QuorvaK") && k < 8) {
                clear.Register = 0x103A + t;
                clear.Stamps.push_back(0x7500 + 4 * (8 * t + k) + 1);
            } else if (olderQuorvaP && k < 6) {
                clear.Register = 0x0114 + t;
                clear.Stamps.push_back(0x0500 + 4 * (6 * t + k) + 1);
            } else if (Is("QuorvaP") && !olderQuorvaP) {
                clear.Register = 0x101F + t;
                clear.Stamps.push_back(0x3B00 + 4 * (5 * k + t));
            }
        }
        if (clear.Register >= 0)
            clears.push_back(clear);
    }
    if (clears.empty())
        GTEST_SKIP() << "nothing to clear that holds a stamp";
    int stamps = 0;
    for (const TClear& clear : clears) {
        SCOPED_TRACE(::testing::Message() << "clear at 0x" << std::hex << clear.Register);
        const QDateTime before = WholeSeconds(Sim.DeviceClock(Unit));
        ASSERT_NO_FATAL_FAILURE(Write(clear.Register, { clear.Value }));
        Refresh(60);
        const QDateTime now = WholeSeconds(Sim.DeviceClock(Unit));
        for (int at : clear.Stamps) {
            SCOPED_TRACE(::testing::Message() << "stamp at 0x" << std::hex << at);
            const QVector<std::uint16_t> s = Read(at, clear.Packed ? 3 : 6);
            const int year = clear.Packed ? 2000 + (s[0] >> 8) : s[0];
            const int month = clear.Packed ? s[0] & 0xFF : s[1];
            const int day = clear.Packed ? s[1] >> 8 : s[2];
            EXPECT_TRUE(month >= 1 && month <= 12 && day >= 1 && day <= 31)
                << "stamped " << year << '-' << month << '-' << day;
            const QDateTime when = clear.Packed
                ? QDateTime(QDate(year, month, day), QTime(s[1] & 0xFF, s[2] >> 8, s[2] & 0xFF))
                : QDateTime(QDate(year, month, day), QTime(s[3], s[4], s[5]));
            EXPECT_GE(when, before) << "dated before the clear";
            EXPECT_LE(when, now);
            ++stamps;
        }
    }
    std::cout << GetParam().Family << ':' << GetParam().Model << ": " << clears.size() << " clears, " << stamps
              << " stamps\n";
}

INSTANTIATE_TEST_SUITE_P(EveryProfile, SimRelations, ::testing::ValuesIn(ProfileCases), ProfileCaseName);

float FloatOf(const QVector<std::uint16_t>& w, int k)
{
    return std::bit_cast<float>(static_cast<std::uint32_t>(w[2 * k]) << 16 | w[2 * k + 1]);
}

double LongOf(const QVector<std::uint16_t>& w, int k)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(w[2 * k]) << 16 | w[2 * k + 1]);
}

// What a family's pages show of the present measurement, read as the program reads it, a block at a
// time: powers in kW, kvar and kVA on the primary side, energy in kWh, charge in Ah.
struct TShown {
    bool ThreePhase = false;
    std::array<double, 3> P {}, Q {}, S {}, Pf {};
    double PSum = 0, QSum = 0, SSum = 0, PfSum = 0;
    double Resolution = 0; // of one power word, kW (0 for floats)
    double Frequency = NAN;
    double Volts = NAN; // phase A, primary
    double Power = NAN; // what the energy counter counts, kW
    double Energy = NAN;
    double EnergyStep = 0.1; // the counter's resolution
    double Amperes = NAN; // what the charge counter counts
    double Charge = NAN;
    double Demand = NAN; // kW
};

class SimMeterRelations : public SimRelations {
protected:
    bool OlderQuorvaP() const
    {
        const QString firmware = QString::fromLatin1(GetParam().Model).section(QLatin1Char(':'), 1, 1);
        return Is("QuorvaP") && !firmware.isEmpty() && firmware < QLatin1String("3.01");
    }
    bool Ferix640() const { return Is("Ferix600") && GetParam().Model[1] == '4'; }

    // Powers from a block whose P, Q, S and PF of phases A to C are followed by their total, at
    // `scale` kW per unit, power factors at `pfScale`.
    static void Powers(
        TShown& s, const std::function<double(int)>& at, std::array<int, 4> first, double scale, double pfScale)
    {
        s.ThreePhase = true;
        for (int p = 0; p < 3; ++p) {
            s.P[p] = at(first[0] + p) * scale;
            s.Q[p] = at(first[1] + p) * scale;
            s.S[p] = at(first[2] + p) * scale;
            s.Pf[p] = at(first[3] + p) * pfScale;
        }
        s.PSum = at(first[0] + 3) * scale;
        s.QSum = at(first[1] + 3) * scale;
        s.SSum = at(first[2] + 3) * scale;
        s.PfSum = at(first[3] + 3) * pfScale;
        s.Power = s.PSum;
    }

    TShown Shown()
    {
        TShown s;
        if (Is("QuorvaK") || Is("QuorvaR")) {
            const QVector<std::uint16_t> w = Read(0x4000, Is("QuorvaK") ? 72 : 66);
            const double pt = static_cast<double>(Sim.Long(Unit, 0x1005)) / Sim.Holding(Unit, 0x1007);
            const QString code = Sim.Text(Unit, 0x0400, 2);
            const double rated
                = code.size() > 3 && (code.at(3) == QLatin1Char('2') || code.at(3) == QLatin1Char('4')) ? 1.0 : 5.0;
            const double ct = Is("QuorvaK") ? static_cast<double>(Sim.Holding(Unit, 0x1008)) / Sim.Holding(Unit, 0x1009)
                                            : Sim.Holding(Unit, 0x1008) / rated;
            const auto f = [&](int k) { return static_cast<double>(FloatOf(w, k)); };
            Powers(s, f, { 14, 18, 22, 26 }, pt * ct / 1000, 1);
            s.Frequency = f(0);
            s.Volts = f(1) * pt;
            if (Is("QuorvaK")) {
                s.Demand = f(33) * pt * ct / 1000;
                const double units = Sim.Holding(Unit, 0x1019) == 1 ? 1000 : 10;
                s.Energy = LongOf(Read(0x4048, 2), 0) / units;
                s.EnergyStep = 1 / units;
            } else {
                s.Energy = LongOf(Read(0x11B2, 2), 0) / 10;
            }
        } else if (Is("QuorvaP") && !OlderQuorvaP()) {
            const QVector<std::uint16_t> w = Read(0x2180, 98);
            const auto f = [&](int k) { return static_cast<double>(FloatOf(w, k)); };
            Powers(s, f, { 16, 20, 24, 28 }, 0.001, 1);
            s.Frequency = f(0);
            s.Volts = f(1);
            s.Demand = f(35) / 1000;
            const double units = Sim.Holding(Unit, 0x1013) == 1 ? 1000 : 10;
            s.Energy = LongOf(Read(0x2080, 2), 0) / units;
            s.EnergyStep = 1 / units;
        } else if (Is("QuorvaP") || Is("Quorva")) {
            // The 16-bit real-time block: secondary values at the General block's PT and CT.
            const bool classic = Is("Quorva");
            const QVector<std::uint16_t> w = Read(0x0130, classic ? 36 : 37);
            const double pt = static_cast<double>(Sim.Long(Unit, 0x0105)) / Sim.Holding(Unit, 0x0107);
            const double rated = (Sim.Holding(Unit, 0x0517) & 0xFF) == '2' ? 1.0 : 5.0;
            const double ct
                = static_cast<double>(Sim.Holding(Unit, 0x0108)) / (classic ? rated : Sim.Holding(Unit, 0x0109));
            const auto word = [&](int k) { return Signed(w[k]); };
            const double kw = pt * ct / 1000;
            if (classic) {
                Powers(s, word, { 14, 18, 22, 26 }, kw, 0.001);
                s.Demand = word(33) * kw;
                s.Volts = w[1] / 10.0 * pt;
            } else {
                const auto older = [&](int k) {
                    // P A-C and total, Q A-C and total, S total, PF A-C and total, S A-C.
                    static const int At[] = { 11, 12, 13, 14, 15, 16, 17, 18, 27, 28, 29, 19, 20, 21, 22, 23 };
                    return word(At[k]);
                };
                Powers(s, older, { 0, 4, 8, 12 }, kw, 0.001);
                s.Demand = word(32) * kw;
                s.Volts = w[1] / 10.0 * pt;
            }
            s.Resolution = kw;
            s.Frequency = w[0] / 100.0;
            s.Energy = LongOf(Read(0x0156, 2), 0) / 10;
        } else if (Is("Ombrel850")) {
            const QVector<std::uint16_t> w = Read(0x2000, 60);
            const auto f = [&](int k) { return static_cast<double>(FloatOf(w, k)); };
            const auto ordered = [&](int k) {
                // P, Q, S, PF of phases A to C each followed by the total.
                static const int At[] = { 18, 19, 20, 13, 21, 22, 23, 14, 24, 25, 26, 15, 27, 28, 29, 16 };
                return f(At[k]);
            };
            Powers(s, ordered, { 0, 4, 8, 12 }, 1, 1);
            s.Frequency = f(0);
            s.Volts = f(1);
            s.Energy = LongOf(Read(0x2500, 8), 3) / 10;
        } else if (Is("Ferix600")) {
            // A DC meter: voltage, current and their product.
            const QVector<std::uint16_t> w = Read(0x0200, 8);
            s.Volts = FloatOf(w, 0);
            s.Amperes = FloatOf(w, 1);
            s.Power = FloatOf(w, Ferix640() ? 2 : 3);
            if (Ferix640()) {
                const QVector<std::uint16_t> e = Read(0x0300, 16);
                s.Energy = LongOf(e, 0) / 100;
                s.Charge = LongOf(e, 4) / 100;
            } else {
                s.Energy = LongOf(Read(0x0115, 2), 0) / 100;
            }
            s.EnergyStep = 0.01;
        } else {
            const QVector<std::uint16_t> w = Sim.Words(Unit, SimBank::Input, 0x0100, 14);
            s.Volts = FloatOf(w, 0);
            s.Frequency = FloatOf(w, 6);
        }
        return s;
    }

    // The meter's clock, where its pages show one: the register, and whether its year counts from 2000.
    std::optional<std::pair<int, bool>> ClockRegister() const
    {
        if (Is("QuorvaK"))
            return std::pair { 0x1040, false };
        if (Is("QuorvaR"))
            return std::pair { 0x1080, false };
        if (Is("QuorvaP"))
            return std::pair { OlderQuorvaP() ? 0x0184 : 0x2280, false };
        if (Is("Quorva"))
            return std::pair { 0x032A, false };
        if (Ferix640())
            return std::pair { 0x0284, false };
        if (Is("Ombrel850"))
            return std::pair { 0x1054, true };
        return std::nullopt;
    }
    QDateTime Clock()
    {
        const auto [address, from2000] = *ClockRegister();
        const QVector<std::uint16_t> c = Read(address, 6);
        return QDateTime(QDate(c[0] + (from2000 ? 2000 : 0), c[1], c[2]), QTime(c[3], c[4], c[5]));
    }
};

TEST_P(SimMeterRelations, PhasesAddUpToTheTotalsAndPowersMakeATriangle)
{
    const TShown s = Shown();
    if (Is("Ferix600")) {
        EXPECT_NEAR(s.Power, s.Volts * s.Amperes / 1000, 0.001 * s.Power) << "a DC power is volts times amperes";
        return;
    }
    if (!s.ThreePhase)
        GTEST_SKIP() << "no powers";
    // A 16-bit word is rounded to its unit: a sum of three may be off by up to 2 units.
    const double r = s.Resolution;
    EXPECT_NEAR(s.PSum, s.P[0] + s.P[1] + s.P[2], 1e-4 * s.PSum + 2 * r);
    EXPECT_NEAR(s.QSum, s.Q[0] + s.Q[1] + s.Q[2], 1e-4 * s.QSum + 2 * r);
    EXPECT_NEAR(s.SSum, s.S[0] + s.S[1] + s.S[2], 1e-4 * s.SSum + 2 * r);
    for (int p = 0; p <= 3; ++p) {
        SCOPED_TRACE(p < 3 ? std::string(1, char('A' + p)) : std::string("total"));
        const double P = p < 3 ? s.P[p] : s.PSum;
        const double Q = p < 3 ? s.Q[p] : s.QSum;
        const double S = p < 3 ? s.S[p] : s.SSum;
        const double Pf = p < 3 ? s.Pf[p] : s.PfSum;
        EXPECT_GT(P, 0) << "a load that draws power";
        if (p < 3) {
            EXPECT_NEAR(std::hypot(P, Q), S, 1e-3 * S + 2 * r) << "S^2 = P^2 + Q^2";
        } else {
            EXPECT_GE(S, std::hypot(P, Q) - 1e-3 * S - 2 * r) << "the total S at least the vector sum";
        }
        // An inductive load imports: a positive power factor, as every family signs it.
        EXPECT_NEAR(Pf, P / S, 2e-3 + r / S) << "PF = P/S";
    }
}

TEST_P(SimMeterRelations, EnergyAndChargeCountThePowerAndCurrentShown)
{
    TShown now = Shown();
    if (std::isnan(now.Energy))
        GTEST_SKIP() << "no energy counter";
    const TShown first = now;
    double kwh = 0;
    double ah = 0;
    double lastQuarter = 0;
    // An hour in minutes: the power of each minute's start and end, averaged, over the minute.
    constexpr int Minutes = 60;
    for (int minute = 1; minute <= Minutes; ++minute) {
        const TShown before = now;
        Refresh(60);
        now = Shown();
        kwh += (before.Power + now.Power) / 2 / 60;
        ah += (before.Amperes + now.Amperes) / 2 / 60;
        if (minute > Minutes - 15)
            lastQuarter += now.Power / 15;
    }
    EXPECT_NEAR(now.Energy - first.Energy, kwh, 0.02 * kwh + 2 * now.EnergyStep)
        << "from " << first.Energy << " kWh at " << first.Power << " kW to " << now.Energy << " kWh at " << now.Power
        << " kW in an hour";
    if (!std::isnan(now.Charge)) {
        EXPECT_NEAR(now.Charge - first.Charge, ah, 0.02 * ah + 0.02)
            << "from " << first.Charge << " Ah at " << first.Amperes << " A to " << now.Charge << " Ah";
    }
    if (!std::isnan(now.Demand)) {
        EXPECT_NEAR(now.Demand, lastQuarter, 0.05 * lastQuarter) << "the demand of the last quarter hour";
    }
}

TEST_P(SimMeterRelations, TheClockRunsFromTheStartAndFromATimeSet)
{
    if (ClockRegister()) {
        const QDateTime start = Clock();
        EXPECT_LE(std::abs(start.secsTo(QDateTime::currentDateTime())), 5) << "a meter started at the PC's time";
        Sim.AdvanceLiveTime(10);
        EXPECT_EQ(start.secsTo(Clock()), 10) << "ten seconds later";
        const QDateTime set(QDate(2031, 5, 6), QTime(7, 8, 9));
        const auto [address, from2000] = *ClockRegister();
        ASSERT_NO_FATAL_FAILURE(Write(address, { static_cast<std::uint16_t>(from2000 ? 31 : 2031), 5, 6, 7, 8, 9 }));
        EXPECT_EQ(Clock(), set);
        Sim.AdvanceLiveTime(75);
        EXPECT_EQ(Clock(), set.addSecs(75)) << "it runs on from the time set";
    }
    // The device run-time counts the hours that pass, and starts again from a reset: its register
    // (32 bits), counts per hour, and the reset (a value to a register) where the meter has one.
    struct TRunTime {
        int Register;
        double PerHour;
        int Reset = -1;
        std::uint16_t ResetValue = 0;
    };
    std::optional<TRunTime> runTime;
    if (Ferix640())
        runTime = TRunTime { 0x0280, 100, 0x0123, 10 };
    else if (Is("QuorvaR"))
        runTime = TRunTime { 0x107D, 100, 0x103C, 1 };
    else if (Is("QuorvaP"))
        runTime = OlderQuorvaP() ? TRunTime { 0x0180, 10 } : TRunTime { 0x2287, 100 };
    if (runTime) {
        const double run = LongOf(Read(runTime->Register, 2), 0);
        Refresh(3600);
        EXPECT_NEAR(LongOf(Read(runTime->Register, 2), 0) - run, runTime->PerHour, 1) << "device run-time";
        if (Ferix640()) {
            const QVector<std::uint16_t> load = Read(0x0282, 2);
            Refresh(3600);
            EXPECT_NEAR(LongOf(Read(0x0282, 2), 0) - LongOf(load, 0), 100, 1) << "load run-time";
        }
        if (runTime->Reset >= 0) {
            ASSERT_NO_FATAL_FAILURE(Write(runTime->Reset, { runTime->ResetValue }));
            Refresh(36);
            EXPECT_NEAR(LongOf(Read(runTime->Register, 2), 0), runTime->PerHour / 100, 1)
                << "an hundredth after the reset";
        }
    }
    if (!ClockRegister())
        GTEST_SKIP() << "no clock";
}

// metersim --fixed: the meter measured at one instant, as it would be live, and the same at every read.
TEST_P(SimMeterRelations, AFixedMeterIsTheLiveMeterOfOneInstant)
{
    const TShown s = Shown();
    if (!std::isnan(s.Frequency)) {
        EXPECT_NEAR(s.Frequency, 50, 0.1);
    }
    if (Is("Ferix600")) {
        EXPECT_GT(s.Amperes, 50) << "a DC load";
    } else {
        EXPECT_NEAR(s.Volts, 230, 10) << "phase A, primary";
    }
    const auto words = [&] {
        QVector<std::uint16_t> all;
        for (int address : { 0x0100, 0x0130, 0x0200, 0x0300, 0x2000, 0x2180, 0x4000 })
            all += Read(address, 60);
        return all;
    };
    const QVector<std::uint16_t> once = words();
    EXPECT_EQ(words(), once) << "read again: the one measurement";
}

// Every counter the meter keeps (energies, each tariff's and each phase's, pulse counts) never falls
// while the load runs: a day in half hours, through each tariff its calendar names, mid-month so that
// no period ends within it.
TEST_P(SimMeterRelations, NoCounterTheMeterKeepsEverFalls)
{
    Sim.SetDeviceClock(Unit, QDateTime(QDate(2026, 6, 10), QTime(0, 0)));
    Refresh();
    const QVector<std::pair<SimBank, int>> counters = Sim.LiveCounters(Unit);
    if (counters.isEmpty())
        GTEST_SKIP() << "no counters";
    const auto read = [&] {
        std::vector<std::uint32_t> values;
        for (const auto& [bank, address] : counters) {
            const QVector<std::uint16_t> w = Sim.Words(Unit, bank, address, 2);
            values.push_back(static_cast<std::uint32_t>(w[0]) << 16 | w[1]);
        }
        return values;
    };
    std::vector<std::uint32_t> before = read();
    for (int step = 1; step <= 48; ++step) {
        Refresh(1800);
        const std::vector<std::uint32_t> now = read();
        for (std::size_t k = 0; k < now.size(); ++k)
            EXPECT_GE(now[k], before[k]) << "counter at 0x" << std::hex << counters[static_cast<int>(k)].second
                                         << std::dec << ", half hour " << step;
        before = now;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryProfile, SimMeterRelations, ::testing::ValuesIn(ProfileCases), ProfileCaseName);

// A TOU table: where tariff t's count (t 0-3 Sharp to Normal, 4 the total) of each energy that
// rises (active and reactive import, apparent; the Ombrel 850 counts active energy only) is, the
// meter's own counter of each, and whether the table is of a month that has ended.
struct TTouTable {
    std::string Name;
    std::function<int(int tariff, int energy)> At;
    std::vector<int> Counters;
    bool Ended = false;
};

class SimTouRelations : public SimMeterRelations {
protected:
    std::vector<TTouTable> TouTables() const
    {
        std::vector<TTouTable> tables;
        if (Is("QuorvaK") || Is("QuorvaR")) {
            // Per tariff the energies Ep_imp, Ep_exp, Eq_imp, Eq_exp, Es.
            const auto k
                = std::vector<std::tuple<const char*, int, bool>> { { "this month accumulated", 0x7200, false },
                      { "this month incremental", 0x7300, false }, { "prior month accumulated", 0x7232, true },
                      { "prior month incremental", 0x7332, true } };
            const auto r = std::vector<std::tuple<const char*, int, bool>> { { "current month", 0x13F8, false },
                { "prior month", 0x1366, true }, { "cumulative", 0x148A, false } };
            for (const auto& [name, start, ended] : Is("QuorvaK") ? k : r)
                tables.push_back({ name, [start](int t, int e) { return start + 2 * (5 * t + 2 * e); },
                    Is("QuorvaK") ? std::vector { 0x4048, 0x404C, 0x4058 } : std::vector { 0x11B2, 0x11B6, 0x11C2 },
                    ended });
        } else if (Is("QuorvaP") && !OlderQuorvaP()) {
            // One block per kind (active, reactive, apparent); import is the first group.
            for (const auto& [name, start, ended] : { std::tuple { "current month accumulated", 0x3500, false },
                     std::tuple { "current month incremental", 0x3800, false },
                     std::tuple { "prior month accumulated", 0x35F0, true },
                     std::tuple { "prior month incremental", 0x38F0, true } })
                tables.push_back({ name, [start](int t, int e) { return start + 0x50 * e + 2 * t; },
                    { 0x2080, 0x2090, 0x20A0 }, ended });
        } else if (Is("QuorvaP")) {
            // Per tariff Ep_imp, Ep_exp, Eq_imp, Eq_exp, Es, in tenths like the counters at 0x0156.
            for (const auto& [name, start, ended] :
                { std::tuple { "current month", 0x0200, false }, std::tuple { "prior month", 0x0232, true } })
                tables.push_back({ name, [start](int t, int e) { return start + 2 * (5 * t + 2 * e); },
                    { 0x0156, 0x015A, 0x015E }, ended });
        } else if (Is("Ombrel850")) {
            // The incoming supply's active energy: the total, then Sharp, Peak, Valley, Normal.
            for (const auto& [name, start, ended] :
                { std::tuple { "current month", 0x2600, false }, std::tuple { "prior month", 0x2900, true } })
                tables.push_back(
                    { name, [start](int t, int) { return start + 2 * (t < 4 ? t + 1 : 0); }, { 0x2506 }, ended });
        }
        return tables;
    }
    // Writes a calendar whose every day is on `tariff` (0 Sharp .. 3 Normal), from 00:00 on.
    void EveryDayOn(int tariff)
    {
        if (Is("QuorvaR")) {
            // Season 1 all year; its first sector on, from 00:00:00 to 23:59:59.
            Write(0x1086 + 11, { 1, 0, 0, 0, 23, 59, 59, static_cast<std::uint16_t>(tariff) });
            return;
        }
        Write(FirstSegment(), { 0, 0, static_cast<std::uint16_t>(tariff + 1) });
    }
    // Makes today (by the meter's clock) a holiday on a schedule of its own whose one segment is on
    // `tariff`; false for a family whose calendar has no holidays.
    bool HolidayTodayOn(int tariff)
    {
        if (Is("QuorvaR"))
            return false;
        const QDate today = Sim.DeviceClock(Unit).date();
        const bool ombrel = Is("Ombrel850");
        const int general = Is("QuorvaK") ? 0x7800 : OlderQuorvaP() ? 0x0800 : 0x1120;
        Write(FirstSegment() + 42, { 0, 0, static_cast<std::uint16_t>(tariff + 1) });
        Write(ombrel ? 0x122A : general + 0x290,
            { static_cast<std::uint16_t>(today.month()), static_cast<std::uint16_t>(today.day()), 2 });
        Write(ombrel ? 0x1099 : general + 6, { 1 });
        return true;
    }
    // Makes today (by the meter's clock) a weekend day on schedule 3, whose one segment is on `tariff`;
    // false for a family whose weekend days are not known (a bit per weekday, 0 on a weekend day, bit 0
    // Sunday, on the Ombrel 850).
    bool WeekendTodayOn(int tariff)
    {
        if (!Is("Ombrel850"))
            return false;
        const int weekday = Sim.DeviceClock(Unit).date().dayOfWeek() % 7;
        Write(FirstSegment() + 84, { 0, 0, static_cast<std::uint16_t>(tariff + 1) });
        Write(0x1097, { static_cast<std::uint16_t>(0x7F & ~(1 << weekday)), 3 });
        return true;
    }
    // Where the first segment of the first daily schedule starts (hour, minute, tariff 1-4).
    int FirstSegment() const
    {
        if (Is("Ombrel850"))
            return 0x10DA;
        if (Is("QuorvaK"))
            return 0x7844;
        return OlderQuorvaP() ? 0x0844 : 0x1164;
    }
    // Each table's counts and the counters, each read as the pages read them.
    struct TReading {
        std::vector<std::vector<std::array<double, 5>>> Tables; // [table][energy][tariff]
        std::vector<double> Counters;
    };
    TReading ReadTou(const std::vector<TTouTable>& tables)
    {
        TReading r;
        for (const TTouTable& table : tables) {
            std::vector<std::array<double, 5>> counts(table.Counters.size());
            for (std::size_t e = 0; e < table.Counters.size(); ++e)
                for (int t = 0; t < 5; ++t)
                    counts[e][t] = LongOf(Read(table.At(t, static_cast<int>(e)), 2), 0);
            r.Tables.push_back(counts);
        }
        for (int counter : tables.front().Counters)
            r.Counters.push_back(LongOf(Read(counter, 2), 0));
        return r;
    }
};

TEST_P(SimTouRelations, TheTariffInForceTakesTheEnergyAndTheTariffsAddUpToTheirTotal)
{
    const std::vector<TTouTable> tables = TouTables();
    if (tables.empty())
        GTEST_SKIP() << "no TOU energies by a calendar";
    // A morning, so that the hours below stay within one day.
    Sim.SetDeviceClock(Unit, QDateTime(Sim.DeviceClock(Unit).date(), QTime(8, 0)));
    Refresh();
    const auto addUp = [&](const TReading& r, const char* when) {
        for (std::size_t k = 0; k < tables.size(); ++k)
            for (std::size_t e = 0; e < r.Counters.size(); ++e) {
                const auto& c = r.Tables[k][e];
                EXPECT_EQ(c[0] + c[1] + c[2] + c[3], c[4])
                    << tables[k].Name << ", energy " << e << ", " << when << ": the tariffs make up the total";
                if (tables[k].Ended) {
                    EXPECT_GT(c[4], 0) << tables[k].Name << ": a month that ended holds what it counted";
                }
            }
    };
    // An hour passes under the tariff in force (0 Sharp .. 3 Normal).
    const auto hourUnder = [&](int inForce, const char* calendar) {
        SCOPED_TRACE(calendar);
        Refresh();
        const TReading before = ReadTou(tables);
        addUp(before, "before");
        Refresh(3600);
        const TReading after = ReadTou(tables);
        addUp(after, "an hour later");
        if (Is("Ombrel850")) {
            EXPECT_EQ(Read(0x1092, 1)[0], inForce + 1) << "the current tariff the TOU page shows";
        }
        for (std::size_t k = 0; k < tables.size(); ++k)
            for (std::size_t e = 0; e < after.Counters.size(); ++e) {
                SCOPED_TRACE(::testing::Message() << tables[k].Name << ", energy " << e);
                const double counted = after.Counters[e] - before.Counters[e];
                ASSERT_GT(counted, 0) << "the meter's counter rose";
                for (int t = 0; t < 5; ++t) {
                    const double rose = after.Tables[k][e][t] - before.Tables[k][e][t];
                    if (tables[k].Ended || (t != inForce && t != 4)) {
                        EXPECT_EQ(rose, 0) << "tariff " << t;
                    } else {
                        EXPECT_NEAR(rose, counted, 1) << "tariff " << t << " took what the meter counted";
                    }
                }
            }
    };
    ASSERT_NO_FATAL_FAILURE(EveryDayOn(0));
    hourUnder(0, "every day on Sharp");
    ASSERT_NO_FATAL_FAILURE(EveryDayOn(2));
    hourUnder(2, "every day on Valley");
    if (WeekendTodayOn(3))
        hourUnder(3, "today a weekend day on Normal");
    // A holiday's schedule comes before the weekend's.
    if (HolidayTodayOn(1))
        hourUnder(1, "today a holiday on Peak");
}

// Active energy is imported in quadrants 1 and 4 and exported in 2 and 3; reactive energy is
// imported in 1 and 2 and exported in 3 and 4: on the energy page and per tariff in the TOU tables.
TEST_P(SimTouRelations, QuadrantEnergiesAddUpToImportAndExport)
{
    if (!Is("QuorvaP") || OlderQuorvaP())
        GTEST_SKIP() << "no quadrant energies";
    // Group g (import, export, total, net, q1 .. q4) of a kind, at the group's register.
    const auto check = [&](const char* what, const std::function<int(int kind, int g)>& at) {
        for (int kind = 0; kind < 2; ++kind) {
            SCOPED_TRACE(::testing::Message() << what << (kind == 0 ? ", active" : ", reactive"));
            std::array<double, 8> g {};
            for (int k = 0; k < 8; ++k)
                g[k] = LongOf(Read(at(kind, k), 2), 0);
            if (at(kind, 1) == 0x2082 + 16 * kind) {
                EXPECT_GT(g[1], 0) << "the meter has exported";
            }
            const std::array<int, 2> imported = kind == 0 ? std::array { 1, 4 } : std::array { 1, 2 };
            const std::array<int, 2> exported = kind == 0 ? std::array { 2, 3 } : std::array { 3, 4 };
            EXPECT_EQ(g[3 + imported[0]] + g[3 + imported[1]], g[0]) << "import";
            EXPECT_EQ(g[3 + exported[0]] + g[3 + exported[1]], g[1]) << "export";
        }
    };
    check("energy page", [](int kind, int g) { return 0x2080 + 2 * (8 * kind + g); });
    for (int t = 0; t < 5; ++t)
        for (int start : { 0x3500, 0x3800 })
            check(qPrintable(QStringLiteral("TOU table %1, tariff %2").arg(start, 0, 16).arg(t)),
                [start, t](int kind, int g) { return start + 0x50 * kind + 2 * (5 * g + t); });
}

// Demand over a sliding window of 15 minutes in sub-intervals of a minute: the average of what was
// measured in the window; the prediction is the demand the window will show at the end of the
// present sub-interval, the load of now holding.
TEST_P(SimTouRelations, DemandIsTheWindowsAverageAndThePredictionItsValueAtTheSubIntervalsEnd)
{
    struct TQuantity {
        const char* Name;
        int Present;
        int Demand;
        int Predicted = -1;
    };
    // Floats, or signed 16-bit words.
    bool floats = true;
    std::vector<TQuantity> quantities;
    if (Is("QuorvaK")) {
        quantities = { { "P", 0x4022, 0x4042 }, { "Q", 0x402A, 0x4044 }, { "S", 0x4032, 0x4046 },
            { "I A", 0x4012, 0x4600 }, { "I B", 0x4014, 0x4602 }, { "I C", 0x4016, 0x4604 } };
    } else if (Is("QuorvaP") && !OlderQuorvaP()) {
        const auto f = [](int k) { return 0x2180 + 2 * k; };
        quantities = { { "P", f(19), f(35), f(42) }, { "Q", f(23), f(36), f(43) }, { "S", f(27), f(37), f(44) },
            { "I A", f(9), f(38), f(45) }, { "I B", f(10), f(39), f(46) }, { "I C", f(11), f(40), f(47) },
            { "I N", f(13), f(41), f(48) } };
    } else if (Is("QuorvaP")) {
        floats = false;
        quantities = { { "P", 0x0130 + 14, 0x0130 + 32 }, { "Q", 0x0130 + 18, 0x0130 + 33 },
            { "S", 0x0130 + 19, 0x0130 + 31 }, { "I A", 0x0130 + 7, 0x0130 + 34 } };
    } else if (Is("QuorvaR")) {
        // Demand records of 9 words (prior, current, peak, stamp); the predictions after them.
        quantities
            = { { "P", 0x4022, 0x4191, 0x41E1 }, { "Q", 0x402A, 0x41A3, 0x41E3 }, { "S", 0x4032, 0x41B5, 0x41E5 } };
    } else {
        GTEST_SKIP() << "no demand with live values in this test";
    }
    const bool wordDemand = !floats || Is("QuorvaR");
    const auto value = [&](int address, bool word) {
        return word ? Signed(Read(address, 1)[0]) : static_cast<double>(FloatOf(Read(address, 2), 0));
    };
    // Before the start the load was as first measured.
    std::vector<std::deque<double>> window(quantities.size());
    for (std::size_t q = 0; q < quantities.size(); ++q)
        window[q].assign(15, value(quantities[q].Present, !floats));
    for (int minute = 1; minute <= 40; ++minute) {
        Refresh(60);
        for (std::size_t q = 0; q < quantities.size(); ++q) {
            SCOPED_TRACE(::testing::Message() << quantities[q].Name << " at minute " << minute);
            const double present = value(quantities[q].Present, !floats);
            window[q].pop_front();
            window[q].push_back(present);
            const double average = std::accumulate(window[q].begin(), window[q].end(), 0.0) / 15;
            const double demand = value(quantities[q].Demand, wordDemand);
            EXPECT_NEAR(demand, average, 1e-4 * std::abs(average) + (wordDemand ? 1 : 0))
                << "instantaneous " << present;
        }
    }
    // Half a sub-interval before its end, then at its end: the demand then is the prediction, but
    // for what the load changed in the last half minute, over the window.
    for (int k = 0; k < 6; ++k) {
        Refresh(30 + 60 * k);
        std::vector<std::pair<double, double>> predicted;
        for (const TQuantity& q : quantities)
            predicted.push_back({ q.Predicted < 0 ? NAN : value(q.Predicted, wordDemand), value(q.Present, !floats) });
        Refresh(30);
        for (std::size_t q = 0; q < quantities.size(); ++q) {
            const auto [prediction, present] = predicted[q];
            if (std::isnan(prediction))
                continue;
            const double change = (value(quantities[q].Present, !floats) - present) * 30 / 900;
            const double demand = value(quantities[q].Demand, wordDemand);
            EXPECT_NEAR(prediction + change, demand, 1e-4 * std::abs(demand) + (wordDemand ? 1 : 0))
                << quantities[q].Name << " predicted at " << Now - 30 << " s";
        }
    }
}

// A maximum demand is the largest demand since the start: it never falls, it is the highest of the
// demands the meter served (each measurement read once), and it is stamped by the meter's clock
// when it was reached. By tariff, a tariff takes the demand while it is in force (the default
// calendar keeps Sharp in force) and the total always.
TEST_P(SimTouRelations, MaximumDemandsAreTheLargestDemandServedSinceTheStart)
{
    // One maximum: where its value is, where its stamp is, and the demand it follows as the
    // meter serves it (none: a tariff not in force, or an energy the load never exports).
    struct TMaximum {
        std::string Name;
        int Value;
        int Stamp; // -1: a maximum kept without its time
        bool Packed = true;
        bool Float = false;
        bool Signed = false;
        std::function<double()> Served;
    };
    std::vector<TMaximum> maxima;
    const auto floatAt = [this](int address, double scale = 1) {
        return [this, address, scale] { return FloatOf(Read(address, 2), 0) * scale; };
    };
    const auto wordAt = [this](int address, bool isSigned) {
        return [this, address, isSigned] {
            const std::uint16_t w = Read(address, 1)[0];
            return isSigned ? Signed(w) : static_cast<double>(w);
        };
    };
    if (Is("Ombrel850")) {
        // Records of demand, prediction and maximum (floats) and the maximum's packed stamp: the
        // supply's 15, the channels' 72, the users' 18.
        for (const auto& [start, count] :
            { std::pair { 0x2D00, 15 }, std::pair { 0x2D87, 72 }, std::pair { 0x300F, 18 } })
            for (int k = 0; k < count; ++k) {
                const int at = start + 9 * k;
                maxima.push_back({ QStringLiteral("record at 0x%1").arg(at, 0, 16).toStdString(), at + 4, at + 6, true,
                    true, true, floatAt(at) });
            }
    } else if (Is("QuorvaR")) {
        // Records of prior, present and peak demand with the peak's stamp (six words).
        for (int k = 0; k < 21; ++k) {
            const int at = k < 12 ? 0x4124 + 9 * k : 0x4190 + 9 * (k - 12);
            const bool isSigned = k < 16;
            // Received W and var: the load exports nothing.
            const bool received = (k < 12 && (k / 3 == 1 || k / 3 == 3)) || k == 13 || k == 15;
            maxima.push_back({ QStringLiteral("record at 0x%1").arg(at, 0, 16).toStdString(), at + 2, at + 3, false,
                false, isSigned, received ? nullptr : std::function<double()>(wordAt(at + 1, isSigned)) });
        }
    } else if (Is("QuorvaK")) {
        // Per tariff W and var imported and exported, VA, I A, I B, I C: the value, a packed stamp.
        const std::function<double()> served[8] = { floatAt(0x4042), nullptr, floatAt(0x4044), nullptr, floatAt(0x4046),
            floatAt(0x4600, 1000), floatAt(0x4602, 1000), floatAt(0x4604, 1000) };
        for (int t = 0; t < 5; ++t)
            for (int k = 0; k < 8; ++k) {
                const int at = 0x7500 + 4 * (8 * t + k);
                maxima.push_back({ QStringLiteral("tariff %1, quantity %2").arg(t).arg(k).toStdString(), at, at + 1,
                    true, false, k < 4, t == 0 || t == 4 ? served[k] : nullptr });
            }
        // The peaks of the phase currents' demands: the value, then a stamp of six words.
        for (int p = 0; p < 3; ++p)
            maxima.push_back({ QStringLiteral("demand peak of I %1").arg(p).toStdString(), 0x4606 + 7 * p,
                0x4607 + 7 * p, false, false, false, served[5 + p] });
    } else if (Is("QuorvaP") && !OlderQuorvaP()) {
        // Per quantity and tariff a packed stamp, then the value (secondary units); the served
        // demands are primary floats, so each follows its demand by the ratio of the first reading.
        const int served[10] = { 35, -1, 36, -1, 37, -1, 38, 39, 40, 41 };
        for (int q = 0; q < 10; ++q)
            for (int t = 0; t < 5; ++t) {
                const int at = 0x3B00 + 4 * (5 * q + t);
                maxima.push_back({ QStringLiteral("quantity %1, tariff %2").arg(q).arg(t).toStdString(), at + 3, at,
                    true, false, false,
                    served[q] >= 0 && (t == 0 || t == 4) ? std::function<double()>(floatAt(0x2180 + 2 * served[q]))
                                                         : nullptr });
            }
        // The Max and Min page's demand rows (W, var, VA, I A to C, I N): the largest demand, not the
        // largest instantaneous value.
        for (int row = 24; row < 31; ++row)
            maxima.push_back({ QStringLiteral("Max and Min row %1").arg(row).toStdString(), 0x3000 + 4 * row + 3,
                0x3000 + 4 * row, true, false, row < 26, floatAt(0x2180 + 2 * (row + 11)) });
    } else if (Is("QuorvaP")) {
        // The older map: the demands served are words of the real-time block (W, var, VA, I A to C).
        const int served[6] = { 32, 33, 31, 34, 35, 36 };
        // By tariff W, var, VA, I A, I B, I C: the value, then a packed stamp.
        for (int t = 0; t < 5; ++t)
            for (int q = 0; q < 6; ++q) {
                const int at = 0x0500 + 4 * (6 * t + q);
                maxima.push_back({ QStringLiteral("tariff %1, quantity %2").arg(t).arg(q).toStdString(), at, at + 1,
                    true, false, q < 2,
                    t == 0 || t == 4 ? std::function<double()>(wordAt(0x0130 + served[q], q < 2)) : nullptr });
            }
        // The Max and Min page's demand rows, W, var, I A to C, VA (stamped where its rows are).
        const int rows[6] = { 32, 33, 34, 35, 36, 31 };
        for (int k = 0; k < 6; ++k) {
            const int at = RowAddress(Map.Max, 9 + k);
            maxima.push_back({ QStringLiteral("Max and Min row %1").arg(9 + k).toStdString(), at,
                Map.Stamps ? at + 1 : -1, true, false, k < 2, wordAt(0x0130 + rows[k], k < 2) });
        }
    } else {
        GTEST_SKIP() << "no maximum demands with live values in this test";
    }
    const QDateTime start = WholeSeconds(Sim.DeviceClock(Unit));
    const auto value = [&](const TMaximum& x) {
        if (x.Float)
            return static_cast<double>(FloatOf(Read(x.Value, 2), 0));
        const std::uint16_t w = Read(x.Value, 1)[0];
        return x.Signed ? Signed(w) : static_cast<double>(w);
    };
    const auto stamp = [&](const TMaximum& x) {
        const QVector<std::uint16_t> s = Read(x.Stamp, x.Packed ? 3 : 6);
        if (x.Packed)
            return QDateTime(
                QDate(2000 + (s[0] >> 8), s[0] & 0xFF, s[1] >> 8), QTime(s[1] & 0xFF, s[2] >> 8, s[2] & 0xFF));
        return QDateTime(QDate(s[0], s[1], s[2]), QTime(s[3], s[4], s[5]));
    };
    // Per maximum: the ratio of its units to the served demand's, the highest served, the last value.
    std::vector<double> scale(maxima.size(), 1.0);
    std::vector<double> highest(maxima.size(), 0.0);
    std::vector<double> last(maxima.size(), 0.0);
    for (int step = 0; step <= 12; ++step) {
        // Over an hour and a half the load swings through its course.
        if (step > 0)
            Refresh(step == 1 ? 1 : 470);
        const QDateTime now = WholeSeconds(Sim.DeviceClock(Unit));
        for (std::size_t k = 0; k < maxima.size(); ++k) {
            const TMaximum& x = maxima[k];
            SCOPED_TRACE(::testing::Message() << x.Name << " after " << Now << " s");
            const double max = value(x);
            const QDateTime when = x.Stamp < 0 ? now : stamp(x);
            EXPECT_GE(when, start) << "reached before the meter started";
            EXPECT_LE(when, now) << "reached later than now";
            if (!x.Served) {
                EXPECT_EQ(max, 0) << "a tariff never in force or a demand never there";
                continue;
            }
            const double served = x.Served();
            if (step == 0) {
                ASSERT_GT(served, 0);
                scale[k] = max / served;
                if (x.Stamp >= 0) {
                    EXPECT_EQ(when, start) << "at the start the maximum is the demand of then";
                }
            }
            highest[k] = std::max(highest[k], served * scale[k]);
            EXPECT_GE(max, last[k]) << "a maximum fell";
            EXPECT_NEAR(max, highest[k], 1.0 + 2e-3 * highest[k]) << "the largest demand served";
            if (step > 0 && max > last[k] && x.Stamp >= 0) {
                EXPECT_EQ(when, now) << "a new maximum is stamped when it is reached";
            }
            last[k] = max;
        }
    }
}

// A prior period's values are those it ended with: they do not move with the load of now, and
// what is dated in it is dated before it ended, which every register holding its end tells alike.
TEST_P(SimTouRelations, APriorPeriodIsFixedAndEndedBeforeThisOneBegan)
{
    // Blocks of a prior period, and where their records' stamps (six words) and the period's end are.
    std::vector<std::pair<int, int>> blocks;
    std::vector<int> stamps;
    std::vector<int> ends;
    bool packed = false;
    if (Is("QuorvaR")) {
        blocks = { { 0x434A, 91 }, { 0x43A5, 84 }, { 0x43F9, 91 }, { 0x4454, 84 }, { 0x1366, 50 }, { 0x1306, 32 },
            { 0x1326, 32 }, { 0x1346, 32 } };
        for (int row = 0; row < 25; ++row)
            for (int block : { 0x434A, 0x43F9 })
                stamps.push_back((row < 13 ? block + 7 * row : block + 0x5B + 7 * (row - 13)) + 1);
        ends = { 0x1300, 0x4344, 0x339A };
    } else if (Is("QuorvaK")) {
        blocks = { { 0x7232, 50 }, { 0x7332, 50 }, { 0x7600, 160 } };
        for (int k = 0; k < 40; ++k)
            stamps.push_back(0x7600 + 4 * k + 1);
        packed = true;
    } else if (Is("Ombrel850")) {
        blocks = { { 0x2900, 0x118 } };
    } else {
        GTEST_SKIP() << "no prior period with live values in this test";
    }
    const auto snapshot = [&] {
        std::vector<QVector<std::uint16_t>> s;
        for (const auto& [at, count] : blocks)
            s.push_back(Read(at, count));
        return s;
    };
    const auto dated = [&](int at) {
        const QVector<std::uint16_t> s = Read(at, packed ? 3 : 6);
        if (packed)
            return QDateTime(
                QDate(2000 + (s[0] >> 8), s[0] & 0xFF, s[1] >> 8), QTime(s[1] & 0xFF, s[2] >> 8, s[2] & 0xFF));
        return QDateTime(QDate(s[0], s[1], s[2]), QTime(s[3], s[4], s[5]));
    };
    const auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        // The month before the meter's: it ended the second before this month began.
        const QDate today = Sim.DeviceClock(Unit).date();
        const QDateTime end = QDateTime(QDate(today.year(), today.month(), 1), QTime(0, 0)).addSecs(-1);
        for (int at : ends)
            EXPECT_EQ(dated(at), end) << std::hex << "end at 0x" << at;
        for (int at : stamps) {
            EXPECT_LE(dated(at), end) << std::hex << "record stamp at 0x" << at;
            EXPECT_GT(dated(at), end.addMonths(-1)) << std::hex << "record stamp at 0x" << at;
        }
    };
    const auto before = snapshot();
    check("at the start");
    for (int step = 0; step < 12; ++step)
        Refresh(470);
    EXPECT_EQ(snapshot(), before) << "a prior period's values moved";
    check("an hour and a half later");
    // Across a month's end the meter's clock names the month before it as the prior one.
    Sim.SetDeviceClock(Unit, QDateTime(QDate(2025, 3, 1), QTime(0, 0, 30)));
    Refresh();
    check("in March");
}

INSTANTIATE_TEST_SUITE_P(EveryProfile, SimTouRelations, ::testing::ValuesIn(ProfileCases), ProfileCaseName);

// The Quorva K's own relations, on each of its models.
class SimQuorvaKRelations : public SimRelations { };

TEST_P(SimQuorvaKRelations, TheClockRunsAndKeepsATimeSet)
{
    const auto clock = [&] {
        const QVector<std::uint16_t> c = Read(0x103F, 7);
        return std::pair { static_cast<int>(c[0]), QDateTime(QDate(c[1], c[2], c[3]), QTime(c[4], c[5], c[6])) };
    };
    EXPECT_LE(std::abs(clock().second.secsTo(QDateTime::currentDateTime())), 2) << "a meter set to the PC's time";
    // Set as the status page sets it, without the weekday; it runs on from there.
    const QDateTime set(QDate(2031, 5, 6), QTime(7, 8, 9));
    ASSERT_NO_FATAL_FAILURE(Write(0x1040, { 2031, 5, 6, 7, 8, 9 }));
    const auto [weekday, time] = clock();
    EXPECT_GE(time, set) << time.toString(Qt::ISODate).toStdString();
    EXPECT_LE(time, set.addSecs(2)) << time.toString(Qt::ISODate).toStdString();
    EXPECT_EQ(weekday, 2) << "a Tuesday";
    Sim.AdvanceLiveTime(5);
    EXPECT_EQ(clock().second, time.addSecs(5)) << "the clock runs at one second per second";

    // The run time counts the hours that pass, and restarts from a reset.
    const std::uint32_t run = Sim.Long(Unit, 0x1034);
    Sim.AdvanceLiveTime(3600);
    (void)Read(0x102E, 10);
    EXPECT_NEAR(static_cast<double>(Sim.Long(Unit, 0x1034)) - run, 100, 2) << "an hour in hundredths";
    ASSERT_NO_FATAL_FAILURE(Write(0x1011, { 1 }));
    (void)Read(0x102E, 10);
    EXPECT_LE(Sim.Long(Unit, 0x1034), 1u);
}

TEST_P(SimQuorvaKRelations, SystemStatusHasTheModulesDeviceInformationLists)
{
    // Module slot code letters and their bits in the presence word; QEM-Net and QEM-Profi (the
    // communication slots 7-8) have none.
    const std::map<QChar, int> bits { { 'A', 0 }, { 'D', 1 }, { 'B', 2 }, { 'E', 3 }, { 'C', 4 }, { 'F', 5 },
        { 'T', 6 }, { 'R', 7 } };
    int expected = 0;
    const QVector<int> slotWords { 0, 4, 8, 12, 16, 20, 32, 39 }; // slots 1-6, 9, 10 in block F009
    for (int word : slotWords) {
        const QString code = Sim.Text(Unit, 0xF009 + word, 4);
        if (!code.isEmpty())
            expected |= 1 << bits.at(code.at(0));
    }
    EXPECT_NE(expected, 0) << "the meter lists modules";
    EXPECT_EQ(Read(0x102E, 10)[8], expected);
}

TEST_P(SimQuorvaKRelations, EnergyTotalsAreTheSumOfTheirPartsAlsoAfterAPreset)
{
    const auto energy = [](const QVector<std::uint16_t>& w, int k) {
        return static_cast<double>(
            static_cast<std::int32_t>(static_cast<std::uint32_t>(w[2 * k]) << 16 | w[2 * k + 1]));
    };
    const auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        const QVector<std::uint16_t> w = Read(0x4048, 18);
        EXPECT_EQ(energy(w, 4), energy(w, 0) + energy(w, 1)) << "Ep_total";
        EXPECT_EQ(energy(w, 5), energy(w, 0) - energy(w, 1)) << "Ep_net";
        EXPECT_EQ(energy(w, 6), energy(w, 2) + energy(w, 3)) << "Eq_total";
        EXPECT_EQ(energy(w, 7), energy(w, 2) - energy(w, 3)) << "Eq_net";
        return w;
    };
    // The phases add up to the totals of a meter that has only measured.
    const QVector<std::uint16_t> totals = check("as found");
    const QVector<std::uint16_t> phases = Read(0x4620, 30);
    for (const auto& [total, first] :
        { std::pair { 0, 0 }, std::pair { 1, 1 }, std::pair { 2, 6 }, std::pair { 3, 7 } }) {
        const double sum = energy(phases, first) + energy(phases, first + 2) + energy(phases, first + 4);
        EXPECT_NEAR(sum, energy(totals, total), 0.002 * energy(totals, total) + 2) << "energy " << total;
    }
    // Ep_imp preset to 1000.0 kWh (tenths), then an hour of load.
    ASSERT_NO_FATAL_FAILURE(Write(0x4048, { 0, 10000 }));
    check("after the preset");
    Sim.AdvanceLiveTime(3600);
    const QVector<std::uint16_t> later = check("an hour later");
    EXPECT_GT(energy(later, 0), 10000);
    EXPECT_LT(energy(later, 0), 12000);
}

TEST_P(SimQuorvaKRelations, ReadingsFollowTheRatiosAndTheReadingFlag)
{
    const double pt = static_cast<double>(Sim.Long(Unit, 0x1005)) / Sim.Holding(Unit, 0x1007);
    const double ct = static_cast<double>(Sim.Holding(Unit, 0x1008)) / Sim.Holding(Unit, 0x1009);
    ASSERT_EQ(Sim.Holding(Unit, 0x101D), 0) << "secondary readings";
    EXPECT_NEAR(Sim.Float(Unit, 0x4002) * pt, 230, 10);
    EXPECT_NEAR(Sim.Float(Unit, 0x4012) * ct, 120, 40);
    ASSERT_NO_FATAL_FAILURE(Write(0x101D, { 1 }));
    (void)Read(0x4000, 72);
    EXPECT_NEAR(Sim.Float(Unit, 0x4002), 230, 10) << "primary readings";
    EXPECT_NEAR(Sim.Float(Unit, 0x4012), 120, 40);
}

TEST_P(SimQuorvaKRelations, DataLogRecordsAgreeWithTheirOwnValuesAndTheClock)
{
    // Log 1 holds Volts AN, I A and Watt Total.
    const std::uint32_t used = QuorvaKDataLogSim::Records(Sim, Unit, 0);
    ASSERT_GT(used, 2u);
    const QDateTime clock = [&] {
        const QVector<std::uint16_t> c = Read(0x103F, 7);
        return QDateTime(QDate(c[1], c[2], c[3]), QTime(c[4], c[5], c[6]));
    }();
    const auto value = [](const QVector<std::uint16_t>& r, int k) {
        return static_cast<double>(std::bit_cast<float>(static_cast<std::uint32_t>(r[5 + 2 * k]) << 16 | r[6 + 2 * k]));
    };
    QDateTime previous;
    for (std::uint32_t record : { 0u, used / 2, used - 2, used - 1 }) {
        SCOPED_TRACE(record);
        const QVector<std::uint16_t> r = QuorvaKDataLogSim::Record(Sim, Unit, 0, record);
        const QDateTime time(
            QDate(2000 + (r[2] >> 8), r[2] & 0xFF, r[3] >> 8), QTime(r[3] & 0xFF, r[4] >> 8, r[4] & 0xFF));
        const double volts = value(r, 0);
        const double amperes = value(r, 1);
        const double watts = value(r, 2);
        EXPECT_GT(volts, 50) << "a phase voltage";
        EXPECT_LT(volts, 300);
        EXPECT_GT(amperes, 0.5);
        // Three phases near Volts AN x I A at a power factor near 0.93.
        EXPECT_GT(watts, 3 * volts * amperes * 0.8) << volts << " V, " << amperes << " A, " << watts << " W";
        EXPECT_LT(watts, 3 * volts * amperes * 1.05) << volts << " V, " << amperes << " A, " << watts << " W";
        if (previous.isValid()) {
            EXPECT_GT(time, previous);
        }
        previous = time;
        if (record == used - 1) {
            EXPECT_LE(time, clock);
            EXPECT_GT(time, clock.addSecs(-15 * 60 - 1)) << "the newest record is of the last interval";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryModel, SimQuorvaKRelations,
    ::testing::Values(TProfileCase { "QuorvaK", "" }, TProfileCase { "QuorvaK", "K" }, TProfileCase { "QuorvaK", "KD" },
        TProfileCase { "QuorvaK", "KT" }, TProfileCase { "QuorvaK", "KV" }, TProfileCase { "QuorvaK", "KZ" }),
    [](const ::testing::TestParamInfo<TProfileCase>& info) {
        return std::string(*info.param.Model ? info.param.Model : "Default");
    });

// A Ferix shunt is rated above the current it carries; a Quorva-P's fourth current input measures
// a current of its own.
// A meter's stored records are its own: moved to a new address, it serves the same records there
// (the Ferix 640's record log, the Quorva K's data log of live values).
TEST(SimOtherRelations, AMovedMeterServesTheSameStoredRecords)
{
    struct TCase {
        const char* Family;
        const char* Model;
        const char* Move; // the write that gives the meter address 7
        const char* Select; // the record window written, then 124 registers read from its start
        const char* Read;
    };
    const TCase cases[] = {
        { "Ferix600", "643", "10 0101 0001 02 0007", "10 0600 0004 08 0000 0000 0001 0000", "03 0600 007C" },
        { "QuorvaK", "K:2.10", "10 1001 0001 02 0007", "10 6000 0004 08 0000 0100 0000 0384", "03 6000 007C" },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Family);
        MeterSim sim;
        ASSERT_TRUE(ApplySimProfile(sim, 1, QString::fromLatin1(c.Family), QString::fromLatin1(c.Model)));
        sim.SetLiveValues(true);
        sim.SetLiveTimeFrozen(true);
        const auto serve = [&sim](int unit, const char* hex) {
            return sim.Serve(QByteArray(1, static_cast<char>(unit)) + QByteArray::fromHex(hex), true, 1)
                .value_or(QByteArray());
        };
        const auto records = [&](int unit) {
            serve(unit, c.Select);
            return serve(unit, c.Read).mid(1);
        };
        const QByteArray before = records(1);
        ASSERT_EQ(before.size(), 2 + 2 * 124);
        serve(1, c.Move);
        ASSERT_TRUE(sim.HasUnit(7));
        EXPECT_EQ(records(7), before);
    }
}

TEST(SimOtherRelations, FerixShuntAndQuorvaPFourthCurrent)
{
    for (const char* model : { "621", "622", "623", "641", "642", "643" }) {
        SCOPED_TRACE(model);
        MeterSim sim;
        ASSERT_TRUE(ApplySimProfile(sim, 1, QStringLiteral("Ferix600"), QString::fromLatin1(model)));
        double highest = 0;
        for (double t = 0; t < 3600; t += 60) {
            sim.RefreshLive(1, t);
            highest = std::max(highest, static_cast<double>(sim.Float(1, 0x0202)));
        }
        const bool g640 = model[1] == '4';
        EXPECT_GT(sim.Holding(1, g640 ? 0x0104 : 0x0103), highest) << "the shunt's rated current";
    }
    MeterSim sim;
    ASSERT_TRUE(ApplySimProfile(sim, 1, QStringLiteral("QuorvaP"), QString()));
    sim.RefreshLive(1, 10);
    EXPECT_GT(std::abs(sim.Float(1, 0x2198) - sim.Float(1, 0x219A)), 1.0f) << "I 4 is not I N";
}

} // namespace
