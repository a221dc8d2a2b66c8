/*
 * Decides which requests a device page sends to the meter, given its firmware and model, and
 * builds their hex texts. Two constant tables drive this: PageReadRules for the reads on entering
 * a page, where each matching rule adds its reads, and CyclicRules for the repeated reads, where
 * the first match supplies the whole sequence. AppendReads expands a rule's short notation into
 * request texts, and QuorvaKTakeCyclic hands out a sequence one request at a time, with the
 * position kept by the caller. The remaining functions build single requests or tell what a model
 * or firmware offers. Nothing is sent or stored here.
 */
#include "glbQuorvaKReads.h"

#include "glbMain.h"

#include <initializer_list>

namespace {

bool From(const TQuorvaKPollState& s, const char* gate)
{
    return FirmwareFrom(s.Firmware, gate);
}

// Current Month and Prior Month TOU pages: the firmware lines that hold the extended TOU layout.
bool ExtendedTou(const TQuorvaKPollState& s)
{
    if (!From(s, "2.35"))
        return false;
    // Together the three tests leave "2.35" to below "3.01", "3.15" to below "3.20", and "3.30"
    // onwards. "3.10" fails here, "3.25" fails at the next test, and "3.17" passes them all.
    if (From(s, "3.01") && !From(s, "3.15"))
        return false;
    if (From(s, "3.20") && !From(s, "3.30"))
        return false;
    return true;
}

using TCondition = bool (*)(const TQuorvaKPollState&);

// One line of a read table: on these pages and when the condition holds, these requests.
// Requests are written "SSSS/CC" for a register read, "@GEN" for the General block reads, or
// as a literal hex text.
struct TReadRule {
    // The 64 bits limit a page index to 0-63.
    std::uint64_t Pages; // one bit per page index
    // A plain function pointer, so a lambda in the tables cannot capture anything; all it may
    // depend on comes in through the state.
    TCondition When;
    // Several requests are separated by spaces, so a literal hex text must not contain one. Start
    // and count are both hex: "4000/48" asks for 72 registers.
    const char* Reads;
};

// For rules that depend on the page alone. In CyclicRules it also serves as the fallback, and then
// has to stand behind the page's conditional rules, which it would otherwise hide.
bool Always(const TQuorvaKPollState&)
{
    return true;
}

// Appends the requests in the order of their tokens and leaves what `out` already holds, so
// several rules can add to one list.
void AppendReads(QStringList& out, const char* reads, const TQuorvaKPollState& state)
{
    const auto tokens = QString::fromLatin1(reads).split(' ', Qt::SkipEmptyParts);
    for (const QString& token : tokens) {
        // The block reads differ by firmware, so this token is expanded from the state and not
        // from the table text.
        if (token == "@GEN") {
            out += QuorvaKGeneralBlockReads(state.Firmware);
        } else if (token.contains(',')) {
            // The comma marks a complete request, used for what the short form cannot express:
            // another function, such as 01 or 02, or another address field, such as fe.
            out += token;
        } else {
            // "4381/18" becomes "01,03,43,81,00,18". A token without a slash has no second part to
            // take the count from, so each register read in the tables needs both halves.
            const auto parts = token.split('/');
            out += QuorvaKRead(static_cast<std::uint16_t>(parts.at(0).toUInt(nullptr, 16)),
                static_cast<std::uint16_t>(parts.at(1).toUInt(nullptr, 16)));
        }
    }
}

// Page n sets bit n, so { 0, 39 } gives a mask with bits 0 and 39. The 1 has to be 64 bits wide,
// as shifting a plain int by 39 is undefined.
constexpr std::uint64_t Pages(std::initializer_list<int> pages)
{
    std::uint64_t mask = 0;
    for (int p : pages)
        mask |= std::uint64_t { 1 } << p;
    return mask;
}

bool Contains(std::uint64_t pages, int page)
{
    // The range is tested before the shift, because shifting by a negative number or by 64 and
    // more is undefined. A page index of -1 simply matches no rule.
    return page >= 0 && page < 64 && (pages >> page & 1) != 0;
}

// Reads on page entry: every rule that matches adds its reads, in table order.
const TReadRule PageReadRules[] = {
    { Pages({ 0, 39 }), Always, "@GEN" },
    { Pages({ 0, 39 }), [](const TQuorvaKPollState& s) { return From(s, "3.01"); }, "101D/03" },
    { Pages({ 0, 39 }), [](const TQuorvaKPollState& s) { return !From(s, "3.01"); }, "101D/01" },
    { Pages({ 1, 2, 3, 7, 8, 11, 13, 37 }), Always, "@GEN" },
    { Pages({ 9, 10 }), Always, "1000/1D" },
    { Pages({ 9, 10 }), [](const TQuorvaKPollState& s) { return From(s, "A.01"); }, "1022/0B F009/2E" },
    { Pages({ 9, 10 }), Always, "102E/0A 109E/28" },
    { Pages({ 14 }), Always, "@GEN 1100/02 1102/75 11C0/02 11C2/75 1280/02 1282/75" },
    { Pages({ 16 }), Always, "F000/09 F112/03 F040/10" },
    // General settings: three layouts by firmware and model.
    { Pages({ 17 }), [](const TQuorvaKPollState& s) { return From(s, "3.01"); },
        "0FFD/03 @GEN 101D/03 102F/04 1038/01" },
    { Pages({ 17 }), [](const TQuorvaKPollState& s) { return From(s, "3.60"); }, "1020/01" },
    { Pages({ 17 }), [](const TQuorvaKPollState& s) { return From(s, "3.67"); }, "102C/02" },
    { Pages({ 17 }), [](const TQuorvaKPollState& s) { return From(s, "A.01"); }, "1680/06" },
    { Pages({ 17 }),
        [](const TQuorvaKPollState& s) { return !From(s, "3.01") && (s.ModelIndex == 2 || s.ModelIndex == 3); },
        "0FFF/01 1000/1D 101D/01 102F/01 1030/01" },
    { Pages({ 17 }),
        [](const TQuorvaKPollState& s) { return !From(s, "3.01") && s.ModelIndex == 1 && From(s, "2.10"); },
        "0FFF/01 1030/01" },
    { Pages({ 17 }), [](const TQuorvaKPollState& s) { return !From(s, "3.01") && s.ModelIndex == 1; },
        "1000/1D 101D/01" },
    { Pages({ 17 }),
        [](const TQuorvaKPollState& s) { return !From(s, "3.01") && s.ModelIndex == 1 && From(s, "2.01"); },
        "102F/01" },
    { Pages({ 17 }),
        [](const TQuorvaKPollState& s) { return !From(s, "3.01") && (s.ModelIndex == 0 || s.ModelIndex == 4); },
        "1000/1D 101D/01" },
    { Pages({ 17 }),
        [](const TQuorvaKPollState& s) {
            // Adds to the rule before it, which covers the same models without the "2.01" limit.
            // Model 4 at "2.05" reads 1000/1D, 101D/01 and 102F/01; at "1.50" it reads the first
            // two.
            return !From(s, "3.01") && (s.ModelIndex == 0 || s.ModelIndex == 4) && From(s, "2.01");
        },
        "102F/01" },
    { Pages({ 18 }), Always, "109E/28" },
    { Pages({ 18 }), [](const TQuorvaKPollState& s) { return From(s, "3.01"); }, "10D0/24" },
    { Pages({ 18 }), [](const TQuorvaKPollState& s) { return From(s, "A.01"); }, "10C6/03" },
    { Pages({ 18 }), Always, "102E/0A F200/03" },
    { Pages({ 19, 28 }), Always, "109E/28" },
    { Pages({ 20 }), Always, "1046/58" },
    { Pages({ 21 }), Always, "0102/0D" },
    { Pages({ 21 }), [](const TQuorvaKPollState& s) { return From(s, "2.01") && s.NetworkConnection; },
        "fe,03,f0,60,00,03" },
    { Pages({ 22 }), Always, "0200/0F 020F/07 0216/4B" },
    { Pages({ 22 }),
        [](const TQuorvaKPollState& s) { return !From(s, "3.15") || (From(s, "3.20") && !From(s, "3.31")); },
        "0261/3F" },
    { Pages({ 22 }),
        [](const TQuorvaKPollState& s) { return !(!From(s, "3.15") || (From(s, "3.20") && !From(s, "3.31"))); },
        "0261/49" },
    { Pages({ 23 }), Always, "1100/02 1102/75 11B2/08" },
    { Pages({ 24 }), Always, "1100/02 11C0/02 11C2/75 1272/08" },
    { Pages({ 25 }), Always, "1100/02 11C0/02 1280/02 1282/75 1332/08" },
    { Pages({ 26 }), Always,
        "7700/18 7800/0F 7820/24 7844/2B 786E/2A 7898/2B 78C2/2A 78EC/2B 7916/2A 7940/2B 796A/2A 7994/2B 79BE/2A "
        "79E8/2B 7A12/2A 7A3C/2B 7A66/2A 7A90/2E 7ABD/2D" },
    { Pages({ 26 }), [](const TQuorvaKPollState& s) { return From(s, "3.50"); }, "7F00/61" },
    { Pages({ 27 }), Always,
        "7AEA/03 7B00/5D 7B5C/5C 7BB8/5D 7C14/5C 7C70/5D 7CCC/5C 7D28/5D 7D84/5C 7DE0/5D 7E3C/5C F700/64 F764/32" },
    { Pages({ 29 }), Always, "102E/0A" },
    { Pages({ 30 }), [](const TQuorvaKPollState& s) { return From(s, "A.01"); }, "8001/0D" },
    { Pages({ 32 }), Always, "8001/0D" },
    { Pages({ 33 }), Always, "0400/14" },
    { Pages({ 34 }), Always, "6B00/21" },
    { Pages({ 35 }), Always, "1500/02 1502/75 15B2/08" },
    { Pages({ 36 }), Always, "@GEN 1500/02 1502/75" },
    { Pages({ 38 }), Always, "1000/1D 1022/0B 1680/06" },
    { Pages({ 40 }), Always, "102E/0A 9200/03" },
};

// Cyclic sequences: the first rule that matches the page gives the whole sequence.
const TReadRule CyclicRules[] = {
    { Pages({ 0 }), [](const TQuorvaKPollState& s) { return !From(s, "1.40"); }, "4000/48 4381/18" },
    { Pages({ 0 }), Always, "4000/48 4600/06 4381/18" },
    { Pages({ 39 }), [](const TQuorvaKPollState& s) { return s.FastSamplingPeriod == 0; }, "3000/3C" },
    { Pages({ 39 }), Always, "3400/1E" },
    { Pages({ 1 }), [](const TQuorvaKPollState& s) { return !From(s, "3.02"); }, "4048/12 4048/12 4349/38" },
    { Pages({ 1 }), Always, "4048/12 4620/1E 4349/38" },
    { Pages({ 2 }), ExtendedTou, "7200/34 7300/32 7500/60 7560/40" },
    { Pages({ 2 }), Always, "7200/34 7500/60 7560/40" },
    { Pages({ 3 }), [](const TQuorvaKPollState& s) { return !ExtendedTou(s); }, "7232/32" },
    { Pages({ 3 }), [](const TQuorvaKPollState& s) { return !From(s, "3.50"); }, "7232/32 7332/32" },
    { Pages({ 3 }), Always, "7232/32 7332/32 7600/60 7660/40" },
    { Pages({ 4 }), Always, "405A/08 4062/66 40C8/63" },
    { Pages({ 5 }), [](const TQuorvaKPollState& s) { return s.ModelIndex == 0 && !From(s, "3.01"); }, "4062/66" },
    { Pages({ 5 }), Always, "4062/66 4500/60" },
    { Pages({ 6 }), [](const TQuorvaKPollState& s) { return s.ModelIndex == 0 && !From(s, "3.01"); }, "40C8/63" },
    { Pages({ 6 }), Always, "40C8/63 4560/60" },
    { Pages({ 7 }), Always, "403C/04 4294/0C" },
    { Pages({ 8 }), Always, "42A0/09" },
    { Pages({ 9, 10 }), [](const TQuorvaKPollState& s) { return !From(s, "A.01"); },
        "01,01,00,00,00,08 01,02,00,00,00,1C 4381/18 4349/38" },
    { Pages({ 9, 10 }), Always, "01,01,00,00,00,0A 01,02,00,00,00,1C 4381/18 4349/38 9000/05" },
    { Pages({ 11 }), [](const TQuorvaKPollState& s) { return !From(s, "1.40"); }, "4136/5B 4191/54 41E5/5B 4240/54" },
    { Pages({ 11 }), Always, "4136/5B 4191/54 41E5/5B 4240/54 4606/15" },
    { Pages({ 12 }), Always, "102E/0A 4399/50 43E9/51" },
    { Pages({ 13 }), Always, "102E/0A 42A9/51 42F9/50" },
    { Pages({ 14 }), Always, "6000/04 6100/0C 6200/0C 6300/0C" },
    { Pages({ 36 }), Always, "6400/04 6500/0C" },
    // System Status: the clock block with the weekday from "2.10" except on the Quorva K.
    { Pages({ 15 }), [](const TQuorvaKPollState& s) { return From(s, "2.10") && s.ModelIndex != 0 && From(s, "3.01"); },
        "103F/07 102E/0A 101D/03 FF00/01" },
    { Pages({ 15 }), [](const TQuorvaKPollState& s) { return From(s, "2.10") && s.ModelIndex != 0; },
        "103F/07 102E/0A 102E/0A FF00/01" },
    { Pages({ 15 }), [](const TQuorvaKPollState& s) { return From(s, "3.01"); }, "1040/06 102E/0A 101D/03 FF00/01" },
    { Pages({ 15 }), Always, "1040/06 102E/0A 102E/0A FF00/01" },
    { Pages({ 16 }), [](const TQuorvaKPollState& s) { return From(s, "A.01"); }, "F009/2E" },
    { Pages({ 16 }), Always, "F009/20" },
    { Pages({ 30 }), [](const TQuorvaKPollState& s) { return From(s, "A.01"); }, "8F02/02" },
    { Pages({ 30 }), [](const TQuorvaKPollState& s) { return From(s, "3.01"); }, "8E02/02" },
    { Pages({ 30 }), Always, "801E/01" },
    { Pages({ 31 }), Always, "8CFD/01" },
    { Pages({ 37 }), Always,
        "6E00/3F 6E3E/3E 6E7C/3F 6EBA/3E 6EF8/3F 6F36/3E 6F74/3F 6FB2/3E 6FF0/3F 702E/3E 706C/3F 70AA/3E" },
    { Pages({ 38 }), Always, "4080/0C 6D01/01" },
    { Pages({ 40 }), Always, "9100/07 9203/01 9400/07 9204/5A 925E/5B 92B8/5A" },
};

} // namespace

