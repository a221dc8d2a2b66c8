/*
 * Ties the settings fields of the meters to the keys of one file section and sets, field by field,
 * which values may go into a register. Ferix600SettingKeys binds each key to a member of the
 * fields, and both the reader and the writer run over that table. The reader checks the whole
 * section against the domains, then the table's keys, and only then lets the fields change. The
 * domain sets are built once, on first use, and the write builders take values through the same
 * sets. Floats, dates and times are turned into integer units before a domain sees them.
 */
#include "glbFerix600Settings.h"

#include "FormatSettings.h"
#include "IniFile.h"
#include "cstFerix600.h"
#include "glbFerix600DataLog.h"
#include "glbFieldNone.h"
#include "glbMain.h"
#include "glbSettingsField.h"
#include "glbSettingsFileKeys.h"
#include "glbSettingsFileValues.h"

#include <QDate>

#include <algorithm>
#include <cmath>

using namespace Ferix600;

namespace Ferix600 {

// TStringList.CommaText: items with a blank, comma or quote go in double quotes.
QString CommaText(const QStringList& items)
{
    // A quote inside an item is doubled and an empty item becomes a bare pair of quotes. The items
    // A, B C and D"E give A,"B C","D""E".
    QStringList out;
    for (const QString& item : items) {
        if (item.contains(' ') || item.contains(',') || item.contains('"') || item.isEmpty())
            out += '"' + QString(item).replace(QLatin1String("\""), QLatin1String("\"\"")) + '"';
        else
            out += item;
    }
    return out.join(',');
}

} // namespace Ferix600

// Splits in one pass over the text. A comma inside quotes belongs to the item; outside them it
// ends the item, which is then trimmed. So "0200: Voltage",0202 gives the two items 0200: Voltage
// and 0202. A quote that is never closed runs to the end of the text, and what it holds still
// counts as an item.
QStringList Ferix600CommaItems(const QString& text)
{
    QStringList items;
    QString item;
    bool quoted = false;
    // True once the current item has had a character or an opening quote, so that a last item is
    // noticed even when it is quoted and empty.
    bool any = false;
    for (int k = 0; k < text.size(); ++k) {
        const QChar c = text.at(k);
        if (quoted) {
            // Two quotes in a row inside a quoted item stand for one. This test must come before
            // the one for a closing quote, and the extra step of k keeps the second quote from
            // ending the item.
            if (c == '"' && k + 1 < text.size() && text.at(k + 1) == '"') {
                item += c;
                ++k;
            } else if (c == '"') {
                quoted = false;
            } else {
                item += c;
            }
        } else if (c == '"') {
            quoted = true;
            any = true;
        } else if (c == ',') {
            items += item.trimmed();
            item.clear();
            any = false;
        } else {
            item += c;
            any = true;
        }
    }
    // No comma follows the last item, so it is added here; after a trailing comma there is nothing
    // left to add.
    if (any || !item.isEmpty())
        items += item.trimmed();
    // A null QString equals an empty one, so this drops the empty items: a,,b gives a and b, and a
    // blank text gives an empty list.
    items.removeAll(QString());
    return items;
}

// ---- Device-settings file ----

