#include "glbFerix600.h"

#include "FormatSettings.h"
#include "IniFile.h"
#include "cstFerix600.h"
#include "glbMain.h"
#include "glbValueText.h"

#include <QDate>
#include <QTime>

#include <bit>
#include <cfloat>
#include <cmath>
#include <limits>

namespace {

QString StyleText(double value, std::initializer_list<std::pair<double, int>> steps, int last)
{
    if (!std::isfinite(value))
        return {};
    for (const auto& [below, decimals] : steps)
        if (std::fabs(value) < below)
            return FormatFixed(value, decimals);
    return FormatFixed(value, last);
}

} // namespace

bool Ferix600FirmwareFrom(const QString& firmware, const char* gate)
{
    return QString::compare(firmware, QLatin1String(gate), Qt::CaseSensitive) >= 0;
}

// ---- Identification ----

QString Ferix600IdentText(std::span<const std::uint16_t> words)
{
    QString text;
    for (std::uint16_t w : words) {
        text += QChar(static_cast<char16_t>(w >> 8));
        text += QChar(static_cast<char16_t>(w & 0xFF));
    }
    return text;
}

int Ferix600DetectedGroup(const QString& identText)
{
    const QString code = identText.left(2);
    if (code == QLatin1String("GA") || code == QLatin1String("GB") || code == QLatin1String("GC"))
        return 0;
    if (code == QLatin1String("HF") && identText.size() >= 4) {
        const QChar c = identText.at(3);
        if (c == '1' || c == '2' || c == '3')
            return 1;
    }
    return -1;
}

QString Ferix600ModelName(const QString& identText)
{
    const QString code = identText.left(2);
    if (code == QLatin1String("GA"))
        return QStringLiteral("Ferix 621");
    if (code == QLatin1String("GB"))
        return QStringLiteral("Ferix 622");
    if (code == QLatin1String("GC"))
        return QStringLiteral("Ferix 623");
    if (code == QLatin1String("HF") && identText.size() >= 4) {
        const QChar c = identText.at(3);
        if (c == '1' || c == '2' || c == '3')
            return QStringLiteral("Ferix 64") + c;
    }
    return QString::fromLatin1(cstFerix600::Unknown);
}

// ---- Reads ----

