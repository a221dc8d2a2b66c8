/*
 * Checks how a page number, a firmware text and a model index become the comma-separated hex
 * request texts sent to the meter, and which settings groups a model has. Expected reads are
 * written in a short notation that Reads expands, and State packs the inputs that page reads and
 * cyclic sequences share. Lists are compared with order and repeats included, so moving a read
 * fails a row just as dropping one does. Cyclic sequences are then stepped through one read at a
 * time with a counter that the caller holds. The clock write, the reads that follow identification
 * and the model capabilities are checked separately.
 */
#include "glbQuorvaKReads.h"

#include "TestUtil.h"

#include <gtest/gtest.h>

namespace {

// The register-read notation "1000/1D" of the meter's register map, expanded to hex texts.
QStringList Reads(const QString& notation)
{
    // Each token gives one request: "1000/1D" splits into start 1000 and count 1D and becomes
    // "01,03,10,00,00,1D", that is device 1, function 3, start register, register count.
    QStringList out;
    // Skipping empty parts makes "" an empty list, which the rows for pages without reads depend
    // on. Otherwise the one empty token would be padded to "01,03,00,00,00,00" and those rows
    // would expect a request.
    for (const QString& token : notation.split(' ', Qt::SkipEmptyParts)) {
        // A token with a comma is already a full request and is taken as it stands. This lets a
        // row hold other functions or devices, such as "01,01,00,00,00,08", and keeps the lower
        // case of "fe,03,f0,60,00,03", which matters because the comparison is case-sensitive.
        if (token.contains(',')) {
            out += token;
            continue;
        }
        // The padding fills short numbers but does not cut long ones, and the high byte of the
        // count is fixed at 00 below. A count in this notation must therefore fit two hex digits.
        const QString start = token.section('/', 0, 0).toUpper().rightJustified(4, '0');
        const QString count = token.section('/', 1, 1).toUpper().rightJustified(2, '0');
        out += QStringLiteral("01,03,%1,%2,00,%3").arg(start.left(2), start.mid(2), count);
    }
    return out;
}

// Sets just the inputs that the tables vary. Other fields, such as FastSamplingPeriod, keep what
// the struct gives them, and the first check of page 39 relies on that.
TQuorvaKPollState State(const QString& firmware, int model = 1, bool network = false)
{
    TQuorvaKPollState s;
    s.Firmware = firmware;
    s.ModelIndex = model;
    s.NetworkConnection = network;
    return s;
}

// The gate is inclusive, since "3.01" passes "3.01". An empty firmware sorts before any gate text,
// so a meter whose firmware is not known yet gets the reads of the oldest one.
TEST(QuorvaKReads, ReadTextsAndFirmwareGatesArePlainStrings)
{
    EXPECT_EQ(QuorvaKRead(0x1000, 0x1D), "01,03,10,00,00,1D");
    EXPECT_EQ(QuorvaKRead(0xF1F0, 2), "01,03,F1,F0,00,02");

    struct Case {
        const char* Firmware;
        const char* Gate;
        bool From;
    } cases[] = {
        { "A.01", "3.67", true }, { "3.67", "A.01", false }, { "3.01", "3.01", true }, { "3.00", "3.01", false },
        { "", "1.40", false }, { "2.9 ", "2.10", true }, // string order, not numeric
        { "@.01", "3.67", true }, // a CR meter with a leading 0 still sorts above the digits
    };
    for (const Case& c : cases)
        EXPECT_EQ(FirmwareFrom(c.Firmware, c.Gate), c.From) << c.Firmware << " vs " << c.Gate;
}

// Shared by the page and cyclic tables. Expected is in the notation of Reads, and an empty text
// there means that no request at all may come back.
struct PageCase {
    int Page;
    const char* Firmware;
    int Model;
    bool Network;
    const char* Expected;
};

// Covers the reads made for a page, including that pages without any, and numbers outside the
// range such as -1 and 41, give an empty list.
TEST(QuorvaKReads, PageReadsPerPageAndFirmware)
{
    // Neighbouring rows bracket a gate: page 0 reads one register at 101D with 3.00 and three with
    // 3.01. Not every gate is a single threshold. On page 22 the read at 0261 is 3F long at 3.14,
    // 49 at 3.15, 3F again at 3.20 and 49 at 3.31, so a new firmware range needs rows on both
    // sides. The extra request of page 21 needs both a network connection and firmware 2.01.
    const PageCase cases[] = {
        { 0, "3.00", 0, false, "1000/1D 101D/01" },
        { 0, "3.01", 0, false, "1000/1D 101D/03" },
        { 39, "A.01", 4, false, "1000/1D 1022/0B 101D/03" },
        { 1, "3.67", 0, false, "1000/1D" },
        { 37, "A.01", 1, false, "1000/1D 1022/0B" },
        { 9, "3.67", 1, false, "1000/1D 102E/0A 109E/28" },
        { 10, "A.01", 1, false, "1000/1D 1022/0B F009/2E 102E/0A 109E/28" },
        { 14, "A.01", 1, false, "1000/1D 1022/0B 1100/02 1102/75 11C0/02 11C2/75 1280/02 1282/75" },
        { 16, "", 0, false, "F000/09 F112/03 F040/10" },
        { 17, "3.01", 0, false, "0FFD/03 1000/1D 101D/03 102F/04 1038/01" },
        { 17, "3.60", 0, false, "0FFD/03 1000/1D 101D/03 102F/04 1038/01 1020/01" },
        { 17, "3.67", 0, false, "0FFD/03 1000/1D 101D/03 102F/04 1038/01 1020/01 102C/02" },
        { 17, "A.01", 4, false, "0FFD/03 1000/1D 1022/0B 101D/03 102F/04 1038/01 1020/01 102C/02 1680/06" },
        { 17, "2.50", 2, false, "0FFF/01 1000/1D 101D/01 102F/01 1030/01" },
        { 17, "1.00", 3, false, "0FFF/01 1000/1D 101D/01 102F/01 1030/01" },
        { 17, "2.10", 1, false, "0FFF/01 1030/01 1000/1D 101D/01 102F/01" },
        { 17, "2.05", 1, false, "1000/1D 101D/01 102F/01" },
        { 17, "1.50", 1, false, "1000/1D 101D/01" },
        { 17, "2.01", 0, false, "1000/1D 101D/01 102F/01" },
        { 17, "2.00", 4, false, "1000/1D 101D/01" },
        { 18, "3.00", 1, false, "109E/28 102E/0A F200/03" },
        { 18, "3.01", 1, false, "109E/28 10D0/24 102E/0A F200/03" },
        { 18, "A.01", 1, false, "109E/28 10D0/24 10C6/03 102E/0A F200/03" },
        { 19, "A.01", 1, false, "109E/28" },
        { 20, "3.01", 1, false, "1046/58" },
        { 21, "2.01", 1, true, "0102/0D fe,03,f0,60,00,03" },
        { 21, "2.01", 1, false, "0102/0D" },
        { 21, "2.00", 1, true, "0102/0D" },
        { 22, "3.14", 1, false, "0200/0F 020F/07 0216/4B 0261/3F" },
        { 22, "3.15", 1, false, "0200/0F 020F/07 0216/4B 0261/49" },
        { 22, "3.20", 1, false, "0200/0F 020F/07 0216/4B 0261/3F" },
        { 22, "3.31", 1, false, "0200/0F 020F/07 0216/4B 0261/49" },
        { 23, "3.01", 1, false, "1100/02 1102/75 11B2/08" },
        { 24, "3.01", 1, false, "1100/02 11C0/02 11C2/75 1272/08" },
        { 25, "3.01", 1, false, "1100/02 11C0/02 1280/02 1282/75 1332/08" },
        { 26, "3.49", 2, false,
            "7700/18 7800/0F 7820/24 7844/2B 786E/2A 7898/2B 78C2/2A 78EC/2B 7916/2A 7940/2B 796A/2A 7994/2B 79BE/2A "
            "79E8/2B 7A12/2A 7A3C/2B 7A66/2A 7A90/2E 7ABD/2D" },
        { 26, "3.50", 2, false,
            "7700/18 7800/0F 7820/24 7844/2B 786E/2A 7898/2B 78C2/2A 78EC/2B 7916/2A 7940/2B 796A/2A 7994/2B 79BE/2A "
            "79E8/2B 7A12/2A 7A3C/2B 7A66/2A 7A90/2E 7ABD/2D 7F00/61" },
        { 27, "3.01", 2, false,
            "7AEA/03 7B00/5D 7B5C/5C 7BB8/5D 7C14/5C 7C70/5D 7CCC/5C 7D28/5D 7D84/5C 7DE0/5D 7E3C/5C F700/64 F764/32" },
        { 28, "3.01", 1, false, "109E/28" },
        { 29, "3.01", 1, false, "102E/0A" },
        { 30, "3.67", 3, false, "" },
        { 30, "A.01", 3, false, "8001/0D" },
        { 32, "3.01", 3, false, "8001/0D" },
        { 33, "3.01", 1, false, "0400/14" },
        { 34, "3.01", 1, false, "6B00/21" },
        { 35, "A.01", 1, false, "1500/02 1502/75 15B2/08" },
        { 36, "A.01", 1, false, "1000/1D 1022/0B 1500/02 1502/75" },
        { 38, "3.01", 1, false, "1000/1D 1022/0B 1680/06" },
        { 40, "3.01", 1, false, "102E/0A 9200/03" },
        { 4, "A.01", 1, false, "" },
        { 5, "A.01", 1, false, "" },
        { 6, "A.01", 1, false, "" },
        { 12, "A.01", 1, false, "" },
        { 15, "A.01", 1, false, "" },
        { 31, "A.01", 1, false, "" },
        { -1, "A.01", 1, false, "" },
        { 41, "A.01", 1, false, "" },
    };
    // EXPECT lets the loop go on after a mismatch, so one run reports all failing rows, and the
    // message identifies the row by its inputs.
    for (const PageCase& c : cases)
        EXPECT_EQ(QuorvaKPageReads(c.Page, State(c.Firmware, c.Model, c.Network)), Reads(c.Expected))
            << "page " << c.Page << " firmware " << c.Firmware << " model " << c.Model;
}

// Covers the reads repeated while a page is shown; settings pages such as 17 and 35 have none.
TEST(QuorvaKReads, CyclicSequencesPerPageAndFirmware)
{
    // Repeats are intended. Page 1 sends 4048/12 twice at 3.01, and from 3.02 the second slot
    // holds 4620/1E, so the rotation is three steps long either way. Some gates add a read, as
    // 4600/06 on page 0 from 1.40, while others replace one: page 30 goes from 801E/01 to 8E02/02
    // to 8F02/02. The read at 7300 on page 2 comes and goes with the firmware: present at 2.35,
    // absent at 3.01, back at 3.15.
    const PageCase cases[] = {
        { 0, "1.39", 0, false, "4000/48 4381/18" },
        { 0, "1.40", 0, false, "4000/48 4600/06 4381/18" },
        { 1, "3.01", 0, false, "4048/12 4048/12 4349/38" },
        { 1, "3.02", 0, false, "4048/12 4620/1E 4349/38" },
        { 2, "2.34", 2, false, "7200/34 7500/60 7560/40" },
        { 2, "2.35", 2, false, "7200/34 7300/32 7500/60 7560/40" },
        { 2, "3.01", 2, false, "7200/34 7500/60 7560/40" },
        { 2, "3.15", 2, false, "7200/34 7300/32 7500/60 7560/40" },
        { 2, "3.20", 2, false, "7200/34 7500/60 7560/40" },
        { 2, "3.30", 2, false, "7200/34 7300/32 7500/60 7560/40" },
        { 3, "3.10", 2, false, "7232/32" },
        { 3, "3.40", 2, false, "7232/32 7332/32" },
        { 3, "3.50", 2, false, "7232/32 7332/32 7600/60 7660/40" },
        { 4, "", 0, false, "405A/08 4062/66 40C8/63" },
        { 5, "3.00", 0, false, "4062/66" },
        { 5, "3.00", 1, false, "4062/66 4500/60" },
        { 6, "3.00", 0, false, "40C8/63" },
        { 6, "3.01", 0, false, "40C8/63 4560/60" },
        { 7, "", 0, false, "403C/04 4294/0C" },
        { 8, "", 0, false, "42A0/09" },
        { 9, "3.67", 1, false, "01,01,00,00,00,08 01,02,00,00,00,1C 4381/18 4349/38" },
        { 10, "A.01", 1, false, "01,01,00,00,00,0A 01,02,00,00,00,1C 4381/18 4349/38 9000/05" },
        { 11, "1.39", 0, false, "4136/5B 4191/54 41E5/5B 4240/54" },
        { 11, "1.40", 0, false, "4136/5B 4191/54 41E5/5B 4240/54 4606/15" },
        { 12, "", 0, false, "102E/0A 4399/50 43E9/51" },
        { 13, "", 0, false, "102E/0A 42A9/51 42F9/50" },
        { 14, "", 1, false, "6000/04 6100/0C 6200/0C 6300/0C" },
        { 36, "A.01", 1, false, "6400/04 6500/0C" },
        { 15, "2.10", 0, false, "1040/06 102E/0A 102E/0A FF00/01" },
        { 15, "2.10", 1, false, "103F/07 102E/0A 102E/0A FF00/01" },
        { 15, "3.01", 0, false, "1040/06 102E/0A 101D/03 FF00/01" },
        { 15, "3.01", 2, false, "103F/07 102E/0A 101D/03 FF00/01" },
        { 16, "3.67", 0, false, "F009/20" },
        { 16, "A.01", 4, false, "F009/2E" },
        { 30, "3.00", 3, false, "801E/01" },
        { 30, "3.01", 3, false, "8E02/02" },
        { 30, "A.01", 3, false, "8F02/02" },
        { 31, "", 0, false, "8CFD/01" },
        { 37, "", 0, false,
            "6E00/3F 6E3E/3E 6E7C/3F 6EBA/3E 6EF8/3F 6F36/3E 6F74/3F 6FB2/3E 6FF0/3F 702E/3E 706C/3F 70AA/3E" },
        { 38, "", 0, false, "4080/0C 6D01/01" },
        { 40, "", 0, false, "9100/07 9203/01 9400/07 9204/5A 925E/5B 92B8/5A" },
        { 17, "A.01", 1, false, "" },
        { 29, "A.01", 1, false, "" },
        { 32, "A.01", 1, false, "" },
        { 35, "A.01", 1, false, "" },
        { -1, "A.01", 1, false, "" },
    };
    for (const PageCase& c : cases)
        EXPECT_EQ(QuorvaKCyclicSequence(c.Page, State(c.Firmware, c.Model, c.Network)), Reads(c.Expected))
            << "page " << c.Page << " firmware " << c.Firmware << " model " << c.Model;

    // Page 39 stands outside the table because its read also depends on the sampling period, which
    // PageCase does not carry.
    TQuorvaKPollState fast = State("3.01");
    EXPECT_EQ(QuorvaKCyclicSequence(39, fast), Reads("3000/3C"));
    fast.FastSamplingPeriod = 1;
    EXPECT_EQ(QuorvaKCyclicSequence(39, fast), Reads("3400/1E"));
}

// The step belongs to the caller and is passed by reference: each take returns the read at the
// step and moves it on.
TEST(QuorvaKReads, CyclicRotationRestartsAndWraps)
{
    const QStringList energy = QuorvaKCyclicSequence(1, State("3.02"));
    int step = 0;
    QStringList sent;
    // Seven takes from three reads use the indexes 0, 1, 2, 0, 1, 2, 0, so both wraps are seen.
    for (int k = 0; k < 7; ++k)
        sent += QuorvaKTakeCyclic(energy, step);
    EXPECT_EQ(sent, Reads("4048/12 4620/1E 4349/38 4048/12 4620/1E 4349/38 4048/12"));

    // A step beyond a shorter sequence (the firmware changed under it) starts again at C0.
    step = 5;
    EXPECT_EQ(QuorvaKTakeCyclic(energy, step), Reads("4048/12").front());
    // The restart also resets the counter: index 0 was just taken, so the next take is index 1 and
    // not 6.
    EXPECT_EQ(step, 1);

    // A one-read sequence repeats C0 every time.
    const QStringList angles = QuorvaKCyclicSequence(8, State("3.02"));
    // The first take leaves the step at 1, already past the end of a one-read list. The second
    // take must bring it back to 0 before indexing, and leaves it at 1 again.
    step = 0;
    EXPECT_EQ(QuorvaKTakeCyclic(angles, step), Reads("42A0/09").front());
    EXPECT_EQ(QuorvaKTakeCyclic(angles, step), Reads("42A0/09").front());
    EXPECT_EQ(step, 1);

    // A settings page has no sequence: nothing, and the step is left alone.
    step = 3;
    // An empty text means there is nothing to send, so a caller has to test for it before queueing
    // the result.
    EXPECT_TRUE(QuorvaKTakeCyclic(QuorvaKCyclicSequence(17, State("3.02")), step).isEmpty());
    EXPECT_EQ(step, 3);
}

// The third argument is the model index. Firmware is compared as text here too, with the change of
// layout at 2.10.
TEST(QuorvaKReads, ClockWriteOldAndNewFirmware)
{
    const QDateTime now(QDate(2024, 3, 9), QTime(13, 45, 7)); // a Saturday
    // Seven registers from 103F, hence 0E (14) data bytes: weekday 6, year 07E8 (2024), month 3,
    // day 9, hour 0D (13), minute 2D (45), second 7.
    EXPECT_EQ(QuorvaKClockWrite(now, "2.10", 1), "01,10,10,3F,00,07,0E,00,06,07,E8,00,03,00,09,00,0D,00,2D,00,07");
    // The old layout has no weekday and starts one register later, with six registers and 0C (12)
    // bytes. The year therefore lands in register 1040 in both layouts.
    EXPECT_EQ(QuorvaKClockWrite(now, "2.09", 1), "01,10,10,40,00,06,0C,07,E8,00,03,00,09,00,0D,00,2D,00,07");
    // The Quorva K keeps the old layout whatever its firmware.
    EXPECT_EQ(QuorvaKClockWrite(now, "A.01", 0), "01,10,10,40,00,06,0C,07,E8,00,03,00,09,00,0D,00,2D,00,07");
    // Sunday is weekday 0.
    EXPECT_TRUE(QuorvaKClockWrite(QDateTime(QDate(2024, 3, 10), QTime(0, 0)), "3.01", 2)
                    .startsWith("01,10,10,3F,00,07,0E,00,00,07,E8"));
}

// Firmware 3.01 puts two reads in front, and A.01 also inserts 1022/0B straight after 1000/1D. The
// read at 101D stays one register long here, unlike on page 0, where it grows to three from 3.01.
TEST(QuorvaKReads, IdentificationFollowUpsInOrder)
{
    EXPECT_EQ(QuorvaKIdentificationFollowUps("3.00"), Reads("1000/1D 101D/01 102E/0A 109E/28"));
    EXPECT_EQ(QuorvaKIdentificationFollowUps("3.01"), Reads("F1F0/02 F112/01 1000/1D 101D/01 102E/0A 109E/28"));
    EXPECT_EQ(QuorvaKIdentificationFollowUps("A.01"), Reads("F1F0/02 F112/01 1000/1D 1022/0B 101D/01 102E/0A 109E/28"));
}

} // namespace

namespace {

// Of the four capabilities, the fourth data log is the one that also depends on firmware: model 1
// lacks it at 3.67 and has it at A.01, while model 0 lacks it even at A.01.
TEST(QuorvaKModels, SettingsGroupsPerModel)
{
    struct Case {
        int Model;
        const char* Firmware;
        // The rows fill these flags by position, so their order here must match the columns below.
        bool Logs, Log4, Tou, Waveform;
    } cases[] = {
        { 0, "A.01", false, false, false, false },
        { 1, "3.67", true, false, false, false },
        { 1, "A.01", true, true, false, false },
        { 2, "A.01", true, true, true, false },
        { 3, "3.01", true, false, false, true },
        { 4, "A.01", true, true, true, true },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QuorvaKHasDataLogs(c.Model), c.Logs) << c.Model;
        EXPECT_EQ(QuorvaKHasDataLog4(c.Model, c.Firmware), c.Log4) << c.Model << " " << c.Firmware;
        EXPECT_EQ(QuorvaKHasTou(c.Model), c.Tou) << c.Model;
        EXPECT_EQ(QuorvaKHasWaveformSettings(c.Model), c.Waveform) << c.Model;
    }
}

} // namespace
