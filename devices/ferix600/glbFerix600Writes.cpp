/*
 * Builds the requests that write settings, resets, presets and relay states to the meters, as
 * Modbus frames in comma-separated hex text. A settings block starts with a literal header and
 * then takes its fields in register order, so the words appended must add up to the count in that
 * header. Numbers, choices, dates and channels pass through their domains on the way, and a
 * refusal leaves the builder as an exception before any request is returned. An invalid address is
 * instead reported by a flag. Ferix600SettingsFieldBits describes registers that need special
 * treatment, using the same conversions as the builders.
 */
#include "glbFerix600Writes.h"

#include "cstFerix600.h"
#include "glbFerix600Format.h"
#include "glbFerix600Settings.h"
#include "glbMain.h"
#include "glbRegisterWords.h"
#include "glbSettingsField.h"

#include <QDate>

#include <bit>
#include <cmath>
#include <limits>

// The calendar and the conversions of the domains are the settings file's.
using namespace Ferix600;

namespace {

// Take throws when the text does not fit the domain, so no word is made from a bad value. The hex
// text starts with a comma, which is why blocks are built by plain appending: 9600 adds ",25,80".
QString TextWord(const TKeyedDomain& k, const QString& text)
{
    return WordHexFields(SettingsField::WordOf(SettingsField::Take(k.Domain, text)));
}

// A list or radio choice: -1 is no choice, and an index past the list is refused, never sent.
QString ListWord(const TKeyedDomain& k, int index)
{
    // The cast makes Take judge the index as a number, the same way ChannelRegister passes a
    // register.
    return WordHexFields(SettingsField::WordOf(SettingsField::Take(k.Domain, static_cast<std::int64_t>(index))));
}

// For texts with a unit after the number: "12 mV" is checked and sent as 12.
QString UnitWord(const TKeyedDomain& k, const QString& text)
{
    return WordHexFields(SettingsField::WordOf(
        SettingsField::TakeConverted(k.Domain, text, [&text] { return ParseIntWithUnit(text); })));
}

// A set point or limit sent as a float; `value` gives its number (0 for a kind it does not apply to).
template <class F> QString FloatWord(const TKeyedDomain& k, const QString& text, F value)
{
    // Kept outside the lambda because the domain sees only the rounded units, while the register
    // needs the fraction: 12.5 is checked as 13 and sent as 12.5.
    double number = 0;
    SettingsField::TakeConverted(k.Domain, text, [&] {
        number = value();
        return FloatUnits(number);
    });
    return FloatHexFields(static_cast<float>(number));
}

// The address check comes first: an invalid address refuses the write with its own prompt.
bool AddressAndPassword(const TKeyedDomain& passwordDomain, const TKeyedDomain& addressDomain, const TFerix600Fields& f,
    const QString& password, int& address, QString& words)
{
    // Text that is empty or no number leaves `ok` false. The limits repeat those of the Address
    // domain and must stay equal to them, or an address could pass here and then throw in
    // TextWord. They also make the later cast to eight bits lossless. `words` is set only on
    // success.
    bool ok = false;
    address = f.Address.trimmed().toInt(&ok);
    if (!ok || address < 1 || address > 247)
        return false;
    words = TextWord(passwordDomain, password) + TextWord(addressDomain, f.Address);
    return true;
}

// Supplies the text handed to TakeConverted along with a date: 36526 reads as 2000-01-01. A value
// that is not finite or too large for the calendar is shown as a plain number, and the bound of
// 1e7 keeps the cast and addDays within range.
QString DateText(double date)
{
    const QDate d = std::isfinite(date) && std::fabs(date) < 1e7
        ? DayZero.addDays(static_cast<qint64>(std::floor(date)))
        : QDate();
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : Ferix600FloatText(date);
}

} // namespace

// Kinds 1 to 3 have a set point. For others the text is not parsed at all, so whatever is left in
// the field cannot refuse the write, and 0 is sent.
double AlarmSetpointValue(int kind, const QString& text)
{
    return kind >= 1 && kind <= 3 ? ParseFloatWithUnit(text) : 0.0;
}

// Here kind 0 is a real choice, unlike in AlarmSetpointValue, where the first kind with a value is
// 1.
double AoLimitValue(int kind, const QString& text)
{
    return kind >= 0 && kind <= 2 ? ParseFloatWithUnit(text) : 0.0;
}