namespace {

// One read: coils (function 1), inputs (2) or registers (3) from a start, a count of them.
struct TRead {
    std::uint8_t Function;
    std::uint16_t Start;
    std::uint16_t Count;
};

// Reads that are not of a page.
enum { rrFirst = -2, rrMonitorRealTime = -3, rrMonitorEnergy = -4 };

// A row of reads: for a page (or one of the lists above), a group (-1 both) and the firmware from
// a gate and below another (none: any); every row that applies adds its reads in table order.
struct TReadRule {
    int Page;
    int Group;
    const char* From;
    const char* Below;
    QList<TRead> Reads;
};

constexpr TRead Coils { 1, 0x0000, 2 };
constexpr TRead Inputs640 { 2, 0x0000, 2 };
constexpr TRead Inputs620 { 2, 0x0000, 4 };

// What is read once: after an identification, when a page is chosen, in a logging cycle.
const QList<TReadRule>& OnceRules()
{
    static const QList<TReadRule> rules {
        { rrFirst, 1, nullptr, "2.01", { { 3, 0xF200, 9 } } },
        { rrFirst, 1, "2.01", nullptr, { { 3, 0xF200, 10 }, { 3, 0x0125, 1 } } },
        { rrFirst, 1, nullptr, nullptr, { { 3, 0x0100, 34 } } },
        { rrFirst, 0, nullptr, nullptr, { { 3, 0xF200, 6 }, { 3, 0x0100, 21 } } },
        { fpRealTime, 1, "2.20", nullptr, { { 3, 0xF20A, 1 } } },
        { fpDeviceInfo, 0, nullptr, nullptr, { { 3, 0xF000, 9 }, { 3, 0xF200, 6 } } },
        { fpDeviceInfo, 1, nullptr, nullptr, { { 3, 0xF000, 9 }, { 3, 0xF040, 16 } } },
        { fpDeviceInfo, 1, nullptr, "2.01", { { 3, 0xF200, 9 } } },
        { fpDeviceInfo, 1, "2.01", nullptr, { { 3, 0xF200, 10 } } },
        { fpGeneral, 0, nullptr, nullptr, { { 3, 0x0100, 21 }, { 3, 0x0117, 2 } } },
        { fpGeneral, 1, nullptr, nullptr, { { 3, 0x0100, 34 } } },
        { fpGeneral, 1, "2.01", nullptr, { { 3, 0x0125, 1 } } },
        { fpGeneral, 1, "2.11", nullptr, { { 3, 0x012A, 6 } } },
        { fpGeneral, 1, "2.20", nullptr, { { 3, 0xF20A, 1 }, { 3, 0x0130, 1 } } },
        { fpDataLog, -1, nullptr, nullptr, { { 3, 0x0500, 37 } } },
        { fpDataLogSettings, -1, nullptr, nullptr, { { 3, 0x0500, 37 } } },
        { rrMonitorRealTime, 0, nullptr, nullptr, { { 3, 0x0200, 8 } } },
        { rrMonitorRealTime, 1, nullptr, nullptr, { { 3, 0x0200, 10 } } },
        { rrMonitorEnergy, 0, nullptr, nullptr, { { 3, 0x0115, 2 } } },
        { rrMonitorEnergy, 1, nullptr, "2.01", { { 3, 0x0300, 8 } } },
        { rrMonitorEnergy, 1, "2.01", nullptr, { { 3, 0x0300, 16 } } },
    };
    return rules;
}

// The cyclic reads of a page: the first row that applies gives the sequence, its first read the one
// taken at step 0 and after the last. The 640 real-time page reads the block of real-time values,
// the relay coils, the inputs, the energies and, from 2.01, the maxima and minima; the information
// page alternates run-times and the device clock.
const QList<TReadRule>& CyclicRules()
{
    static const QList<TReadRule> rules {
        { fpRealTime, 1, "2.20", nullptr,
            { { 3, 0x0200, 18 }, Coils, Inputs640, { 3, 0x0300, 16 }, { 3, 0x0400, 15 }, { 3, 0x0460, 15 } } },
        { fpRealTime, 1, "2.01", nullptr,
            { { 3, 0x0200, 14 }, Coils, Inputs640, { 3, 0x0300, 16 }, { 3, 0x0400, 15 }, { 3, 0x0460, 15 } } },
        { fpRealTime, 1, nullptr, nullptr, { { 3, 0x0200, 10 }, Coils, Inputs640, { 3, 0x0300, 8 } } },
        { fpRealTime, 0, nullptr, nullptr, { { 3, 0x0200, 8 }, Coils, Inputs620, { 3, 0x0115, 2 } } },
        { fpDeviceInfo, 1, "2.01", nullptr, { { 3, 0x0280, 4 }, { 3, 0x0284, 6 } } },
        { fpDeviceInfo, 1, nullptr, nullptr, { { 3, 0x0280, 4 }, { 3, 0x0280, 4 } } },
        { fpDeviceInfo, 0, nullptr, nullptr, {} },
        { fpDataLog, -1, nullptr, nullptr, { { 3, 0x0700, 16 } } },
    };
    return rules;
}

bool Applies(const TReadRule& rule, int page, int group, const QString& firmware)
{
    return rule.Page == page && (rule.Group < 0 || rule.Group == group)
        && (!rule.From || Ferix600FirmwareFrom(firmware, rule.From))
        && (!rule.Below || !Ferix600FirmwareFrom(firmware, rule.Below));
}

QString RequestOf(const TRead& read)
{
    return QStringLiteral("01,%1").arg(read.Function, 2, 10, QLatin1Char('0')) + WordHexFields(read.Start)
        + WordHexFields(read.Count);
}

QStringList OnceReads(int page, int group, const QString& firmware)
{
    QStringList reads;
    for (const TReadRule& rule : OnceRules())
        if (Applies(rule, page, group, firmware))
            for (const TRead& read : rule.Reads)
                reads += RequestOf(read);
    return reads;
}

} // namespace

QStringList Ferix600FirstReads(int group, const QString& firmware)
{
    return OnceReads(rrFirst, group, firmware);
}

QStringList Ferix600PageReads(int page, int group, const QString& firmware)
{
    return OnceReads(page, group, firmware);
}

QString Ferix600CyclicRead(int page, int group, const QString& firmware, int& step)
{
    for (const TReadRule& rule : CyclicRules()) {
        if (!Applies(rule, page, group, firmware))
            continue;
        // A page with one read or none still counts its turns.
        QString command;
        if (rule.Reads.size() == 1) {
            command = RequestOf(rule.Reads.first());
        } else if (!rule.Reads.isEmpty()) {
            if (step < 1 || step >= rule.Reads.size())
                step = 0;
            command = RequestOf(rule.Reads[step]);
        }
        ++step;
        return command;
    }
    return {};
}

