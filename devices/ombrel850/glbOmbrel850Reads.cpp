/*
 * Builds the request texts for the meter as comma-separated hex fields. Two tables tie pages to
 * compact read lists under a condition on model, firmware or network: Ombrel850PageReads joins
 * every row that fits, while Ombrel850CyclicSequence stops at the first. AppendReads expands the
 * short form through Ombrel850Read. The caller keeps the cyclic position and hands its step to
 * Ombrel850TakeCyclic on each turn. Record loops, clock writes and the reads after identification
 * do without the tables.
 */
#include "glbOmbrel850Reads.h"

#include "glbMain.h"

namespace {

// When a row of a read table applies.
enum TReadWhen {
    rwAny,
    rwModel01,
    rwModel23,
    rwModel23OrFrom210,
    rwModel23OrFrom260,
    rwModel23From110,
    rwModel01From260,
    rwModel01Below220,
    rwModel01From220,
    rwModel01Below210,
    rwModel01From210,
    rwNetwork,
};

// Model indexes 2 and 3 pass the two "Or" conditions whatever their firmware, while 0 and 1 need
// the gate version. A Below and From pair shares one gate text, so a meter of model index 0 or 1
// gets one row of the pair and not both.
bool Applies(TReadWhen when, const TOmbrel850PollState& s)
{
    const bool model23 = s.ModelIndex >= 2;
    const auto from = [&s](const char* gate) { return FirmwareFrom(s.Firmware, gate); };
    switch (when) {
    case rwAny:
        return true;
    case rwModel01:
        return !model23;
    case rwModel23:
        return model23;
    case rwModel23OrFrom210:
        return model23 || from("2.10");
    case rwModel23OrFrom260:
        return model23 || from("2.60");
    case rwModel23From110:
        return model23 && from("1.10");
    case rwModel01From260:
        return !model23 && from("2.60");
    case rwModel01Below220:
        return !model23 && !from("2.20");
    case rwModel01From220:
        return !model23 && from("2.20");
    case rwModel01Below210:
        return !model23 && !from("2.10");
    case rwModel01From210:
        return !model23 && from("2.10");
    case rwNetwork:
        return s.NetworkConnection;
    }
    return false;
}

// One row: on this page, when it applies, these requests ("SSSS/CC" for a register read, or a
// literal hex text). Every row that applies adds its reads, in table order.
struct TReadRule {
    int Page;
    TReadWhen When;
    const char* Reads;
};

// Row order is sending order: page 8 is split so that 08B9 falls between 080F and 1300 on model
// indexes 2 and 3. Counts are hex, so 083F/4A asks for 74 registers. Pages 19 and 20 list the same
// blocks as TouReads and TenYearHolidayReads, so a change to one belongs in the other.
const TReadRule PageReadRules[] = {
    { 0, rwAny, "083F/4A 0831/06" },
    { 3, rwAny, "083F/4A 0831/06" },
    { 1, rwAny, "080F/1C" },
    { 1, rwModel23, "08B9/38" },
    { 21, rwAny, "080F/1C" },
    { 21, rwModel23, "08B9/38" },
    { 2, rwAny, "083F/4A" },
    { 4, rwAny, "083F/4A" },
    { 8, rwAny, "0831/06 080F/1C" },
    { 8, rwModel23, "08B9/38" },
    { 8, rwAny, "1300/02 1302/75 13C0/02 13C2/75 1480/02 1482/75" },
    { 9, rwAny, "F000/1B F040/10" },
    { 9, rwModel23, "F125/01 7000/0F 700F/0F" },
    { 10, rwAny, "0800/0F" },
    { 10, rwModel23, "08B1/08" },
    { 10, rwAny, "0831/06 0887/01" },
    { 10, rwModel23OrFrom210, "08AF/01" },
    { 10, rwModel23OrFrom260, "083A/01" },
    { 11, rwAny, "083F/4A 0889/12" },
    { 11, rwModel23From110, "080D/01" },
    { 12, rwAny, "080F/1C" },
    { 12, rwModel23, "08B9/38" },
    { 12, rwAny, "082D/04" },
    { 13, rwAny, "082B/02 105B/32" },
    { 14, rwAny, "0102/0D" },
    { 14, rwNetwork, "fe,03,f0,60,00,03" },
    { 14, rwModel23, "0110/04" },
    { 14, rwModel01From260, "02B0/02" },
    { 15, rwAny, "0200/0F" },
    { 15, rwModel01, "020F/07 0216/4B" },
    { 15, rwModel01Below220, "0261/3F" },
    { 15, rwModel01From220, "0261/49" },
    { 16, rwAny, "3C00/0C 1300/02 1302/75 13B2/08" },
    { 17, rwAny, "3D00/0C 1300/02 13C0/02 13C2/75 1472/08" },
    { 18, rwAny, "3E00/0C 1300/02 13C0/02 1480/02 1482/75 1532/08" },
    { 19, rwAny, "1090/0F 10B0/54 1104/55 1158/54 11AC/55 1200/2A 122A/5A 4000/18" },
    { 20, rwAny, "4100/03 4103/5D 415F/5C 41BB/5D 4217/5C 4273/5D 42CF/5C 432B/5D 4387/5C 43E3/5D 443F/5C" },
    { 20, rwAny, "FB00/64 FB64/32" },
};

// Cyclic sequences: the first row that applies gives the page's sequence, default entry first.
const TReadRule CyclicRules[] = {
    { 0, rwAny, "2000/42 2100/48 2148/4A 2190/48 21D8/3C" },
    { 1, rwModel01, "01,01,00,00,00,04 01,02,00,00,00,08 3A00/20" },
    { 1, rwModel23, "01,01,00,00,00,02 01,02,00,00,00,12 3A00/48" },
    { 2, rwAny,
        "2500/38 2600/28 2628/3E 2664/3C 26A0/3E 26DC/3C 2900/28 2928/3E 2964/3C 29A0/3E 29DC/3C 2B38/38 2B00/3A" },
    { 3, rwAny,
        "2D00/3F 2D3F/48 2D87/4A 2DCF/48 2E17/4A 2E5F/48 2EA7/4A 2EEF/48 2F37/4A 2F7F/48 2FC7/4A 300F/36 3045/38 "
        "307B/36" },
    { 4, rwAny, "3200/6C 32A0/36 3300/5D 335D/5E 33BA/5D 3417/5E 3474/5D 34D1/63" },
    { 7, rwAny, "3807/01" },
    { 8, rwAny, "3B00/04 3C00/0C 3D00/0C 3E00/0C" },
    { 9, rwModel01Below210, "1054/07 1050/04 1054/07 1054/07" },
    { 9, rwModel01From210, "1054/07 1050/04 08B0/01 1054/07" },
    { 9, rwModel23, "1054/07 1050/04 08B0/01 08F1/01" },
};

void AppendReads(QStringList& out, const char* reads)
{
    const auto tokens = QString::fromLatin1(reads).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& token : tokens) {
        // A comma marks a finished request that goes out as written, which lets the tables hold
        // other function codes and slave addresses. Any other token must have a slash, because
        // both of its parts are read below.
        if (token.contains(QLatin1Char(','))) {
            out += token;
            continue;
        }
        const auto parts = token.split(QLatin1Char('/'));
        out += Ombrel850Read(static_cast<std::uint16_t>(parts.at(0).toUInt(nullptr, 16)),
            static_cast<std::uint16_t>(parts.at(1).toUInt(nullptr, 16)));
    }
}

