/*
 * Builds the request texts that poll a meter: the reads of a page, its cyclic sequence, the first
 * reads, the logging reads and the clock write. Page and cyclic requests come from rule tables,
 * where Matches picks rules by page, firmware generation and model and AppendReads expands their
 * tokens into commands. The first reads and the logging reads are chosen in code instead, so a
 * changed register block may have to be changed in both places. Nothing is kept between calls; the
 * position in a cyclic sequence is the caller's step, which QuorvaPTakeCyclic moves on.
 */
#include "glbQuorvaPReads.h"

#include "DeviceLogging.h"
#include "glbSettingsField.h"

#include <initializer_list>

namespace {

// Generations are combined as bits, so one rule can serve several of them.
constexpr int AnyGen = qpGen1 | qpGen2 | qpGen3;
constexpr int Below3 = qpGen1 | qpGen2;
// Bits 0 to 3, one for each model index that Matches accepts.
constexpr int AnyModel = 0xF;

// Model m becomes bit m: { 0, 1 } gives 3, { 1, 2 } gives 6 and { 3 } gives 8.
constexpr int Models(std::initializer_list<int> models)
{
    int mask = 0;
    for (int m : models)
        mask |= 1 << m;
    return mask;
}

// One line of a read table: on this page, for these generations and models, these requests.
// Requests are written "SSSS/CC" for a register read, or as a literal hex text; "@TOU" and
// "@HOLIDAY" stand for the TOU tables of the generation's map.
struct TReadRule {
    int Page;
    int Generations;
    int ModelMask;
    // Tokens are separated by spaces, with start and count both in hex: "2180/62" reads 0x62 = 98
    // registers, not 62.
    const char* Reads;
};

// TOU page reads: start in the first map, start in the second, count.
struct TTouRead {
    std::uint16_t First;
    std::uint16_t Second;
    std::uint16_t Count;
};

// From the second row on, the second start is the first plus 0x0920; the first row is 0x0A00
// apart, so the starts can't be derived from one offset. Some reads share a register with the
// next: 0x0844 with 0x2B registers ends at 0x086E, where the following one begins.
const TTouRead TouReads[] = {
    { 0x0700, 0x1100, 0x18 },
    { 0x0800, 0x1120, 0x0F },
    { 0x0820, 0x1140, 0x24 },
    { 0x0844, 0x1164, 0x2B },
    { 0x086E, 0x118E, 0x2A },
    { 0x0898, 0x11B8, 0x2B },
    { 0x08C2, 0x11E2, 0x2A },
    { 0x08EC, 0x120C, 0x2B },
    { 0x0916, 0x1236, 0x2A },
    { 0x0940, 0x1260, 0x2B },
    { 0x096A, 0x128A, 0x2A },
    { 0x0994, 0x12B4, 0x2B },
    { 0x09BE, 0x12DE, 0x2A },
    { 0x09E8, 0x1308, 0x2B },
    { 0x0A12, 0x1332, 0x2A },
    { 0x0A3C, 0x135C, 0x2B },
    { 0x0A66, 0x1386, 0x2A },
    { 0x0A90, 0x13B0, 0x2E },
    { 0x0ABD, 0x13DD, 0x2D },
};

// The rows from 0x0B00 to 0x0E3C lie 0x0A00 higher in the second map, while the last two have the
// same address in both.
const TTouRead HolidayReads[] = {
    { 0x0AEA, 0x112F, 0x03 },
    { 0x0B00, 0x1500, 0x5D },
    { 0x0B5C, 0x155C, 0x5C },
    { 0x0BB8, 0x15B8, 0x5D },
    { 0x0C14, 0x1614, 0x5C },
    { 0x0C70, 0x1670, 0x5D },
    { 0x0CCC, 0x16CC, 0x5C },
    { 0x0D28, 0x1728, 0x5D },
    { 0x0D84, 0x1784, 0x5C },
    { 0x0DE0, 0x17E0, 0x5D },
    { 0x0E3C, 0x183C, 0x5C },
    { 0xF600, 0xF600, 0x64 },
    { 0xF664, 0xF664, 0x32 },
};

// Page reads: every rule that matches adds its reads, in table order.
const TReadRule PageReadRules[] = {
    { 0, qpGen2, AnyModel, "0100/14" },
    { 0, qpGen1, Models({ 0, 1 }), "0100/0D" },
    { 0, qpGen1, Models({ 2 }), "0100/14" },
    { 0, qpGen1, Models({ 3 }), "0100/13" },
    { 2, qpGen3, AnyModel, "1000/2D" },
    { 3, qpGen3, AnyModel, "1000/2D" },
    { 3, Below3, AnyModel, "0100/14" },
    { 4, qpGen3, AnyModel, "1000/2D" },
    { 5, qpGen3, AnyModel, "1000/2D" },
    { 5, qpGen2, AnyModel, "0100/14" },
    { 5, qpGen1, Models({ 0, 1 }), "0100/0D" },
    { 5, qpGen1, Models({ 2 }), "0100/14" },
    { 7, AnyGen, AnyModel, "F000/09 F040/10" },
    { 7, qpGen3, AnyModel, "F068/28" },
    { 7, qpGen1, AnyModel, "F100/03" },
    { 8, qpGen3, AnyModel, "F0C0/06 1000/2D 1080/06" },
    { 8, qpGen2, AnyModel, "F080/06 0100/14" },
    { 8, qpGen1, Models({ 0, 1 }), "0100/0D" },
    { 8, qpGen1, Models({ 2 }), "0100/14" },
    { 8, qpGen1, Models({ 3 }), "0100/13" },
    { 9, qpGen3, AnyModel, "1900/11 @312" },
    { 9, qpGen2, AnyModel, "03C0/0D 03CD/03 03D0/02" },
    { 9, qpGen1, Models({ 2 }), "03C0/0D 03CD/03 03D0/02" },
    { 9, qpGen1, Models({ 0, 1, 3 }), "03C0/0E" },
    { 10, AnyGen, AnyModel, "@TOU" },
    { 11, AnyGen, AnyModel, "@HOLIDAY" },
    { 12, qpGen3, AnyModel, "1900/11" },
    { 12, Below3, AnyModel, "03D0/02" },
    { 16, qpGen3, AnyModel, "1C03/0D @MAC" },
    { 16, Below3, AnyModel, "2002/0D @MAC" },
    { 17, qpGen3, AnyModel, "1D00/0F 1D0F/07 1D16/4B 1D61/49" },
    { 17, Below3, AnyModel, "2100/0F 210F/07 2116/4B 2161/3F" },
    { 18, AnyGen, AnyModel, "1000/2D" },
    { 20, AnyGen, AnyModel, "1000/2D" },
    { 22, AnyGen, AnyModel, "1000/2D" },
    { 23, AnyGen, AnyModel, "1000/2D" },
};

// Cyclic sequences: the first rule that matches gives the page's sequence.
const TReadRule CyclicRules[] = {
    { 0, qpGen3, AnyModel, "2180/62" },
    { 0, qpGen2, AnyModel, "0130/25" },
    { 0, qpGen1, Models({ 1 }), "0130/25 01,02,00,00,00,04" },
    { 0, qpGen1, AnyModel, "0130/25" },
    { 1, qpGen3, AnyModel, "01,01,00,00,00,02 01,02,00,00,00,04 2160/08" },
    { 1, qpGen2, AnyModel, "01,01,00,00,00,02 01,02,00,00,00,04 03A0/08" },
    { 1, qpGen1, AnyModel, "01,02,00,00,00,04 03A0/08" },
    { 2, qpGen3, Models({ 0, 1, 2 }), "2080/54 2160/08" },
    { 2, qpGen3, Models({ 3 }), "2080/54" },
    { 2, Below3, Models({ 0 }), "0156/0A 0160/1E" },
    { 2, Below3, Models({ 1, 2 }), "0156/0A 0160/1E 03A0/08" },
    { 2, Below3, Models({ 3 }), "0156/0A" },
    { 3, qpGen3, AnyModel, "3500/50 3550/50 35A0/50 3800/50 3850/50 38A0/50" },
    { 3, Below3, AnyModel, "0200/32 0500/78" },
    { 4, qpGen3, AnyModel, "35F0/50 3640/50 3690/50 38F0/50 3940/50 3990/50" },
    { 4, Below3, AnyModel, "0232/32" },
    { 5, qpGen3, AnyModel, "3000/7C 307C/60" },
    { 5, qpGen2, AnyModel, "1000/60" },
    { 5, qpGen1, Models({ 1, 2 }), "1000/60" },
    { 5, qpGen1, Models({ 0, 3 }), "0460/19" },
    { 6, qpGen3, AnyModel, "32C5/01 3200/33 3232/32" },
    { 6, Below3, AnyModel, "0385/01 0300/33 0332/32" },
    { 7, qpGen3, AnyModel, "2280/0D 22C0/03 F025/07" },
    { 7, qpGen2, Models({ 1, 2 }), "0184/07 0180/04 F010/04 F025/04 FF00/01" },
    { 7, qpGen2, Models({ 0, 3 }), "0184/07 0180/04" },
    { 7, qpGen1, Models({ 0 }), "F009/01 047C/02" },
    { 7, qpGen1, Models({ 1 }), "0184/06 0180/04" },
    { 7, qpGen1, Models({ 2 }), "0184/07 0180/04" },
    { 7, qpGen1, Models({ 3 }), "0180/04" },
    { 13, AnyGen, AnyModel, "0156/0A 0400/06" },
    { 14, qpGen3, AnyModel, "23E1/3E 241F/3E 245D/3E" },
    { 14, qpGen2, AnyModel, "0400/06 0406/5B" },
    { 14, qpGen1, Models({ 1 }), "0406/49" },
    { 14, qpGen1, AnyModel, "0406/2B" },
    { 15, qpGen3, AnyModel, "249B/3E 24D9/3E 2517/3E 2555/3E" },
    { 15, qpGen2, AnyModel, "0400/06 0460/5A" },
    { 15, qpGen1, Models({ 1 }), "044E/48" },
    { 15, qpGen1, AnyModel, "0430/2A" },
    { 18, AnyGen, AnyModel, "3B00/64 3B64/64" },
    { 19, AnyGen, AnyModel, "23C0/21" },
    { 20, AnyGen, AnyModel, "22C3/01 3300/70" },
    { 21, AnyGen, AnyModel, "22C4/01 3400/50" },
    { 22, AnyGen, AnyModel, "2020/02 2380/0C" },
    { 23, AnyGen, AnyModel, "238C/05" },
};

// The range of the model index is tested before the shift, since shifting by a negative or too
// large number is undefined. A model outside 0 to 3 therefore matches no rule, not even one for
// AnyModel.
bool Matches(const TReadRule& rule, int page, const TQuorvaPPollState& state)
{
    return rule.Page == page && (rule.Generations & QuorvaPGeneration(state.Firmware)) != 0 && state.ModelIndex >= 0
        && state.ModelIndex < 4 && (rule.ModelMask >> state.ModelIndex & 1) != 0;
}

// The count is the same in both maps; just the start differs.
void AppendTable(QStringList& out, const TTouRead* rows, std::size_t count, bool secondMap)
{
    for (std::size_t k = 0; k < count; ++k)
        out += QuorvaPRead(secondMap ? rows[k].Second : rows[k].First, rows[k].Count);
}

// The "@" names are compared first, then a comma marks a literal request that is passed on
// unchanged. What remains is split at the slash, so a token of any other form in a table would
// fail at parts.at(1).
void AppendReads(QStringList& out, const char* reads, const TQuorvaPPollState& state)
{
    const bool secondMap = FirmwareFrom(state.Firmware, "3.01");
    const auto tokens = QString::fromLatin1(reads).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& token : tokens) {
        if (token == QLatin1String("@TOU")) {
            AppendTable(out, TouReads, std::size(TouReads), secondMap);
        } else if (token == QLatin1String("@HOLIDAY")) {
            AppendTable(out, HolidayReads, std::size(HolidayReads), secondMap);
        } else if (token == QLatin1String("@312")) {
            // Register 0x1912 lies outside the block 0x1900 with 0x11 registers, which ends at
            // 0x1910, so it takes a request of its own.
            if (FirmwareFrom(state.Firmware, "3.12"))
                out += QuorvaPRead(0x1912, 0x01);
        } else if (token == QLatin1String("@MAC")) {
            // Without a network connection the token adds nothing and the rule's other reads still
            // go out.
            if (state.NetworkConnection)
                out += QString::fromLatin1(QuorvaPMacRead);
        } else if (token.contains(QLatin1Char(','))) {
            out += token;
        } else {
            const auto parts = token.split(QLatin1Char('/'));
            out += QuorvaPRead(static_cast<std::uint16_t>(parts.at(0).toUInt(nullptr, 16)),
                static_cast<std::uint16_t>(parts.at(1).toUInt(nullptr, 16)));
        }
    }
}