// The fields are address 01, function 03, start and number of registers: (0x0261, 73) gives
// "01,03,02,61,00,49". Modbus allows at most 125 registers in one such read; the largest count in
// the tables is 75 hex, which is 117.
QString QuorvaKRead(std::uint16_t start, std::uint16_t count)
{
    return "01,03" + WordHexFields(start) + WordHexFields(count);
}

// Also stands behind the "@GEN" token of the page table, so a read added here reaches each page
// whose rule uses that token.
QStringList QuorvaKGeneralBlockReads(const QString& firmware)
{
    QStringList reads { QuorvaKRead(0x1000, 0x1D) };
    if (FirmwareFrom(firmware, "A.01"))
        reads += QuorvaKRead(0x1022, 0x0B);
    return reads;
}

// Rules add up, so a page may draw on several of them. Page 22 at "3.31" gets 0200/0F, 020F/07 and
// 0216/4B from one rule and 0261/49 from another. A page without a matching rule gives an empty
// list.
QStringList QuorvaKPageReads(int pageIndex, const TQuorvaKPollState& state)
{
    QStringList reads;
    for (const TReadRule& rule : PageReadRules)
        if (Contains(rule.Pages, pageIndex) && rule.When(state))
            AppendReads(reads, rule.Reads, state);
    return reads;
}