TSettingsFileKeys Ferix600SettingKeys(int group, TFerix600Fields& f)
{
    // The table keeps the addresses of members of `f`, so it must not outlive `f`. The key names
    // must also match those in the domain sets letter for letter: CheckSection looks a value up by
    // the domain's key, and under a different spelling it would find nothing and check nothing.
    TSettingsFileKeys keys;
    TSettingsFileKeyTable t(keys, TSettingsFloatForm::Short);
    t.Section(QLatin1String(Ferix600Section(group)));
    // The General page's keys, then (the Ferix 640's) the Data Log page's from "DataLogEnabled" on.
    // The address is never taken from a file, and a date the file lacks is the meter's "no date".
    t.Page(QLatin1String(cstFerix600::Node::General));
    if (group == 1) {
        t.Add("Password", &f.Password);
        t.Add("Address", &f.Address, TSettingsKeyRule::NotRead);
        t.Add("Baudrate", &f.Baudrate);
        t.Add("Parity", &f.Parity);
        t.Add("VMaxInput", &f.VMaxInput);
        t.Add("VSensorType", &f.VSensorType);
        t.Add("IMaxInput", &f.IMaxInput);
        t.Add("IDividerOutput", &f.IDividerOutput);
        t.Add("ISensorType", &f.ISensorType);
        t.Add("RO1Output", &f.RO1Output);
        t.Add("RO1MomentaryOnTime", &f.RO1MomentaryOnTime);
        t.Add("RO1OutputObject", &f.RO1OutputObject);
        t.Add("RO1DOPulseWidth", &f.RO1DOPulseWidth);
        t.Add("RO1DOPulseConst", &f.RO1DOPulseConst);
        t.Add("RO2Output", &f.RO2Output);
        t.Add("RO2MomentaryOnTime", &f.RO2MomentaryOnTime);
        t.Add("RO2OutputObject", &f.RO2OutputObject);
        t.Add("RO2DOPulseWidth", &f.RO2DOPulseWidth);
        t.Add("RO2DOPulseConst", &f.RO2DOPulseConst);
        t.Add("RO1AlarmVar", &f.RO1AlarmVar);
        t.Add("RO1AlarmOperator", &f.RO1AlarmOperator);
        t.Add("RO1AlarmSetpoint", &f.RO1AlarmSetpoint);
        t.Add("RO1AlarmDelay", &f.RO1AlarmDelay);
        t.Add("RO2AlarmVar", &f.RO2AlarmVar);
        t.Add("RO2AlarmOperator", &f.RO2AlarmOperator);
        t.Add("RO2AlarmSetpoint", &f.RO2AlarmSetpoint);
        t.Add("RO2AlarmDelay", &f.RO2AlarmDelay);
        t.Add("DI1Type", &f.DI1Type);
        t.Add("DI2Type", &f.DI2Type);
        t.Add("AO1Channel", &f.AO1Channel);
        t.Add("AO1HLOpt", &f.AO1HLOpt);
        t.Add("AO1HighLimit", &f.AO1HighLimit);
        t.Add("AO1LLOpt", &f.AO1LLOpt);
        t.Add("AO1LowLimit", &f.AO1LowLimit);
        t.Add("AO2Channel", &f.AO2Channel);
        t.Add("AO2HLOpt", &f.AO2HLOpt);
        t.Add("AO2HighLimit", &f.AO2HighLimit);
        t.Add("AO2LLOpt", &f.AO2LLOpt);
        t.Add("AO2LowLimit", &f.AO2LowLimit);
        t.Add("BacklightTime", &f.BacklightTime);
        t.Add("AIType", &f.AIType);
        t.Page(QLatin1String(cstFerix600::Node::DataLog));
        // This flag has no entry in Ferix600DataLogDomains, so CheckSection passes over it and
        // only CheckSettingsFileKeys looks at its text.
        t.Add("DataLogEnabled", &f.DataLogEnabled);
        t.Add("LoggingDestSet", &f.LoggingDestSet);
        t.Add("LoggingMode", &f.LoggingMode);
        t.Add("LoggingInterval", &f.LoggingInterval);
        t.Add("LogStartTime.Date", &f.LogStartDate, TSettingsKeyRule::NoDate);
        t.Add("LogStartTime.Time", &f.LogStartTime);
        t.Add("LogEndTime.Date", &f.LogEndDate, TSettingsKeyRule::NoDate);
        t.Add("LogEndTime.Time", &f.LogEndTime);
        t.Add("LogScheduling.Time", &f.LogSchedulingTime);
    } else {
        // Every group other than 1 lands here, as in Ferix600Section and ReadFerix600Settings. The
        // three must agree, or keys would be looked for in the wrong section or checked against
        // the wrong domains.
        t.Add("Password", &f.Password);
        t.Add("Address", &f.Address, TSettingsKeyRule::NotRead);
        t.Add("Baudrate", &f.Baudrate);
        t.Add("Imax", &f.Imax);
        t.Add("Umax", &f.Umax);
        t.Add("VSensorInput", &f.VSensorInput);
        t.Add("VSensorOutput", &f.VSensorOutput);
        t.Add("RO1Output", &f.RO1Output);
        t.Add("RO1MomentaryOnTime", &f.RO1MomentaryOnTime);
        t.Add("RO2Output", &f.RO2Output);
        t.Add("RO2MomentaryOnTime", &f.RO2MomentaryOnTime);
        t.Add("AOObject", &f.AOObject);
        t.Add("HighLimit", &f.HighLimit);
        t.Add("LowLimit", &f.LowLimit);
        t.Add("BacklightTime", &f.BacklightTime);
        t.Add("AlarmItems", &f.AlarmItems);
        t.Add("AlarmOperator", &f.AlarmOperator);
        t.Add("AlarmSetpoint", &f.AlarmSetpoint);
        t.Add("AlarmDelay", &f.AlarmDelay);
        t.Add("AlarmOutput", &f.AlarmOutput);
    }
    return keys;
}

