/*
 * Translates between the meter's data-log registers and what the form shows: item names, log
 * settings, write requests and formatted record values. Names rest on one table of register
 * ranges, built on first use and searched in both directions. The decoders fill the fields of one
 * log and expect its header first, because its register count bounds the item list and gives the
 * byte figures. The builder makes requests only after the settings and item list have passed its
 * checks. The value formatter repeats the register layout in its own tables, so a layout change
 * must be made in both places.
 */
#include "glbOmbrel850DataLog.h"

#include "Ombrel850Fields.h"
#include "glbMain.h"
#include "glbOmbrel850Domains.h"
#include "glbOmbrel850Format.h"
#include "glbSettingsField.h"

#include <cmath>

#include <array>
#include <vector>

namespace Ombrel850 {
namespace {

enum class Suffix { None, Channel, User };

// One range of loggable registers: a fixed list of names, or a stride per channel or user whose
// named positions repeat.
struct TRange {
    // Index into Codes, Incoming and Captions.
    int Type;
    std::uint16_t First;
    std::uint16_t Last;
    int Stride; // 0: fixed names over the whole range
    Suffix Kind;
    std::vector<QString> Names; // by position (within the stride); "" unnamed
    std::vector<bool> Model0; // by position: named with model index 0 too
    int Models; // bit m: the range exists with model index m
};

// The three tables here are indexed by log type and must keep the same order.
// DataLogNameToRegister looks for the code inside an item text, so after a change of code, texts
// made with the old one no longer resolve.
const char* const Codes[DataLogTypeCount]
    = { "R1", "R2", "D1", "D2", "E1", "E2", "E3", "E4", "E5", "E6", "DI", "H1", "H2" };
// True adds the " (Incoming)" ending to an entry. The lookup by name compares the full entry, so
// the ending counts there too.
const bool Incoming[DataLogTypeCount]
    = { true, false, true, false, true, true, true, false, false, false, false, true, false };
const char* const Captions[DataLogTypeCount] = { "Real-Time Metering(Incoming)", "Real-Time Metering(User)",
    "Demand(Incoming)", "Demand(User)", "Energy(Real Time - Incoming)", "Energy(Current Month TOU - Incoming)",
    "Energy(Prior Month TOU - Incoming)", "Energy(Real Time - User)", "Energy(Current Month TOU - User)",
    "Energy(Prior Month TOU - User)", "DI Counter", "Harmonic(V - Incoming)", "Harmonic(I - User)" };

// Bit masks over model indexes 0 to 3: 0x3 is indexes 0 and 1, 0xC is 2 and 3.
constexpr int AllModels = 0xF;
constexpr int Models01 = 0x3;
constexpr int Models23 = 0xC;

QString Ordinal(int order)
{
    const int ones = order % 10;
    const char* tail = "th";
    // 11, 12 and 13 keep "th" although they end in 1, 2 and 3; 21 gives 21st, 22 gives 22nd and 31
    // gives 31st.
    if (order < 11 || order > 13) {
        if (ones == 1)
            tail = "st";
        else if (ones == 2)
            tail = "nd";
        else if (ones == 3)
            tail = "rd";
    }
    return QString::number(order) + QLatin1String(tail);
}

// Collects the ranges. A position left without a name is passed over wherever names are listed or
// looked up.
struct TBuilder {
    std::vector<TRange> Ranges;

