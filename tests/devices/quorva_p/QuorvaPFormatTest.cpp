/*
 * Checks the conversions between Quorva-P registers and the texts on its pages, in both
 * directions, without a form or a meter. The formatting functions take the ratios and the firmware
 * in one input value, since the same register can mean another text under another ratio or
 * register map. Parsing goes the other way and throws EConvertError for a text or ratio it cannot
 * use. The last test covers the helpers that map a pair of radio buttons to 0, 1 or -1 for none.
 */
#include "frmDeviceSettingsPage.h"
#include "glbMain.h"
#include "glbQuorvaPFormat.h"

#include <QRadioButton>
#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace QuorvaP;

// The default firmware lies below 3.01, so a case that names none gets the rules of the older map.
TQuorvaPFormatInputs Ratios(double pt, double ct, const char* firmware = "2.50")
{
    return { pt, ct, 1.0, firmware };
}

// Make is a function rather than a finished text so that each conversion runs inside the loop;
// std::function gives lambdas with different captures one common type.
struct TextCase {
    const char* What;
    std::function<QString()> Make;
    const char* Expected;
};

// Registers hold scaled integers: 2300 tenths of a volt are 230.0 V, and a PT ratio of 100 makes
// that 23000 V. Decimals shrink as values grow, as in 5.000 A, 10.00 A and 1000 A. Sign matters
// too: 0x8000 is -32.77 kW as active power but 32.77 kVA as apparent power, and an energy of all
// ones is 429496729.5 kWh below 3.01 and -0.1 kWh from there on.
TEST(QuorvaPFormat, ValueTexts)
{
    // The lambdas below hold this by reference, so it has to live as long as the table.
    const TQuorvaPFormatInputs unit = Ratios(1, 1);
    // Packed dates and times keep one number per byte. 0x1803 is year 24 and month 3, and in
    // 0x0F0A the high byte is day 15 and the low byte hour 10, so the date and the time share that
    // word. Turning digits into fields goes through decimal pairs: 12 30 45 59 becomes 0C, 1E, 2D,
    // 3B. Compacting pads single digits to two, but an empty part gives a single 0.
    const TextCase cases[] = {
        { "voltage", [&] { return FormatVoltage(unit, 2300); }, "230.0 V" },
        { "voltage x 100", [] { return FormatVoltage(Ratios(100, 1), 2300); }, "23000 V" },
        { "current", [&] { return FormatCurrent(unit, 5000); }, "5.000 A" },
        { "current x 200", [] { return FormatCurrent(Ratios(1, 200), 5000); }, "1000 A" },
        { "current at 10", [&] { return FormatCurrent(unit, 10000); }, "10.00 A" },
        { "active power -1", [&] { return FormatActivePower(unit, 0xFFFF); }, "-0.001 kW" },
        { "active power 0x8000", [&] { return FormatActivePower(unit, 0x8000); }, "-32.77 kW" },
        { "apparent power 0x8000", [&] { return FormatApparentPower(unit, 0x8000); }, "32.77 kVA" },
        { "percent 100", [&] { return FormatPercent(unit, 1000); }, "100 %" },
        { "percent 99.9", [&] { return FormatPercent(unit, 999); }, "99.9 %" },
        { "percent hundredths 100", [&] { return FormatPercentHundredths(unit, 10000); }, "100 %" },
        { "energy unsigned", [&] { return FormatActiveEnergy(unit, 0xFFFF, 0xFFFF); }, "429496729.5 kWh" },
        { "energy signed from 3.01", [] { return FormatActiveEnergy(Ratios(1, 1, "3.01"), 0xFFFF, 0xFFFF); },
            "-0.1 kWh" },
        { "fine energy", [&] { return FormatActiveEnergyFine(unit, 0xFFFF, 0xFFFF); }, "-0.001 kWh" },
        { "float NaN", [&] { return FormatFloatVoltage(unit, 0x7FC0, 0x0000); }, "" },
        { "float 230", [&] { return FormatFloatVoltage(unit, 0x4366, 0x0000); }, "230.0 V" },
        { "load L", [&] { return FormatLoadType(unit, 76); }, "L" },
        { "load C", [&] { return FormatLoadType(unit, 67); }, "C" },
        { "load R", [&] { return FormatLoadType(unit, 82); }, "R" },
        // A meter that does not know its load yet sends 0: nothing is shown, as for any control code.
        { "load 0", [&] { return FormatLoadType(unit, 0); }, "" },
        { "load BEL", [&] { return FormatLoadType(unit, 7); }, "" },
        { "load DEL", [&] { return FormatLoadType(unit, 0x7F); }, "" },
        { "load C1", [&] { return FormatLoadType(unit, 0x85); }, "" },
        { "alarm delay", [] { return FormatAlarmDelay(255); }, "76500" },
        { "set point 51 from 3.01", [] { return FormatAlarmSetpoint(Ratios(1, 1, "3.01"), 51, 1); }, "1" },
        { "set point 51 below 3.01", [] { return FormatAlarmSetpoint(Ratios(1, 1, "3.00"), 51, 1); }, "" },
        { "set point 0 is frequency below 3.01", [] { return FormatAlarmSetpoint(Ratios(1, 1, "2.50"), 0, 5000); },
            "50.00" },
        { "set point 0 is none from 3.01", [] { return FormatAlarmSetpoint(Ratios(1, 1, "3.01"), 0, 5000); }, "" },
        { "alarm value of a voltage", [] { return FormatAlarmValue(Ratios(10, 1), 2, 2300); }, "2300 V" },
        { "bits of 5", [] { return WordToBitText(5); }, "0000000000000101" },
        { "packed date", [] { return FormatPackedDate(0x1803, 0x0F0A); }, "2024-03-15" },
        { "packed time", [] { return FormatPackedTime(0x0F0A, 0x2D07); }, "10:45:07" },
        { "month day year", [] { return FormatPackedMonthDayYear(0x0C19, 0x1903); }, "12/25/2025" },
        { "digit pairs", [] { return DigitPairsToWordFields("12304559"); }, ",00,0C,00,1E,00,2D,00,3B" },
        { "date digits", [] { return DateDigitsToByteFields("12252024"); }, ",0C,19,18" },
        { "compact 1-2 3", [] { return CompactDateTimeText("1-2 3"); }, "010203" },
        { "compact 12:05 02", [] { return CompactDateTimeText("12:05 02"); }, "120502" },
        { "compact 12/25/2024", [] { return CompactDateTimeText("12/25/2024"); }, "12252024" },
        { "compact empty part", [] { return CompactDateTimeText("1--3"); }, "01003" },
        { "byte field", [] { return ByteHexField(10); }, ",0A" },
        { "month day id", [] { return FormatMonthDayIdText(3, 5, 2); }, "03-05 02" },
        { "time id", [] { return FormatTimeIdText(8, 30, 1); }, "08:30 01" },
        { "two digits", [] { return FormatTwoDigits(123); }, "123" },
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(c.Make(), c.Expected) << c.What;
}

TEST(QuorvaPFormat, TextsBackToRegisters)
{
    // One step of the delay register is 300, so 76500 gives 255, and 1000 gives 3 because the
    // register holds whole steps only.
    EXPECT_EQ(ParseAlarmDelay("76500"), 255);
    EXPECT_EQ(ParseAlarmDelay("1000 ms"), 3);
    // Both values fall halfway between two tenths and go to the even one: 122.5 becomes 122 and
    // 127.5 becomes 128.
    EXPECT_EQ(TextToTenths("12.25 kWh"), 122);
    EXPECT_EQ(TextToTenths("12.75"), 128);
    // Scaling is undone before the register is built: 23000 V over a PT ratio of 100 is 230.0 V,
    // or 2300 tenths. For power both ratios count: -2 kW over 10 times 20 is -0.010 kW, or -10.
    EXPECT_EQ(TextToVoltageRegister(Ratios(100, 1), "23000 V"), 2300);
    EXPECT_EQ(TextToPowerRegister(Ratios(10, 20), "-2 kW"), -10);
    // Code 0 stands for no alarm from 3.01, so the text is ignored, while below 3.01 the same code
    // is a frequency in hundredths.
    EXPECT_EQ(ParseAlarmValue(Ratios(1, 1, "3.01"), 0, "12"), 0);
    EXPECT_EQ(ParseAlarmValue(Ratios(1, 1, "3.01"), 1, "50.00"), 5000);
    EXPECT_EQ(ParseAlarmValue(Ratios(1, 1, "2.50"), 0, "50.00"), 5000);
    EXPECT_EQ(ParseAlarmValue(Ratios(1, 1, "2.50"), 40, "50.00"), 0);

    // A text that is no number, and a ratio of 0, are refused with the conversion message.
    try {
        // The try block is used instead of EXPECT_THROW because the message itself is compared.
        TextToCurrentRegister(Ratios(1, 1), "abc");
        ADD_FAILURE() << "accepted";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'abc' is not a valid floating point value");
    }
    try {
        // A ratio of 0 has to be refused before the division, with a message that tells the user
        // which ratio is missing.
        TextToVoltageRegister(Ratios(0, 1), "230");
        ADD_FAILURE() << "accepted";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "cannot be scaled: no PT ratio (its primary or secondary is 0)");
    }
    EXPECT_THROW(TextToPowerRegister(Ratios(1, 0), "5"), EConvertError);
    EXPECT_THROW(ParseAlarmDelay("x"), EConvertError);
    // The date must exist in the calendar: 30 February is refused, while 29 February 2024 is a
    // leap day and passes.
    EXPECT_THROW(ParseMonthDayYear("02/30/2024"), EConvertError);
    EXPECT_EQ(ParseMonthDayYear("02/29/2024"), QDate(2024, 2, 29));
    EXPECT_EQ(FormatMonthDayYear(QDate(2024, 2, 9)), "02/09/2024");
}

TEST(QuorvaPFormat, RadioPairsAndPickers)
{
    QRadioButton first;
    QRadioButton second;
    QWidget group;
    // Radio buttons exclude each other only among siblings, so both need the same parent.
    first.setParent(&group);
    second.setParent(&group);
    EXPECT_EQ(GetRadioPair(first, second), -1);
    SetRadioPair(1, first, second);
    EXPECT_TRUE(second.isChecked());
    SetRadioPair(-1, first, second);
    EXPECT_EQ(GetRadioPair(first, second), 1) << "a negative value changes nothing";
    SetRadioPair(5, first, second);
    EXPECT_EQ(GetRadioPair(first, second), -1) << "a value past the pair is held, never ticked as the second";
    SetRadioPair(0, first, second);
    EXPECT_EQ(GetRadioPair(first, second), 0);
    // The group is declared last and destroyed first, and a QWidget deletes its children. The
    // buttons live on the stack, so they have to be taken out of it before the test ends.
    first.setParent(nullptr);
    second.setParent(nullptr);
}

} // namespace
