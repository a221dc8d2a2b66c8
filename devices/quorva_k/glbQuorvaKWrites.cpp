#include "glbQuorvaKWrites.h"

#include "FormatSettings.h"
#include "cstQuorvaK.h"
#include "glbQuorvaKFormat.h"
#include "glbQuorvaKReads.h"
#include "glbSettingsField.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace cstQuorvaK;

EQuorvaKFieldError::EQuorvaKFieldError(const QString& field, const QString& message)
    : EConvertError(message.toStdString())
    , Field(field)
{
}

namespace {

[[noreturn]] void NotNumber(const QString& field, const QString& text)
{
    throw EQuorvaKFieldError(field, QString::fromLatin1(FieldNotNumberText).arg(field, text));
}

[[noreturn]] void OutOfRange(const QString& field, const QString& text, std::int64_t min, std::int64_t max)
{
    throw EQuorvaKFieldError(field, QString::fromLatin1(FieldOutOfRangeText).arg(field, text).arg(min).arg(max));
}

std::uint16_t Low(std::uint32_t value)
{
    return static_cast<std::uint16_t>(value & 0xFFFF);
}

// "01,10,SSSS,CCCC,BB" and the data words: a write of registers, address placeholder first.
QString Write(std::uint16_t start, const QList<std::uint16_t>& words)
{
    return RegisterWriteRequest(start, words);
}

// The shared conversions, with the family's error type.
template <class F> auto Shared(F convert)
{
    try {
        return convert();
    } catch (const ESettingsFieldError& e) {
        throw EQuorvaKFieldError(e.Field, QString::fromStdString(e.what()));
    }
}

// Registers 1000-101C of the layouts below "3.01".
QList<std::uint16_t> GeneralBlock(const TQuorvaKGeneralWords& w, std::uint16_t energyMode)
{
    return { w.Password, static_cast<std::uint16_t>(w.Address), w.Baudrate, w.VoltageWiring, w.CurrentWiring,
        static_cast<std::uint16_t>(w.PT1 >> 16), Low(w.PT1), w.PT2, w.CT1, w.CT2, w.DOPulseConstP, w.DOPulseConstQ,
        w.BacklightTime, w.DemandPeriod, w.DemandMethod, 0, 0, 0, w.IaDirection, w.IbDirection, w.IcDirection,
        w.VARPFConvention, 0, energyMode, w.PowerQCalculationMethod, w.EnergyReadingType, 0, w.ModuleSOEEnabled, 0 };
}

// Field names as the General pages show them.
const QString FPassword = QStringLiteral("Password");
const QString FAddress = QStringLiteral("Address");
const QString FAddress2 = QStringLiteral("Address (Channel 2)");
const QString FBaud = QStringLiteral("Baud Rate");
const QString FBaud2 = QStringLiteral("Baud Rate 2");
const QString FParity1 = QStringLiteral("Parity1");
const QString FParity2 = QStringLiteral("Parity2");
const QString FProtocol = QStringLiteral("Protocol");
const QString FProtocol2 = QStringLiteral("Protocol (Channel 2)");

} // namespace

namespace QuorvaKField {

std::int64_t Integer(const QString& text, const QString& field, std::int64_t min, std::int64_t max)
{
    return Shared([&] { return SettingsField::Integer(text, field, min, max); });
}

std::uint16_t Word(const QString& text, const QString& field, std::uint16_t max)
{
    return Shared([&] { return SettingsField::Word(text, field, max); });
}

std::uint32_t Tenths(const QString& text, const QString& field, std::uint32_t max)
{
    double value = 0;
    if (!FormatSettings::Current().TryStrToFloat(text.trimmed(), value) || !std::isfinite(value))
        NotNumber(field, text);
    // The current rounding mode is to nearest with halves to even.
    const double tenths = std::nearbyint(value * 10.0);
    if (tenths < 0 || tenths > max)
        OutOfRange(field, text, 0, max / 10);
    return static_cast<std::uint32_t>(tenths);
}

std::uint16_t Choice(int index, const QString& field)
{
    return Shared([&] { return SettingsField::Choice(index, field); });
}

std::uint16_t BaudRate(const QString& text, const QString& field, bool takes115200)
{
    if (text.trimmed().isEmpty())
        throw EQuorvaKFieldError(field, QString::fromLatin1(FieldNoChoiceText).arg(field));
    if (takes115200 && text.trimmed() == QLatin1String("115200"))
        return 11520;
    return Word(text, field);
}

} // namespace QuorvaKField