// The mask keeps the low byte, so callers can pass a whole word for its low half: 0x2180 gives
// "80".
QString Hex2(int value)
{
    return QStringLiteral("%1").arg(value & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
}

} // namespace

// The newest limit is tested first, because a firmware from "3.01" also passes the test for
// "2.01".
TQuorvaPGeneration QuorvaPGeneration(const QString& firmware)
{
    if (FirmwareFrom(firmware, "3.01"))
        return qpGen3;
    return FirmwareFrom(firmware, "2.01") ? qpGen2 : qpGen1;
}

// A Modbus request as comma-separated hex bytes: device 1, function 3 (read holding registers),
// then start and count, high byte first. Start 0x2180 and count 0x62 give "01,03,21,80,00,62".
QString QuorvaPRead(std::uint16_t start, std::uint16_t count)
{
    return QStringLiteral("01,03,%1,%2,%3,%4").arg(Hex2(start >> 8), Hex2(start), Hex2(count >> 8), Hex2(count));
}

// Rules add up: page 7 of the third generation gets F000/09 and F040/10 from one rule and F068/28
// from the next. A page without a matching rule, such as page 1, gives an empty list.
QStringList QuorvaPPageReads(int pageIndex, const TQuorvaPPollState& state)
{
    QStringList reads;
    for (const TReadRule& rule : PageReadRules)
        if (Matches(rule, pageIndex, state))
            AppendReads(reads, rule.Reads, state);
    return reads;
}

