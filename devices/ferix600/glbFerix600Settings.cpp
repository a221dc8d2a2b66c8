#include "FormatSettings.h"
#include "IniFile.h"
#include "cstFerix600.h"
#include "glbFerix600.h"
#include "glbMain.h"

#include <QDate>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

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

// One word of a general block: a text field (decimal) or a number field.
struct TWordField {
    int Word;
    QString F::*Text;
    int F::*Value;
};

// 620 group, block 0x0100 x21 (word 0 the password, word 4 Umax and the floats apart).
const TWordField General620[] = {
    { 1, &F::Address, nullptr },
    { 2, &F::Baudrate, nullptr },
    { 3, &F::Imax, nullptr },
    { 5, nullptr, &F::RO1Output },
    { 6, &F::RO1MomentaryOnTime, nullptr },
    { 7, nullptr, &F::RO2Output },
    { 8, &F::RO2MomentaryOnTime, nullptr },
    { 9, nullptr, &F::AOObject },
    { 10, &F::BacklightTime, nullptr },
    { 11, nullptr, &F::AlarmItems },
    { 12, nullptr, &F::AlarmOperator },
    { 13, &F::AlarmDelay, nullptr },
    { 14, nullptr, &F::AlarmOutput },
};

// 640 group, block 0x0100 x34 (word 0 the password and the floats apart).
const TWordField General640[] = {
    { 1, &F::Address, nullptr },
    { 2, &F::Baudrate, nullptr },
    { 3, nullptr, &F::Parity },
    { 4, &F::IMaxInput, nullptr },
    { 5, &F::IDividerOutput, nullptr },
    { 6, nullptr, &F::ISensorType },
    { 7, &F::VMaxInput, nullptr },
    { 8, nullptr, &F::VSensorType },
    { 9, nullptr, &F::AO1Channel },
    { 10, nullptr, &F::AO1LLOpt },
    { 11, &F::AO1LowLimit, nullptr },
    { 12, nullptr, &F::AO1HLOpt },
    { 13, &F::AO1HighLimit, nullptr },
    { 14, nullptr, &F::AO2Channel },
    { 15, nullptr, &F::AO2LLOpt },
    { 16, &F::AO2LowLimit, nullptr },
    { 17, nullptr, &F::AO2HLOpt },
    { 18, &F::AO2HighLimit, nullptr },
    { 19, nullptr, &F::RO1Output },
    { 20, &F::RO1MomentaryOnTime, nullptr },
    { 21, nullptr, &F::RO1AlarmVar },
    { 22, nullptr, &F::RO1AlarmOperator },
    { 23, &F::RO1AlarmDelay, nullptr },
    { 26, nullptr, &F::RO2Output },
    { 27, &F::RO2MomentaryOnTime, nullptr },
    { 28, nullptr, &F::RO2AlarmVar },
    { 29, nullptr, &F::RO2AlarmOperator },
    { 30, &F::RO2AlarmDelay, nullptr },
    { 33, &F::BacklightTime, nullptr },
};

const TWordField RelayPulse640[] = {
    { 0, nullptr, &F::RO1OutputObject },
    { 1, &F::RO1DOPulseWidth, nullptr },
    { 2, &F::RO1DOPulseConst, nullptr },
    { 3, nullptr, &F::RO2OutputObject },
    { 4, &F::RO2DOPulseWidth, nullptr },
    { 5, &F::RO2DOPulseConst, nullptr },
};

void ApplyWords(F& f, std::span<const TWordField> table, std::span<const std::uint16_t> words)
{
    for (const TWordField& row : table) {
        if (row.Text)
            f.*row.Text = QString::number(W(words, row.Word));
        else
            f.*row.Value = W(words, row.Word);
    }
}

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
        ApplyWords(f, General640, w);
        f.RO1AlarmSetpoint = FormatAlarmSetpoint(f.RO1AlarmVar, Ferix600Float(W(w, 24), W(w, 25)));
        f.RO2AlarmSetpoint = FormatAlarmSetpoint(f.RO2AlarmVar, Ferix600Float(W(w, 31), W(w, 32)));
        return;
    }
    ApplyWords(f, General620, w);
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
    c.Fields.VSensorInput = QString::number(W(w, 0));
    c.Fields.VSensorOutput = QString::number(W(w, 1));
}

void DecodeInputTypes(TDecodeContext& c, TWords w)
{
    F& f = c.Fields;
    f.Di1IsCounter = f.DI1Type = W(w, 0) & 1;
    f.Di2IsCounter = f.DI2Type = (W(w, 0) >> 1) & 1;
}

void DecodeRelayPulses(TDecodeContext& c, TWords w)
{
    ApplyWords(c.Fields, RelayPulse640, w);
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
    f.LoggingInterval = QString::number(W(w, 2));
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
    bool ok = false;
    const double v = QString(text).trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (ok && std::isfinite(v))
        value = v;
    return ok && std::isfinite(v);
}