QString Hex2(int value)
{
    // The mask keeps the low byte, so a caller can pass a whole word for its low half: 0x083F
    // gives 3F, and 0x083F >> 8 gives 08.
    return QStringLiteral("%1").arg(value & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
}

} // namespace

QString Ombrel850Read(std::uint16_t start, std::uint16_t count)
{
    return QStringLiteral("01,03,%1,%2,%3,%4").arg(Hex2(start >> 8), Hex2(start), Hex2(count >> 8), Hex2(count));
}

QStringList Ombrel850PageReads(int pageIndex, const TOmbrel850PollState& state)
{
    QStringList reads;
    for (const TReadRule& rule : PageReadRules)
        if (rule.Page == pageIndex && Applies(rule.When, state))
            AppendReads(reads, rule.Reads);
    return reads;
}

QStringList Ombrel850CyclicSequence(int pageIndex, const TOmbrel850PollState& state)
{
    QStringList reads;
    for (const TReadRule& rule : CyclicRules) {
        if (rule.Page == pageIndex && Applies(rule.When, state)) {
            AppendReads(reads, rule.Reads);
            // A later row that also applies is not looked at, so the rows of one page must exclude
            // one another or stand in order of preference.
            break;
        }
    }
    return reads;
}

QString Ombrel850TakeCyclic(const QStringList& sequence, int& step, int pageIndex, const TOmbrel850PollState& state)
{
    if (sequence.isEmpty())
        return {};
    QString command;
    // Running past the end is the normal way round: with 5 entries, step 5 sends the first entry
    // and leaves the step at 1.
    if (step >= 1 && step < sequence.size()) {
        command = sequence.at(step);
    } else {
        command = sequence.first();
        step = 0;
    }
    // Model index 0 has no user energies: after the last TOU block the rotation starts again.
    if (pageIndex == 2 && state.ModelIndex == 0 && step == 10)
        step = 12;
    // Page 2 has 13 entries, 0 to 12. At step 10, model index 0 still gets entry 10; then 12 + 1 =
    // 13 equals the size, and the next call starts over without entries 11 and 12.
    ++step;
    return command;
}