// The first match ends the search, so a rule for certain models must stand before the general one.
// On page 0 of the first generation, model 1 gets its additional input request just because its
// line precedes the AnyModel line.
QStringList QuorvaPCyclicSequence(int pageIndex, const TQuorvaPPollState& state)
{
    QStringList reads;
    for (const TReadRule& rule : CyclicRules) {
        if (Matches(rule, pageIndex, state)) {
            AppendReads(reads, rule.Reads, state);
            break;
        }
    }
    return reads;
}

// On entry step is the index of the request to send, on return that of the next one. With two
// requests and step 0 the calls give the first, the second and the first again, leaving step at 1,
// 2 and 1.
QString QuorvaPTakeCyclic(const QStringList& sequence, int& step, int pageIndex, const TQuorvaPPollState& state)
{
    // An empty sequence gives an empty text and leaves step as it was.
    if (sequence.isEmpty())
        return {};
    // Two models of the middle generation read only the first two blocks of Device Information.
    if (pageIndex == 7 && QuorvaPGeneration(state.Firmware) == qpGen2
        && (state.ModelIndex == 0 || state.ModelIndex == 3) && step > 1)
        step = 5;
    QString command;
    if (step >= 1 && step < sequence.size()) {
        command = sequence.at(step);
    } else {
        // Step 0 comes here as well as a step beyond the end, for instance one left over from a
        // longer sequence.
        command = sequence.first();
        step = 0;
    }
    ++step;
    return command;
}