bool ReadFerix600Settings(const IniFile& ini, int group, TFerix600Fields& f)
{
    const QString section = QLatin1String(Ferix600Section(group));
    if (!ini.SectionExists(section))
        return false;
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

QString Refusal(const char* field, long long value, long long min, long long max)
{
    return QString::fromLatin1(cstFerix600::DoesNotFitText).arg(QLatin1String(field)).arg(value).arg(min).arg(max);
}

int StrictInt(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text).toStdString());
    return value;
}

// A word of a register; the value must fit it.
QString Word(const char* field, long long value, long long min = 0, long long max = 65535)
{
    if (value < min || value > max)
        throw EFerix600Refused(Refusal(field, value, min, max).toStdString());
    return WordHexFields(static_cast<std::uint16_t>(value & 0xFFFF));
}

QString TextWord(const char* field, const QString& text)
{
    return Word(field, StrictInt(text));
}

QString UnitWord(const char* field, const QString& text)
{
    return Word(field, ParseIntWithUnit(text));
}

// A list or radio choice: -1 is no choice.
QString ChoiceWord(const char* field, int index)
{
    if (index < 0)
        throw EFerix600Refused(
            QString::fromLatin1(cstFerix600::NothingChosenText).arg(QLatin1String(field)).toStdString());
    return Word(field, index);
}

QString FloatWord(const char* field, double value)
{
    if (!std::isfinite(value) || std::fabs(value) > FLT_MAX)
        throw EFerix600Refused(
            QString::fromLatin1(cstFerix600::DoesNotFitText)
                .arg(QLatin1String(field), QString::number(value), QStringLiteral("-3.4E38"), QStringLiteral("3.4E38"))
                .toStdString());
    return FloatHexFields(static_cast<float>(value));
}

struct TAddressPassword {
    int Address = 0;
    QString Fields;
};

// The address check comes first: an invalid address refuses the write without a conversion error.
bool AddressAndPassword(const TFerix600Fields& f, const QString& password, TAddressPassword& out)
{
    out.Address = StrictInt(f.Address);
    if (out.Address < 1 || out.Address > 247)
        return false;
    out.Fields
        = Word("Password", StrictInt(password), 0, 9999) + WordHexFields(static_cast<std::uint16_t>(out.Address));
    return true;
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
    TFerix600Write out;
    TAddressPassword head;
    if (!AddressAndPassword(f, password, head)) {
        out.InvalidAddress = true;
        return out;
    }
    const QString a = QStringLiteral("01,10,01,00,00,11,22") + head.Fields + TextWord("Baudrate", f.Baudrate)
        + TextWord("Imax", f.Imax) + UnitWord("Umax", f.Umax) + ChoiceWord("RO1Output", f.RO1Output)
        + TextWord("RO1MomentaryOnTime", f.RO1MomentaryOnTime) + ChoiceWord("RO2Output", f.RO2Output)
        + TextWord("RO2MomentaryOnTime", f.RO2MomentaryOnTime) + ChoiceWord("AOObject", f.AOObject)
        + TextWord("BacklightTime", f.BacklightTime) + ChoiceWord("AlarmItems", f.AlarmItems)
        + ChoiceWord("AlarmOperator", f.AlarmOperator) + TextWord("AlarmDelay", f.AlarmDelay)
        + ChoiceWord("AlarmOutput", f.AlarmOutput)
        + FloatWord("AlarmSetpoint", AlarmSetpointValue(f.AlarmItems, f.AlarmSetpoint));
    const QString b = QStringLiteral("01,10,01,11,00,04,08")
        + FloatWord("LowLimit", AoLimitValue(f.AOObject, f.LowLimit))
        + FloatWord("HighLimit", AoLimitValue(f.AOObject, f.HighLimit));
    const QString c = QStringLiteral("01,10,01,17,00,02,04") + TextWord("VSensorInput", f.VSensorInput)
        + TextWord("VSensorOutput", f.VSensorOutput);
    out.Requests = { a, b, QStringLiteral("01,03,01,00,00,15"), c, QStringLiteral("01,03,01,17,00,02") };
    out.NewAddress = static_cast<std::uint8_t>(head.Address);
    return out;
}