QStringList Ombrel850RecordLoop(int pageIndex)
{
    const char* select = nullptr;
    std::uint16_t record = 0;
    std::uint16_t count = 0;
    if (pageIndex == 5) {
        select = "01,10,39,0A,00,01,02";
        record = 0x3900;
        count = 0x0B;
    } else if (pageIndex == 6) {
        select = "01,10,37,0B,00,01,02";
        record = 0x3700;
        count = 0x0C;
    } else {
        return {};
    }
    QStringList requests;
    // Each write selects the record that the read after it fetches, so a pair must stay together
    // and in this order. 20 records give 40 requests.
    for (std::uint16_t i = 1; i <= 20; ++i) {
        requests += QString::fromLatin1(select) + WordHexFields(i);
        requests += Ombrel850Read(record, count);
    }
    return requests;
}

bool IsOmbrel850RecordLoopRequest(const QString& request)
{
    // Without the address field: a repeat goes back to the queue with the device's address in.
    // The selector writes without their index, and the record reads.
    static const QStringList prefixes = [] {
        QStringList bodies;
        for (int page : { 5, 6 }) {
            const QStringList loop = Ombrel850RecordLoop(page);
            // Entry 0 of a loop is a write and entry 1 a read. mid(2) drops the address, and
            // chopped(6) drops the record index ",00,01" from the write. The k % 2 test below
            // depends on this alternation.
            bodies << loop.at(0).mid(2).chopped(6) << loop.at(1).mid(2);
        }
        return bodies;
    }();
    const QString body = request.mid(2);
    for (int k = 0; k < prefixes.size(); ++k) {
        const bool read = k % 2 == 1;
        // A read has no variable part after the address and must match in full; a write is
        // compared only up to its record index.
        if (read ? body.compare(prefixes[k], Qt::CaseInsensitive) == 0
                 : body.startsWith(prefixes[k], Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QString Ombrel850DataLogInfoRead(int log)
{
    return Ombrel850Read(static_cast<std::uint16_t>(0x3C00 + 0x100 * log), 0x0C);
}

QString Ombrel850ClockWrite(const QDateTime& when)
{
    return Ombrel850ClockWrite(when.date(), when.time());
}

QString Ombrel850ClockWrite(const QDate& date, const QTime& time)
{
    QString command = QStringLiteral("01,10,10,54,00,07,0E");
    // Seven registers with one value each, hence the count 07 and the 0E (14) data bytes in the
    // text above. Adding a value means changing both. Monday to Saturday stay 1 to 6, and Sunday
    // becomes 0.
    for (int value : { date.year() % 100, date.month(), date.day(), time.hour(), time.minute(), time.second(),
             date.dayOfWeek() % 7 }) // Qt: 7 is Sunday
        command += WordHexFields(static_cast<std::uint16_t>(value));
    return command;
}

QStringList Ombrel850FirstReads(int detectedModel)
{
    QStringList reads { Ombrel850Read(0x0800, 0x0F), Ombrel850Read(0x083F, 0x4A), Ombrel850Read(0x0831, 0x06),
        Ombrel850Read(0x080F, 0x1C) };
    if (detectedModel >= 2)
        reads += Ombrel850Read(0x08B9, 0x38);
    return reads;
}
