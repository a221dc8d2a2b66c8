#include "FormatSettings.h"
#include "IniFile.h"
#include "cstFerix600.h"
#include "glbFerix600.h"
#include "glbFieldNone.h"
#include "glbMain.h"
#include "glbSettingsField.h"
#include "glbSettingsFileValues.h"

#include <QDate>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

namespace {

constexpr double NotANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double EmptyDate = 36526; // 2000-01-01
const QDate DayZero(1899, 12, 30);

using F = TFerix600Fields;

std::uint16_t W(std::span<const std::uint16_t> words, int k)
{
    return k >= 0 && k < static_cast<int>(words.size()) ? words[static_cast<std::size_t>(k)] : 0;
}

double Number(const QString& text)
{
    double value = 0;
    return TryParseFloatWithUnit(text, value) ? value : NotANumber;
}

// One word of a general block, by the settings-file key of the field it holds.
struct TWordField {
    int Word;
    const char* Key;
};

// 620 group, block 0x0100 x21 (word 0 the password, word 4 Umax and the floats apart).
const TWordField General620[] = {
    { 1, "Address" },
    { 2, "Baudrate" },
    { 3, "Imax" },
    { 5, "RO1Output" },
    { 6, "RO1MomentaryOnTime" },
    { 7, "RO2Output" },
    { 8, "RO2MomentaryOnTime" },
    { 9, "AOObject" },
    { 10, "BacklightTime" },
    { 11, "AlarmItems" },
    { 12, "AlarmOperator" },
    { 13, "AlarmDelay" },
    { 14, "AlarmOutput" },
};

// 620 group, block 0x0117 x2.
const TWordField VoltageSensor620[] = {
    { 0, "VSensorInput" },
    { 1, "VSensorOutput" },
};

// 640 group, block 0x0100 x34 (word 0 the password and the floats apart).
const TWordField General640[] = {
    { 1, "Address" },
    { 2, "Baudrate" },
    { 3, "Parity" },
    { 4, "IMaxInput" },
    { 5, "IDividerOutput" },
    { 6, "ISensorType" },
    { 7, "VMaxInput" },
    { 8, "VSensorType" },
    { 9, "AO1Channel" },
    { 10, "AO1LLOpt" },
    { 11, "AO1LowLimit" },
    { 12, "AO1HLOpt" },
    { 13, "AO1HighLimit" },
    { 14, "AO2Channel" },
    { 15, "AO2LLOpt" },
    { 16, "AO2LowLimit" },
    { 17, "AO2HLOpt" },
    { 18, "AO2HighLimit" },
    { 19, "RO1Output" },
    { 20, "RO1MomentaryOnTime" },
    { 21, "RO1AlarmVar" },
    { 22, "RO1AlarmOperator" },
    { 23, "RO1AlarmDelay" },
    { 26, "RO2Output" },
    { 27, "RO2MomentaryOnTime" },
    { 28, "RO2AlarmVar" },
    { 29, "RO2AlarmOperator" },
    { 30, "RO2AlarmDelay" },
    { 33, "BacklightTime" },
};

// 640 group, block 0x012A x6.
const TWordField RelayPulse640[] = {
    { 0, "RO1OutputObject" },
    { 1, "RO1DOPulseWidth" },
    { 2, "RO1DOPulseConst" },
    { 3, "RO2OutputObject" },
    { 4, "RO2DOPulseWidth" },
    { 5, "RO2DOPulseConst" },
};

// A register as its field's text: empty for the meter's 0 where the field's range leaves 0 out.
QString FieldText(const TFieldDomain& domain, std::uint16_t word)
{
    return domain.NotSet ? FieldNone::Text(word) : QString::number(word);
}

// Each word into the field of its key (a text field as its decimal text, empty for the meter's 0
// where the field's range leaves 0 out).
void ApplyWords(F& f, int group, std::span<const TWordField> table, std::span<const std::uint16_t> words);

double DateValue(int year, int month, int day)
{
    const QDate date(year, month, day);
    return date.isValid() ? static_cast<double>(DayZero.daysTo(date)) : EmptyDate;
}

double TimeValue(int hour, int minute)
{
    return hour >= 0 && hour < 24 && minute >= 0 && minute < 60 ? (hour * 60 + minute) / 1440.0 : 0.0;
}

// TStringList.CommaText: items with a blank, comma or quote go in double quotes.
QString CommaText(const QStringList& items)
{
    QStringList out;
    for (const QString& item : items) {
        if (item.contains(' ') || item.contains(',') || item.contains('"') || item.isEmpty())
            out += '"' + QString(item).replace(QLatin1String("\""), QLatin1String("\"\"")) + '"';
        else
            out += item;
    }
    return out.join(',');
}

} // namespace