TFerix600Write BuildDcGeneralSettings(const TFerix600Fields& f, const QString& password)
{
    const TFerix620Domains& d = Ferix620Domains();
    TFerix600Write out;
    int address = 0;
    // The header reads unit 01, function 10 (write registers), start 0100, 0x11 registers, 0x22
    // bytes. Fifteen single words and one float of two words make the 17 registers; a field added
    // or removed below must change both counts.
    QString a = QStringLiteral("01,10,01,00,00,11,22");
    QString head;
    if (!AddressAndPassword(d.Password, d.Address, f, password, address, head)) {
        out.InvalidAddress = true;
        return out;
    }
    a += head;
    a += TextWord(d.Baudrate, f.Baudrate);
    a += TextWord(d.Imax, f.Imax);
    a += UnitWord(d.Umax, f.Umax);
    a += ListWord(d.RO1Output, f.RO1Output);
    a += TextWord(d.RO1MomentaryOnTime, f.RO1MomentaryOnTime);
    a += ListWord(d.RO2Output, f.RO2Output);
    a += TextWord(d.RO2MomentaryOnTime, f.RO2MomentaryOnTime);
    a += ListWord(d.AOObject, f.AOObject);
    a += TextWord(d.BacklightTime, f.BacklightTime);
    a += ListWord(d.AlarmItems, f.AlarmItems);
    a += ListWord(d.AlarmOperator, f.AlarmOperator);
    a += TextWord(d.AlarmDelay, f.AlarmDelay);
    a += ListWord(d.AlarmOutput, f.AlarmOutput);
    a += FloatWord(
        d.AlarmSetpoint, f.AlarmSetpoint, [&f] { return AlarmSetpointValue(f.AlarmItems, f.AlarmSetpoint); });
    // Two floats, four registers from 0x0111, directly after the first block.
    QString b = QStringLiteral("01,10,01,11,00,04,08");
    b += FloatWord(d.LowLimit, f.LowLimit, [&f] { return AoLimitValue(f.AOObject, f.LowLimit); });
    b += FloatWord(d.HighLimit, f.HighLimit, [&f] { return AoLimitValue(f.AOObject, f.HighLimit); });
    QString c = QStringLiteral("01,10,01,17,00,02,04");
    c += TextWord(d.VSensorInput, f.VSensorInput);
    c += TextWord(d.VSensorOutput, f.VSensorOutput);
    // The first read takes back 0x15 registers, the 17 and 4 of the two blocks before it; the
    // sensor block lies apart and has its own read.
    out.Requests = { a, b, QStringLiteral("01,03,01,00,00,15"), c, QStringLiteral("01,03,01,17,00,02") };
    out.NewAddress = static_cast<std::uint8_t>(address);
    return out;
}