QString Ferix600ClockWrite(int year, int month, int day, int hour, int minute, int second)
{
    return QStringLiteral("01,10,02,84,00,06,0C") + WordHexFields(static_cast<std::uint16_t>(year))
        + WordHexFields(static_cast<std::uint16_t>(month)) + WordHexFields(static_cast<std::uint16_t>(day))
        + WordHexFields(static_cast<std::uint16_t>(hour)) + WordHexFields(static_cast<std::uint16_t>(minute))
        + WordHexFields(static_cast<std::uint16_t>(second));
}

QStringList Ferix600MonitoringReads(int group, const QString& firmware, bool realTime, bool energy)
{
    QStringList reads;
    if (realTime)
        reads += OnceReads(rrMonitorRealTime, group, firmware);
    if (energy)
        reads += OnceReads(rrMonitorEnergy, group, firmware);
    return reads;
}

// ---- Values ----

float Ferix600Float(std::uint16_t high, std::uint16_t low)
{
    return std::bit_cast<float>(static_cast<std::uint32_t>(high) << 16 | low);
}

std::int32_t Int32FromRegisters(std::uint16_t high, std::uint16_t low)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(high) << 16 | low);
}

QString VoltageStyle(double value)
{
    return StyleText(value, { { 100, 2 }, { 1000, 1 } }, 0);
}

QString CurrentStyle(double value)
{
    return StyleText(value, { { 10, 3 }, { 100, 2 }, { 1000, 1 } }, 0);
}

QString PowerStyle(double value)
{
    return StyleText(value, { { 10, 5 }, { 100, 4 }, { 1000, 3 }, { 10000, 2 }, { 100000, 1 } }, 0);
}

QString FormatDcVoltage(std::uint16_t high, std::uint16_t low)
{
    return WithUnit(VoltageStyle(Ferix600Float(high, low)), " V");
}

QString FormatDcCurrent(std::uint16_t high, std::uint16_t low)
{
    return WithUnit(CurrentStyle(Ferix600Float(high, low)), " A");
}

QString FormatDcPower(std::uint16_t high, std::uint16_t low)
{
    return WithUnit(PowerStyle(Ferix600Float(high, low)), " kW");
}

QString FormatDcAnalogOutput(int group, int aoTypeCode, std::uint16_t high, std::uint16_t low)
{
    const double value = Ferix600Float(high, low);
    if (!std::isfinite(value))
        return {};
    const bool milliamps = group == 1 ? aoTypeCode == 1 : aoTypeCode != 1;
    return FormatFixed(value, 3) + (milliamps ? QStringLiteral(" mA") : QStringLiteral(" V"));
}

QString FormatDcAnalogInput(int group, int aiHardwareType, std::uint16_t high, std::uint16_t low)
{
    const double value = Ferix600Float(high, low);
    if (!std::isfinite(value))
        return {};
    if (group != 1)
        return FormatFixed(value, 3);
    return FormatFixed(value, 3) + (aiHardwareType == 1 ? QStringLiteral(" mA") : QStringLiteral(" V"));
}

QString FormatDcEnergy(std::uint16_t high, std::uint16_t low)
{
    return FormatFixed(Int32FromRegisters(high, low) / 100.0, 2) + QStringLiteral(" kWh");
}

QString FormatDcCharge(std::uint16_t high, std::uint16_t low)
{
    return FormatFixed(Int32FromRegisters(high, low) / 100.0, 2) + QStringLiteral(" Ah");
}

QString Ferix600::FormatUInt32(std::uint16_t high, std::uint16_t low)
{
    return QString::number(static_cast<std::uint32_t>(high) << 16 | low);
}

QString FormatAoLimit(int kind, float value)
{
    switch (kind) {
    case 0:
        return VoltageStyle(value);
    case 1:
        return CurrentStyle(value);
    case 2:
        return PowerStyle(value);
    default:
        return {};
    }
}

QString FormatAlarmSetpoint(int kind, float value)
{
    return kind >= 1 && kind <= 3 ? FormatAoLimit(kind - 1, value) : QString();
}

// ---- Log channels ----

