#include "FormatSettings.h"
#include "TestUtil.h"
#include "glbMain.h"
#include "glbQuorvaKFormat.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QWidget>
#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <limits>

namespace {

std::pair<std::uint16_t, std::uint16_t> Words(float f)
{
    const auto bits = std::bit_cast<std::uint32_t>(f);
    return { static_cast<std::uint16_t>(bits >> 16), static_cast<std::uint16_t>(bits & 0xFFFF) };
}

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

struct FormatCase {
    const char* What;
    std::function<QString()> Format;
    QString Expected;
};

class QuorvaKFormat : public ::testing::Test {
protected:
    FormatSettingsOverride Neutral { FormatSettings() };
};

TEST_F(QuorvaKFormat, FormattersGiveUnitScalingAndDecimalsByMagnitude)
{
    const auto f = [](float v) { return Words(v); };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const QString deg = DegreeSign();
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
    const TQuorvaKFormatInputs in = Inputs(100, 40, 20);
    const auto [hi, lo] = Words(2.5f);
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
        EXPECT_EQ(FormatQuorvaKFloat(in, c.Kind, true, hi, lo), c.Primary) << static_cast<int>(c.Kind);
        EXPECT_EQ(FormatQuorvaKFloat(in, c.Kind, false, hi, lo), c.Secondary) << static_cast<int>(c.Kind);
    }
}

TEST_F(QuorvaKFormat, NumbersUseTheRegionalSeparatorAndReadBack)
{
    FormatSettings comma;
    comma.DecimalSeparator = QLatin1Char(',');
    FormatSettingsOverride scope(comma);
    const QString text = FormatVoltage(Inputs(), 2205);
    EXPECT_EQ(text, "220,5 V");
    EXPECT_DOUBLE_EQ(ParseFloatWithUnit(text), 220.5) << "logging reads the shown text back";
    EXPECT_EQ(TextToTenths(text), 2205);
}

TEST_F(QuorvaKFormat, Conversions)
{
    EXPECT_EQ(WordToBitText(0x8001), "1000000000000001");
    EXPECT_EQ(WordToBitText(0), "0000000000000000");
    EXPECT_EQ(FormatPackedDate(12 << 8 | 5, 31 << 8 | 23), "2012-05-31");
    EXPECT_EQ(FormatPackedTime(31 << 8 | 23, 59 << 8 | 9), "23:59:09");
    EXPECT_EQ(FormatPackedDate(255 << 8 | 12, 1 << 8), "2255-12-01");
    EXPECT_EQ(FormatPackedDate(12 << 8 | 13, 1 << 8), "2012-13-01") << "nothing is validated";
    EXPECT_EQ(FormatDeviceDateTime(12 << 8 | 2, 30 << 8 | 10, 0), "0001-01-01 10:00:00");
    EXPECT_FLOAT_EQ(RegistersToFloat(0x4148, 0), 12.5f);
    EXPECT_EQ(ByteHexField(10), ",0A");
    EXPECT_EQ(ByteHexField(0x1AB), ",1AB");

    EXPECT_EQ(TextToTenths("12.25 V"), 122) << "halves to even";
    EXPECT_EQ(TextToTenths("12.35"), 124);
    EXPECT_EQ(TextToThousandths("-1.5 A"), -1500);
    EXPECT_THROW(TextToTenths("abc"), EConvertError);
    EXPECT_THROW(TextToThousandths("5000000"), EConvertError) << "beyond 32 bits";

    QWidget host;
    auto* a = new QRadioButton(&host);
    auto* b = new QRadioButton(&host);
    auto* group = new QButtonGroup(&host);
    group->addButton(a);
    group->addButton(b);
    EXPECT_EQ(GetRadioPair(a, b), -1);
    SetRadioPair(5, a, b);
    EXPECT_EQ(GetRadioPair(a, b), 1);
    SetRadioPair(-1, a, b);
    EXPECT_EQ(GetRadioPair(a, b), 1) << "a negative value changes nothing";
    SetRadioPair(0, a, b);
    EXPECT_EQ(GetRadioPair(a, b), 0);
}

} // namespace