TFerix600Write BuildDcGeneralSettings640(const TFerix600Fields& f, const QString& password, const QString& firmware)
{
    const TFerix640Domains& d = Ferix640Domains();
    TFerix600Write out;
    int address = 0;
    // Nine words from 0x0100: password, address and the seven fields appended below.
    QString a = QStringLiteral("01,10,01,00,00,09,12");
    QString head;
    if (!AddressAndPassword(d.Password, d.Address, f, password, address, head)) {
        out.InvalidAddress = true;
        return out;
    }
    a += head;
    a += TextWord(d.Baudrate, f.Baudrate);
    a += ListWord(d.Parity, f.Parity);
    a += TextWord(d.IMaxInput, f.IMaxInput);
    a += TextWord(d.IDividerOutput, f.IDividerOutput);
    a += ListWord(d.ISensorType, f.ISensorType);
    a += TextWord(d.VMaxInput, f.VMaxInput);
    a += ListWord(d.VSensorType, f.VSensorType);
    // Continues at 0x0109 with 0x19 registers: ten for the analog outputs, seven for each relay,
    // where the set point counts as two, and one for the backlight. The read of 0x22 registers
    // covers this block and the nine words before it.
    QString b = QStringLiteral("01,10,01,09,00,19,32");
    b += ListWord(d.AO1Channel, f.AO1Channel);
    b += ListWord(d.AO1LLOpt, f.AO1LLOpt);
    b += UnitWord(d.AO1LowLimit, f.AO1LowLimit);
    b += ListWord(d.AO1HLOpt, f.AO1HLOpt);
    b += UnitWord(d.AO1HighLimit, f.AO1HighLimit);
    b += ListWord(d.AO2Channel, f.AO2Channel);
    b += ListWord(d.AO2LLOpt, f.AO2LLOpt);
    b += UnitWord(d.AO2LowLimit, f.AO2LowLimit);
    b += ListWord(d.AO2HLOpt, f.AO2HLOpt);
    b += UnitWord(d.AO2HighLimit, f.AO2HighLimit);
    b += ListWord(d.RO1Output, f.RO1Output);
    b += TextWord(d.RO1MomentaryOnTime, f.RO1MomentaryOnTime);
    b += ListWord(d.RO1AlarmVar, f.RO1AlarmVar);
    b += ListWord(d.RO1AlarmOperator, f.RO1AlarmOperator);
    b += TextWord(d.RO1AlarmDelay, f.RO1AlarmDelay);
    b += FloatWord(
        d.RO1AlarmSetpoint, f.RO1AlarmSetpoint, [&f] { return AlarmSetpointValue(f.RO1AlarmVar, f.RO1AlarmSetpoint); });
    b += ListWord(d.RO2Output, f.RO2Output);
    b += TextWord(d.RO2MomentaryOnTime, f.RO2MomentaryOnTime);
    b += ListWord(d.RO2AlarmVar, f.RO2AlarmVar);
    b += ListWord(d.RO2AlarmOperator, f.RO2AlarmOperator);
    b += TextWord(d.RO2AlarmDelay, f.RO2AlarmDelay);
    b += FloatWord(
        d.RO2AlarmSetpoint, f.RO2AlarmSetpoint, [&f] { return AlarmSetpointValue(f.RO2AlarmVar, f.RO2AlarmSetpoint); });
    b += TextWord(d.BacklightTime, f.BacklightTime);
    out.Requests = { a, b, QStringLiteral("01,03,01,00,00,22") };
    // The later blocks are converted here too, so that a bad one refuses the whole write.
    if (Ferix600FirmwareFrom(firmware, "2.01")) {
        // Both inputs share register 0x0125, the first in bit 0 and the second in bit 1: types 0
        // and 1 give 2, types 1 and 1 give 3. Taking each through its one-bit domain keeps one
        // from spilling into the other.
        const auto di1 = SettingsField::Take(d.DI1Type.Domain, static_cast<std::int64_t>(f.DI1Type));
        const auto di2 = SettingsField::Take(d.DI2Type.Domain, static_cast<std::int64_t>(f.DI2Type));
        out.Requests
            += QStringLiteral("01,10,01,25,00,01,02") + WordHexFields(static_cast<std::uint16_t>(di1 + 2 * di2));
        out.Requests += QStringLiteral("01,03,01,25,00,01");
    }
    // The firmware checks stand side by side, not as alternatives, so a firmware that passes
    // several gets each of their blocks, each followed by its own read.
    if (Ferix600FirmwareFrom(firmware, "2.11")) {
        QString pulses = QStringLiteral("01,10,01,2A,00,06,0C");
        pulses += ListWord(d.RO1OutputObject, f.RO1OutputObject);
        pulses += TextWord(d.RO1DOPulseWidth, f.RO1DOPulseWidth);
        pulses += TextWord(d.RO1DOPulseConst, f.RO1DOPulseConst);
        pulses += ListWord(d.RO2OutputObject, f.RO2OutputObject);
        pulses += TextWord(d.RO2DOPulseWidth, f.RO2DOPulseWidth);
        pulses += TextWord(d.RO2DOPulseConst, f.RO2DOPulseConst);
        out.Requests += pulses;
        out.Requests += QStringLiteral("01,03,01,2A,00,06");
    }
    if (Ferix600FirmwareFrom(firmware, "2.20")) {
        out.Requests += QStringLiteral("01,10,01,30,00,01,02") + ListWord(d.AIType, f.AIType);
        out.Requests += QStringLiteral("01,03,01,30,00,01");
    }
    out.NewAddress = static_cast<std::uint8_t>(address);
    return out;
}

// Six bytes in plain binary: year within the century, month, day, hour, minute and a zero for the
// seconds. Day 36526 with time 0.75 gives ",00,01,01,12,00,00", as 18 hours are 0x12. The year
// keeps only its last two digits, so the caller must have limited the date to 2000-2099.
QString PackedDateTimeHexFields(double date, double time)
{
    const QDate d = DayZero.addDays(static_cast<qint64>(std::floor(date)));
    // Rounding to the minute can reach 1440 just before midnight; the last remainder turns that
    // into 0, and the day is not advanced.
    const int minutes = static_cast<int>(std::lround(std::fmod(std::fabs(time), 1.0) * 1440.0)) % 1440;
    const auto byte = [](int v) { return QStringLiteral(",%1").arg(v & 0xFF, 2, 16, QLatin1Char('0')).toUpper(); };
    return byte(d.year() % 100) + byte(d.month()) + byte(d.day()) + byte(minutes / 60) + byte(minutes % 60) + byte(0);
}