QStringList Ferix600CommaItems(const QString& text)
{
    QStringList items;
    QString item;
    bool quoted = false;
    bool any = false;
    for (int k = 0; k < text.size(); ++k) {
        const QChar c = text.at(k);
        if (quoted) {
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
    if (any || !item.isEmpty())
        items += item.trimmed();
    items.removeAll(QString());
    return items;
}

// ---- Decoding ----

namespace {

using TWords = std::span<const std::uint16_t>;

// What a decoder reads beside the words, and where it tells what the reply brought.
struct TDecodeContext {
    F& Fields;
    bool G640;
    bool Network;
    TFerix600Decoded& Out;
};

double Logged(const QString& text)
{
    return Number(text);
}

void DecodeIdentification(TDecodeContext& c, TWords w)
{
    c.Out.Identification = Ferix600IdentText(w);
}

void DecodeInformation(TDecodeContext& c, TWords w)
{
    F& f = c.Fields;
    f.AoTypeCode = W(w, 0);
    f.CurrentInputCode = W(w, c.G640 ? 6 : 5);
    if (!c.G640)
        return;
    const bool option = w.size() == 10 && W(w, 9) == 1;
    if (option != f.LoggingOptionPresent) {
        f.LoggingOptionPresent = option;
        c.Out.LoggingOptionChanged = true;
    }
}

void DecodeAiHardware(TDecodeContext& c, TWords w)
{
    c.Fields.AiHardwareType = W(w, 0);
}

void DecodeGeneral(TDecodeContext& c, TWords w)
{
    F& f = c.Fields;
    const QString password = QString::number(W(w, 0)).rightJustified(4, QLatin1Char('0'));
    c.Out.DevicePassword = password;
    // On a network the password is asked for, never kept as a setting.
    f.Password = c.Network ? QString() : password;
    if (c.G640) {
        ApplyWords(f, 1, General640, w);
        f.RO1AlarmSetpoint = FormatAlarmSetpoint(f.RO1AlarmVar, Ferix600Float(W(w, 24), W(w, 25)));
        f.RO2AlarmSetpoint = FormatAlarmSetpoint(f.RO2AlarmVar, Ferix600Float(W(w, 31), W(w, 32)));
        return;
    }
    ApplyWords(f, 0, General620, w);
    static const char* const UmaxUnits[] = { "", " mV", " V", " V" };
    const int code = f.CurrentInputCode;
    if (code == 0)
        f.Umax = QStringLiteral("0");
    else
        f.Umax = QString::number(W(w, 4)) + QLatin1String(code >= 1 && code <= 3 ? UmaxUnits[code] : " mA");
    f.AlarmSetpoint = FormatAlarmSetpoint(f.AlarmItems, Ferix600Float(W(w, 15), W(w, 16)));
    f.LowLimit = FormatAoLimit(f.AOObject, Ferix600Float(W(w, 17), W(w, 18)));
    f.HighLimit = FormatAoLimit(f.AOObject, Ferix600Float(W(w, 19), W(w, 20)));
}

void DecodeEnergy620(TDecodeContext& c, TWords w)
{
    c.Out.Energy = QList<double> { Logged(FormatDcEnergy(W(w, 0), W(w, 1))) };
}

void DecodeVoltageSensor(TDecodeContext& c, TWords w)
{
    ApplyWords(c.Fields, 0, VoltageSensor620, w);
}

void DecodeInputTypes(TDecodeContext& c, TWords w)
{
    F& f = c.Fields;
    f.Di1IsCounter = f.DI1Type = W(w, 0) & 1;
    f.Di2IsCounter = f.DI2Type = (W(w, 0) >> 1) & 1;
}

void DecodeRelayPulses(TDecodeContext& c, TWords w)
{
    ApplyWords(c.Fields, 1, RelayPulse640, w);
}

void DecodeAiType(TDecodeContext& c, TWords w)
{
    c.Fields.AIType = W(w, 0);
}

void DecodeRealTime(TDecodeContext& c, TWords w)
{
    const int power = c.G640 ? 4 : 6;
    c.Out.RealTime = QList<double> { Logged(FormatDcVoltage(W(w, 0), W(w, 1))),
        Logged(FormatDcCurrent(W(w, 2), W(w, 3))), Logged(FormatDcPower(W(w, power), W(w, power + 1))) };
}

void DecodeEnergies640(TDecodeContext& c, TWords w)
{
    // Energies, then with 16 registers the charges.
    QList<double> values;
    for (int k = 0; 2 * k + 1 < static_cast<int>(w.size()); ++k)
        values += Logged(
            k < 4 ? FormatDcEnergy(W(w, 2 * k), W(w, 2 * k + 1)) : FormatDcCharge(W(w, 2 * k), W(w, 2 * k + 1)));
    c.Out.Energy = values;
}

void DecodeLogStatus(TDecodeContext& c, TWords w)
{
    F& f = c.Fields;
    f.RecordsPerWindow = W(w, 4);
    f.LastRecordNumber = static_cast<int>(static_cast<std::uint32_t>(W(w, 5)) << 16 | W(w, 6));
    f.FirstRecordNumber = static_cast<int>(static_cast<std::uint32_t>(W(w, 7)) << 16 | W(w, 8));
}

void DecodeLogSettings(TDecodeContext& c, TWords w)
{
    F& f = c.Fields;
    f.DataLogEnabled = W(w, 0) != 0;
    f.LoggingMode = W(w, 1);
    f.LoggingInterval = FieldText(Ferix600DataLogDomains().LoggingInterval.Domain, W(w, 2));
    f.LogStartDate = DateValue(2000 + (W(w, 3) >> 8), W(w, 3) & 0xFF, W(w, 4) >> 8);
    f.LogStartTime = TimeValue(W(w, 4) & 0xFF, W(w, 5) >> 8);
    f.LogEndDate = DateValue(2000 + (W(w, 6) >> 8), W(w, 6) & 0xFF, W(w, 7) >> 8);
    f.LogEndTime = TimeValue(W(w, 7) & 0xFF, W(w, 8) >> 8);
    f.LogSchedulingTime = TimeValue(W(w, 9) >> 8, W(w, 9) & 0xFF);
    QStringList entries;
    f.LogChannelRegisters.clear();
    for (int k = 11; k < 11 + std::min<int>(W(w, 10), 26); ++k)
        f.LogChannelRegisters += W(w, k);
    for (int i = 0; i < W(w, 10) / 2 && i <= 12; ++i) {
        const QString entry = LogChannelEntry(W(w, 11 + 2 * i));
        if (!entry.isEmpty())
            entries += entry;
    }
    f.LoggingDestSet = CommaText(entries);
    f.DataLogBlockText.clear();
    for (std::uint16_t word : w)
        f.DataLogBlockText += WordHexFields(word);
}

// A block of a group (-1 both) decoded only with one of its register counts (0 for none).
struct TDecodeRow {
    std::uint16_t Start;
    int Group;
    int Counts[3];
    void (*Decode)(TDecodeContext& c, TWords w);
};

const TDecodeRow DecodeTable[] = {
    { 0xF000, -1, { 9 }, DecodeIdentification },
    { 0xF200, 1, { 9, 10 }, DecodeInformation },
    { 0xF200, 0, { 6 }, DecodeInformation },
    { 0xF20A, -1, { 1 }, DecodeAiHardware },
    { 0x0100, 1, { 34 }, DecodeGeneral },
    { 0x0100, 0, { 21 }, DecodeGeneral },
    { 0x0115, 0, { 2 }, DecodeEnergy620 },
    { 0x0117, -1, { 2 }, DecodeVoltageSensor },
    { 0x0125, -1, { 1 }, DecodeInputTypes },
    { 0x012A, -1, { 6 }, DecodeRelayPulses },
    { 0x0130, -1, { 1 }, DecodeAiType },
    { 0x0200, 1, { 10, 14, 18 }, DecodeRealTime },
    { 0x0200, 0, { 8 }, DecodeRealTime },
    { 0x0300, 1, { 8, 16 }, DecodeEnergies640 },
    { 0x0700, -1, { 16 }, DecodeLogStatus },
    { 0x0500, -1, { 37 }, DecodeLogSettings },
};

} // namespace

TFerix600Decoded DecodeFerix600Reply(
    TFerix600Fields& f, int group, bool network, std::uint16_t start, std::span<const std::uint16_t> words)
{
    TFerix600Decoded out;
    TDecodeContext context { f, group == 1, network, out };
    const int n = static_cast<int>(words.size());
    for (const TDecodeRow& row : DecodeTable)
        if (row.Start == start && (row.Group < 0 || row.Group == group)
            && std::find(std::begin(row.Counts), std::end(row.Counts), n) != std::end(row.Counts) && n > 0) {
            row.Decode(context, words);
            break;
        }
    return out;
}

// ---- Device-settings file ----

namespace {

enum TKeyKind { kkString, kkInteger, kkBoolean, kkFloat };

struct TSettingsKey {
    const char* Key;
    TKeyKind Kind;
    QString F::*Text = nullptr;
    int F::*Value = nullptr;
    bool F::*Flag = nullptr;
    double F::*Float = nullptr;
};

constexpr TSettingsKey S(const char* key, QString F::*text)
{
    return { key, kkString, text, nullptr, nullptr, nullptr };
}
constexpr TSettingsKey I(const char* key, int F::*value)
{
    return { key, kkInteger, nullptr, value, nullptr, nullptr };
}
constexpr TSettingsKey B(const char* key, bool F::*flag)
{
    return { key, kkBoolean, nullptr, nullptr, flag, nullptr };
}
constexpr TSettingsKey D(const char* key, double F::*value)
{
    return { key, kkFloat, nullptr, nullptr, nullptr, value };
}

const TSettingsKey Keys620[] = {
    S("Password", &F::Password),
    S("Address", &F::Address),
    S("Baudrate", &F::Baudrate),
    S("Imax", &F::Imax),
    S("Umax", &F::Umax),
    S("VSensorInput", &F::VSensorInput),
    S("VSensorOutput", &F::VSensorOutput),
    I("RO1Output", &F::RO1Output),
    S("RO1MomentaryOnTime", &F::RO1MomentaryOnTime),
    I("RO2Output", &F::RO2Output),
    S("RO2MomentaryOnTime", &F::RO2MomentaryOnTime),
    I("AOObject", &F::AOObject),
    S("HighLimit", &F::HighLimit),
    S("LowLimit", &F::LowLimit),
    S("BacklightTime", &F::BacklightTime),
    I("AlarmItems", &F::AlarmItems),
    I("AlarmOperator", &F::AlarmOperator),
    S("AlarmSetpoint", &F::AlarmSetpoint),
    S("AlarmDelay", &F::AlarmDelay),
    I("AlarmOutput", &F::AlarmOutput),
};

const TSettingsKey Keys640[] = {
    S("Password", &F::Password),
    S("Address", &F::Address),
    S("Baudrate", &F::Baudrate),
    I("Parity", &F::Parity),
    S("VMaxInput", &F::VMaxInput),
    I("VSensorType", &F::VSensorType),
    S("IMaxInput", &F::IMaxInput),
    S("IDividerOutput", &F::IDividerOutput),
    I("ISensorType", &F::ISensorType),
    I("RO1Output", &F::RO1Output),
    S("RO1MomentaryOnTime", &F::RO1MomentaryOnTime),
    I("RO1OutputObject", &F::RO1OutputObject),
    S("RO1DOPulseWidth", &F::RO1DOPulseWidth),
    S("RO1DOPulseConst", &F::RO1DOPulseConst),
    I("RO2Output", &F::RO2Output),
    S("RO2MomentaryOnTime", &F::RO2MomentaryOnTime),
    I("RO2OutputObject", &F::RO2OutputObject),
    S("RO2DOPulseWidth", &F::RO2DOPulseWidth),
    S("RO2DOPulseConst", &F::RO2DOPulseConst),
    I("RO1AlarmVar", &F::RO1AlarmVar),
    I("RO1AlarmOperator", &F::RO1AlarmOperator),
    S("RO1AlarmSetpoint", &F::RO1AlarmSetpoint),
    S("RO1AlarmDelay", &F::RO1AlarmDelay),
    I("RO2AlarmVar", &F::RO2AlarmVar),
    I("RO2AlarmOperator", &F::RO2AlarmOperator),
    S("RO2AlarmSetpoint", &F::RO2AlarmSetpoint),
    S("RO2AlarmDelay", &F::RO2AlarmDelay),
    I("DI1Type", &F::DI1Type),
    I("DI2Type", &F::DI2Type),
    I("AO1Channel", &F::AO1Channel),
    I("AO1HLOpt", &F::AO1HLOpt),
    S("AO1HighLimit", &F::AO1HighLimit),
    I("AO1LLOpt", &F::AO1LLOpt),
    S("AO1LowLimit", &F::AO1LowLimit),
    I("AO2Channel", &F::AO2Channel),
    I("AO2HLOpt", &F::AO2HLOpt),
    S("AO2HighLimit", &F::AO2HighLimit),
    I("AO2LLOpt", &F::AO2LLOpt),
    S("AO2LowLimit", &F::AO2LowLimit),
    S("BacklightTime", &F::BacklightTime),
    I("AIType", &F::AIType),
    B("DataLogEnabled", &F::DataLogEnabled),
    S("LoggingDestSet", &F::LoggingDestSet),
    I("LoggingMode", &F::LoggingMode),
    S("LoggingInterval", &F::LoggingInterval),
    D("LogStartTime.Date", &F::LogStartDate),
    D("LogStartTime.Time", &F::LogStartTime),
    D("LogEndTime.Date", &F::LogEndDate),
    D("LogEndTime.Time", &F::LogEndTime),
    D("LogScheduling.Time", &F::LogSchedulingTime),
};

std::span<const TSettingsKey> KeysOf(int group)
{
    return group == 1 ? std::span<const TSettingsKey>(Keys640) : std::span<const TSettingsKey>(Keys620);
}

} // namespace

const char* Ferix600Section(int group)
{
    return group == 1 ? "Ferix 640" : "TD580";
}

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

using FieldDomain::Decimal;
using FieldDomain::HeldList;
using FieldDomain::List;
using FieldDomain::OneOf;
using FieldDomain::OrNotSet;
using FieldDomain::Whole;

TKeyedDomain K(const char* key, const TFieldDomain& domain)
{
    return { QLatin1String(key), domain };
}

// A float register holds far more than any reading of these meters; a set point beyond this is a
// typing slip, never sent.
constexpr std::int64_t FloatLimit = 1'000'000'000'000'000LL;

TFieldDomain FloatDomain(const QString& caption)
{
    return Decimal(caption, 1, -FloatLimit, FloatLimit);
}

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

ETextForm FormOf(const QString& key)
{
    static const QStringList WithUnit = { "Umax", "AO1LowLimit", "AO1HighLimit", "AO2LowLimit", "AO2HighLimit" };
    static const QStringList Float
        = { "AlarmSetpoint", "LowLimit", "HighLimit", "RO1AlarmSetpoint", "RO2AlarmSetpoint" };
    if (WithUnit.contains(key))
        return ETextForm::WithUnit;
    if (Float.contains(key))
        return ETextForm::Float;
    if (key.endsWith(QLatin1String(".Date")))
        return ETextForm::Date;
    if (key.endsWith(QLatin1String(".Time")))
        return ETextForm::Time;
    if (key == QLatin1String("LoggingDestSet"))
        return ETextForm::Channels;
    return ETextForm::Number;
}

// Register units of the converted values; a value no register holds is kept outside every domain.
std::int64_t FloatUnits(double value)
{
    if (!std::isfinite(value))
        return FloatLimit + 1;
    return std::llround(std::clamp(value, -2.0 * FloatLimit, 2.0 * FloatLimit));
}

std::int64_t DateUnits(double date)
{
    return std::isfinite(date) ? static_cast<std::int64_t>(std::floor(std::clamp(date, -1e9, 1e9))) : -1;
}

std::int64_t TimeUnits(double time)
{
    return std::isfinite(time) ? static_cast<std::int64_t>(std::nearbyint(std::clamp(time, -1e9, 1e9) * 1440.0)) : -1;
}

double FileFloat(const QString& text)
{
    double value = 0;
    if (!Ferix600ParseFloat(text, value))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text).toStdString());
    return value;
}