    // The returned reference points into Ranges and holds only until the next Add, which may move
    // the elements: name a range fully before adding another.
    TRange& Add(int type, std::uint16_t first, std::uint16_t last, int stride, Suffix kind, int models = AllModels)
    {
        // A strided range keeps names for one stride only, and NameIn maps the other channels or
        // users onto it. 0x2100 to 0x21D7 with stride 12 covers 216 registers but holds 12 names.
        const int size = stride ? stride : last - first + 1;
        Ranges.push_back({ type, first, last, stride, kind, std::vector<QString>(static_cast<std::size_t>(size)),
            std::vector<bool>(static_cast<std::size_t>(size)), models });
        return Ranges.back();
    }
    static void Name(TRange& r, int position, const QString& name, bool model0)
    {
        r.Names[static_cast<std::size_t>(position)] = name;
        r.Model0[static_cast<std::size_t>(position)] = model0;
    }
    // Named pairs: position 2k gets names[k].
    static void Pairs(TRange& r, std::initializer_list<const char*> names, std::initializer_list<int> model0 = {})
    {
        // Names land on even positions and the second word of each value stays unnamed. The model0
        // list holds positions, not name indexes: 26 marks the 14th name, Watt Total.
        int position = 0;
        for (const char* name : names) {
            bool power = false;
            for (int p : model0)
                power = power || p == position;
            Name(r, position, QString::fromLatin1(name), power);
            position += 2;
        }
    }
};

std::vector<TRange> BuildRanges()
{
    TBuilder b;
    // Real-time metering.
    b.Pairs(b.Add(0, 0x2000, 0x2041, 0, Suffix::None),
        { "Frequency", "Volts AN", "Volts BN", "Volts CN", "Volts LN Average", "Volts AB", "Volts BC", "Volts CA",
            "Volts LL Average", "I A", "I B", "I C", "I Average", "Watt Total", "VAR Total", "VA Total",
            "Pwr Factor Total", "Load Total", "Watt A", "Watt B", "Watt C", "VAR A", "VAR B", "VAR C", "VA A", "VA B",
            "VA C", "Pwr Factor A", "Pwr Factor B", "Pwr Factor C", "Load A", "Load B", "Load C" },
        { 26, 36, 38, 40 });
    // 18 channels of 12 registers, then 6 users of 10. Model index 0 keeps only the watts, at
    // position 2 for a channel and 0 for a user.
    b.Pairs(b.Add(1, 0x2100, 0x21D7, 12, Suffix::Channel),
        { "I A", "Watt A", "VAR A", "VA A", "Pwr Factor A", "Load A" }, { 2 });
    b.Pairs(b.Add(1, 0x21D8, 0x2213, 10, Suffix::User),
        { "Watt Total", "VAR Total", "VA Total", "Pwr Factor Total", "Load Total" }, { 0 });

    // Demand: 15 quantities of present, predicted and maximum demand.
    {
        static const char* const Quantities[15] = { "Watt Total", "VAR Total", "VA Total", "I A", "Watt A", "VAR A",
            "VA A", "I B", "Watt B", "VAR B", "VA B", "I C", "Watt C", "VAR C", "VA C" };
        // Each quantity takes 9 registers, of which positions 0, 2 and 4 are named: 15 x 9 = 135
        // registers fill 0x2D00 to 0x2D86.
        TRange& r = b.Add(2, 0x2D00, 0x2D86, 0, Suffix::None);
        for (int q = 0; q < 15; ++q) {
            const QString name = QString::fromLatin1(Quantities[q]);
            const bool power = q == 0 || q == 4 || q == 8 || q == 12;
            TBuilder::Name(r, 9 * q, name, power);
            TBuilder::Name(r, 9 * q + 2, name + QStringLiteral(" (Pred.)"), power);
            TBuilder::Name(r, 9 * q + 4, name + QStringLiteral(" (Max.)"), power);
        }
    }
    // The same groups of 9 registers, here within a stride; powerGroup is the one group that model
    // index 0 has too.
    const auto demandGroups = [](TRange& r, std::initializer_list<const char*> names, int powerGroup) {
        int group = 0;
        for (const char* n : names) {
            const QString name = QString::fromLatin1(n);
            const bool power = group == powerGroup;
            TBuilder::Name(r, 9 * group, name, power);
            TBuilder::Name(r, 9 * group + 2, name + QStringLiteral(" (Pred.)"), power);
            TBuilder::Name(r, 9 * group + 4, name + QStringLiteral(" (Max.)"), power);
            ++group;
        }
    };
    // Four groups of 9 make the stride of 36, three make 27. Watts are group 1 for a channel and
    // group 0 for a user.
    demandGroups(b.Add(3, 0x2D87, 0x300E, 36, Suffix::Channel), { "I A", "Watt A", "VAR A", "VA A" }, 1);
    demandGroups(b.Add(3, 0x300F, 0x30B0, 27, Suffix::User), { "Watt Total", "VAR Total", "VA Total" }, 0);

    // Real-time energy: incoming, then per channel and per user; model index 0 has Ep only.
    b.Pairs(b.Add(4, 0x2500, 0x2507, 0, Suffix::None), { "Ep_a", "Ep_b", "Ep_c", "Ep" }, { 0, 2, 4, 6 });
    b.Pairs(b.Add(4, 0x2B00, 0x2B07, 0, Suffix::None), { "Eq_a", "Eq_b", "Eq_c", "Eq" });
    b.Pairs(b.Add(4, 0x2B38, 0x2B3F, 0, Suffix::None), { "Es_a", "Es_b", "Es_c", "Es" });
    b.Pairs(b.Add(7, 0x2508, 0x252B, 2, Suffix::Channel), { "Ep_a" }, { 0 });
    b.Pairs(b.Add(7, 0x252C, 0x2537, 2, Suffix::User), { "Ep" }, { 0 });
    b.Pairs(b.Add(7, 0x2B08, 0x2B2B, 2, Suffix::Channel), { "Eq_a" });
    b.Pairs(b.Add(7, 0x2B2C, 0x2B37, 2, Suffix::User), { "Eq" });
    b.Pairs(b.Add(7, 0x2B40, 0x2B63, 2, Suffix::Channel), { "Es_a" });
    b.Pairs(b.Add(7, 0x2B64, 0x2B6F, 2, Suffix::User), { "Es" });

    // TOU energies of this and the prior month.
    static const char* const Tariffs[5] = { " (Total)", " (Sharp)", " (Peak)", " (Valley)", " (Normal)" };
    // Names five two-register values from position first on, so one energy fills 10 registers.
    const auto tariffs = [](TRange& r, int first, const char* energy) {
        for (int t = 0; t < 5; ++t)
            TBuilder::Name(r, first + 2 * t, QString::fromLatin1(energy) + QLatin1String(Tariffs[t]), true);
    };
    // Each row holds the types for incoming, channels and users, then the block's first register.
    // Channels and users share a type and differ by range and suffix. From 0x2600 the parts are
    // 0x2600 to 0x2627, 0x2628 to 0x26DB and 0x26DC to 0x2717.
    for (const auto& [incoming, channels, users, first] :
        { std::array<int, 4> { 5, 8, 8, 0x2600 }, std::array<int, 4> { 6, 9, 9, 0x2900 } }) {
        const auto base = static_cast<std::uint16_t>(first);
        TRange& in = b.Add(incoming, base, static_cast<std::uint16_t>(base + 0x27), 0, Suffix::None);
        tariffs(in, 0, "Ep");
        tariffs(in, 10, "Ep_a");
        tariffs(in, 20, "Ep_b");
        tariffs(in, 30, "Ep_c");
        tariffs(b.Add(channels, static_cast<std::uint16_t>(base + 0x28), static_cast<std::uint16_t>(base + 0xDB), 10,
                    Suffix::Channel),
            0, "Ep_a");
        tariffs(b.Add(users, static_cast<std::uint16_t>(base + 0xDC), static_cast<std::uint16_t>(base + 0x117), 10,
                    Suffix::User),
            0, "Ep");
    }

    // DI counters and values: 8 inputs on model index 0 and 1, 18 on 2 and 3.
    for (const auto& [inputs, models] : { std::array<int, 2> { 8, Models01 }, std::array<int, 2> { 18, Models23 } }) {
        // Both ranges start at 0x3A00, and the model mask decides which one RangeOf finds. The
        // counters come before the values, so DI1 Value is at 0x3A10 with 8 inputs and at 0x3A24
        // with 18.
        TRange& r = b.Add(10, 0x3A00, static_cast<std::uint16_t>(0x3A00 + 4 * inputs - 1), 0, Suffix::None, models);
        for (int d = 0; d < 2 * inputs; ++d)
            TBuilder::Name(r, 2 * d,
                d < inputs ? QStringLiteral("DI%1 Counter").arg(d + 1)
                           : QStringLiteral("DI%1 Value").arg(d - inputs + 1),
                true);
    }

    // Harmonics: one register per item.
    {
        TRange& r = b.Add(11, 0x3200, 0x326B, 0, Suffix::None);
        const char* const fixed[5] = { "Unbalance V", "THD V A", "THD V B", "THD V C", "THD V Average" };
        for (int p = 0; p < 5; ++p)
            TBuilder::Name(r, p, QString::fromLatin1(fixed[p]), false);
        const char* const phases[3] = { "Harmonic V A ", "Harmonic V B ", "Harmonic V C " };
        // 30 orders per phase start at position 5, order 2 first: phase B, order 3 is 5 + 30 + 1 =
        // 36, register 0x3224. The last phase ends at position 94, right before Unbalance I.
        for (int ph = 0; ph < 3; ++ph)
            for (int order = 2; order <= 31; ++order)
                TBuilder::Name(r, 5 + 30 * ph + order - 2, QString::fromLatin1(phases[ph]) + Ordinal(order), false);
        TBuilder::Name(r, 95, QStringLiteral("Unbalance I"), false);
        const char* const extras[4] = { "Odd THD", "Even THD", "Crest Factor", "THFF" };
        for (int ph = 0; ph < 3; ++ph)
            for (int e = 0; e < 4; ++e)
                TBuilder::Name(r, 96 + 4 * ph + e, QString::fromLatin1(phases[ph]) + QLatin1String(extras[e]), false);
    }
    {
        TRange& r = b.Add(12, 0x32A0, 0x32D5, 3, Suffix::Channel);
        TBuilder::Name(r, 0, QStringLiteral("Odd THD"), false);
        TBuilder::Name(r, 1, QStringLiteral("Even THD"), false);
        TBuilder::Name(r, 2, QStringLiteral("K Factor"), false);
        // Position 0 is the THD, so order n sits at position n - 1 and 31 registers reach order
        // 31.
        TRange& h = b.Add(12, 0x3300, 0x352D, 31, Suffix::Channel);
        TBuilder::Name(h, 0, QStringLiteral("THD I A"), false);
        for (int order = 2; order <= 31; ++order)
            TBuilder::Name(h, order - 1, QStringLiteral("Harmonic I A ") + Ordinal(order), false);
        TBuilder::Name(b.Add(12, 0x352E, 0x3533, 1, Suffix::User), 0, QStringLiteral("Unbalance I"), false);
    }
    return std::move(b.Ranges);
}

// Built once, on the first call, and constant from then on, so the pointers RangeOf gives into it
// stay valid.
const std::vector<TRange>& Ranges()
{
    static const std::vector<TRange> ranges = BuildRanges();
    return ranges;
}

// The index is checked before the shift. The shift binds tighter than the &, so Models23 (0xC) on
// index 2 gives 3 & 1 = 1.
bool RangeOnModel(const TRange& r, int modelIndex)
{
    return modelIndex >= 0 && modelIndex <= 3 && (r.Models >> modelIndex & 1);
}

// The first range that holds the register on this model, or null. The two DI ranges overlap, so
// the model test has to be part of the match.
const TRange* RangeOf(int modelIndex, std::uint16_t reg)
{
    for (const TRange& r : Ranges())
        if (reg >= r.First && reg <= r.Last && RangeOnModel(r, modelIndex))
            return &r;
    return nullptr;
}

QString NameIn(const TRange& r, int modelIndex, std::uint16_t reg, bool withSource)
{
    // The distance from the range start gives both parts: its remainder by the stride is the named
    // position, its quotient the channel or user. 0x21E4 is k = 12 in the user range of stride 10,
    // so position 2 of the second user: "VAR Total (CH302/202)".
    const int k = reg - r.First;
    const int position = r.Stride ? k % r.Stride : k;
    const auto p = static_cast<std::size_t>(position);
    if (r.Names[p].isEmpty() || (modelIndex == 0 && !r.Model0[p]))
        return {};
    QString name = r.Names[p];
    if (r.Kind == Suffix::Channel)
        name += QStringLiteral(" (CH%1)").arg(101 + k / r.Stride);
    else if (r.Kind == Suffix::User)
        name += QStringLiteral(" (CH%1/%2)").arg(301 + k / r.Stride).arg(201 + k / r.Stride);
    if (!withSource)
        return name;
    QString entry = QString::fromLatin1(Codes[r.Type]) + QStringLiteral("> ") + name;
    if (Incoming[r.Type])
        entry += QStringLiteral(" (Incoming)");
    return entry;
}

} // namespace

QString DataLogTypeCaption(int type)
{
    return type >= 0 && type < DataLogTypeCount ? QString::fromLatin1(Captions[type]) : QString();
}

QString DataLogTypeCode(int type)
{
    return type >= 0 && type < DataLogTypeCount ? QString::fromLatin1(Codes[type]) : QString();
}

bool DataLogTypeIncoming(int type)
{
    return type >= 0 && type < DataLogTypeCount && Incoming[type];
}

QString DataLogTypeEntryName(int type, const QString& name)
{
    if (type < 0 || type >= DataLogTypeCount)
        return {};
    QString entry = DataLogTypeCode(type) + QStringLiteral("> ") + name;
    if (Incoming[type])
        entry += QStringLiteral(" (Incoming)");
    return entry;
}

QString DataLogRegisterName(int modelIndex, std::uint16_t reg, bool withSource)
{
    const TRange* r = RangeOf(modelIndex, reg);
    return r ? NameIn(*r, modelIndex, reg, withSource) : QString();
}

// Fills items with the names of one type in table order, without code or register. An unknown type
// leaves items as it was and returns false; a type with nothing on this model, such as the
// harmonics on model index 0, returns true with an empty list.
bool FillDataLogParameterList(int modelIndex, int type, QStringList& items)
{
    if (type < 0 || type >= DataLogTypeCount)
        return false;
    items.clear();
    for (const TRange& r : Ranges()) {
        if (r.Type != type || !RangeOnModel(r, modelIndex))
            continue;
        for (int reg = r.First; reg <= r.Last; ++reg)
            if (QString name = NameIn(r, modelIndex, static_cast<std::uint16_t>(reg), false); !name.isEmpty())
                items += name;
    }
    return true;
}

// The reverse of DataLogRegisterName with its source, done by building the names of the type one
// by one and comparing. 0 means no match, also for a name that exists only on other models.
std::uint16_t DataLogNameToRegister(int modelIndex, const QString& text)
{
    QString rest = text;
    // Drops a leading register such as "2000: "; colon + 2 skips the colon and the space. That
    // register is not used: the name alone decides.
    if (const qsizetype colon = rest.indexOf(QLatin1Char(':')); colon >= 0)
        rest = rest.mid(colon + 2);
    // The codes in the order they are tested.
    static const int Order[DataLogTypeCount] = { 0, 1, 2, 3, 4, 7, 5, 8, 6, 9, 10, 11, 12 };
    int type = -1;
    for (int t : Order)
        if (rest.contains(QString::fromLatin1(Codes[t]) + QStringLiteral("> "))) {
            type = t;
            break;
        }
    if (type < 0)
        return 0;
    for (const TRange& r : Ranges()) {
        if (r.Type != type || !RangeOnModel(r, modelIndex))
            continue;
        for (int reg = r.First; reg <= r.Last; ++reg)
            if (NameIn(r, modelIndex, static_cast<std::uint16_t>(reg), true) == rest)
                return static_cast<std::uint16_t>(reg);
    }
    return 0;
}

// An unnamed or unknown register counts as 2 words. That includes the harmonics on model index 0,
// where NameIn gives them no name.
int RegisterWordCount(int modelIndex, std::uint16_t reg)
{
    const TRange* r = RangeOf(modelIndex, reg);
    // Only a named harmonic register is one word wide.
    if (r && (r->Type == 11 || r->Type == 12) && !NameIn(*r, modelIndex, reg, false).isEmpty())
        return 1;
    return 2;
}

// The last item gets its ";" too, which TextToItemList relies on when it drops the final piece.
QString ItemListToText(const QStringList& items)
{
    QString text;
    for (const QString& item : items)
        text += item + QLatin1Char(';');
    return text;
}

QStringList TextToItemList(const QString& text)
{
    // Empty text splits into one empty piece, so the result is an empty list.
    QStringList items = text.split(QLatin1Char(';'));
    // The last piece has no ";" after it.
    items.removeLast();
    return items;
}

namespace {

// Dates are counted in days from here, with the time of day as a fraction: 2000-01-01 is 36526,
// and noon on that day 36526.5.
const QDate DayZero(1899, 12, 30);
// The list block: 117 registers, 234 bytes.
constexpr int ListWords = 117;
// DecodeDataLogTiming counts the remaining bytes from the same limit: 114 registers are 228 bytes.
constexpr int MaxItemRegisters = 114;

// Logs count from 1 and slots from 0; a number outside 1 to 3 uses slot 0.
std::size_t LogSlot(int log)
{
    return static_cast<std::size_t>(log >= 1 && log <= 3 ? log - 1 : 0);
}

QString ByteFieldOf(int value)
{
    return QStringLiteral(",%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

// Year - 2000 and month, day: an impossible date gives 2000-01-01.
double PackedDate(std::uint8_t year, std::uint8_t month, std::uint8_t day)
{
    const QDate date(2000 + year, month, day);
    return date.isValid() ? DayZero.daysTo(date) : DayZero.daysTo(QDate(2000, 1, 1));
}

// Unlike PackedDate this has no fallback: a field out of range throws, which also ends the timing
// decode at that point. 6:30:00 gives 23400 / 86400.
double PackedTime(std::uint8_t hour, std::uint8_t minute, std::uint8_t second)
{
    if (hour > 23 || minute > 59 || second > 59)
        throw EConvertError("Invalid argument to time encode");
    return (hour * 3600 + minute * 60 + second) / 86400.0;
}

} // namespace

// The logs' blocks lie 0xC0 apart, with headers at 0x1300, 0x13C0 and 0x1480. The list and timing
// registers are offsets from these.
std::uint16_t DataLogHeaderRegister(int log)
{
    return static_cast<std::uint16_t>(0x1300 + 0xC0 * static_cast<int>(LogSlot(log)));
}

std::uint16_t DataLogListRegister(int log)
{
    return static_cast<std::uint16_t>(DataLogHeaderRegister(log) + 2);
}

std::uint16_t DataLogTimingRegister(int log)
{
    return static_cast<std::uint16_t>(DataLogHeaderRegister(log) + 0xB2);
}

double DataLogDays(const QDate& date, const QTime& time)
{
    return DayZero.daysTo(date) + time.msecsSinceStartOfDay() / 86400000.0;
}

QDateTime DataLogDateTime(double days)
{
    // Date and time of day apart, so that no daylight-saving change moves the time.
    const double whole = std::floor(days);
    QDate date = DayZero.addDays(static_cast<qint64>(whole));
    // Rounding to milliseconds can reach a full day, as with a fraction of 0.9999999999. The next
    // lines carry that into the date, since a QTime cannot hold 24:00.
    auto msecs = static_cast<int>(std::llround((days - whole) * 86400000.0));
    if (msecs >= 86400000) {
        date = date.addDays(1);
        msecs -= 86400000;
    }
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(msecs));
}

// The first word packs two counts: 0x2010 is 32 registers and 16 sectors. The register count is
// kept for DecodeDataLogList and DecodeDataLogTiming, which must run after this for the same log.
void DecodeDataLogHeader(TOmbrel850Fields& f, int log, std::span<const std::uint16_t> w)
{
    const std::size_t n = LogSlot(log);
    TOmbrel850DataLogSettings& s = f.DataLogSettings[n];
    const int registers = w[0] >> 8;
    const int sectors = w[0] & 0xFF;
    s.Registers = QString::number(registers);
    f.DataLogItemRegisters[n] = registers;
    s.Sectors = QString::number(sectors);
    // The marks add up: the lower logs' headers are read first.
    s.TrackBar = sectors + (n > 0 ? f.DataLogSettings[n - 1].TrackBar : 0);
    s.Interval = QString::number(w[1]);
    // The slot turned back into a log number. The third log's header marks the settings complete,
    // so the headers are expected in the order 1, 2, 3.
    f.DataLogListTarget = static_cast<int>(n) + 1;
    if (n == 2)
        f.DataLogSettingsComplete = true;
}

void DecodeDataLogList(TOmbrel850Fields& f, int modelIndex, int log, std::span<const std::uint16_t> w)
{
    // The block goes into the log of its own start register, whatever header came last.
    const std::size_t n = LogSlot(log);
    QStringList& items = f.DataLogItemLists[n];
    items.clear();
    // The header's count, not the length of the block, says how many words belong to the list; it
    // is held between 0 and the number of words received.
    const int count = std::min<int>(std::max(f.DataLogItemRegisters[n], 0), static_cast<int>(w.size()));
    // The raw words are kept as well, since the item texts leave out zeros and registers without a
    // name.
    QList<std::uint16_t>& listed = f.DataLogListedRegisters[n];
    listed.clear();
    for (int k = 0; k < count; ++k)
        listed += w[static_cast<std::size_t>(k)];
    items = DataLogItemEntries(modelIndex, w, count);
    f.DataLogSettings[n].DataLogSet = ItemListToText(items);
}

// Turns at most count words into entries of the form "2000: name". Only the register part is put
// in upper case, so the name still compares equal when DataLogNameToRegister looks it up.
QStringList DataLogItemEntries(int modelIndex, std::span<const std::uint16_t> w, int count)
{
    QStringList items;
    for (int k = 0; k < std::min(count, static_cast<int>(w.size())); ++k) {
        const std::uint16_t reg = w[static_cast<std::size_t>(k)];
        if (reg == 0)
            continue;
        const QString name = DataLogEntryName(modelIndex, reg);
        if (!name.isEmpty())
            items += QStringLiteral("%1: ").arg(reg, 4, 16, QLatin1Char('0')).toUpper() + name;
    }
    return items;
}

// Encodes item texts into the list block: Frequency becomes 0x2000 and 0x2001, a harmonic a single
// word. Items that do not resolve on this model are dropped, and zeros fill the block up to 117
// words.
QList<std::uint16_t> DataLogListWords(int modelIndex, const QStringList& items)
{
    QList<std::uint16_t> words;
    for (const QString& item : items) {
        const std::uint16_t reg = DataLogNameToRegister(modelIndex, item);
        if (reg == 0)
            continue;
        for (int k = 0; k < RegisterWordCount(modelIndex, reg); ++k)
            words += static_cast<std::uint16_t>(reg + k);
    }
    // A list longer than the block is kept whole: the builder refuses it (RegistersWrong).
    while (words.size() < ListWords)
        words += 0;
    return words;
}

TDeviceExchange::TFieldBits DataLogListShown(int modelIndex, int count)
{
    // The callback takes the meter's words through item texts and back. Zeros and registers
    // without a name drop out on the way and later items close up, so the result can differ from
    // what the meter sent.
    return TDeviceExchange::ShownAs(ListWords, [modelIndex, count](const QList<std::uint16_t>& meter) {
        return DataLogListWords(
            modelIndex, DataLogItemEntries(modelIndex, std::span(meter.constData(), meter.size()), count));
    });
}

// Needs at least 7 words: the mode, then year, month, day, hour, minute and second as bytes for
// the start and again for the end. The day shares a word with the hour, so word 2 feeds both
// StartDate and StartTime.
void DecodeDataLogTiming(TOmbrel850Fields& f, int log, std::span<const std::uint16_t> w)
{
    const std::size_t n = LogSlot(log);
    TOmbrel850DataLogSettings& s = f.DataLogSettings[n];
    const auto hi = [&w](int k) { return static_cast<std::uint8_t>(w[static_cast<std::size_t>(k)] >> 8); };
    const auto lo = [&w](int k) { return static_cast<std::uint8_t>(w[static_cast<std::size_t>(k)] & 0xFF); };
    s.LoggingTimer = w[0];
    s.StartDate = PackedDate(hi(1), lo(1), hi(2));
    s.StartTime = PackedTime(lo(2), hi(3), lo(3));
    s.EndDate = PackedDate(hi(4), lo(4), hi(5));
    s.EndTime = PackedTime(lo(5), hi(6), lo(6));
    const int registers = f.DataLogItemRegisters[n];
    // Two bytes per register: 32 registers use 64 bytes and leave 164. The count comes from the
    // header decoded before, not from this block.
    s.BytesUsed = QString::number(2 * registers);
    f.DataLogBytesRemaining[n] = 228 - 2 * registers;
    s.BytesRemaining = QString::number(f.DataLogBytesRemaining[n]);
    // Mode 2 is held as timer 0 plus the scheduled flag; BuildOmbrel850DataLogWrite turns that
    // pair back into 2.
    if (w[0] == 2) {
        s.LoggingTimer = 0;
        s.ScheduledMode = true;
    } else {
        s.ScheduledMode = false;
    }
    // Filled in every mode, from the hour and minute of the start time.
    s.ScheduledHour = QString::number(lo(2));
    s.ScheduledMinute = QString::number(hi(3));
}

// Turns one log's settings into three writes (header, list, timing) followed by three reads of the
// same blocks. An impossible date or time throws; a list that disagrees with the register count
// comes back as RegistersWrong without requests.
TOmbrel850DataLogWrite BuildOmbrel850DataLogWrite(
    const TOmbrel850DataLogSettings& s, const QStringList& items, int log, int modelIndex)
{
    TOmbrel850DataLogWrite out;
    out.StartTime = s.StartTime;
    // Every field first: nothing may be queued unless all of it can be written.
    const QList<TKeyedDomain> d = DataLogDomains(log);
    // Domains are looked up by key, such as Log1_Registers, so the name passed in must match a key
    // of DataLogDomains(log).
    const auto take = [&d, log](const char* name, const QString& text) {
        return SettingsField::Take(DomainOf(d, QStringLiteral("Log%1_").arg(log) + QLatin1String(name)), text);
    };
    const int registers = static_cast<int>(take("Registers", s.Registers));
    const int sectors = static_cast<int>(take("Sectors", s.Sectors));
    const std::uint16_t interval = SettingsField::WordOf(take("Interval", s.Interval));
    int mode = static_cast<int>(SettingsField::Take(
        DomainOf(d, QStringLiteral("Log%1_LoggingTimer").arg(log)), static_cast<std::int64_t>(s.LoggingTimer)));
    // Hour and minute are taken only in scheduled mode, where they replace the start time with
    // seconds at 0. A timer other than 0 wins over the scheduled flag.
    if (mode == 0 && s.ScheduledMode) {
        mode = 2;
        const std::int64_t hour = take("ScheduledHour", s.ScheduledHour);
        const std::int64_t minute = take("ScheduledMinute", s.ScheduledMinute);
        out.StartTime = static_cast<double>(hour * 3600 + minute * 60) / 86400.0;
    }
    const auto modeWord = static_cast<std::uint16_t>(mode);
    QString timing;
    // Date and time come from separate values, so only the date part of one and the time part of
    // the other are used. The six bytes go out in the order DecodeDataLogTiming reads them.
    for (const auto& [date, time] : { std::pair { s.StartDate, out.StartTime }, std::pair { s.EndDate, s.EndTime } }) {
        const QDate d = DataLogDateTime(date).date();
        const QTime t = DataLogDateTime(time).time();
        if (!d.isValid() || d.year() < 2000 || d.year() > 2255 || !t.isValid())
            throw EConvertError("Invalid date or time for the data log");
        timing += ByteFieldOf(d.year() % 100) + ByteFieldOf(d.month()) + ByteFieldOf(d.day());
        timing += ByteFieldOf(t.hour()) + ByteFieldOf(t.minute()) + ByteFieldOf(t.second());
    }

    // The item registers in list order: one for a harmonic item, two for any other.
    const QList<std::uint16_t> words = DataLogListWords(modelIndex, items);
    // Zero words are padding, since no item resolves to register 0; the rest is what the items
    // really take. Two energies and one harmonic make 2 + 2 + 1 = 5, and the Registers field must
    // say 5 too.
    const auto count = static_cast<int>(words.size() - words.count(0));
    if (count != registers || count > MaxItemRegisters) {
        out.RegistersWrong = true;
        return out;
    }
    QString list;
    for (std::uint16_t word : words)
        list += WordHexFields(word);

    const std::uint16_t header = DataLogHeaderRegister(log);
    const std::uint16_t listStart = DataLogListRegister(log);
    const std::uint16_t timingStart = DataLogTimingRegister(log);
    // The byte count has to fit one byte; the longest block, 117 words, gives 234 or EA.
    const auto prefix = [](std::uint16_t start, int words) {
        return QStringLiteral("01,10") + WordHexFields(start) + WordHexFields(static_cast<std::uint16_t>(words))
            + ByteFieldOf(2 * words);
    };
    out.Requests += prefix(header, 2) + ByteFieldOf(registers) + ByteFieldOf(sectors) + WordHexFields(interval);
    // The list goes out at full length with its zeros, so entries left behind a shorter list are
    // overwritten.
    out.Requests += prefix(listStart, ListWords) + list;
    // One mode word and 12 date and time bytes make the 7 registers.
    out.Requests += prefix(timingStart, 7) + WordHexFields(modeWord) + timing;
    out.Requests += RegisterReadRequest(header, 2);
    out.Requests += RegisterReadRequest(listStart, ListWords);
    out.Requests += RegisterReadRequest(timingStart, 8);
    return out;
}

// Chooses the format of a logged item by its register alone, without the name table. The result is
// empty for a register outside the known ranges or when too few words are given.
QString FormatLogItemValue(std::uint16_t reg, std::span<const std::uint16_t> words, const TOmbrel850LogValueFormat& f)
{
    if (words.empty())
        return {};
    const std::uint16_t w0 = words[0];
    // One-word items: the harmonic groups.
    if (reg >= 0x3200 && reg <= 0x3533) {
        // The registers with a format of their own are tested before the broad range up to 0x326B,
        // which would otherwise take them. 0x3200 and 0x325F are positions 0 and 95, the two
        // unbalances; 0x3262, 0x3266 and 0x326A are the crest factors.
        if (reg == 0x3200 || reg == 0x325F || (reg >= 0x352E && reg <= 0x3533))
            return FormatPercent(w0);
        if (reg == 0x3262 || reg == 0x3266 || reg == 0x326A)
            return FormatThousandths(w0);
        if (reg <= 0x326B)
            return FormatPercentHundredths(w0);
        // The stride is 3, so remainder 2 is each channel's K Factor.
        if (reg >= 0x32A0 && reg <= 0x32D5)
            return (reg - 0x32A0) % 3 == 2 ? FormatTenths(w0) : FormatPercentHundredths(w0);
        if (reg >= 0x3300)
            return FormatPercentHundredths(w0);
        return {};
    }
    if (words.size() < 2)
        return {};
    const std::uint16_t w1 = words[1];
    const int dp = f.PowerDecimals;
    // None marks a position without a value, which show turns into empty text.
    enum Kind { None, Frequency, Voltage, Current, Active, Reactive, Apparent, Factor, Load };
    const auto show = [&](Kind k) -> QString {
        switch (k) {
        case Frequency:
            return FormatFloatFrequency(w0, w1);
        case Voltage:
            return FormatFloatVoltage(w0, w1);
        case Current:
            return FormatFloatCurrent(w0, w1);
        case Active:
            return FormatFloatActivePower(w0, w1, dp);
        case Reactive:
            return FormatFloatReactivePower(w0, w1, dp);
        case Apparent:
            return FormatFloatApparentPower(w0, w1, dp);
        case Factor:
            return FormatFloatPowerFactor(w0, w1);
        case Load:
            return FormatFloatLoadType(w0, w1);
        default:
            return {};
        }
    };
    if (reg >= 0x2000 && reg <= 0x2041) {
        // One kind per named pair, in the order of the names in BuildRanges; this local table
        // hides the file's Incoming flags. 0x201A is k = 26, entry 13, Watt Total.
        static const Kind Incoming[33]
            = { Frequency, Voltage, Voltage, Voltage, Voltage, Voltage, Voltage, Voltage, Voltage, Current, Current,
                  Current, Current, Active, Reactive, Apparent, Factor, Load, Active, Active, Active, Reactive,
                  Reactive, Reactive, Apparent, Apparent, Apparent, Factor, Factor, Factor, Load, Load, Load };
        const int k = reg - 0x2000;
        return k % 2 == 0 ? show(Incoming[k / 2]) : QString();
    }
    if (reg >= 0x2100 && reg <= 0x21D7) {
        static const Kind Channel[12]
            = { Current, None, Active, None, Reactive, None, Apparent, None, Factor, None, Load, None };
        // The channel does not affect the format, so the remainder by the stride is enough: 0x2110
        // is 16 % 12 = 4, a reactive power.
        return show(Channel[(reg - 0x2100) % 12]);
    }
    if (reg >= 0x21D8 && reg <= 0x2213) {
        static const Kind User[10] = { Active, None, Reactive, None, Apparent, None, Factor, None, Load, None };
        return show(User[(reg - 0x21D8) % 10]);
    }
    // Present, predicted and maximum demand sit at 0, 2 and 4 of a group of 9; the other positions
    // show nothing.
    const auto demand = [&](int position, Kind kind) {
        return position == 0 || position == 2 || position == 4 ? show(kind) : QString();
    };
    if (reg >= 0x2D00 && reg <= 0x2D86) {
        // Watt Total, VAR Total, VA Total, then I, Watt, VAR, VA of phases A, B and C.
        static const Kind Groups[15] = { Active, Reactive, Apparent, Current, Active, Reactive, Apparent, Current,
            Active, Reactive, Apparent, Current, Active, Reactive, Apparent };
        // 0x2D0B gives k = 11, so group 1, position 2: the predicted VAR Total.
        const int k = reg - 0x2D00;
        return demand(k % 9, Groups[k / 9]);
    }
    if (reg >= 0x2D87 && reg <= 0x300E) {
        static const Kind Groups[4] = { Current, Active, Reactive, Apparent };
        // The channel is taken out first, then the group. 0x2DB4 is 45 from the start, 45 % 36 =
        // 9, so group 1, position 0: Watt A of the second channel.
        const int k = (reg - 0x2D87) % 36;
        return demand(k % 9, Groups[k / 9]);
    }
    if (reg >= 0x300F && reg <= 0x30B0) {
        static const Kind Groups[3] = { Active, Reactive, Apparent };
        const int k = (reg - 0x300F) % 27;
        return demand(k % 9, Groups[k / 9]);
    }
    // An energy block has one format throughout, so no position is worked out: Ep here, Eq and Es
    // below.
    if ((reg >= 0x2500 && reg <= 0x2537) || (reg >= 0x2600 && reg <= 0x2717) || (reg >= 0x2900 && reg <= 0x2A17))
        return FormatActiveEnergy(w0, w1);
    if (reg >= 0x2B00 && reg <= 0x2B37)
        return FormatReactiveEnergy(w0, w1);
    if (reg >= 0x2B38 && reg <= 0x2B6F)
        return FormatApparentEnergy(w0, w1);
    // Must agree with the DI ranges in BuildRanges, as the input count decides where the counters
    // end and the values begin.
    const int inputs = f.ModelIndex >= 2 ? 18 : 8;
    if (reg >= 0x3A00 && reg < 0x3A00 + 4 * inputs && (reg - 0x3A00) % 2 == 0) {
        const int d = (reg - 0x3A00) / 2;
        // On model index 1, 0x3A12 is d = 9, past the 8 counters, so di = 1: the value of DI2.
        const int di = d < inputs ? d : d - inputs; // 0-based
        // An input flagged as a state shows neither counter nor value.
        if (f.DiIsState[static_cast<std::size_t>(di)])
            return {};
        if (d < inputs)
            return QString::number(LongOf(w0, w1));
        return FormatFloatPulseCount(w0, w1) + QLatin1Char(' ') + f.DiCounterUnit[static_cast<std::size_t>(di)];
    }
    return {};
}

} // namespace Ombrel850