namespace {

enum TChannelStyle { csVoltage, csCurrent, csPower, csCounter, csEnergy };

struct TLogChannel {
    std::uint16_t Register;
    const char* Name;
    const char* Unit;
    TChannelStyle Style;
};

const TLogChannel LogChannels[] = {
    { 0x0200, "Voltage", " (V)", csVoltage },
    { 0x0202, "Current", " (A)", csCurrent },
    { 0x0204, "Watt", " (kW)", csPower },
    { 0x020A, "DI Counter 1", "", csCounter },
    { 0x020C, "DI Counter 2", "", csCounter },
    { 0x0300, "E_imp", " (kWh)", csEnergy },
    { 0x0302, "E_exp", " (kWh)", csEnergy },
    { 0x0304, "E_total", " (kWh)", csEnergy },
    { 0x0306, "E_net", " (kWh)", csEnergy },
    { 0x0308, "Q_imp", " (Ah)", csEnergy },
    { 0x030A, "Q_exp", " (Ah)", csEnergy },
    { 0x030C, "Q_total", " (Ah)", csEnergy },
    { 0x030E, "Q_net", " (Ah)", csEnergy },
};

const TLogChannel* FindChannel(std::uint16_t reg)
{
    for (const TLogChannel& c : LogChannels)
        if (c.Register == reg)
            return &c;
    return nullptr;
}

} // namespace

int LogChannelCount()
{
    return static_cast<int>(std::size(LogChannels));
}

std::uint16_t LogChannelRegister(int index)
{
    return index >= 0 && index < LogChannelCount() ? LogChannels[index].Register : 0xFFFF;
}

QString LogChannelEntry(std::uint16_t reg)
{
    const TLogChannel* c = FindChannel(reg);
    return c ? QString::number(reg, 16).toUpper().rightJustified(4, QLatin1Char('0')) + QStringLiteral(": ")
            + QLatin1String(c->Name)
             : QString();
}

QString LogChannelCaption(std::uint16_t reg)
{
    const TLogChannel* c = FindChannel(reg);
    return c ? QLatin1String(c->Name) + QLatin1String(c->Unit) : QString();
}

std::uint16_t LogChannelEntryRegister(const QString& entry)
{
    bool ok = false;
    const uint reg = entry.left(4).toUInt(&ok, 16);
    return ok && entry.size() >= 4 ? static_cast<std::uint16_t>(reg) : 0xFFFF;
}

TDataLogRecordLayout Ferix600DataLogLayout(std::span<const std::uint16_t> channelRegisters)
{
    static const TDataLogCatalogue catalogue { [](std::uint16_t reg) { return LogChannelCaption(reg); },
        [](std::uint16_t) { return 2; } };
    return DataLogRecordLayout(channelRegisters, catalogue,
        { QString::fromLatin1(cstFerix600::RecordNumberCaption), QString::fromLatin1(cstFerix600::TimeCaption) }, 3, 0,
        0);
}

QString FormatLogChannelValue(std::uint16_t reg, std::uint16_t high, std::uint16_t low)
{
    const TLogChannel* c = FindChannel(reg);
    if (!c)
        return {};
    QString text;
    switch (c->Style) {
    case csVoltage:
        text = FormatDcVoltage(high, low);
        break;
    case csCurrent:
        text = FormatDcCurrent(high, low);
        break;
    case csPower:
        text = FormatDcPower(high, low);
        break;
    case csCounter:
        text = FormatUInt32(high, low);
        break;
    case csEnergy:
        text = FormatFixed(Int32FromRegisters(high, low) / 100.0, 2);
        break;
    }
    while (!text.isEmpty() && !text.back().isDigit())
        text.chop(1);
    return text;
}

QString DataLogReadRequest(std::int64_t start, int recordsPerWindow)
{
    const auto value = static_cast<std::uint32_t>(start);
    return QStringLiteral("01,10,06,00,00,04,08") + WordHexFields(0)
        + WordHexFields(static_cast<std::uint16_t>(value >> 16)) + WordHexFields(static_cast<std::uint16_t>(value))
        + WordHexFields(static_cast<std::uint16_t>((recordsPerWindow & 0xFF) << 8));
}

int DataLogReadAmount(int mode)
{
    return mode == 0 ? 50 : mode == 1 ? 1000 : 64000;
}

bool IsDataLogReadCommand(const QString& command)
{
    const QStringView tail = QStringView(command).mid(2);
    return tail.startsWith(u",03,06,00,") || tail.startsWith(u",10,06,00,") || tail == u",03,07,00,00,10"
        || tail == u",03,05,00,00,25";
}