// The weekday goes out as a seventh register from "3.01", from "2.01" and for model 2 of any
// firmware; the rest get six registers.
QString QuorvaPClockWrite(const QDateTime& now, const QString& firmware, int modelIndex)
{
    if (FirmwareFrom(firmware, "3.01"))
        return QuorvaPClockWriteAt(0x2280, now.date(), now.time(), true);
    return QuorvaPClockWriteAt(0x0184, now.date(), now.time(), FirmwareFrom(firmware, "2.01") || modelIndex == 2);
}

// Words go out in the order year, month, day, hour, minute, second, weekday: 2024-03-05 14:07:09,
// a Tuesday, gives 2024, 3, 5, 14, 7, 9, 2. Date and time must be valid, since an invalid QTime
// returns -1 for its parts, which would become 65535.
QString QuorvaPClockWriteAt(std::uint16_t start, const QDate& date, const QTime& time, bool weekday)
{
    QList<std::uint16_t> words;
    for (int value : { date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second() })
        words += static_cast<std::uint16_t>(value);
    // The remainder turns Sunday into 0 and leaves Monday to Saturday as 1 to 6.
    if (weekday)
        words += static_cast<std::uint16_t>(date.dayOfWeek() % 7); // Qt: 7 is Sunday
    return RegisterWriteRequest(start, words);
}