// The hour and minute bytes fill one register: 0.75 gives ",12,00".
QString PackedTimeHexFields(double time)
{
    const int minutes = static_cast<int>(std::lround(std::fmod(std::fabs(time), 1.0) * 1440.0)) % 1440;
    return QStringLiteral(",%1,%2")
        .arg(minutes / 60, 2, 16, QLatin1Char('0'))
        .arg(minutes % 60, 2, 16, QLatin1Char('0'))
        .toUpper();
}

// Gives only the data, 37 words without a request header: three settings, three words for each of
// the two dates with their times, one for the schedule, one for the count and 26 for the channels.
QString BuildDataLogBlock(const TFerix600Fields& f)
{
    const TFerix600DataLogDomains& d = Ferix600DataLogDomains();
    const QStringList entries = Ferix600CommaItems(f.LoggingDestSet);
    CheckChannelCount(d.LoggingDestSet, entries.size());
    // Dates outside the meter's century and times past the day are refused, never folded into it.
    const auto day = [](const TKeyedDomain& k, double date) {
        return static_cast<double>(
            SettingsField::TakeConverted(k.Domain, DateText(date), [date] { return DateUnits(date); }));
    };
    // Returns a fraction of a day again, since the packing functions expect one, but now on a
    // whole minute: 0.5 becomes 720 and then 0.5.
    const auto minutes = [](const TKeyedDomain& k, double time) {
        return static_cast<double>(SettingsField::TakeConverted(k.Domain, Ferix600FloatText(time), [time] {
            return TimeUnits(time);
        })) / 1440.0;
    };
    QString block = WordHexFields(f.DataLogEnabled ? 1 : 0);
    block += ListWord(d.LoggingMode, f.LoggingMode);
    block += TextWord(d.LoggingInterval, f.LoggingInterval);
    // Taken in a statement of its own, the date is checked before the time; as two arguments of
    // one call their order would be unspecified.
    const double startDate = day(d.LogStartDate, f.LogStartDate);
    block += PackedDateTimeHexFields(startDate, minutes(d.LogStartTime, f.LogStartTime));
    const double endDate = day(d.LogEndDate, f.LogEndDate);
    block += PackedDateTimeHexFields(endDate, minutes(d.LogEndTime, f.LogEndTime));
    block += PackedTimeHexFields(minutes(d.LogSchedulingTime, f.LogSchedulingTime));
    // Counts registers, not channels: three channels give 6.
    block += WordHexFields(static_cast<std::uint16_t>(2 * entries.size()));
    int words = 0;
    for (const QString& entry : entries) {
        const std::uint16_t reg = ChannelRegister(d.LoggingDestSet, entry);
        // A channel is logged as its register and the next one, so 0x0200 adds ",02,00,02,01".
        block += WordHexFields(reg) + WordHexFields(static_cast<std::uint16_t>(reg + 1));
        words += 2;
    }
    // Unused places are filled so that the block has the same length for any number of channels.
    // CheckChannelCount above keeps the list from growing past the 26 words.
    for (; words < 26; ++words)
        block += WordHexFields(0xFFFF);
    return block;
}

// "12.34" gives 1234. The range is tested while the value is still a double, because casting one
// that does not fit into 32 bits is undefined; the largest text accepted is 21474836.47.
std::int32_t TextToHundredths(const QString& text)
{
    const double hundredths = std::round(ParseFloatWithUnit(text) * 100.0);
    if (!std::isfinite(hundredths) || hundredths < std::numeric_limits<std::int32_t>::min()
        || hundredths > std::numeric_limits<std::int32_t>::max())
        throw EFerix600Refused(QString::fromLatin1(cstFerix600::PresetRangeText).arg(text.trimmed()).toStdString());
    return static_cast<std::int32_t>(hundredths);
}

// The enumerator's value is itself the register address.
QString Ferix600ResetWrite(TFerix600Reset reset)
{
    return RegisterWriteRequest(static_cast<std::uint16_t>(reset), { 0x000A });
}