using namespace QuorvaKField;

QString QuorvaKWriteRequest(std::uint16_t start, const QList<std::uint16_t>& words)
{
    return Write(start, words);
}

namespace {

// An address is checked by the caller, who says "Invalid device address" for any whole number
// outside its range; beyond 16 bits every one is outside.
int AddressValue(const QString& text, const QString& field)
{
    const std::int64_t value
        = Integer(text, field, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max());
    return static_cast<int>(std::clamp<std::int64_t>(value, -1, 0x10000));
}

} // namespace

TQuorvaKGeneralWords ConvertQuorvaKGeneralSettings(
    const TQuorvaKGeneralSettings& g, const QString& password, const QString& firmware, int modelIndex)
{
    const bool layoutC = FirmwareFrom(firmware, "3.01");
    const bool layoutB = !layoutC && FirmwareFrom(firmware, "2.21");
    TQuorvaKGeneralWords w;
    // In the order the pages show them, so the first field refused is the first one a user sees.
    w.Password = Word(password, FPassword, 9999);
    w.Address = AddressValue(g.Address, FAddress);
    w.Baudrate = BaudRate(g.Baudrate, FBaud, layoutC);
    if (layoutC) {
        w.Parity1 = Choice(g.Parity1, FParity1);
        w.Protocol = Choice(g.Protocol, FProtocol);
        w.Address2 = AddressValue(g.Address2, FAddress2);
        w.Baudrate2 = BaudRate(g.Baudrate2, FBaud2, true);
        w.Parity2 = Choice(g.Parity2, FParity2);
        w.Protocol2 = Choice(g.Protocol2, FProtocol2);
    } else {
        if (layoutB || (FirmwareFrom(firmware, "2.10") && modelIndex != 0)) {
            w.Parity1 = Choice(g.Parity1, FParity1);
            w.Parity2 = Choice(g.Parity2, FParity2);
        }
        if (layoutB || FirmwareFrom(firmware, "2.01"))
            w.Baudrate2 = BaudRate(g.Baudrate2, FBaud2, false);
    }
    w.VoltageWiring = Choice(g.VoltageWiring, QStringLiteral("Voltage Wiring"));
    w.CurrentWiring = Choice(g.CurrentWiring, QStringLiteral("Current Wiring"));
    w.PT1 = Tenths(g.PT1, QStringLiteral("PT1"), 0xFFFFFFFFu);
    w.PT2 = static_cast<std::uint16_t>(Tenths(g.PT2, QStringLiteral("PT2"), 0xFFFF));
    w.CT1 = Word(g.CT1, QStringLiteral("CT1"));
    w.CT2 = Word(g.CT2, QStringLiteral("CT2"));
    if (layoutC && FirmwareFrom(firmware, "A.01")) {
        w.CT41 = Word(g.CT41, QStringLiteral("CTN1"));
        w.CT42 = Word(g.CT42, QStringLiteral("CTN2"));
    }
    w.RTReadingFlag = Choice(g.RTReadingFlag, QStringLiteral("Real-Time Reading"));
    w.IaDirection = Choice(g.IaDirection, QStringLiteral("I A Direction"));
    w.IbDirection = Choice(g.IbDirection, QStringLiteral("I B Direction"));
    w.IcDirection = Choice(g.IcDirection, QStringLiteral("I C Direction"));
    w.BacklightTime = Word(g.BacklightTime, QStringLiteral("Turn On the Backlight"));
    w.DOPulseConstP = Word(g.DOPulseConstP, QStringLiteral("DO Energy Pulse Const (Watt)"));
    w.DOPulseConstQ = Word(g.DOPulseConstQ, QStringLiteral("DO Energy Pulse Const (VAR)"));
    if (layoutC && FirmwareFrom(firmware, "3.60")) {
        w.DemandAlgorithmic = Choice(g.DemandAlgorithmic, QStringLiteral("Demand"));
        w.DemandSubCycle = Word(g.DemandSubCycle, QStringLiteral("Sub-Interval"));
    } else {
        w.DemandMethod
            = static_cast<std::uint16_t>(Choice(g.DemandCalculationMethod, QStringLiteral("Demand Type")) + 1);
    }
    w.DemandPeriod = Word(g.DemandPeriod, QStringLiteral("Averaging Interval Window"));
    if (!layoutB)
        w.EnergyMode = Choice(g.EnergyMode, QStringLiteral("Energy Type"));
    w.EnergyReadingType = Choice(g.EnergyReadingType, QStringLiteral("Energy Reading"));
    w.VARPFConvention = Choice(g.VARPFConvention, QStringLiteral("VAR/PF Convention"));
    w.PowerQCalculationMethod = Choice(g.PowerQCalculationMethod, QStringLiteral("VAR Calculation Method"));
    w.ModuleSOEEnabled = Choice(g.ModuleSOEEnabled, QStringLiteral("SOE Enabled"));
    if (layoutC) {
        w.Seals = static_cast<std::uint16_t>((g.SealsCommCh1 ? 0x01 : 0) | (g.SealsCommCh2 ? 0x02 : 0)
            | (g.SealsDeviceRunTime ? 0x04 : 0) | (g.SealsDICounters ? 0x08 : 0) | (g.SealsClockandTOU ? 0x10 : 0));
        if (FirmwareFrom(firmware, "3.67")) {
            w.LoadPercentage = Choice(g.LoadPercentage, QStringLiteral("Percentage of"));
            w.RatedLoadWatt = Word(g.RatedLoadWatt, QStringLiteral("Rated Watt Total"));
        }
        if (FirmwareFrom(firmware, "A.01")) {
            w.INValueType = Choice(g.INValueType, QStringLiteral("I N Value"));
            w.Bidi[0] = g.BidiEnergyEnabled ? 1 : 0;
            w.Bidi[1] = Choice(g.BidiEnergyEnergy1, QStringLiteral("Energy 1"));
            w.Bidi[2] = Choice(g.BidiEnergyEnergy2, QStringLiteral("Energy 2"));
            w.Bidi[3] = Choice(g.BidiEnergyEnergy3, QStringLiteral("Energy 3"));
            w.Bidi[4] = Choice(g.BidiEnergySwitching, QStringLiteral("Switching Mode"));
            w.Bidi[5] = Choice(g.BidiEnergyDirection, QStringLiteral("Metering Direction"));
        }
    }
    return w;
}