constexpr int MaxLogChannels = 13;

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
    const std::uint16_t reg = LogChannelEntryRegister(entry);
    try {
        SettingsField::Take(k.Domain, static_cast<std::int64_t>(reg));
    } catch (const ESettingsFieldError&) {
        throw ESettingsFieldError(
            k.Domain.Caption, QStringLiteral("%1: '%2' is not a channel of the data log").arg(k.Domain.Caption, entry));
    }
    return reg;
}

// Every key of a section checked as its builder reads it, before anything of the file is taken.
// The address is never taken from a file, so it is not checked.
void CheckSection(const IniFile& ini, const QString& section, const QList<TKeyedDomain>& domains)
{
    for (const TKeyedDomain& k : domains) {
        const QString value = ini.ReadString(section, k.Key, QString());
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
                const QStringList entries = Ferix600CommaItems(value);
                CheckChannelCount(k, entries.size());
                for (const QString& entry : entries)
                    ChannelRegister(k, entry);
                return std::int64_t { 0 }; // the list as a whole has no register of its own
            });
            break;
        }
    }
}

} // namespace

QList<TKeyedDomain> TFerix620Domains::All() const
{
    return { Password, Address, Baudrate, Imax, Umax, RO1Output, RO1MomentaryOnTime, RO2Output, RO2MomentaryOnTime,
        AOObject, BacklightTime, AlarmItems, AlarmOperator, AlarmDelay, AlarmOutput, AlarmSetpoint, LowLimit, HighLimit,
        VSensorInput, VSensorOutput };
}