// Table order decides between rules of the same page. Page 3 at "2.40" passes over the first rule,
// since the extended layout applies, and takes "7232/32 7332/32" from the second; at "3.60" it
// falls through to the third with four reads.
QStringList QuorvaKCyclicSequence(int pageIndex, const TQuorvaKPollState& state)
{
    QStringList reads;
    for (const TReadRule& rule : CyclicRules) {
        if (Contains(rule.Pages, pageIndex) && rule.When(state)) {
            // A read that a rule names twice, such as 4048/12 on page 1 below "3.02", is kept
            // twice and takes two steps of the sequence.
            AppendReads(reads, rule.Reads, state);
            // Without the break, later rules of the page would be added as well: page 0 below
            // "1.40" would also get the fallback's reads, among them 4600/06.
            break;
        }
    }
    return reads;
}

// `step` is the index of the next request and belongs to the caller, who passes it back unchanged.
// With three requests and step 0, the calls return numbers 0, 1, 2 and then 0 again, leaving step
// at 1, 2, 3 and 1.
QString QuorvaKTakeCyclic(const QStringList& sequence, int& step)
{
    // An empty sequence gives an empty request and leaves `step` as it was.
    if (sequence.isEmpty())
        return {};
    QString request;
    // Any step outside the list starts again at the first request. This covers the normal end of a
    // round, and also a step left over from a longer sequence or a negative one.
    if (step >= 1 && step <= sequence.size() - 1) {
        request = sequence.at(step);
    } else {
        request = sequence.at(0);
        // Needed before the increment: a step of 3 in a list of three would otherwise grow to 4
        // and stay out of range, repeating the first request forever.
        step = 0;
    }
    ++step;
    return request;
}

