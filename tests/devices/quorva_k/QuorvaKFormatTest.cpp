/*
 * Checks how raw registers become the text on the pages, and how text is read back into numbers.
 * Most cases sit in tables whose rows hold a label, a callback and the expected text; a loop runs
 * the callback and names the row when the texts differ. Helpers build the input: Words splits a
 * float, CharWords packs characters and Inputs supplies ratios, hardware variant and firmware. The
 * fixture puts default number settings in place around each test, and one test lays a decimal
 * comma over them.
 */
#include "FormatSettings.h"
#include "TestUtil.h"
#include "frmDeviceSettingsPage.h"
#include "glbMain.h"
#include "glbQuorvaKFormat.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QWidget>
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <functional>
#include <limits>

namespace {

// Copies the bits of the float and splits them, the high word first: 12.5 is 41480000 in hex and
// gives 4148 and 0000.
std::pair<std::uint16_t, std::uint16_t> Words(float f)
{
    const auto bits = std::bit_cast<std::uint32_t>(f);
    return { static_cast<std::uint16_t>(bits >> 16), static_cast<std::uint16_t>(bits & 0xFFFF) };
}

// The defaults leave a value unscaled and select the newer firmware rules. Arguments go by
// position, so a row that needs another firmware has to spell out the ratios and the variant
// before it.
TQuorvaKFormatInputs Inputs(double pt = 1, double ct = 1, double ctn = 1, int variant = 0, const char* fw = "3.01")
{
    TQuorvaKFormatInputs in;
    in.PtRatio = pt;
    in.CtRatio = ct;
    in.NeutralCtRatio = ctn;
    in.HardwareVariant = variant;
    in.Firmware = QString::fromLatin1(fw);
    return in;
}

// Format is run by the loop and not while the table is built, so a row's result is computed next
// to its comparison. What names the row in a failure message.
struct FormatCase {
    const char* What;
    std::function<QString()> Format;
    QString Expected;
};

class QuorvaKFormat : public ::testing::Test {
protected:
    // Constructed before the test body and destroyed after it, so the expected decimal points do
    // not depend on the machine's regional settings.
    FormatSettingsOverride Neutral { FormatSettings() };
};

TEST_F(QuorvaKFormat, FormattersGiveUnitScalingAndDecimalsByMagnitude)
{
    // Lets a row write a float as its two registers, first being the high word: 5 gives 40A0 and
    // 0000.
    const auto f = [](float v) { return Words(v); };
    // Neither value has digits to show, so empty text is expected. The same goes for 1e20 as a
    // load type: it does not fit a 32-bit integer, and converting it unchecked would be undefined
    // in C++.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const QString deg = DegreeSign();
    // Decimals follow the size of the value before rounding. A raw 99996 with ratio 0.1 is 999.96
    // V, still below 1000, so it keeps one decimal and shows as 1000.0 V, while 22000 V has none.
    // Signs depend on the quantity: FFFF as active power is -1 and gives -0.001 kW, but FFF0 as
    // apparent power is 65520 and gives 65.52 kVA. The energy FFFF FFFF is -1, or -0.1 kWh, from
    // 3.01; below that it is 4294967295 tenths.
    const FormatCase cases[] = {
        // One register, secondary values times the ratios.
        { "voltage", [] { return FormatVoltage(Inputs(), 2200); }, "220.0 V" },
        { "voltage x PT 100", [] { return FormatVoltage(Inputs(100), 2200); }, "22000 V" },
        { "voltage threshold looks at the unrounded value", [] { return FormatVoltage(Inputs(), 9999); }, "999.9 V" },
        { "voltage 999.96", [] { return FormatVoltage(Inputs(0.1), 99996); }, "1000.0 V" },
        { "current", [] { return FormatCurrent(Inputs(), 5000); }, "5.000 A" },
        { "current 65.5", [] { return FormatCurrent(Inputs(), 65500); }, "65.50 A" },
        { "current x CT 200", [] { return FormatCurrent(Inputs(1, 200), 5000); }, "1000 A" },
        { "neutral current x CTn", [] { return FormatNeutralCurrent(Inputs(1, 200, 20), 5000); }, "100.0 A" },
        { "active power is signed", [] { return FormatActivePower(Inputs(), 0xFFFF); }, "-0.001 kW" },
        { "reactive power x PT x CT", [] { return FormatReactivePower(Inputs(10, 20), 1000); }, "200.0 kvar" },
        { "apparent power is unsigned", [] { return FormatApparentPower(Inputs(), 0xFFF0); }, "65.52 kVA" },
        { "power factor", [] { return FormatPowerFactor(0xFC18); }, "-1.000" },
        { "frequency", [] { return FormatFrequency(Inputs(), 5000); }, "50.00 Hz" },
        { "frequency of hardware variant 3", [] { return FormatFrequency(Inputs(1, 1, 1, 3), 5000); }, "500.00 Hz" },
        { "temperature absent", [] { return FormatTemperature(0x7FFF); }, "---" },
        { "temperature", [] { return FormatTemperature(0xFF9C); }, "-1.0 " + DegreeCelsiusSign() },
        { "percent 100", [] { return FormatPercent(1000); }, "100 %" },
        { "percent 99.9", [] { return FormatPercent(999); }, "99.9 %" },
        { "percent 100.1", [] { return FormatPercent(1001); }, "100.1 %" },
        { "percent hundredths 100", [] { return FormatPercentHundredths(10000); }, "100 %" },
        { "percent hundredths", [] { return FormatPercentHundredths(1234); }, "12.34 %" },
        { "load type", [] { return FormatLoadType(76); }, "L" },
        { "load type of the low byte", [] { return FormatLoadType(0x143); }, "C" },
        { "load type 0 shows nothing", [] { return FormatLoadType(0); }, "" },
        { "angle", [] { return FormatAngleTenths(-1200); }, "-120.0 " + deg },
        { "thousandths", [] { return FormatThousandths(1234); }, "1.234" },
        // Energies: signed from "3.01", unsigned below; apparent energy always unsigned.
        { "energy signed", [] { return FormatActiveEnergy(Inputs(), 0xFFFF, 0xFFFF); }, "-0.1 kWh" },
        { "energy unsigned below 3.01", [] { return FormatActiveEnergy(Inputs(1, 1, 1, 0, "2.10"), 0xFFFF, 0xFFFF); },
            "429496729.5 kWh" },
        { "apparent energy", [] { return FormatApparentEnergy(0xFFFF, 0xFFFF); }, "429496729.5 kVAh" },
        { "fine reactive energy", [] { return FormatReactiveEnergyFine(Inputs(), 0, 12345); }, "12.345 kvarh" },
        { "uint32", [] { return FormatUInt32(0x8000, 0); }, "2147483648" },
        // Floats, primary values.
        { "float current", [f] { return FormatFloatCurrent(f(5).first, f(5).second); }, "5.0000 A" },
        { "float percent 1.0", [f] { return FormatFloatPercent(f(1).first, f(1).second); }, "100 %" },
        { "float percent", [f] { return FormatFloatPercent(f(0.0123f).first, f(0.0123f).second); }, "1.2 %" },
        { "float kW", [f] { return FormatFloatActivePower(f(123456).first, f(123456).second); }, "123.456 kW" },
        { "float kW 5", [f] { return FormatFloatActivePower(f(5000).first, f(5000).second); }, "5.00000 kW" },
        { "float kW large", [f] { return FormatFloatActivePower(f(1.5e8f).first, f(1.5e8f).second); }, "150000 kW" },
        { "float load type", [f] { return FormatFloatLoadType(f(76).first, f(76).second); }, "L" },
        { "float analog mA", [f] { return FormatFloatAnalogValue(f(4).first, f(4).second, true); }, "4.000 mA" },
        // Floats, secondary values times the ratios.
        { "scaled voltage 99.995 x 100",
            [f] { return FormatFloatVoltageScaled(Inputs(100), f(99.995f).first, f(99.995f).second); }, "9999.5 V" },
        { "scaled voltage 100 x 100",
            [f] { return FormatFloatVoltageScaled(Inputs(100), f(100).first, f(100).second); }, "10000 V" },
        { "scaled power", [f] { return FormatFloatApparentPowerScaled(Inputs(10, 20), f(500).first, f(500).second); },
            "100.000 kVA" },
        // Not a number, or infinite: empty, with the scaled formatters too.
        { "NaN current", [f, nan] { return FormatFloatCurrent(f(nan).first, f(nan).second); }, "" },
        { "NaN scaled current",
            [f, nan] { return FormatFloatCurrentScaled(Inputs(1, 200), f(nan).first, f(nan).second); }, "" },
        { "inf scaled power",
            [f, inf] { return FormatFloatActivePowerScaled(Inputs(), f(-inf).first, f(-inf).second); }, "" },
        { "NaN percent", [f, nan] { return FormatFloatPercent(f(nan).first, f(nan).second); }, "" },
        { "NaN load type", [f, nan] { return FormatFloatLoadType(f(nan).first, f(nan).second); }, "" },
        { "load type beyond int32", [f] { return FormatFloatLoadType(f(1e20f).first, f(1e20f).second); }, "" },
        { "inf analog", [f, inf] { return FormatFloatAnalogValue(f(inf).first, f(inf).second, false); }, "" },
        { "a value rounding to zero has no sign", [] { return FormatActivePower(Inputs(0.1, 0.1), 0xFFFF); },
            "0.000 kW" },
    };
    for (const FormatCase& c : cases)
        EXPECT_EQ(c.Format(), c.Expected) << c.What;
}

TEST_F(QuorvaKFormat, RealTimeKindsChooseThePlainOrTheScaledFormatter)
{
    // The three ratios differ, so a formatter using the wrong one gives another number. For 2.5
    // the voltage becomes 250, the current 100 and the neutral current 50. Power takes PT x CT =
    // 4000, so 2.5 W becomes 10 kW.
    const TQuorvaKFormatInputs in = Inputs(100, 40, 20);
    const auto [hi, lo] = Words(2.5f);
    // Primary is the text when the value already is a primary one and is shown as it stands,
    // Secondary the text after the ratios are applied. Frequency, power factor and unbalance have
    // no ratio, so their two texts agree.
    struct KindCase {
        TQuorvaKFloatKind Kind;
        const char* Primary;
        const char* Secondary;
    };
    const KindCase cases[] = {
        { TQuorvaKFloatKind::Frequency, "2.50 Hz", "2.50 Hz" },
        { TQuorvaKFloatKind::Voltage, "2.50 V", "250.00 V" },
        { TQuorvaKFloatKind::Current, "2.5000 A", "100.00 A" },
        { TQuorvaKFloatKind::NeutralCurrent, "2.5000 A", "50.000 A" },
        { TQuorvaKFloatKind::ActivePower, "0.00250 kW", "10.0000 kW" },
        { TQuorvaKFloatKind::ReactivePower, "0.00250 kvar", "10.0000 kvar" },
        { TQuorvaKFloatKind::ApparentPower, "0.00250 kVA", "10.0000 kVA" },
        { TQuorvaKFloatKind::PowerFactor, "2.500", "2.500" },
        { TQuorvaKFloatKind::Unbalance, "250.0 %", "250.0 %" },
    };
    for (const KindCase& c : cases) {
        // The flag says that the registers hold primary values; false brings in the ratios.
        EXPECT_EQ(FormatQuorvaKFloat(in, c.Kind, true, hi, lo), c.Primary) << static_cast<int>(c.Kind);
        EXPECT_EQ(FormatQuorvaKFloat(in, c.Kind, false, hi, lo), c.Secondary) << static_cast<int>(c.Kind);
    }
}

TEST_F(QuorvaKFormat, NumbersUseTheRegionalSeparatorAndReadBack)
{
    FormatSettings comma;
    comma.DecimalSeparator = QLatin1Char(',');
    // Lies on top of the fixture's settings and ends with this test. Formatting and parsing both
    // run inside it, so they have to agree on the comma.
    FormatSettingsOverride scope(comma);
    const QString text = FormatVoltage(Inputs(), 2205);
    EXPECT_EQ(text, "220,5 V");
    EXPECT_DOUBLE_EQ(ParseFloatWithUnit(text), 220.5) << "logging reads the shown text back";
    EXPECT_EQ(TextToTenths(text), 2205);
}

// Registers holding `text` two characters each, the high byte first (a NUL where it runs out).
QList<std::uint16_t> CharWords(const char* text, int count)
{
    // The last argument also cuts a text that is too long, so the result has exactly 2 * count
    // bytes and the loop cannot read past its end.
    const QByteArray bytes = QByteArray(text).leftJustified(2 * count, '\0', true);
    QList<std::uint16_t> words;
    // "C1" becomes 4331. Each byte is made unsigned before the shift and the join, because a
    // negative char would spread its sign bits over the whole word.
    for (int k = 0; k < count; ++k)
        words += static_cast<std::uint16_t>(
            static_cast<std::uint8_t>(bytes[2 * k]) << 8 | static_cast<std::uint8_t>(bytes[2 * k + 1]));
    return words;
}

TEST_F(QuorvaKFormat, PageTextsUnpackTheirRegisters)
{
    using W = QList<std::uint16_t>;
    const W stamp { 2024, 3, 5, 14, 7, 9 };
    // The block at 103F is the plain stamp with the weekday in front; 2 stands for TUE, the right
    // day for 5 March 2024.
    const W clock103F = W { 2 } + stamp;
    // One mask per module, bit 0 being its first input. The modules start at inputs 0, 6, 10, 14,
    // 20 and 24, so 0008 in the third mask is input 10 + 3 = 13, 0021 in the fourth is 14 and 19,
    // and 0008 in the last is 27.
    const std::array<std::uint16_t, 6> masks { 0x0001, 0, 0x0008, 0x0021, 0, 0x0008 };
    // Some rows worked out: the run time 0001 0000 is 65536 hundredths, or 655.36 hours. Event
    // word 000D has bits 0, 2 and 3 set, which are sag on A and C and swell on A. The pulse
    // reading is 65536 x 0.5 = 32768 and the analog reading 100 x 0.5 - 10 = 40. Switching modes 1
    // to 28 number the inputs in module order 11, 21, 31, 12, 22, 32, so mode 10 is input 4 of
    // module 21; codes outside that range read as communication control.
    const FormatCase cases[] = {
        { "record stamp",
            [&] {
                return QuorvaKStampText(W { 0, 0 } + stamp, 2);
            },
            "2024-03-05 14:07:09" },
        { "stamp of a short reply", [] { return QuorvaKStampText({}, 0); }, "0001-01-01 00:00:00" },
        { "clock 103F with its weekday", [&] { return QuorvaKClockText(0x103F, clock103F); },
            "2024-03-05 14:07:09, TUE" },
        { "clock 103F, weekday out of range",
            [&] {
                // Works on a copy, since clock103F is captured by reference and shared with
                // another row.
                W words = clock103F;
                // Tuesday is 2 and the week ends with 6, so 7 names no day and the text stops
                // after the time.
                words[0] = 7;
                return QuorvaKClockText(0x103F, words);
            },
            "2024-03-05 14:07:09" },
        { "clock 1040 has no weekday", [&] { return QuorvaKClockText(0x1040, stamp); }, "2024-03-05 14:07:09" },
        { "run time", [] { return QuorvaKRunTimeText(0x0001, 0x0000); }, "655.36 Hours" },
        { "run time signed", [] { return QuorvaKRunTimeText(0xFFFF, 0xFF9C); }, "-1.00 Hours" },
        { "device temperature signed", [] { return QuorvaKDeviceTemperatureText(0xFFF1); },
            "-1.5 " + DegreeCelsiusSign() },
        { "module 8 fitted", [] { return QuorvaKModuleStatusText(QuorvaKModuleFitted(0x0080, 7)); }, "Available" },
        { "module 7 not fitted", [] { return QuorvaKModuleStatusText(QuorvaKModuleFitted(0x0080, 6)); },
            "Not Available" },
        { "sealed", [] { return QuorvaKSealText(QuorvaKSealed(10)); }, "Sealed" },
        { "open", [] { return QuorvaKSealText(QuorvaKSealed(1)); }, "Open" },
        { "60 Hz", [] { return QuorvaKDefaultFrequencyText(1); }, "60 Hz" },
        { "any other code 50 Hz", [] { return QuorvaKDefaultFrequencyText(2); }, "50 Hz" },
        { "serial number cut at its NUL", [] { return QuorvaKNameText(CharWords("SN1234", 16), 0, 16); }, "SN1234" },
        { "name of an empty reply", [] { return QuorvaKNameText({}, 0, 16); }, "" },
        { "SOE DI 6 on", [] { return QuorvaKSoeInputText(0x0020, 5); }, "ON" },
        { "SOE DI 5 off", [] { return QuorvaKSoeInputText(0x0020, 4); }, "OFF" },
        { "SOE module 6", [] { return QuorvaKSoeModuleText(6); }, "QEM-IOC2" },
        { "SOE module 0", [] { return QuorvaKSoeModuleText(0); }, "??" },
        { "SOE module 7", [] { return QuorvaKSoeModuleText(7); }, "??" },
        { "newest record 0 is the last slot below 3.01", [] { return QuorvaKNewestRecordText(0, 20, "2.90"); }, "20" },
        { "newest record 0 from 3.01", [] { return QuorvaKNewestRecordText(0, 20, "3.01"); }, "0" },
        { "event sag and swell", [] { return QuorvaKEventReasonText(0x000D, "3.01"); },
            "Voltage Sag (A/C); Voltage Swell (A)" },
        { "switching mode first of module 11", [] { return QuorvaKSwitchingModeText(1); }, "DI 111 Control" },
        { "switching mode last of module 21", [] { return QuorvaKSwitchingModeText(10); }, "DI 214 Control" },
        { "switching mode first of module 31", [] { return QuorvaKSwitchingModeText(11); }, "DI 311 Control" },
        { "switching mode last of module 12", [] { return QuorvaKSwitchingModeText(20); }, "DI 126 Control" },
        { "switching mode first of module 22", [] { return QuorvaKSwitchingModeText(21); }, "DI 221 Control" },
        { "switching mode last of module 32", [] { return QuorvaKSwitchingModeText(28); }, "DI 324 Control" },
        { "switching mode 0", [] { return QuorvaKSwitchingModeText(0); }, "Comm. Control" },
        { "switching mode 29", [] { return QuorvaKSwitchingModeText(29); }, "Comm. Control" },
        { "direction 1", [] { return QuorvaKBidiDirectionText(1); }, "To Generator" },
        { "direction 2", [] { return QuorvaKBidiDirectionText(2); }, "To Grid" },
        { "pulse reading", [] { return QuorvaKPulseReadingText(0x0001, 0x0000, "0.5"); }, "32768" },
        { "pulse ratio no number", [] { return QuorvaKPulseReadingText(0, 10, "x"); }, "" },
        { "analog reading", [] { return QuorvaKAnalogReadingText(100, "0.5", "10"); }, "40" },
        { "analog offset no number", [] { return QuorvaKAnalogReadingText(100, "0.5", "x"); }, "" },
        { "analog ratio empty", [] { return QuorvaKAnalogReadingText(100, "", "0"); }, "" },
        { "max/min voltage", [] { return FormatQuorvaKValue(Inputs(), TQuorvaKValueKind::Voltage, 2200); }, "220.0 V" },
        { "max/min reactive power signed",
            [] { return FormatQuorvaKValue(Inputs(), TQuorvaKValueKind::ReactivePower, 0xFFFF); }, "-0.001 kvar" },
        { "max/min THD", [] { return FormatQuorvaKValue(Inputs(), TQuorvaKValueKind::PercentHundredths, 1234); },
            "12.34 %" },
        { "hex word", [] { return FormatHexWord(0x00AB); }, "00AB" },
    };
    for (const FormatCase& c : cases)
        EXPECT_EQ(c.Format(), c.Expected) << c.What;

    // Words 0-8 of the identification block.
    const TQuorvaKIdentificationTexts id = QuorvaKIdentificationTexts(CharWords("CU-6\x01"
                                                                                "102"
                                                                                "0205"
                                                                                "240315",
        9));
    // The nine words hold 18 characters: four each for code, hardware and software, then six for
    // the date. The literal is split after \x01 because a hex escape would otherwise swallow the
    // digits 102 that follow it.
    EXPECT_EQ(id.ModelCode, "CU-6");
    EXPECT_EQ(id.Hardware, "102") << "a control character is dropped";
    EXPECT_EQ(id.Software, "0205");
    EXPECT_EQ(id.ReleaseDate, "2024-03-15");
    EXPECT_EQ(QuorvaKModelName(id.Text), "Quorva KZ");
    EXPECT_EQ(QuorvaKIdentificationTexts({}).ModelCode, "") << "an empty reply";

    // Ten module slots with the 46-register reply, eight with 32; the relay module's entry.
    W modules = CharWords("B1102205", 32) + CharWords("T1", 14);
    // Eight entries of four words fill the first 32 words. The first is B1, then 102, then 205,
    // which shows as 2.05; word 32 begins the relay module's entry with T1.
    EXPECT_EQ(QuorvaKModuleRows(modules).size(), 10);
    EXPECT_EQ(QuorvaKModuleRows(modules)[0].Caption, "B1 (QEM-IOB1 (A))");
    EXPECT_EQ(QuorvaKModuleRows(modules)[0].Software, "2.05");
    EXPECT_EQ(QuorvaKModuleRows(modules.mid(0, 32)).size(), 8);
    EXPECT_FALSE(QuorvaKRelayModuleHasRelays(modules)) << "T1 measures temperatures only";
    // Puts R0 in place of T1 with a single word, the high byte being the first character.
    modules[32] = static_cast<std::uint16_t>('R' << 8 | '0');
    EXPECT_TRUE(QuorvaKRelayModuleHasRelays(modules));
    EXPECT_TRUE(QuorvaKRelayModuleHasRelays(modules.mid(0, 32))) << "a reply without the entry";

    // First comes from word 0, Third and Flag from word 2, with -1 for a type that is not
    // recognised. The flag is read on its own: C2 gives no type but still the flag 2. The last
    // case holds a good A0 (4130) and yet gives -1, because the reply is too short.
    struct TTypesCase {
        W Words;
        int First;
        int Third;
        const char* Flag;
    };
    const TTypesCase types[] = {
        { CharWords("A0--C1", 3), 0, 0, "1" }, { CharWords("D0--F0", 3), 1, 1, "0" },
        { CharWords("XX--C2", 3), -1, -1, "2" }, { CharWords("A0--C", 3), 0, -1, "" }, // no flag: its byte is NUL
        { W { 0x4130 }, -1, -1, "" }, // a short reply
    };
    for (const TTypesCase& c : types) {
        const TQuorvaKModuleTypes t = QuorvaKModuleTypesOf(c.Words);
        EXPECT_EQ(t.First, c.First) << c.Flag;
        EXPECT_EQ(t.Third, c.Third) << c.Flag;
        EXPECT_EQ(t.AiFlag, QString::fromLatin1(c.Flag));
    }

    // DI inputs 0-27 run through modules 11 (6), 21 (4), 31 (4), 12 (6), 22 (4), 32 (4).
    for (int input : { 0, 13, 14, 19, 27 })
        EXPECT_TRUE(QuorvaKDiCounts(masks, input)) << input;
    // -1 and 28 lie just outside the range. 6, 10, 20 and 24 are first inputs of modules whose bit
    // 0 is clear, and 12 is the neighbour of the counted 13, so a module offset wrong by one would
    // show here.
    for (int input : { -1, 1, 6, 10, 12, 20, 24, 28 })
        EXPECT_FALSE(QuorvaKDiCounts(masks, input)) << input;
}

TEST_F(QuorvaKFormat, Conversions)
{
    EXPECT_EQ(WordToBitText(0x8001), "1000000000000001");
    EXPECT_EQ(WordToBitText(0), "0000000000000000");
    // Each word packs two bytes: years since 2000 and month, then day and hour. The hour shares a
    // word with the day, so that word is also the first argument of the time on the next line,
    // followed by minute and second.
    EXPECT_EQ(FormatPackedDate(12 << 8 | 5, 31 << 8 | 23), "2012-05-31");
    EXPECT_EQ(FormatPackedTime(31 << 8 | 23, 59 << 8 | 9), "23:59:09");
    EXPECT_EQ(FormatPackedDate(255 << 8 | 12, 1 << 8), "2255-12-01");
    EXPECT_EQ(FormatPackedDate(12 << 8 | 13, 1 << 8), "2012-13-01") << "nothing is validated";
    // There is no 30 February, so the date falls back to 0001-01-01 while the hour 10 is kept.
    EXPECT_EQ(FormatDeviceDateTime(12 << 8 | 2, 30 << 8 | 10, 0), "0001-01-01 10:00:00");
    EXPECT_FLOAT_EQ(RegistersToFloat(0x4148, 0), 12.5f);
    EXPECT_EQ(ByteHexField(10), ",0A");
    // Two digits are the least, not the most: a larger value keeps its third digit.
    EXPECT_EQ(ByteHexField(0x1AB), ",1AB");

    // 12.25 is 122.5 tenths and goes down to the even 122; 12.35 is 123.5 and goes up to 124. The
    // unit after the number is ignored.
    EXPECT_EQ(TextToTenths("12.25 V"), 122) << "halves to even";
    EXPECT_EQ(TextToTenths("12.35"), 124);
    EXPECT_EQ(TextToThousandths("-1.5 A"), -1500);
    EXPECT_THROW(TextToTenths("abc"), EConvertError);
    // 5000000 x 1000 is 5000000000, above the largest signed 32-bit value of 2147483647.
    EXPECT_THROW(TextToThousandths("5000000"), EConvertError) << "beyond 32 bits";

    // Parent of the buttons and the group, so they are deleted with it when the test ends.
    QWidget host;
    auto* a = new QRadioButton(&host);
    auto* b = new QRadioButton(&host);
    auto* group = new QButtonGroup(&host);
    group->addButton(a);
    group->addButton(b);
    EXPECT_EQ(GetRadioPair(a, b), -1);
    SetRadioPair(1, a, b);
    EXPECT_EQ(GetRadioPair(a, b), 1);
    SetRadioPair(-1, a, b);
    EXPECT_EQ(GetRadioPair(a, b), 1) << "a negative value changes nothing";
    // Qt does not let the ticked button of an exclusive group be unticked directly, so a plain
    // setChecked(false) would leave the second button on and give 1 here.
    SetRadioPair(5, a, b);
    EXPECT_EQ(GetRadioPair(a, b), -1) << "a value past the pair is held, never ticked as the second";
    SetRadioPair(0, a, b);
    EXPECT_EQ(GetRadioPair(a, b), 0);
}

} // namespace
