/*
 * Maps the registers of loggable channels to names, units and number formats, and builds and
 * recognises the commands of a record-log read. Entries, captions and value texts all look the
 * register up in one constant table, and a register without a row there gives an empty text. An
 * entry begins with its register in hex, so the text alone leads back to the register. Nothing
 * here holds state between calls.
 */
#include "glbFerix600DataLog.h"

#include "FormatSettings.h"
#include "cstFerix600.h"
#include "glbFerix600Format.h"
#include "glbMain.h"

// ---- Log channels ----

namespace {

enum TChannelStyle { csVoltage, csCurrent, csPower, csCounter, csEnergy };

struct TLogChannel {
    std::uint16_t Register;
    const char* Name;
    const char* Unit;
    TChannelStyle Style;
};

// The row order is the index order LogChannelRegister hands out, so moving a row moves the channel
// for callers that go by index.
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
    // 0xFFFF marks "no channel". No row of the table has it, so passing it on to the lookups gives
    // empty texts.
    return index >= 0 && index < LogChannelCount() ? LogChannels[index].Register : 0xFFFF;
}

QString LogChannelEntry(std::uint16_t reg)
{
    const TLogChannel* c = FindChannel(reg);
    // Padding to four digits is what lets LogChannelEntryRegister read the register back from a
    // fixed width: 0x020A gives "020A: DI Counter 1".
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
    // The length check refuses short texts that would still parse as hex, such as "20A".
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
    // Strips the unit the page formatters append, so "12.34 V" becomes "12.34". A text without a
    // digit ends up empty, and the isEmpty test stops the loop there.
    while (!text.isEmpty() && !text.back().isDigit())
        text.chop(1);
    return text;
}

QString DataLogReadRequest(std::int64_t start, int recordsPerWindow)
{
    const auto value = static_cast<std::uint32_t>(start);
    // Writes four words at 0x0600: a zero, the start record's high and low words, and the record
    // count in the high byte of the last. Start 70000 with 13 records gives 0x0000, 0x0001, 0x1170
    // and 0x0D00.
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
    // Skips the two address digits, so the match holds for any device address. Commands at 0x0600
    // match by prefix because their data varies, while the status and settings reads must match
    // whole.
    const QStringView tail = QStringView(command).mid(2);
    return tail.startsWith(u",03,06,00,") || tail.startsWith(u",10,06,00,") || tail == u",03,07,00,00,10"
        || tail == u",03,05,00,00,25";
}
