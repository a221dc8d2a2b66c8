#pragma once

#include <QDateTime>
#include <QVector>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <random>
#include <vector>

class MeterSim;

// What a simulated meter measures at one moment: a three-phase load near 230 V / 50 Hz whose
// currents drift slowly and move a little from read to read, powers that agree with the power
// factor, energies that rise with the power, demand, THD and harmonic spectra. Every profile maps
// it onto its own registers, so that someone trying the program sees values a meter would show.
struct TSimMeasurement {
    double Seconds = 0; // the instant measured, whole seconds since the simulation started
    double Frequency = 0; // Hz
    std::array<double, 3> V {}; // line to neutral, V
    std::array<double, 3> Vll {}; // AB, BC, CA, V
    double VlnAverage = 0;
    double VllAverage = 0;
    std::array<double, 3> I {}; // A
    double IAverage = 0;
    double In = 0; // neutral current, A
    std::array<double, 3> P {}; // W
    std::array<double, 3> Q {}; // var
    std::array<double, 3> S {}; // VA
    std::array<double, 3> Pf {};
    double PSum = 0;
    double QSum = 0;
    double SSum = 0;
    double PfSum = 0;
    double UnbalanceV = 0; // fraction, 0.01 = 1 %
    double UnbalanceI = 0;
    // Energies since the meter was made: import only, as a consumer's meter counts them.
    double ImportKWh = 0;
    double ExportKWh = 0;
    double ImportKvarh = 0;
    double ExportKvarh = 0;
    double KVAh = 0;
    std::array<double, 3> PhaseKWh {};
    std::array<double, 3> PhaseKvarh {};
    std::array<double, 3> PhaseKVAh {};
    std::array<double, 3> PhaseAh {}; // charge: the current over time
    // Sliding window demand: the average over the last 15 minutes (SimDemandWindow), and the
    // prediction: what the demand will be at the end of the present sub-interval (a minute, counted
    // from the start) if the load stays as it is now.
    double DemandP = 0;
    double DemandQ = 0;
    double DemandS = 0;
    std::array<double, 3> DemandI {};
    double DemandIn = 0;
    double PredictedP = 0;
    double PredictedQ = 0;
    double PredictedS = 0;
    std::array<double, 3> PredictedI {};
    double PredictedIn = 0;
    // The energies above by tariff (Sharp, Peak, Valley, Normal), for the kinds import kWh, export
    // kWh, import kvarh, export kvarh, kVAh, then each phase's kWh (A, B, C) and kvarh (A, B, C), as
    // SimTariffKinds counts them: what the counter held when the simulation started;
    // the tariff in force (`Tariff`) and the counter's reading when it came into force; and what
    // each tariff took while it was in force before, in whole counts of the counter's reading at
    // each resolution of SimTariffUnits (so a tariff's count never changes once it is out of force).
    std::array<double, 11> StartEnergy {};
    int Tariff = 0;
    std::array<double, 11> TariffSince {};
    std::array<std::array<std::array<std::int64_t, 3>, 4>, 11> TariffCounted {};
    // The first measurement of the load: the meter's max and min start from it.
    bool First = false;
    // Distortion in percent of the fundamental; Harmonic*[phase][order] for orders 2..63 (0 and 1 unused).
    std::array<double, 3> ThdV {};
    std::array<double, 3> ThdI {};
    // The odd and even orders' share of the THD: odd^2 + even^2 = THD^2.
    std::array<double, 3> OddThdV {};
    std::array<double, 3> EvenThdV {};
    std::array<double, 3> OddThdI {};
    std::array<double, 3> EvenThdI {};
    std::array<std::array<double, 64>, 3> HarmonicV {};
    std::array<std::array<double, 64>, 3> HarmonicI {};
    std::array<double, 3> VAngle {}; // degrees, phase A at 0
    std::array<double, 3> IAngle {};
};