QStringList QuorvaKGeneralRequests(const TQuorvaKGeneralWords& w, const QString& firmware, int modelIndex)
{
    QStringList r;
    if (!FirmwareFrom(firmware, "2.21")) {
        r << Write(0x1000, GeneralBlock(w, w.EnergyMode)) << QuorvaKRead(0x1000, 0x1D);
        r << Write(0x101D, { w.RTReadingFlag }) << QuorvaKRead(0x101D, 0x01);
        if (FirmwareFrom(firmware, "2.01"))
            r << Write(0x102F, { w.Baudrate2 }) << QuorvaKRead(0x102F, 0x01);
        if (FirmwareFrom(firmware, "2.10") && modelIndex != 0)
            r << Write(0x0FFF, { w.Parity1 }) << QuorvaKRead(0x0FFF, 0x01) << Write(0x1030, { w.Parity2 })
              << QuorvaKRead(0x1030, 0x01);
        return r;
    }
    if (!FirmwareFrom(firmware, "3.01")) {
        // This layout writes 0 to register 1017 whatever the energy type.
        r << Write(0x0FFF, QList<std::uint16_t> { w.Parity1 } + GeneralBlock(w, 0));
        r << QuorvaKRead(0x0FFF, 0x01) << QuorvaKRead(0x1000, 0x1D);
        r << Write(0x101D, { w.RTReadingFlag }) << QuorvaKRead(0x101D, 0x01);
        r << Write(0x102F, { w.Baudrate2, w.Parity2 }) << QuorvaKRead(0x102F, 0x01) << QuorvaKRead(0x1030, 0x01);
        return r;
    }
    r << Write(0x0FFE, { w.Protocol, w.Parity1, w.Password, static_cast<std::uint16_t>(w.Address), w.Baudrate });
    r << Write(0x1003,
        { w.VoltageWiring, w.CurrentWiring, static_cast<std::uint16_t>(w.PT1 >> 16), Low(w.PT1), w.PT2, w.CT1, w.CT2,
            w.DOPulseConstP, w.DOPulseConstQ });
    r << Write(0x100C, { w.BacklightTime });
    if (!FirmwareFrom(firmware, "3.60")) {
        r << Write(0x100D, { w.DemandPeriod, w.DemandMethod });
    } else {
        r << Write(0x100D, { w.DemandPeriod, w.DemandAlgorithmic });
        r << Write(0x1020, { w.DemandSubCycle }) << QuorvaKRead(0x1020, 0x01);
    }
    r << Write(0x1012,
        { w.IaDirection, w.IbDirection, w.IcDirection, w.VARPFConvention, 0, w.EnergyMode, w.PowerQCalculationMethod,
            w.EnergyReadingType });
    r << Write(0x101B, { w.ModuleSOEEnabled });
    r << Write(0x101D, { w.RTReadingFlag, w.Seals });
    r << Write(0x102F, { w.Baudrate2, w.Parity2, static_cast<std::uint16_t>(w.Address2) });
    r << Write(0x1038, { w.Protocol2 });
    r << QuorvaKRead(0x0FFD, 0x03) << QuorvaKRead(0x1000, 0x1D) << QuorvaKRead(0x101D, 0x03)
      << QuorvaKRead(0x102F, 0x04) << QuorvaKRead(0x1038, 0x01);
    if (FirmwareFrom(firmware, "3.67"))
        r << Write(0x102C, { w.RatedLoadWatt, w.LoadPercentage }) << QuorvaKRead(0x102C, 0x02);
    if (FirmwareFrom(firmware, "A.01")) {
        r << Write(0x1022, { w.CT41, w.CT42 }) << Write(0x1027, { w.INValueType }) << QuorvaKRead(0x1022, 0x0B);
        r << Write(0x1680, { w.Bidi[0], w.Bidi[1], w.Bidi[2], w.Bidi[3], w.Bidi[4], w.Bidi[5] })
          << QuorvaKRead(0x1680, 0x06);
    }
    return r;
}