// The names are part of the file format: with another string here, ReadFerix600Settings would no
// longer find the section in files already saved and would return false.
const char* Ferix600Section(int group)
{
    return group == 1 ? "Ferix 640" : "TD580";
}

// Fifteen significant digits are as many as a double is sure to keep, so 0.1 is written as 0.1 and
// not as 0.10000000000000001. From 1e15 on the text takes the exponent form.
QString Ferix600FloatText(double value)
{
    return QString::number(value, 'g', 15);
}

bool Ferix600ParseFloat(const QString& text, double& value)
{
    return ParseSettingsFileFloat(text, value);
}

// ---- Domains of the settings fields ----

namespace {

using FieldDomain::AlarmChannelReason;
using FieldDomain::Decimal;
using FieldDomain::HeldList;
using FieldDomain::InBits;
using FieldDomain::List;
using FieldDomain::OneOf;
using FieldDomain::OrNotSet;
using FieldDomain::StrictList;
using FieldDomain::Whole;

// The key serves twice: it finds the value in the file, and FormOf goes by it to choose how the
// text is read.
TKeyedDomain K(const char* key, const TFieldDomain& domain)
{
    return { QLatin1String(key), domain };
}

// A float register holds far more than any reading of these meters; a set point beyond this is a
// typing slip, never sent.
constexpr std::int64_t FloatLimit = 1'000'000'000'000'000LL;

// The bounds are whole units, one to 1.0, which is why FloatUnits rounds a value before it is
// compared with them. The rounding serves the check alone; FloatWord sends the number with its
// fraction.
TFieldDomain FloatDomain(const QString& caption)
{
    return Decimal(caption, 1, -FloatLimit, FloatLimit);
}

// Relay(2, "On Time") gives "RO2 On Time", the caption under which a refused value is reported.
QString Relay(int n, const char* caption)
{
    return QStringLiteral("RO%1 %2").arg(n).arg(QLatin1String(caption));
}

QString Output(int n, const char* caption)
{
    return QStringLiteral("AO%1 %2").arg(n).arg(QLatin1String(caption));
}

// How a builder reads a field's text.
enum class ETextForm {
    Number, // a whole number, or a list's item index
    WithUnit, // a whole number, a unit after it ("12 mV")
    Float, // a number sent as a float, a unit after it
    Date, // days since 1899-12-30, a float in the file
    Time, // a fraction of a day, a float in the file
    Channels, // the comma text of the logged channels
};

// Exact names are tried first, then the suffixes, and whatever is left counts as a whole number. A
// new key for a float or for a number with a unit must therefore be added to a list here, or an
// import would check it as a plain whole number.
ETextForm FormOf(const QString& key)
{
    static const QStringList WithUnit = { "Umax", "AO1LowLimit", "AO1HighLimit", "AO2LowLimit", "AO2HighLimit" };
    static const QStringList Float
        = { "AlarmSetpoint", "LowLimit", "HighLimit", "RO1AlarmSetpoint", "RO2AlarmSetpoint" };
    if (WithUnit.contains(key))
        return ETextForm::WithUnit;
    if (Float.contains(key))
        return ETextForm::Float;
    // The dot matters: "BacklightTime" and "RO1MomentaryOnTime" end in "Time" too but hold whole
    // numbers, while "LogEndTime.Time" holds a fraction of a day.
    if (key.endsWith(QLatin1String(".Date")))
        return ETextForm::Date;
    if (key.endsWith(QLatin1String(".Time")))
        return ETextForm::Time;
    if (key == QLatin1String("LoggingDestSet"))
        return ETextForm::Channels;
    return ETextForm::Number;
}

} // namespace