// The load behind one simulated unit. Each unit gets its own seed, so that two meters differ.
class TSimLoadModel {
public:
    explicit TSimLoadModel(unsigned seed = 1);
    // The measurement of the instant that holds `seconds` since the simulation started. A meter
    // measures once a second: every read within one second gets the one measurement of that second,
    // so that values read in separate blocks agree. Energies, charges and demand follow the power
    // and current over the time since the previous instant (none before the first; time never runs
    // backwards: an earlier time gets the latest measurement).
    TSimMeasurement At(double seconds);
    // The tariff in force (0 Sharp .. 3 Normal) from the next measurement on: it takes the energy
    // counted up to that measurement.
    void SetTariff(int tariff) { Tariff = tariff; }

private:
    std::mt19937 Random;
    double Jitter(double fraction); // 1 +- fraction, uniformly
    double Seconds = -1;
    double LoadPhase = 0;
    int Tariff = 0;
    TSimMeasurement Last;
    // For demand: at each instant measured within the window, the integrals over time of P, Q, S,
    // I A, I B, I C and I N since the start (the oldest entry at or before the window's start).
    static constexpr int Demanded = 7;
    struct TIntegral {
        double Seconds = 0;
        std::array<double, Demanded> Sum {};
    };
    std::deque<TIntegral> History;
    std::array<double, Demanded> FirstValues {};
    std::array<double, Demanded> IntegralAt(double seconds) const;
};

// The demand window and sub-interval of every simulated meter, in seconds (the profiles' defaults).
inline constexpr double SimDemandWindow = 900.0;
inline constexpr double SimDemandSubInterval = 60.0;

// The resolutions meters count energy in: counts per kWh.
inline constexpr double SimTariffUnits[3] = { 10, 100, 1000 };
// A meter's TOU counters of one energy kind (as TSimMeasurement::StartEnergy) in counts of `units`
// (one of SimTariffUnits) per kWh: tariffs 1 to 4, then their total. Of the counter before the
// simulation, `fraction` (this month's share; 1 for all of it) is spread by SimTariffShare; from
// then on each tariff counts what the counter counted while it was in force, unless `growing` is
// false (a month that has ended). The four add up to the total, and with `fraction` 1 the total is
// the counter's own reading.
std::array<std::int64_t, 5> SimTariffCounts(
    const TSimMeasurement& m, int kind, double fraction, double units, bool growing = true);
// A measurement beyond what a meter's registers hold, so that every register a profile fills from it
// reads its widest value: 16-bit and 32-bit words at their limits (negative where the register is
// signed), floats at the largest primary values of a big installation (500 kV, 50 kA), energies
// at eight digits before the point. The walk shows each page with it.
TSimMeasurement SimFullScaleMeasurement();

// How the simulated meters split their energy over the tariffs 1 to 4 (Sharp, Peak, Valley, Normal).
inline constexpr double SimTariffShare[4] = { 0.10, 0.30, 0.25, 0.35 };

// Register words as meters keep measured values: rounded, clamped to the word's range.
std::uint16_t SimWord(double value);
std::uint16_t SimSignedWord(double value);
// The same for 32 bits.
std::uint32_t SimLong(double value);
std::uint32_t SimSignedLong(double value);
// An angle in tenths of a degree, 0 to 359.9, and the same from -179.9 to 180.0 (signed word).
std::uint16_t SimAngleTenths(double degrees);
std::uint16_t SimSignedAngleTenths(double degrees);
// A time stamp as six words: year, month, day, hour, minute, second.
QVector<std::uint16_t> SimStampWords(const QDateTime& time);
// A meter's clock set by a write: six words from `address` (year, month, day, hour, minute, second;
// the year less 2000 where `yearFrom2000`) set the clock (MeterSim::DeviceClock) of a unit for which
// `mine` holds, and it runs on from there. The profile writes the clock it reads at every measurement.
void SimAcceptClockWrites(
    MeterSim& sim, int address, bool yearFrom2000, std::function<bool(const MeterSim&, int)> mine);