QString Ferix600CounterResetWrite(int input)
{
    return RegisterWriteRequest(0x0126, { static_cast<std::uint16_t>(input) });
}

// Clears the pair at 0x0115, which lies between the limits that end at 0x0114 and the sensor block
// at 0x0117, so BuildDcGeneralSettings does not write over it.
QString Ferix620EnergyResetWrite()
{
    return LongWriteRequest(0x0115, 0);
}

// The cast keeps the bit pattern of a negative preset: -1 goes out as FFFFFFFF.
QString Ferix600PresetWrite(std::uint16_t reg, std::int32_t hundredths)
{
    return LongWriteRequest(reg, static_cast<std::uint32_t>(hundredths));
}

// Relays count from 1 and coils from 0, so relay 1 is coil 0. A relay number of 0 would wrap to
// 0xFFFF.
QString Ferix600RelayWrite(int relay, bool on)
{
    return CoilWriteRequest(static_cast<std::uint16_t>(relay - 1), on);
}

// The password is the first word of the settings block in both groups. The read then takes the
// whole block, with the same lengths as the reads in the two builders.
QStringList Ferix600PasswordRequests(std::uint16_t password, int group)
{
    return { RegisterWriteRequest(0x0100, { password }), RegisterReadRequest(0x0100, group == 1 ? 0x22 : 0x15) };
}

// The result depends on the field values as well as the group, so it has to be made from the same
// fields as the write it goes with.
QList<TDeviceExchange::TRegisterBits> Ferix600SettingsFieldBits(const TFerix600Fields& f, int group)
{
    using D = TDeviceExchange;
    QList<D::TRegisterBits> bits = {
        { 0x0125, D::Reserved(0x0003) }, // DI types: one bit for each of two inputs
        // The data log's start and end dates.
        { 0x0503, D::NoneDate(D::TFieldBits::TDate::Bytes), 2, 3 },
    };
    // A float the builders send as 0 while its parameter is none (AlarmSetpointValue, AoLimitValue).
    const auto unused = [&bits](bool none, std::uint16_t reg, int registers) {
        // The conditions passed in must stay the exact opposite of the ranges in
        // AlarmSetpointValue and AoLimitValue.
        if (none)
            bits += { reg, D::Reserved(), registers };
    };
    // A float its page shows with fewer digits than the meter holds: left as shown, the meter's float.
    const auto shown = [&bits](std::uint16_t reg, std::function<double(float)> asShown) {
        // Formats the meter's float as the page does, parses it back and splits it into two words,
        // high word first. The functions are captured by copy because the list returned still
        // holds them after this call has ended.
        bits += { reg, D::ShownAs(2, [asShown](const QList<std::uint16_t>& meter) {
                     const auto bits32 = std::bit_cast<std::uint32_t>(
                         static_cast<float>(asShown(Ferix600Float(meter.at(0), meter.at(1)))));
                     return QList<std::uint16_t> { static_cast<std::uint16_t>(bits32 >> 16),
                         static_cast<std::uint16_t>(bits32 & 0xFFFF) };
                 }) };
    };
    const auto setpoint
        = [](int kind) { return [kind](float v) { return AlarmSetpointValue(kind, FormatAlarmSetpoint(kind, v)); }; };
    const auto noAlarm = [](int kind) { return kind < 1 || kind > 3; };
    if (group == 1) {
        // The set points sit where the builder puts them: the second block starts at 0x0109, and
        // ten output words plus five relay words lead to 0x0118. The second relay's lies seven
        // registers on.
        unused(noAlarm(f.RO1AlarmVar), 0x0118, 2);
        unused(noAlarm(f.RO2AlarmVar), 0x011F, 2);
        shown(0x0118, setpoint(f.RO1AlarmVar));
        shown(0x011F, setpoint(f.RO2AlarmVar));
    } else {
        unused(noAlarm(f.AlarmItems), 0x010F, 2);
        // Four registers, as both limits depend on the same choice of channel.
        unused(f.AOObject < 0 || f.AOObject > 2, 0x0111, 4);
        shown(0x010F, setpoint(f.AlarmItems));
        // A copy, since the lambda below is kept in the result and must not refer to `f`.
        const int ao = f.AOObject;
        for (const std::uint16_t reg : { 0x0111, 0x0113 })
            shown(reg, [ao](float v) { return AoLimitValue(ao, FormatAoLimit(ao, v)); });
    }
    return bits;
}