namespace Ferix600 {

// Register units of the converted values; a value no register holds is kept outside every domain.
std::int64_t FloatUnits(double value)
{
    // NaN and infinity have no integer, so they become the first value above FloatDomain's upper
    // bound and are refused there.
    if (!std::isfinite(value))
        return FloatLimit + 1;
    // The clamp keeps llround within the range of its result and still leaves a huge value outside
    // the domain: 1e30 becomes 2e15, above the limit of 1e15. Halves round away from zero, so 12.5
    // counts as 13.
    return std::llround(std::clamp(value, -2.0 * FloatLimit, 2.0 * FloatLimit));
}

std::int64_t DateUnits(double date)
{
    // The floor drops a time of day, so 36526.75 counts as day 36526, which is 2000-01-01. The
    // clamp keeps the cast in range, and -1 for a value that is not finite lies below the first
    // day the domain takes.
    return std::isfinite(date) ? static_cast<std::int64_t>(std::floor(std::clamp(date, -1e9, 1e9))) : -1;
}

std::int64_t TimeUnits(double time)
{
    // A day has 1440 minutes, so 0.5 gives 720. A full day, 1.0, gives 1440, one past the last
    // minute the domain takes, and -1 lies below the first.
    return std::isfinite(time) ? static_cast<std::int64_t>(std::nearbyint(std::clamp(time, -1e9, 1e9) * 1440.0)) : -1;
}
} // namespace Ferix600

namespace {

// Turns the false of Ferix600ParseFloat into an exception, because a converter handed to
// CheckFileValue returns just a number and has no other way to report a text that is none.
double FileFloat(const QString& text)
{
    double value = 0;
    if (!Ferix600ParseFloat(text, value))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text).toStdString());
    return value;
}

// Each channel takes two registers, so 13 channels fill the 26 words that BuildDataLogBlock
// reserves for them. The two numbers must change together.
constexpr int MaxLogChannels = 13;

} // namespace

namespace Ferix600 {

// The domain of the channels judges one register at a time and cannot see how many there are, so
// the count is checked apart from it, both on import and in BuildDataLogBlock. An empty list
// passes.
void CheckChannelCount(const TKeyedDomain& k, qsizetype entries)
{
    if (entries > MaxLogChannels)
        throw ESettingsFieldError(k.Domain.Caption,
            k.Domain.Caption + QStringLiteral(": ")
                + QString::fromLatin1(cstFerix600::TooManyChannelsText).arg(entries));
}

// The register of a logged channel's entry ("0200: Voltage"); an entry that names no channel of
// the log is refused, never sent as another.
std::uint16_t ChannelRegister(const TKeyedDomain& k, const QString& entry)
{
    // The domain holds exactly the registers of the log's channels, so Take is the membership
    // test. Its error is replaced by one that quotes the entry as it was written.
    const std::uint16_t reg = LogChannelEntryRegister(entry);
    try {
        SettingsField::Take(k.Domain, static_cast<std::int64_t>(reg));
    } catch (const ESettingsFieldError&) {
        throw ESettingsFieldError(
            k.Domain.Caption, QStringLiteral("%1: '%2' is not a channel of the data log").arg(k.Domain.Caption, entry));
    }
    return reg;
}

} // namespace Ferix600

namespace {

// Every key of a section checked as its builder reads it, before anything of the file is taken.
// The address is never taken from a file, so it is not checked.
void CheckSection(const IniFile& ini, const QString& section, const QList<TKeyedDomain>& domains)
{
    for (const TKeyedDomain& k : domains) {
        const QString value = ini.ReadString(section, k.Key, QString());
        // A key the file lacks reads as the empty default and is skipped just like a blank value,
        // so a file with only some of the keys is not refused here.
        if (value.trimmed().isEmpty() || k.Key == QLatin1String("Address"))
            continue;
        switch (FormOf(k.Key)) {
        case ETextForm::Number:
            SettingsField::CheckFileValue(k.Domain, k.Key, value);
            break;
        case ETextForm::WithUnit:
            SettingsField::CheckFileValue(k.Domain, k.Key, value, [&value] { return ParseIntWithUnit(value); });
            break;
        case ETextForm::Float:
            // Only the range is judged here and the converted value is dropped; the field later
            // gets its value from ReadSettingsFileKeys.
            SettingsField::CheckFileValue(
                k.Domain, k.Key, value, [&value] { return FloatUnits(ParseFloatWithUnit(value)); });
            break;
        case ETextForm::Date:
            SettingsField::CheckFileValue(k.Domain, k.Key, value, [&value] { return DateUnits(FileFloat(value)); });
            break;
        case ETextForm::Time:
            SettingsField::CheckFileValue(k.Domain, k.Key, value, [&value] { return TimeUnits(FileFloat(value)); });
            break;
        case ETextForm::Channels:
            SettingsField::CheckFileValue(k.Domain, k.Key, value, [&value, &k] {
                // The count is checked before the entries, so a list that is too long is reported
                // as such even when it also names an unknown channel.
                const QStringList entries = Ferix600CommaItems(value);
                CheckChannelCount(k, entries.size());
                // Called only for the exception it throws on an entry that is no channel; the
                // register itself is not needed here.
                for (const QString& entry : entries)
                    ChannelRegister(k, entry);
                return std::int64_t { 0 }; // the list as a whole has no register of its own
            });
            break;
        }
    }
}

} // namespace