// The first generation's block at 0x0100 has a length that depends on the model, as in the page
// rules: 0x0D for models 0 and 1, 0x14 for 2. Any other value, an undetected model included, takes
// 0x13.
QStringList QuorvaPFirstReads(const QString& firmware, int detectedModel)
{
    switch (QuorvaPGeneration(firmware)) {
    case qpGen3:
        return { QuorvaPRead(0xF0C0, 6), QuorvaPRead(0x1000, 0x2D), QuorvaPRead(0x1900, 0x11) };
    case qpGen2: {
        QStringList reads { QuorvaPRead(0xF080, 6), QuorvaPRead(0x0100, 0x14) };
        // Register 0x03D0 is asked of models 1 and 2 in this generation, but of model 2 alone in
        // the first.
        if (detectedModel == 1 || detectedModel == 2)
            reads += QuorvaPRead(0x03D0, 2);
        return reads;
    }
    case qpGen1:
        break;
    }
    QStringList reads;
    if (detectedModel == 0 || detectedModel == 1)
        reads += QuorvaPRead(0x0100, 0x0D);
    else if (detectedModel == 2)
        reads += QuorvaPRead(0x0100, 0x14);
    else
        reads += QuorvaPRead(0x0100, 0x13);
    if (detectedModel == 2)
        reads += QuorvaPRead(0x03D0, 2);
    return reads;
}

// Models 0 and 3 are excluded by number, so any other value gives true from "3.01" on.
bool QuorvaPSecondSpectrumBlock(const QString& firmware, int detectedModel)
{
    return FirmwareFrom(firmware, "3.01") && detectedModel != 0 && detectedModel != 3;
}