// Date and time both come from the one `now`, so the parts belong to the same moment even around
// midnight.
QString QuorvaKClockWrite(const QDateTime& now, const QString& firmware, int modelIndex)
{
    const QDate date = now.date();
    const QTime time = now.time();
    QString text;
    // The longer form starts one register earlier, at 103F, with the weekday in front: seven
    // registers and 14 bytes instead of six and 12. The condition matches the page 15 rules that
    // read the clock from 103F, so the two should stay alike. Qt counts Monday as 1 to Sunday as
    // 7, and % 7 turns Sunday into 0.
    if (FirmwareFrom(firmware, "2.10") && modelIndex != 0)
        text = "01,10,10,3F,00,07,0E" + WordHexFields(static_cast<std::uint16_t>(date.dayOfWeek() % 7));
    else
        text = "01,10,10,40,00,06,0C";
    // The order is that of the clock registers from 1040 on. Each value takes a whole register,
    // the year in full: 2025 is written as 07,E9.
    for (int value : { date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second() })
        text += WordHexFields(static_cast<std::uint16_t>(value));
    return text;
}

// A firmware that passes neither gate gets four reads, one that passes both gets seven. The
// 1000/1D and 1022/0B pair repeats what QuorvaKGeneralBlockReads returns, so a change to those
// blocks concerns both functions.
QStringList QuorvaKIdentificationFollowUps(const QString& firmware)
{
    QStringList reads;
    if (FirmwareFrom(firmware, "3.01"))
        reads << QuorvaKRead(0xF1F0, 0x02) << QuorvaKRead(0xF112, 0x01);
    reads << QuorvaKRead(0x1000, 0x1D);
    if (FirmwareFrom(firmware, "A.01"))
        reads << QuorvaKRead(0x1022, 0x0B);
    reads << QuorvaKRead(0x101D, 0x01) << QuorvaKRead(0x102E, 0x0A) << QuorvaKRead(0x109E, 0x28);
    return reads;
}