std::uint8_t QuorvaKAddressAfterWrite(const QString& request, std::uint8_t current)
{
    const QStringList f = request.split(QLatin1Char(','));
    if (f.size() < 7 || f.at(1).compare(QLatin1String("10"), Qt::CaseInsensitive) != 0)
        return current;
    const auto number = [&f](int k) {
        bool ok = false;
        const int value = k + 1 < f.size() ? (f.at(k) + f.at(k + 1)).toInt(&ok, 16) : -1;
        return ok ? value : -1;
    };
    const int start = number(2);
    const int count = number(4);
    int word = -1;
    if (start == 0x1000 && count == 0x1D)
        word = 1;
    else if (start == 0x0FFF && count == 0x1E)
        word = 2;
    if (word < 0)
        return current;
    const int address = number(7 + 2 * word);
    return address >= 1 && address <= 247 ? static_cast<std::uint8_t>(address) : current;
}

QStringList QuorvaKPasswordRequests(std::uint16_t password, const QString& firmware)
{
    QStringList r { Write(0x1000, { password }), QuorvaKRead(0x1000, 0x1D) };
    if (FirmwareFrom(firmware, "A.01"))
        r << QuorvaKRead(0x1022, 0x0B);
    return r;
}

QStringList QuorvaKCustomClockRequests(const QDateTime& when, const QString& firmware, int modelIndex)
{
    if (FirmwareFrom(firmware, "2.10") && modelIndex != 0)
        return { "01,10,10,3F,00,07,0E" + WordHexFields(static_cast<std::uint16_t>(when.date().dayOfWeek() % 7))
                + DateHexFields(when) + TimeHexFields(when),
            QuorvaKRead(0x103F, 0x07) };
    return { "01,10,10,40,00,06,0C" + DateHexFields(when) + TimeHexFields(when), QuorvaKRead(0x1040, 0x06) };
}