// When a simulated log record happened: `minutes` after midnight on the day before the simulator
// first asked, so that every shown stamp is recent and in the past, and the records of a log,
// newest first with fewer minutes, keep their order at any hour.
QDateTime SimEventTime(int minutes);
// What the load behind `unit` measured at `time`, for a record the meter stored then: a function
// of the two alone, so that a stored record reads the same whenever it is read.
TSimMeasurement SimRecordedMeasurement(int unit, const QDateTime& time);

// The 25 max (or min) rows that the Quorva K and the X-series keep alike, each the value in 16-bit
// units (secondary, at the ratios `pt` and `ct`) and its time stamp: volts AN to CA, I A to C, watt,
// var and VA total, power factor, frequency, the three power demands, unbalance of V and I, THD of
// the three voltages and currents. Rows 0-12 at blocks[0], 13-24 at blocks[1]. Kept as
// SimKeepExtreme keeps a record. The classic Quorva keeps the first 17 of these rows (`rows`).
void SimWriteMaxMinRows(MeterSim& sim, int unit, const TSimMeasurement& m, double pt, double ct,
    const std::array<int, 2>& blocks, bool maximum, int rows = 25);
// The prior month's rows of the same form, part of the history of a meter that has run for a while:
// at the first measurement a little above (maxima, `factor` > 1) or below (minima) the values of
// then, and fixed from then on; reached within the prior month by the meter's clock
// (SimPriorMonthTime, from `minutes` for the first row).
void SimWritePriorMaxMinRows(MeterSim& sim, int unit, const TSimMeasurement& m, double pt, double ct,
    const std::array<int, 2>& blocks, double factor, int minutes);
// How a meter lays out one max or min record: the value word (or a float in two words) with six
// stamp words (year, month, day, hour, minute, second) after it, or three packed ones (SimLogStamp)
// before or after it, or the value alone.
struct TSimExtremeForm {
    enum TStamp { Words, Packed, None };
    TStamp Stamp = Words;
    bool StampFirst = false;
    bool Float = false;
    int StampSize() const { return Stamp == Words ? 6 : Stamp == Packed ? 3 : 0; }
    int ValueSize() const { return Float ? 2 : 1; }
    int Size() const { return ValueSize() + StampSize(); }
};
// Where a past period's row starts against the value of then (`factor` > 1 for a maximum): the
// frequency moves far less than the load, a power factor (thousandths) stays within -1 and 1.
enum class SimExtremeKind { Plain, Frequency, PowerFactor };
double SimExtremeStart(double present, double factor, SimExtremeKind kind = SimExtremeKind::Plain);
// One max or min record as a meter keeps it since its start or its last reset: at the load's
// first measurement it is `present`, and from then on a maximum rises and a minimum falls to what
// is measured; each value stamped with the meter's clock at its measurement. So it holds only
// values the meter served, reached no earlier than its start.
void SimKeepExtreme(MeterSim& sim, int unit, int address, const TSimMeasurement& m, double present, bool maximum,
    bool isSigned, const TSimExtremeForm& form = {});