// Model 0 has none, and an index outside 0-4 is answered with false as well.
bool QuorvaKHasDataLogs(int modelIndex)
{
    return modelIndex >= 1 && modelIndex <= 4;
}

// Needs both a model with data logs and firmware from "A.01"; model 0 is refused whatever its
// firmware.
bool QuorvaKHasDataLog4(int modelIndex, const QString& firmware)
{
    return QuorvaKHasDataLogs(modelIndex) && FirmwareFrom(firmware, "A.01");
}

// These are the models for which monitoring also takes TOU energy.
bool QuorvaKHasTou(int modelIndex)
{
    return modelIndex == 2 || modelIndex == 4;
}

// Model 4 is the one model that passes this test as well as the TOU test.
bool QuorvaKHasWaveformSettings(int modelIndex)
{
    return modelIndex == 3 || modelIndex == 4;
}

// `block` is the start register. The block at 7200 is read with 52 registers, two more than the 50
// used for any other start, in line with 7232/32, 7300/32 and 7332/32 in the cyclic table. The
// start itself is not checked.
QString QuorvaKTouEnergyRead(std::uint16_t block)
{
    return QuorvaKRead(block, block == 0x7200 ? 0x34 : 0x32);
}

// The same read as the 7500/60 entry in the page 2 sequences.
QString QuorvaKTouDemandRead()
{
    return QuorvaKRead(0x7500, 0x60);
}

// The last field counts coils, not registers: ten from "A.01", else eight. The page 9 and 10
// sequences hold the same two texts.
QString QuorvaKRelayCoilRead(const QString& firmware)
{
    return FirmwareFrom(firmware, "A.01") ? QStringLiteral("01,01,00,00,00,0A") : QStringLiteral("01,01,00,00,00,08");
}

// Covers 102E to 1037, the block that the tables write as 102E/0A.
QString QuorvaKStatusBlockRead()
{
    return QuorvaKRead(0x102E, 0x0A);
}

// True from "3.15" to below "3.20" and again from "3.30". The second range starts one step before
// that of the long mail form: "3.30" passes here but not in QuorvaKLongMailForm.
bool QuorvaKHasDeviceNameBlock(const QString& firmware)
{
    return FirmwareFrom(firmware, "3.15") && !(FirmwareFrom(firmware, "3.20") && !FirmwareFrom(firmware, "3.30"));
}

// Asks for 16 registers without looking at the firmware, so QuorvaKHasDeviceNameBlock is the test
// to make first.
QString QuorvaKDeviceNameRead()
{
    return QuorvaKRead(0xF050, 0x10);
}