QString QuorvaKEnergyPresetRequest(std::uint16_t address, const QString& text, int energyResolution)
{
    const std::int32_t raw = energyResolution == 1 ? TextToThousandths(text) : TextToTenths(text);
    return QStringLiteral("01,10") + WordHexFields(address) + QStringLiteral(",00,02,04")
        + LongHexFields(static_cast<std::uint32_t>(raw));
}

namespace {

const QString FUpdateInterval = QStringLiteral("Update Interval");
const QString FAlarmUpdateInterval = QStringLiteral("Alarm Update Interval");
const QString FAlarmTemp = QStringLiteral("Alarm Temperature");

// The Waveform page's labels, in input order of the triggers.
const char* const WaveTriggerNames[QuorvaKWaveTriggerCount] = { "DI 111", "DI 112", "DI 113", "DI 114", "DI 115",
    "DI 116", "DI 211", "DI 212", "DI 213", "DI 214", "DI 311", "DI 312", "DI 313", "DI 314" };

} // namespace

std::array<std::uint16_t, 3> ConvertQuorvaKWirelessTempSettings(const TQuorvaKWirelessTempSettings& t)
{
    return { Word(t.WTUpdateInterval, FUpdateInterval), Word(t.WTAlarmUpdateInterval, FAlarmUpdateInterval),
        static_cast<std::uint16_t>(Integer(t.WTAlarmTemp, FAlarmTemp, -32768, 32767) & 0xFFFF) };
}

QStringList QuorvaKWirelessTempRequests(const std::array<std::uint16_t, 3>& words)
{
    return { Write(0x9200, { words[0], words[1], words[2] }), QStringLiteral("01,03,92,00,00,03") };
}

std::array<std::uint16_t, 13> ConvertQuorvaKWaveformSettings(const TQuorvaKWaveformSettings& w)
{
    // Triggers: word 8001 holds DI 111-116, 8002 DI 211-214, 8003 DI 311-314, two bits each.
    std::array<std::uint16_t, 13> words {};
    for (int k = 0; k < QuorvaKWaveTriggerCount; ++k) {
        const std::uint16_t trigger
            = Choice(w.DIWave[static_cast<std::size_t>(k)], QString::fromLatin1(WaveTriggerNames[k])) & 3;
        const int word = k < 6 ? 0 : (k < 10 ? 1 : 2);
        const int place = k < 6 ? k : (k < 10 ? k - 6 : k - 10);
        words[static_cast<std::size_t>(word)] |= static_cast<std::uint16_t>(trigger << (2 * place));
    }
    words[3] = Word(w.RatedUWave, QStringLiteral("Rated Voltage"));
    words[4] = w.VSagEnabled ? 1 : 0;
    words[5] = Word(w.VSagLevel, QStringLiteral("Voltage Sag Level Threshold"));
    words[6] = Word(w.VSagHalfcycle, QStringLiteral("Voltage Sag Half-cycle Threshold"));
    words[7] = w.VSwellEnabled ? 1 : 0;
    words[8] = Word(w.VSwellValue, QStringLiteral("Voltage Swell Threshold"));
    words[9] = Choice(w.WaveSamplingType, QStringLiteral("Waveform Sampling Type"));

    const QString current = QStringLiteral("Rated Current");
    double amps = 0;
    if (!FormatSettings::Current().TryStrToFloat(w.RatedIWave.trimmed(), amps) || !std::isfinite(amps))
        NotNumber(current, w.RatedIWave);
    const double milliamps = std::nearbyint(amps * 1000.0);
    if (milliamps < 0 || milliamps > 0xFFFF)
        OutOfRange(current, w.RatedIWave, 0, 65);
    words[10] = static_cast<std::uint16_t>(milliamps);
    words[11] = w.OverCurrentEnabled ? 1 : 0;
    words[12] = Word(w.OverCurrentValue, QStringLiteral("Over-Current Threshold"));
    return words;
}

QStringList QuorvaKWaveformRequests(const std::array<std::uint16_t, 13>& words)
{
    return { Write(0x8001, QList<std::uint16_t>(words.begin(), words.end())), QStringLiteral("01,03,80,01,00,0D") };
}