// CheckSection walks this list in order and stops at the first refusal, so the order decides which
// of several bad values is reported. A domain missing here would go unchecked on import, though
// its builder would still apply it.
QList<TKeyedDomain> TFerix620Domains::All() const
{
    return { Password, Address, Baudrate, Imax, Umax, RO1Output, RO1MomentaryOnTime, RO2Output, RO2MomentaryOnTime,
        AOObject, BacklightTime, AlarmItems, AlarmOperator, AlarmDelay, AlarmOutput, AlarmSetpoint, LowLimit, HighLimit,
        VSensorInput, VSensorOutput };
}

// The data log's domains are not among these; for group 1 the reader checks them as a second set.
QList<TKeyedDomain> TFerix640Domains::All() const
{
    return { Password, Address, Baudrate, Parity, IMaxInput, IDividerOutput, ISensorType, VMaxInput, VSensorType,
        AO1Channel, AO1LLOpt, AO1LowLimit, AO1HLOpt, AO1HighLimit, AO2Channel, AO2LLOpt, AO2LowLimit, AO2HLOpt,
        AO2HighLimit, RO1Output, RO1MomentaryOnTime, RO1AlarmVar, RO1AlarmOperator, RO1AlarmDelay, RO1AlarmSetpoint,
        RO2Output, RO2MomentaryOnTime, RO2AlarmVar, RO2AlarmOperator, RO2AlarmDelay, RO2AlarmSetpoint, BacklightTime,
        DI1Type, DI2Type, RO1OutputObject, RO1DOPulseWidth, RO1DOPulseConst, RO2OutputObject, RO2DOPulseWidth,
        RO2DOPulseConst, AIType };
}

// As in the other two sets, a new member must be added here as well for an import to check it.
QList<TKeyedDomain> TFerix600DataLogDomains::All() const
{
    return { LoggingMode, LoggingInterval, LogStartDate, LogStartTime, LogEndDate, LogEndTime, LogSchedulingTime,
        LoggingDestSet };
}

const TFerix620Domains& Ferix620Domains()
{
    // The entries fill the members of the struct by position, and all members have the same type.
    // An entry out of place would compile and then check one field against the limits of another,
    // so this order must follow the declaration.
    static const TFerix620Domains d {
        K("Password", Whole(QStringLiteral("Password"), 0, 9999)),
        K("Address", Whole(QStringLiteral("Address"), 1, 247)),
        K("Baudrate", OneOf(QStringLiteral("Baud Rate"), { 1200, 2400, 4800, 9600, 19200 })),
        K("Imax", OrNotSet(Whole(QStringLiteral("Input I-max"), 1, 9999))),
        // 0 is the meter's "None".
        K("Umax", Whole(QStringLiteral("Output U-max"), 0, 100)),
        K("RO1Output", HeldList(Relay(1, "Output Mode"), 3)),
        K("RO1MomentaryOnTime", OrNotSet(Whole(Relay(1, "On Time"), 30, 5000))),
        K("RO2Output", HeldList(Relay(2, "Output Mode"), 3)),
        K("RO2MomentaryOnTime", OrNotSet(Whole(Relay(2, "On Time"), 30, 5000))),
        K("AOObject", List(QStringLiteral("Raw Channel of AO"), 3)),
        K("BacklightTime", Whole(QStringLiteral("Turn On the Backlight"), 0, 120)),
        K("AlarmItems", StrictList(QStringLiteral("Alarm Channel"), 4, AlarmChannelReason)),
        K("AlarmOperator", List(QStringLiteral("Alarm Setting"), 2)),
        K("AlarmDelay", Whole(QStringLiteral("Alarm Delay (sec)"), 0, 255)),
        K("AlarmOutput", List(QStringLiteral("Alarm ==>>"), 3)),
        K("AlarmSetpoint", FloatDomain(QStringLiteral("Alarm Setpoint"))),
        K("LowLimit", FloatDomain(QStringLiteral("Low Limit"))),
        K("HighLimit", FloatDomain(QStringLiteral("Hight Limit"))),
        K("VSensorInput", OrNotSet(Whole(QStringLiteral("Voltage Sensor Input"), 5, 1500))),
        // The sensor's output is 5 V, the one value the page offers.
        K("VSensorOutput", OrNotSet(Whole(QStringLiteral("Voltage Sensor Output"), 5, 5))),
    };
    return d;
}