// Requests are added in a fixed order, with one request where two items share a block. An item the
// model or firmware does not offer is passed over, so the list can be empty even when items are
// selected.
QStringList QuorvaPMonitoringReads(const std::array<bool, 11>& logItems, const QString& firmware, int modelIndex)
{
    // The log items serve as indexes into logItems, so the array size has to follow when an item
    // is added.
    static_assert(LogItemCount == 11);
    const auto item = [&](TLogItem i) { return logItems[static_cast<std::size_t>(i)]; };
    const bool fw2 = FirmwareFrom(firmware, "2.01");
    const bool p3p4p5 = modelIndex >= 0 && modelIndex <= 2;
    QStringList reads;
    if (FirmwareFrom(firmware, "3.01")) {
        // Real-time and demand floats come in the same block, so either item asks for it, once.
        if (item(liRealTime) || item(liDemand))
            reads += QuorvaPRead(0x2180, 0x62);
        if (item(liEnergy))
            reads += QuorvaPRead(0x2080, 0x54);
        // All three blocks are needed, as the decoder marks the TOU group after the third.
        if (item(liTouEnergy) && modelIndex == 2)
            reads += { QuorvaPRead(0x3500, 0x50), QuorvaPRead(0x3550, 0x50), QuorvaPRead(0x35A0, 0x50) };
        // Both items need the block at 0x2160; the counter additionally needs the input states,
        // Modbus function 2 for four inputs.
        if ((item(liCounter) || item(liPulseInput)) && p3p4p5) {
            if (item(liCounter))
                reads += QStringLiteral("01,02,00,00,00,04");
            reads += QuorvaPRead(0x2160, 0x08);
        }
        if (item(liThd) && p3p4p5)
            reads += QuorvaPRead(0x23C0, 0x21);
        // Three voltage and four current phases, each 0x3E = 62 registers for orders 2 to 63. The
        // starts are 0x3E apart, so the blocks adjoin.
        if (item(liHarmonics) && p3p4p5)
            for (std::uint16_t start : { 0x23E1, 0x241F, 0x245D, 0x249B, 0x24D9, 0x2517, 0x2555 })
                reads += QuorvaPRead(start, 0x3E);
        if (item(liPhaseAngle) && p3p4p5)
            reads += QuorvaPRead(0x238C, 0x05);
        return reads;
    }
    if (item(liRealTime) || item(liDemand))
        reads += QuorvaPRead(0x0130, 0x25);
    // Model 3 gets the short block alone; an index outside 0 to 3 gets no energy reads.
    if (item(liEnergy) && (p3p4p5 || modelIndex == 3)) {
        reads += QuorvaPRead(0x0156, 0x0A);
        // The second block needs "2.01", except on model 2, which is asked for it with any
        // firmware.
        if (p3p4p5 && (fw2 || modelIndex == 2))
            reads += QuorvaPRead(0x0160, 0x1E);
    }
    if (item(liTouEnergy) && modelIndex == 2)
        reads += QuorvaPRead(0x0200, 0x32);
    // Model 1 takes part from "2.01", model 2 with any firmware.
    if ((item(liCounter) || item(liPulseInput)) && ((modelIndex == 1 && fw2) || modelIndex == 2)) {
        if (item(liCounter))
            reads += QStringLiteral("01,02,00,00,00,04");
        reads += QuorvaPRead(0x03A0, 0x08);
    }
    // Model 2 qualifies from "2.01" only, whereas models 0 and 1 do so with any older firmware
    // too.
    const bool harmonics = modelIndex == 0 || modelIndex == 1 || (modelIndex == 2 && fw2);
    if (item(liThd) && harmonics)
        reads += QuorvaPRead(0x0400, 0x06);
    if (item(liHarmonics) && harmonics) {
        // Each pair shares one register: 0x0406 with 0x5B registers ends at 0x0460, where the
        // second read starts. The last branch is left for model 0, since below "2.01" model 2 does
        // not get this far.
        if (fw2)
            reads += { QuorvaPRead(0x0406, 0x5B), QuorvaPRead(0x0460, 0x5A) };
        else if (modelIndex == 1)
            reads += { QuorvaPRead(0x0406, 0x49), QuorvaPRead(0x044E, 0x48) };
        else
            reads += { QuorvaPRead(0x0406, 0x2B), QuorvaPRead(0x0430, 0x2A) };
    }
    return reads;
}