TFerix600Write BuildDcGeneralSettings640(const TFerix600Fields& f, const QString& password, const QString& firmware)
{
    TFerix600Write out;
    TAddressPassword head;
    if (!AddressAndPassword(f, password, head)) {
        out.InvalidAddress = true;
        return out;
    }
    const QString a = QStringLiteral("01,10,01,00,00,09,12") + head.Fields + TextWord("Baudrate", f.Baudrate)
        + ChoiceWord("Parity", f.Parity) + TextWord("IMaxInput", f.IMaxInput)
        + TextWord("IDividerOutput", f.IDividerOutput) + ChoiceWord("ISensorType", f.ISensorType)
        + TextWord("VMaxInput", f.VMaxInput) + ChoiceWord("VSensorType", f.VSensorType);
    const QString b = QStringLiteral("01,10,01,09,00,19,32") + ChoiceWord("AO1Channel", f.AO1Channel)
        + ChoiceWord("AO1LLOpt", f.AO1LLOpt) + UnitWord("AO1LowLimit", f.AO1LowLimit)
        + ChoiceWord("AO1HLOpt", f.AO1HLOpt) + UnitWord("AO1HighLimit", f.AO1HighLimit)
        + ChoiceWord("AO2Channel", f.AO2Channel) + ChoiceWord("AO2LLOpt", f.AO2LLOpt)
        + UnitWord("AO2LowLimit", f.AO2LowLimit) + ChoiceWord("AO2HLOpt", f.AO2HLOpt)
        + UnitWord("AO2HighLimit", f.AO2HighLimit) + ChoiceWord("RO1Output", f.RO1Output)
        + TextWord("RO1MomentaryOnTime", f.RO1MomentaryOnTime) + ChoiceWord("RO1AlarmVar", f.RO1AlarmVar)
        + ChoiceWord("RO1AlarmOperator", f.RO1AlarmOperator) + TextWord("RO1AlarmDelay", f.RO1AlarmDelay)
        + FloatWord("RO1AlarmSetpoint", AlarmSetpointValue(f.RO1AlarmVar, f.RO1AlarmSetpoint))
        + ChoiceWord("RO2Output", f.RO2Output) + TextWord("RO2MomentaryOnTime", f.RO2MomentaryOnTime)
        + ChoiceWord("RO2AlarmVar", f.RO2AlarmVar) + ChoiceWord("RO2AlarmOperator", f.RO2AlarmOperator)
        + TextWord("RO2AlarmDelay", f.RO2AlarmDelay)
        + FloatWord("RO2AlarmSetpoint", AlarmSetpointValue(f.RO2AlarmVar, f.RO2AlarmSetpoint))
        + TextWord("BacklightTime", f.BacklightTime);
    out.Requests = { a, b, QStringLiteral("01,03,01,00,00,22") };
    // The later blocks are converted here too, so that a bad one refuses the whole write.
    if (Ferix600FirmwareFrom(firmware, "2.01")) {
        ChoiceWord("DI1Type", f.DI1Type);
        ChoiceWord("DI2Type", f.DI2Type);
        Word("DI1Type", f.DI1Type, 0, 1);
        Word("DI2Type", f.DI2Type, 0, 1);
        out.Requests += QStringLiteral("01,10,01,25,00,01,02")
            + WordHexFields(static_cast<std::uint16_t>(f.DI1Type + 2 * f.DI2Type));
        out.Requests += QStringLiteral("01,03,01,25,00,01");
    }
    if (Ferix600FirmwareFrom(firmware, "2.11")) {
        out.Requests += QStringLiteral("01,10,01,2A,00,06,0C") + ChoiceWord("RO1OutputObject", f.RO1OutputObject)
            + TextWord("RO1DOPulseWidth", f.RO1DOPulseWidth) + TextWord("RO1DOPulseConst", f.RO1DOPulseConst)
            + ChoiceWord("RO2OutputObject", f.RO2OutputObject) + TextWord("RO2DOPulseWidth", f.RO2DOPulseWidth)
            + TextWord("RO2DOPulseConst", f.RO2DOPulseConst);
        out.Requests += QStringLiteral("01,03,01,2A,00,06");
    }
    if (Ferix600FirmwareFrom(firmware, "2.20")) {
        out.Requests += QStringLiteral("01,10,01,30,00,01,02") + ChoiceWord("AIType", f.AIType);
        out.Requests += QStringLiteral("01,03,01,30,00,01");
    }
    out.NewAddress = static_cast<std::uint8_t>(head.Address);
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
    const QStringList entries = Ferix600CommaItems(f.LoggingDestSet);
    if (entries.size() > 13)
        throw EFerix600Refused(QString::fromLatin1(cstFerix600::TooManyChannelsText).arg(entries.size()).toStdString());
    QString block = WordHexFields(f.DataLogEnabled ? 1 : 0) + ChoiceWord("LoggingMode", f.LoggingMode)
        + TextWord("LoggingInterval", f.LoggingInterval) + PackedDateTimeHexFields(f.LogStartDate, f.LogStartTime)
        + PackedDateTimeHexFields(f.LogEndDate, f.LogEndTime) + PackedTimeHexFields(f.LogSchedulingTime)
        + WordHexFields(static_cast<std::uint16_t>(2 * entries.size()));
    int words = 0;
    for (const QString& entry : entries) {
        const std::uint16_t reg = LogChannelEntryRegister(entry);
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