const TFerix640Domains& Ferix640Domains()
{
    // Filled by position like the set above. The limits are this meter's own and must not be
    // merged with the other set: the relay on time starts at 300 here and at 30 there, 38400 baud
    // is allowed only here, and the output limits are whole numbers from 0 to 100 instead of
    // floats.
    static const TFerix640Domains d {
        K("Password", Whole(QStringLiteral("Password"), 0, 9999)),
        K("Address", Whole(QStringLiteral("Address"), 1, 247)),
        K("Baudrate", OneOf(QStringLiteral("Baud Rate"), { 1200, 2400, 4800, 9600, 19200, 38400 })),
        K("Parity", HeldList(QStringLiteral("Parity"), 4)),
        K("IMaxInput", OrNotSet(Whole(QStringLiteral("Current Rated Input"), 20, 50000))),
        K("IDividerOutput", OrNotSet(Whole(QStringLiteral("Divider Output"), 50, 100))),
        K("ISensorType", List(QStringLiteral("Current Sensor Type"), 2)),
        K("VMaxInput", OrNotSet(Whole(QStringLiteral("Voltage Rated Input"), 5, 1200))),
        K("VSensorType", List(QStringLiteral("Voltage Sensor Type"), 2)),
        K("AO1Channel", List(QStringLiteral("Raw Channel of AO1"), 3)),
        K("AO1LLOpt", List(Output(1, "Low Limit sign"), 3)),
        K("AO1LowLimit", Whole(Output(1, "Low Limit"), 0, 100)),
        K("AO1HLOpt", List(Output(1, "Hight Limit sign"), 3)),
        K("AO1HighLimit", Whole(Output(1, "Hight Limit"), 0, 100)),
        K("AO2Channel", List(QStringLiteral("Raw Channel of AO2"), 3)),
        K("AO2LLOpt", List(Output(2, "Low Limit sign"), 3)),
        K("AO2LowLimit", Whole(Output(2, "Low Limit"), 0, 100)),
        K("AO2HLOpt", List(Output(2, "Hight Limit sign"), 3)),
        K("AO2HighLimit", Whole(Output(2, "Hight Limit"), 0, 100)),
        K("RO1Output", HeldList(Relay(1, "Output Mode"), 4)),
        K("RO1MomentaryOnTime", OrNotSet(Whole(Relay(1, "On Time"), 300, 5000))),
        K("RO1AlarmVar", StrictList(Relay(1, "Alarm Channel"), 4, AlarmChannelReason)),
        K("RO1AlarmOperator", List(Relay(1, "Setting"), 2)),
        K("RO1AlarmDelay", Whole(Relay(1, "Delay (sec)"), 0, 255)),
        K("RO1AlarmSetpoint", FloatDomain(Relay(1, "Setpoint"))),
        K("RO2Output", HeldList(Relay(2, "Output Mode"), 4)),
        K("RO2MomentaryOnTime", OrNotSet(Whole(Relay(2, "On Time"), 300, 5000))),
        K("RO2AlarmVar", StrictList(Relay(2, "Alarm Channel"), 4, AlarmChannelReason)),
        K("RO2AlarmOperator", List(Relay(2, "Setting"), 2)),
        K("RO2AlarmDelay", Whole(Relay(2, "Delay (sec)"), 0, 255)),
        K("RO2AlarmSetpoint", FloatDomain(Relay(2, "Setpoint"))),
        K("BacklightTime", OrNotSet(Whole(QStringLiteral("Backlight Adjustment"), 1, 5))),
        // One bit each of the input-type word.
        K("DI1Type", InBits(List(QStringLiteral("DI 1 Type"), 2), 1)),
        K("DI2Type", InBits(List(QStringLiteral("DI 2 Type"), 2), 1)),
        K("RO1OutputObject", List(Relay(1, "Output Object"), 4)),
        K("RO1DOPulseWidth", OrNotSet(Whole(Relay(1, "Pulse Width"), 20, 1000))),
        K("RO1DOPulseConst", OrNotSet(Whole(Relay(1, "Pulse Constant"), 1, 60000))),
        K("RO2OutputObject", List(Relay(2, "Output Object"), 4)),
        K("RO2DOPulseWidth", OrNotSet(Whole(Relay(2, "Pulse Width"), 20, 1000))),
        K("RO2DOPulseConst", OrNotSet(Whole(Relay(2, "Pulse Constant"), 1, 60000))),
        K("AIType", List(QStringLiteral("AI Type"), 2)),
    };
    return d;
}