QList<TKeyedDomain> TFerix640Domains::All() const
{
    return { Password, Address, Baudrate, Parity, IMaxInput, IDividerOutput, ISensorType, VMaxInput, VSensorType,
        AO1Channel, AO1LLOpt, AO1LowLimit, AO1HLOpt, AO1HighLimit, AO2Channel, AO2LLOpt, AO2LowLimit, AO2HLOpt,
        AO2HighLimit, RO1Output, RO1MomentaryOnTime, RO1AlarmVar, RO1AlarmOperator, RO1AlarmDelay, RO1AlarmSetpoint,
        RO2Output, RO2MomentaryOnTime, RO2AlarmVar, RO2AlarmOperator, RO2AlarmDelay, RO2AlarmSetpoint, BacklightTime,
        DI1Type, DI2Type, RO1OutputObject, RO1DOPulseWidth, RO1DOPulseConst, RO2OutputObject, RO2DOPulseWidth,
        RO2DOPulseConst, AIType };
}

QList<TKeyedDomain> TFerix600DataLogDomains::All() const
{
    return { LoggingMode, LoggingInterval, LogStartDate, LogStartTime, LogEndDate, LogEndTime, LogSchedulingTime,
        LoggingDestSet };
}

const TFerix620Domains& Ferix620Domains()
{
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
        K("AlarmItems", List(QStringLiteral("Alarm Channel"), 4)),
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
        K("RO1AlarmVar", List(Relay(1, "Alarm Channel"), 4)),
        K("RO1AlarmOperator", List(Relay(1, "Setting"), 2)),
        K("RO1AlarmDelay", Whole(Relay(1, "Delay (sec)"), 0, 255)),
        K("RO1AlarmSetpoint", FloatDomain(Relay(1, "Setpoint"))),
        K("RO2Output", HeldList(Relay(2, "Output Mode"), 4)),
        K("RO2MomentaryOnTime", OrNotSet(Whole(Relay(2, "On Time"), 300, 5000))),
        K("RO2AlarmVar", List(Relay(2, "Alarm Channel"), 4)),
        K("RO2AlarmOperator", List(Relay(2, "Setting"), 2)),
        K("RO2AlarmDelay", Whole(Relay(2, "Delay (sec)"), 0, 255)),
        K("RO2AlarmSetpoint", FloatDomain(Relay(2, "Setpoint"))),
        K("BacklightTime", OrNotSet(Whole(QStringLiteral("Backlight Adjustment"), 1, 5))),
        K("DI1Type", List(QStringLiteral("DI 1 Type"), 2)),
        K("DI2Type", List(QStringLiteral("DI 2 Type"), 2)),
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
    static const TFerix600DataLogDomains d = [] {
        // The meter's year byte counts from 2000.
        const std::int64_t first = DayZero.daysTo(QDate(2000, 1, 1));
        const std::int64_t last = DayZero.daysTo(QDate(2099, 12, 31));
        const auto date
            = [first, last](const char* caption) { return Decimal(QLatin1String(caption), 1, first, last); };
        const auto time = [](const char* caption) { return Decimal(QLatin1String(caption), 1440, 0, 1439); };
        QList<std::int64_t> channels;
        for (int k = 0; k < LogChannelCount(); ++k)
            channels += LogChannelRegister(k);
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

namespace {

void ApplyWords(F& f, int group, std::span<const TWordField> table, std::span<const std::uint16_t> words)
{
    static const QList<TKeyedDomain> Domains620 = Ferix620Domains().All();
    static const QList<TKeyedDomain> Domains640 = Ferix640Domains().All();
    const QList<TKeyedDomain>& domains = group == 1 ? Domains640 : Domains620;
    const std::span<const TSettingsKey> keys = KeysOf(group);
    for (const TWordField& row : table) {
        const auto key = std::find_if(
            keys.begin(), keys.end(), [&row](const TSettingsKey& k) { return std::strcmp(k.Key, row.Key) == 0; });
        if (key == keys.end())
            throw std::logic_error(std::string("a register of no settings key: ") + row.Key);
        const std::uint16_t word = W(words, row.Word);
        if (key->Kind == kkString)
            f.*key->Text = FieldText(SettingsField::DomainOf(domains, QLatin1String(row.Key)), word);
        else
            f.*key->Value = word;
    }
}

} // namespace

bool ReadFerix600Settings(const IniFile& ini, int group, TFerix600Fields& f)
{
    const QString section = QLatin1String(Ferix600Section(group));
    if (!ini.SectionExists(section))
        return false;
    // Every value is checked before any field changes: a refused file leaves the settings as they were.
    if (group == 1) {
        CheckSection(ini, section, Ferix640Domains().All());
        CheckSection(ini, section, Ferix600DataLogDomains().All());
    } else {
        CheckSection(ini, section, Ferix620Domains().All());
    }
    // Flags and numbers must read as what they are: none is read as its default.
    for (const TSettingsKey& key : KeysOf(group)) {
        const QString name = QLatin1String(key.Key);
        if (key.Kind == kkInteger)
            CheckSettingsFileInteger(ini, section, name);
        else if (key.Kind == kkBoolean)
            CheckSettingsFileFlag(ini, section, name);
        else if (key.Kind == kkFloat)
            CheckSettingsFileFloat(ini, section, name);
    }
    for (const TSettingsKey& key : KeysOf(group)) {
        const QString name = QLatin1String(key.Key);
        switch (key.Kind) {
        case kkString:
            // The address is the device's own, never taken from a file.
            if (name != QLatin1String("Address"))
                f.*key.Text = ini.ReadString(section, name, QString());
            break;
        case kkInteger:
            f.*key.Value = ini.ReadInteger(section, name, 0);
            break;
        case kkBoolean:
            f.*key.Flag = ini.ReadBool(section, name, false);
            break;
        case kkFloat: {
            double value = name.endsWith(QLatin1String(".Date")) ? EmptyDate : 0.0;
            Ferix600ParseFloat(ini.ReadString(section, name, QString()), value);
            f.*key.Float = value;
            break;
        }
        }
    }
    return true;
}

void WriteFerix600Settings(IniFile& ini, int group, const TFerix600Fields& f)
{
    const QString section = QLatin1String(Ferix600Section(group));
    for (const TSettingsKey& key : KeysOf(group)) {
        const QString name = QLatin1String(key.Key);
        switch (key.Kind) {
        case kkString:
            ini.WriteString(section, name, f.*key.Text);
            break;
        case kkInteger:
            ini.WriteInteger(section, name, f.*key.Value);
            break;
        case kkBoolean:
            ini.WriteBool(section, name, f.*key.Flag);
            break;
        case kkFloat:
            ini.WriteString(section, name, Ferix600FloatText(f.*key.Float));
            break;
        }
    }
}

// ---- Write builders ----

namespace {

QString TextWord(const TKeyedDomain& k, const QString& text)
{
    return WordHexFields(SettingsField::WordOf(SettingsField::Take(k.Domain, text)));
}

// A list or radio choice: -1 is no choice, and an index past the list is refused, never sent.
QString ListWord(const TKeyedDomain& k, int index)
{
    return WordHexFields(SettingsField::WordOf(SettingsField::Take(k.Domain, static_cast<std::int64_t>(index))));
}

QString UnitWord(const TKeyedDomain& k, const QString& text)
{
    return WordHexFields(SettingsField::WordOf(
        SettingsField::TakeConverted(k.Domain, text, [&text] { return ParseIntWithUnit(text); })));
}

// A set point or limit sent as a float; `value` gives its number (0 for a kind it does not apply to).
template <class F> QString FloatWord(const TKeyedDomain& k, const QString& text, F value)
{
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
    bool ok = false;
    address = f.Address.trimmed().toInt(&ok);
    if (!ok || address < 1 || address > 247)
        return false;
    words = TextWord(passwordDomain, password) + TextWord(addressDomain, f.Address);
    return true;
}

QString DateText(double date)
{
    const QDate d = std::isfinite(date) && std::fabs(date) < 1e7
        ? DayZero.addDays(static_cast<qint64>(std::floor(date)))
        : QDate();
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : Ferix600FloatText(date);
}

} // namespace

double AlarmSetpointValue(int kind, const QString& text)
{
    return kind >= 1 && kind <= 3 ? ParseFloatWithUnit(text) : 0.0;
}

double AoLimitValue(int kind, const QString& text)
{
    return kind >= 0 && kind <= 2 ? ParseFloatWithUnit(text) : 0.0;
}

TFerix600Write BuildDcGeneralSettings(const TFerix600Fields& f, const QString& password)
{
    const TFerix620Domains& d = Ferix620Domains();
    TFerix600Write out;
    int address = 0;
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
    QString b = QStringLiteral("01,10,01,11,00,04,08");
    b += FloatWord(d.LowLimit, f.LowLimit, [&f] { return AoLimitValue(f.AOObject, f.LowLimit); });
    b += FloatWord(d.HighLimit, f.HighLimit, [&f] { return AoLimitValue(f.AOObject, f.HighLimit); });
    QString c = QStringLiteral("01,10,01,17,00,02,04");
    c += TextWord(d.VSensorInput, f.VSensorInput);
    c += TextWord(d.VSensorOutput, f.VSensorOutput);
    out.Requests = { a, b, QStringLiteral("01,03,01,00,00,15"), c, QStringLiteral("01,03,01,17,00,02") };
    out.NewAddress = static_cast<std::uint8_t>(address);
    return out;
}

TFerix600Write BuildDcGeneralSettings640(const TFerix600Fields& f, const QString& password, const QString& firmware)
{
    const TFerix640Domains& d = Ferix640Domains();
    TFerix600Write out;
    int address = 0;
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
        const auto di1 = SettingsField::Take(d.DI1Type.Domain, static_cast<std::int64_t>(f.DI1Type));
        const auto di2 = SettingsField::Take(d.DI2Type.Domain, static_cast<std::int64_t>(f.DI2Type));
        out.Requests
            += QStringLiteral("01,10,01,25,00,01,02") + WordHexFields(static_cast<std::uint16_t>(di1 + 2 * di2));
        out.Requests += QStringLiteral("01,03,01,25,00,01");
    }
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

QString PackedDateTimeHexFields(double date, double time)
{
    const QDate d = DayZero.addDays(static_cast<qint64>(std::floor(date)));
    const int minutes = static_cast<int>(std::lround(std::fmod(std::fabs(time), 1.0) * 1440.0)) % 1440;
    const auto byte = [](int v) { return QStringLiteral(",%1").arg(v & 0xFF, 2, 16, QLatin1Char('0')).toUpper(); };
    return byte(d.year() % 100) + byte(d.month()) + byte(d.day()) + byte(minutes / 60) + byte(minutes % 60) + byte(0);
}

QString PackedTimeHexFields(double time)
{
    const int minutes = static_cast<int>(std::lround(std::fmod(std::fabs(time), 1.0) * 1440.0)) % 1440;
    return QStringLiteral(",%1,%2")
        .arg(minutes / 60, 2, 16, QLatin1Char('0'))
        .arg(minutes % 60, 2, 16, QLatin1Char('0'))
        .toUpper();
}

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
    const auto minutes = [](const TKeyedDomain& k, double time) {
        return static_cast<double>(SettingsField::TakeConverted(k.Domain, Ferix600FloatText(time), [time] {
            return TimeUnits(time);
        })) / 1440.0;
    };
    QString block = WordHexFields(f.DataLogEnabled ? 1 : 0);
    block += ListWord(d.LoggingMode, f.LoggingMode);
    block += TextWord(d.LoggingInterval, f.LoggingInterval);
    const double startDate = day(d.LogStartDate, f.LogStartDate);
    block += PackedDateTimeHexFields(startDate, minutes(d.LogStartTime, f.LogStartTime));
    const double endDate = day(d.LogEndDate, f.LogEndDate);
    block += PackedDateTimeHexFields(endDate, minutes(d.LogEndTime, f.LogEndTime));
    block += PackedTimeHexFields(minutes(d.LogSchedulingTime, f.LogSchedulingTime));
    block += WordHexFields(static_cast<std::uint16_t>(2 * entries.size()));
    int words = 0;
    for (const QString& entry : entries) {
        const std::uint16_t reg = ChannelRegister(d.LoggingDestSet, entry);
        block += WordHexFields(reg) + WordHexFields(static_cast<std::uint16_t>(reg + 1));
        words += 2;
    }
    for (; words < 26; ++words)
        block += WordHexFields(0xFFFF);
    return block;
}

std::int32_t TextToHundredths(const QString& text)
{
    const double hundredths = std::round(ParseFloatWithUnit(text) * 100.0);
    if (!std::isfinite(hundredths) || hundredths < std::numeric_limits<std::int32_t>::min()
        || hundredths > std::numeric_limits<std::int32_t>::max())
        throw EFerix600Refused(QString::fromLatin1(cstFerix600::PresetRangeText).arg(text.trimmed()).toStdString());
    return static_cast<std::int32_t>(hundredths);
}

QString Ferix600CommaText(const QStringList& items)
{
    return CommaText(items);
}