// A meter's TOU calendar, read from its registers by the family's own layout (SimGridCalendar,
// or the family's reader), so that one routine (SimTouTariff) decides the tariff in force for all.
struct TSimTouCalendar {
    bool On = false;
    // A season from its first day (100 * month + day) on a day schedule; with `To` (the last day,
    // inclusive) only up to then, else until the next season begins.
    struct TSeason {
        int From = 101;
        int To = -1;
        int Schedule = 1;
    };
    // A segment of a day schedule from a time of day (seconds) with a tariff (0 Sharp .. 3 Normal);
    // with `To` (inclusive) only up to then, else until the next segment begins.
    struct TSegment {
        int From = 0;
        int To = -1;
        int Tariff = 0;
    };
    struct THoliday {
        int Day = 101; // 100 * month + day
        int Schedule = 1;
    };
    std::vector<TSeason> Seasons;
    std::map<int, std::vector<TSegment>> Schedules; // by schedule number
    std::vector<THoliday> Holidays;
    int WeekendDays = 0; // bit 0 Sunday .. bit 6 Saturday: days on WeekendSchedule instead
    int WeekendSchedule = 0;
};
// The tariff in force (0 Sharp .. 3 Normal) at the meter's `clock`: a holiday's schedule on a
// holiday, else the weekend schedule on a weekend day, else the season's; in it the segment in
// force. 0 (Sharp) when TOU is off or the calendar names no tariff for now.
int SimTouTariff(const TSimTouCalendar& calendar, const QDateTime& clock);
// A calendar laid out as the Quorva K, Quorva-P and Ombrel 850 keep it: entries of three words
// (month, day, schedule; hour, minute, tariff 1-4), the counts and the TOU switch in words of
// their own, daily schedules 42 words apart.
struct TSimGridLayout {
    int Seasons; // first season entry
    int SeasonCount; // word holding how many are in use
    int MaxSeasons;
    int Schedules; // first segment of schedule 1
    int SegmentCount;
    int MaxSchedules;
    int Holidays; // first holiday entry
    int HolidayCount;
    int Enable; // TOU on when not 0
    int WeekdayBits = -1; // a bit per day, 0 on a weekend day (bit 0 Sunday); -1: none
    int WeekendSchedule = -1;
};
TSimTouCalendar SimGridCalendar(const MeterSim& sim, int unit, const TSimGridLayout& layout);
// The Quorva K's and Quorva-P's layout from their general block at `general`.
TSimGridLayout SimQuorvaGridLayout(int general);
// The same as SimTouTariff(SimGridCalendar(sim, unit, SimQuorvaGridLayout(general)), clock).
int SimCalendarTariff(const MeterSim& sim, int unit, int general, const QDateTime& clock);
// A counter of the meter that is a fixed share of another (a channel of its phase) split as that
// one's tariff counts `reference` (as SimTariffCounts gives them): each tariff its share of the
// reference's, none ever falling while the reference grows; the fifth their sum.
std::array<std::int64_t, 5> SimTariffSplit(const std::array<std::int64_t, 5>& reference, double share);
// Maximum demands by tariff since the start or a reset: tariff `tariff` (0-3) takes the demand
// while it is in force, the total (4) always; each stamped by the meter's clock when reached. A
// tariff not yet in force holds 0 from the start.
void SimKeepTariffDemand(MeterSim& sim, int unit, int address, const TSimMeasurement& m, int tariff, double demand,
    bool isSigned, const TSimExtremeForm& form);
// The prior month by the meter's clock: it ended the second before this month began; a record
// of it at `minutes` into its last three days.
QDateTime SimPriorMonthEnd(const QDateTime& clock);
QDateTime SimPriorMonthTime(const QDateTime& clock, int minutes);
// A reset of such rows: each maximum at the lowest value and each minimum at the highest, stamped
// with the meter's clock, so that the next measurement restarts them. `records` records from `address`.
void SimResetExtremes(MeterSim& sim, int unit, int address, int records, bool maximum, bool isSigned = false,
    const TSimExtremeForm& form = {});
// A clear of maximum demands: each of `records` records from `address` holds 0, stamped with the
// meter's clock at the clear (a meter dates a cleared maximum, also one that stays 0).
void SimClearExtremes(MeterSim& sim, int unit, int address, int records, const TSimExtremeForm& form);
// The same for the 25 rows of SimWriteMaxMinRows.
void SimResetMaxMinRows(MeterSim& sim, int unit, const std::array<int, 2>& blocks, bool maximum, int rows = 25);
// A full alarm log of the Quorva K and X-series form from `start`: per record status and limit,
// parameter (volts AN, I A, frequency), value, time stamp and milliseconds, the newest first, from
// the first measurement `m` (a stored record never changes: a profile writes its logs only at the
// first measurement).
void SimWriteAlarmLog(MeterSim& sim, int unit, int start, int records, const TSimMeasurement& m, double pt, double ct);
// Sequence components as the Quorva-P and X-series keep them, on the secondary side: positive,
// negative and zero sequence of V A (real and imaginary part, tenths of a volt), then of I A
// (thousandths of an ampere).
QVector<std::uint16_t> SimSequenceWords(const TSimMeasurement& m, double pt, double ct);