const TFerix600DataLogDomains& Ferix600DataLogDomains()
{
    // Built by a lambda that runs once, since the date bounds and the list of channels have to be
    // computed first.
    static const TFerix600DataLogDomains d = [] {
        // The meter's year byte counts from 2000.
        const std::int64_t first = DayZero.daysTo(QDate(2000, 1, 1));
        // In days since 1899-12-30 the two bounds come to 36526 and 73050, the same units
        // DateUnits gives.
        const std::int64_t last = DayZero.daysTo(QDate(2099, 12, 31));
        const auto date
            = [first, last](const char* caption) { return Decimal(QLatin1String(caption), 1, first, last); };
        // Counted in minutes, 1440 to the day, to match TimeUnits: 0 is midnight and 1439 is
        // 23:59.
        const auto time = [](const char* caption) { return Decimal(QLatin1String(caption), 1440, 0, 1439); };
        // Gathered from the log's own channel table, so a channel added there is accepted here
        // without a change.
        QList<std::int64_t> channels;
        for (int k = 0; k < LogChannelCount(); ++k)
            channels += LogChannelRegister(k);
        // Filled by position as well. The suffixes ".Date" and ".Time" of the keys are what makes
        // FormOf choose the date and time conversions.
        return TFerix600DataLogDomains {
            K("LoggingMode", List(QStringLiteral("Logging Mode"), 3)),
            K("LoggingInterval", OrNotSet(Whole(QStringLiteral("Logging Interval"), 1, 1440))),
            K("LogStartTime.Date", date("Start Time (date)")),
            K("LogStartTime.Time", time("Start Time (time)")),
            K("LogEndTime.Date", date("End Time (date)")),
            K("LogEndTime.Time", time("End Time (time)")),
            K("LogScheduling.Time", time("Scheduling Start Time")),
            K("LoggingDestSet", OneOf(QStringLiteral("Logging channels"), channels)),
        };
    }();
    return d;
}

bool ReadFerix600Settings(const IniFile& ini, int group, TFerix600Fields& f)
{
    const QString section = QLatin1String(Ferix600Section(group));
    if (!ini.SectionExists(section))
        return false;
    // Every value is checked before any field changes: a refused file leaves the settings as they were.
    if (group == 1) {
        // The General and the Data Log keys lie in the same section, so both sets are checked
        // against it.
        CheckSection(ini, section, Ferix640Domains().All());
        CheckSection(ini, section, Ferix600DataLogDomains().All());
    } else {
        CheckSection(ini, section, Ferix620Domains().All());
    }
    // Flags and numbers must read as what they are: none is read as its default.
    const TSettingsFileKeys keys = Ferix600SettingKeys(group, f);
    // Must stay ahead of ReadSettingsFileKeys, which writes through the pointers into `f`; a
    // refusal after that point would leave the fields half changed. It also covers keys that have
    // no domain.
    CheckSettingsFileKeys(ini, keys);
    ReadSettingsFileKeys(ini, keys);
    return true;
}

// Runs over the reader's table, so both sides agree on names and order. The cast is needed because
// that table holds pointers to fields that are not const. No domain is applied here: a value out
// of range is refused when it is imported or when a builder takes it.
void WriteFerix600Settings(IniFile& ini, int group, const TFerix600Fields& f)
{
    // The table's pointers are only read here.
    WriteSettingsFileKeys(ini, Ferix600SettingKeys(group, const_cast<TFerix600Fields&>(f)));
}

// Gives callers outside the Ferix600 namespace the counterpart of Ferix600CommaItems; the quoting
// rules are those of CommaText.
QString Ferix600CommaText(const QStringList& items)
{
    return CommaText(items);
}
