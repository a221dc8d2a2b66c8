/*
 * Turns the four data logs of the meter into fields, texts and grid cells, and turns edited
 * settings back into request strings. Everything rests on one catalogue: a category and an index
 * give a register, and the reverse map from register to name is built from that same function. A
 * settings read must decode the header block first, because the item and mode decoders use the
 * register count it leaves in the read state. A settings write runs the other way: the fields are
 * checked and converted to words, then the words become requests. Records are stored as raw words
 * by window and become text only when a cell is asked for or the rows are exported.
 */
#include "glbQuorvaKDataLog.h"

#include "FormatSettings.h"
#include "QuorvaKReply.h"
#include "glbFieldNone.h"
#include "glbMain.h"
#include "glbQuorvaKFormat.h"
#include "glbQuorvaKReads.h"
#include "glbQuorvaKWrites.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace {

// Size of the item block in registers. The item write spells the same size out as text, 0075
// registers and EA (234) bytes, so a change here must be made there too.
constexpr int ItemBlockRegisters = 117;
// Bytes of item data counted per record: 228 bytes are 114 registers at 2 bytes each, or 38
// registers in log 4, where each register takes 6.
constexpr int ItemArea = 228;

// Settings blocks of the four logs: header, item list, mode and dates; record window.
struct TLogBlocks {
    std::uint16_t Header;
    std::uint16_t Items;
    std::uint16_t Mode;
    // Logs 1-3 share window 0x6000, so the window alone does not tell which of them is meant; the
    // window write carries the log number for that.
    std::uint16_t Window;
    std::uint16_t Info;
};
// Indexed by log 0-3 without a range check in the functions below, except where they loop over the
// table.
const TLogBlocks LogBlocks[QuorvaKDataLogCount] = {
    { 0x1100, 0x1102, 0x11B2, 0x6000, 0x6100 },
    { 0x11C0, 0x11C2, 0x1272, 0x6000, 0x6200 },
    { 0x1280, 0x1282, 0x1332, 0x6000, 0x6300 },
    { 0x1500, 0x1502, 0x15B2, 0x6400, 0x6500 },
};

// The position in this list is the category number that AllNames, DataLogItemRegister and
// CategoryWidths switch on or index by, so the order must change in all of them together.
const char* const Categories[15] = { "Real-Time Metering", "Demand", "Energy", "THD", "Harmonic Volts AN/AB",
    "Harmonic Volts BN/CA", "Harmonic Volts CN/BC", "Harmonic I A", "Harmonic I B", "Harmonic I C",
    "Sequence Component", "Phase Angles", "DI Counter", "AO/AI Raw Value", "AO/AI Value" };
// Log 4's categories as those of logs 1-3.
const int Log4Categories[12] = { 0, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14 };
// Must agree with RegisterWordCount for the registers of the category: 2 for real-time, demand,
// energy, DI counter and AO/AI value, 1 for the rest.
const int CategoryWidths[15] = { 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 1, 2 };

// The order of the names fixes their registers: index 0 is 0x4000 and each name takes two
// registers, so "Volts AN" at index 1 is 0x4002. Inserting a name would shift all that follow.
const char* const RealTimeNames[] = { "Frequency", "Volts AN", "Volts BN", "Volts CN", "Volts LN Average", "Volts AB",
    "Volts BC", "Volts CA", "Volts LL Average", "I A", "I B", "I C", "I Average", "I N", "Watt A", "Watt B", "Watt C",
    "Watt Total", "VAR A", "VAR B", "VAR C", "VAR Total", "VA A", "VA B", "VA C", "VA Total", "Pwr Factor A",
    "Pwr Factor B", "Pwr Factor C", "Pwr Factor Total", "Unbalance V", "Unbalance I", "Load Type" };
const char* const DemandNames[]
    = { "Dmd Watt Total", "Dmd VAR Total", "Dmd VA Total", "Dmd I A", "Dmd I B", "Dmd I C" };
// The first nine names are the totals every firmware offers; the fifteen per-phase names must stay
// behind them, because the list is shortened by cutting its end.
const char* const EnergyNames[] = { "Ep_imp", "Ep_exp", "Eq_imp", "Eq_exp", "Ep_total", "Ep_net", "Eq_total", "Eq_net",
    "Es", "Ep_imp_a", "Ep_exp_a", "Ep_imp_b", "Ep_exp_b", "Ep_imp_c", "Ep_exp_c", "Eq_imp_a", "Eq_exp_a", "Eq_imp_b",
    "Eq_exp_b", "Eq_imp_c", "Eq_exp_c", "Es_a", "Es_b", "Es_c" };
// Eight general values, then four for each voltage and three for each current. DataLogItemRegister
// splits the index at exactly these group borders.
const char* const ThdNames[] = { "THD Volts AN/AB", "THD Volts BN/CA", "THD Volts CN/BC", "THD Volts Average",
    "THD I A", "THD I B", "THD I C", "THD I Average", "Odd THD V A", "Even THD V A", "Crest Factor V A", "THFF V A",
    "Odd THD V B", "Even THD V B", "Crest Factor V B", "THFF V B", "Odd THD V C", "Even THD V C", "Crest Factor V C",
    "THFF V C", "Odd THD I A", "Even THD I A", "K Factor I A", "Odd THD I B", "Even THD I B", "K Factor I B",
    "Odd THD I C", "Even THD I C", "K Factor I C" };
const char* const HarmonicChannels[] = { "V A", "V B", "V C", "I A", "I B", "I C" };
// The first six are voltages and the last six currents; FormatLogItemValue scales the two halves
// differently by register.
const char* const SequenceNames[] = { "Pos. Sequence Ua_R", "Pos. Sequence Ua_I", "Neg. Sequence Ua_R",
    "Neg. Sequence Ua_I", "Zero Sequence Ua_R", "Zero Sequence Ua_I", "Pos. Sequence Ia_R", "Pos. Sequence Ia_I",
    "Neg. Sequence Ia_R", "Neg. Sequence Ia_I", "Zero Sequence Ia_R", "Zero Sequence Ia_I" };
const char* const AngleNames[] = { "Ph Angle V BN (V AN)", "Ph Angle V CN (V AN)", "Ph Angle I A (V AN)",
    "Ph Angle I B (V AN)", "Ph Angle I C (V AN)", "Ph Angle V BC (V AB)", "Ph Angle I A (V AB)", "Ph Angle I B (V AB)",
    "Ph Angle I C (V AB)" };
const char* const DiNames[] = { "DI 111", "DI 112", "DI 113", "DI 114", "DI 115", "DI 116", "DI 211", "DI 212",
    "DI 213", "DI 214", "DI 311", "DI 312", "DI 313", "DI 314", "DI 121", "DI 122", "DI 123", "DI 124", "DI 125",
    "DI 126", "DI 221", "DI 222", "DI 223", "DI 224", "DI 321", "DI 322", "DI 323", "DI 324" };
const char* const AoAiNames[] = { "AO 211", "AO 212", "AO 221", "AO 222", "AI 311", "AI 312", "AI 321", "AI 322" };

// N is deduced from the array, so the list follows the table when names are added; a larger count
// is cut to N.
template <std::size_t N> QStringList Names(const char* const (&names)[N], std::size_t count = N)
{
    QStringList list;
    for (std::size_t k = 0; k < count && k < N; ++k)
        list += QString::fromLatin1(names[k]);
    return list;
}

// The harmonic orders 2-63; the suffix goes by the order modulo 10 alone ("11st").
QStringList HarmonicNames(int channel)
{
    QStringList list;
    // Index 0 is order 2, so index i stands for order i + 2 and the list has 62 names.
    // DataLogItemRegister relies on this offset.
    for (int order = 2; order <= 63; ++order) {
        const int last = order % 10;
        const char* suffix = last == 1 ? "st" : last == 2 ? "nd" : last == 3 ? "rd" : "th";
        list += QStringLiteral("Harmonic %1 %2%3")
                    .arg(QString::fromLatin1(HarmonicChannels[channel]))
                    .arg(order)
                    .arg(QString::fromLatin1(suffix));
    }
    return list;
}

// Every name of a category of logs 1-3, the per-phase energies included.
QStringList AllNames(int category)
{
    switch (category) {
    case 0:
        return Names(RealTimeNames);
    case 1:
        return Names(DemandNames);
    case 2:
        return Names(EnergyNames);
    case 3:
        return Names(ThdNames);
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
        // Categories 4-9 map to channels 0-5, so category 7 gives channel 3, "I A".
        return HarmonicNames(category - 4);
    case 10:
        return Names(SequenceNames);
    case 11:
        return Names(AngleNames);
    case 12:
        return Names(DiNames);
    case 13: {
        QStringList list;
        for (const char* n : AoAiNames)
            list += QString::fromLatin1(n) + QStringLiteral(" Raw Value");
        return list;
    }
    case 14: {
        QStringList list;
        for (const char* n : AoAiNames)
            list += QString::fromLatin1(n) + QStringLiteral(" Value");
        return list;
    }
    default:
        // An unknown category gives an empty list, which callers pass on as "nothing to offer"
        // instead of failing.
        return {};
    }
}

// Two separate firmware ranges: "3.18" and "3.31" have the per-phase energies, "3.22" between them
// does not.
bool PerPhaseEnergies(const QString& firmware)
{
    return (FirmwareFrom(firmware, "3.15") && !FirmwareFrom(firmware, "3.20")) || FirmwareFrom(firmware, "3.30");
}

// Reverse of DataLogItemRegister, built on the first call and then shared. Because it is filled
// through that function, a name and its register cannot drift apart. It holds the first register
// of each item only, which is how the second register of a pair is recognised as nameless.
const QHash<int, QString>& NameByRegister()
{
    static const QHash<int, QString> map = [] {
        QHash<int, QString> m;
        for (int category = 0; category < 15; ++category) {
            const QStringList names = AllNames(category);
            for (int i = 0; i < names.size(); ++i)
                m.insert(DataLogItemRegister(category, i), names[i]);
        }
        // Register 0 is the answer for an index outside the catalogue, so it must not carry a
        // name; unused words in an item block are 0 as well.
        m.remove(0);
        return m;
    }();
    return map;
}

// Each field helper brings its own leading comma, so the pieces can be joined directly behind a
// request's start.
QString ByteFields(int a, int b, int c)
{
    return ByteHexField(a) + ByteHexField(b) + ByteHexField(c);
}

// "yyyymmdd": the year within the century, month and day as one-byte fields.
QString DateByteFields(const QDate& date)
{
    // 2025-03-14 gives the bytes 25, 3 and 14. Together with the three time bytes this fills three
    // registers, with the day and the hour sharing the middle one.
    return ByteFields(date.year() % 100, date.month(), date.day());
}

QString TimeByteFields(const QTime& time)
{
    return ByteFields(time.hour(), time.minute(), time.second());
}

// Numbers as the grid shows them, with the regional decimal separator.
QString Fixed(double value, int decimals)
{
    // QString::number writes a point whatever the locale, so replacing that one character is
    // enough.
    QString text = QString::number(value, 'f', decimals);
    const QChar separator = FormatSettings::Current().DecimalSeparator;
    if (separator != QLatin1Char('.'))
        text.replace(QLatin1Char('.'), separator);
    return text;
}

} // namespace

// ---- Parameter catalogues ----

QStringList QuorvaKDataLogCategories()
{
    return Names(Categories);
}

QStringList QuorvaKDataLog4Categories()
{
    QStringList list;
    for (int c : Log4Categories)
        list += QString::fromLatin1(Categories[c]);
    return list;
}

QStringList QuorvaKDataLogCategoryNames(int category)
{
    return AllNames(category);
}

QStringList QuorvaKDataLogParameters(int category, const QString& firmware)
{
    QStringList names = AllNames(category);
    // Cutting the end keeps the index of the remaining names, so DataLogItemRegister still gives
    // the right register for each of them.
    if (category == 2 && !PerPhaseEnergies(firmware))
        names = names.mid(0, 9);
    return names;
}

QStringList QuorvaKDataLog4Parameters(int category)
{
    // Guards the lookup in Log4Categories, which has exactly twelve entries.
    if (category < 0 || category >= 12)
        return {};
    QStringList names = AllNames(Log4Categories[category]);
    if (category == 0)
        names.removeLast(); // no load type in log 4
    return names;
}

// Address of an item from its place in the name list. Categories whose registers lie in two areas
// switch base at a fixed index, and that index must match the order of the name tables.
int DataLogItemRegister(int category, int i)
{
    if (i < 0)
        return 0;
    switch (category) {
    case 0:
        return 0x4000 + 2 * i;
    case 1:
        // The three power demands follow the real-time values; the currents lie elsewhere: "Dmd I
        // A" at index 3 is 0x4600.
        return i <= 2 ? 0x4042 + 2 * i : 0x4600 + 2 * (i - 3);
    case 2:
        // The totals end at 0x4058 with index 8, and the first per-phase energy, index 9, starts
        // again at 0x4620.
        return i <= 8 ? 0x4048 + 2 * i : 0x4620 + 2 * (i - 9);
    case 3:
        // The per-channel values lie between the harmonics of the channels: index 8, "Odd THD V
        // A", is 0x4080, directly behind order 31 of V A at 0x407F. That is why each group needs
        // its own base.
        if (i <= 7)
            return 0x405A + i;
        if (i <= 11)
            return 0x4080 + (i - 8);
        if (i <= 15)
            return 0x40A2 + (i - 12);
        if (i <= 19)
            return 0x40C4 + (i - 16);
        if (i <= 22)
            return 0x40E6 + (i - 20);
        if (i <= 25)
            return 0x4107 + (i - 23);
        if (i <= 28)
            return 0x4128 + (i - 26);
        return 0;
    case 4:
        // The first thirty orders and the rest are in separate areas: index 29 (order 31) is
        // 0x407F, index 30 (order 32) is 0x4500. The other five channels split at the same index.
        return i < 30 ? 0x4062 + i : 0x4500 + (i - 30);
    case 5:
        return i < 30 ? 0x4084 + i : 0x4520 + (i - 30);
    case 6:
        return i < 30 ? 0x40A6 + i : 0x4540 + (i - 30);
    case 7:
        return i < 30 ? 0x40C8 + i : 0x4560 + (i - 30);
    case 8:
        return i < 30 ? 0x40E9 + i : 0x4580 + (i - 30);
    case 9:
        return i < 30 ? 0x410A + i : 0x45A0 + (i - 30);
    case 10:
        return 0x4294 + i;
    case 11:
        return 0x42A0 + i;
    case 12:
        return 0x4349 + 2 * i;
    case 13:
        return 0x4381 + i;
    case 14:
        return 0x4389 + 2 * i;
    default:
        return 0;
    }
}

int DataLog4ItemRegister(int category, int index)
{
    if (category < 0 || category >= 12)
        return 0;
    // Log 4 uses the registers of logs 1-3 once its category is translated: its category 1 is
    // category 3 there, so index 0 gives 0x405A.
    return DataLogItemRegister(Log4Categories[category], index);
}

int DataLogCategoryWidth(int category)
{
    return category >= 0 && category < 15 ? CategoryWidths[category] : 1;
}

int DataLog4CategoryWidth(int category)
{
    // In log 4's own numbering 0 is real-time metering and 11 is "AO/AI Value", the two categories
    // of two-register items it offers.
    return category == 0 || category == 11 ? 2 : 1;
}

QString DataLogRegisterName(int reg)
{
    return NameByRegister().value(reg);
}

int RegisterWordCount(int reg)
{
    // The ranges cover both registers of each pair, so 0x4003 answers 2 just as 0x4002 does. A
    // caller must therefore know that the address begins an item before adding the next one.
    const bool two = (reg >= 0x4000 && reg <= 0x4059) || (reg >= 0x4600 && reg <= 0x463D)
        || (reg >= 0x4349 && reg <= 0x4380) || (reg >= 0x4389 && reg <= 0x4398);
    return two ? 2 : 1;
}

QString DataLogItemEntry(int reg)
{
    return FormatHexWord(static_cast<std::uint16_t>(reg)) + QStringLiteral(": ") + DataLogRegisterName(reg);
}

int DataLogEntryRegister(const QString& entry)
{
    const int colon = entry.indexOf(QLatin1Char(':'));
    bool ok = false;
    // Without a colon the whole text is tried. "4002: Volts AN" gives 0x4002; a text that is not
    // wholly hexadecimal gives 0, which callers treat as no item.
    const int reg = entry.left(colon < 0 ? entry.size() : colon).trimmed().toInt(&ok, 16);
    return ok ? reg : 0;
}

QString DataLogEntryName(const QString& entry)
{
    const int colon = entry.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return {};
    QString name = entry.mid(colon + 1);
    // Removes only the one space DataLogItemEntry puts in; further spaces belong to the name.
    if (name.startsWith(QLatin1Char(' ')))
        name.remove(0, 1);
    return name;
}

QString ItemListToText(const QStringList& items)
{
    QString text;
    for (const QString& item : items)
        text += item + QLatin1Char(';');
    return text;
}

QStringList TextToItemList(const QString& text)
{
    // The split gives at least one piece even for an empty text, so removeLast below has something
    // to remove and an empty text becomes an empty list.
    QStringList items = text.split(QLatin1Char(';'));
    items.removeLast(); // the text after the last ";", empty for a well-formed list
    return items;
}

// ---- Settings blocks ----

int QuorvaKDataLogOfBlock(std::uint16_t start)
{
    // Window and info blocks are not matched here, since a window start shared by three logs could
    // not name one of them.
    for (int log = 0; log < QuorvaKDataLogCount; ++log) {
        const TLogBlocks& b = LogBlocks[log];
        if (start == b.Header || start == b.Items || start == b.Mode)
            return log;
    }
    return -1;
}

// The registers hold year and month, then day and hour: 0x1903 and 0x0E08 are 2025-03-14, and the
// 08 is left to LogTimeFromRegisters.
QDate LogDateFromRegisters(std::uint16_t a, std::uint16_t b)
{
    const int yy = a >> 8;
    const QDate date(2000 + yy, a & 0xFF, b >> 8);
    // The year byte is tested separately because a value such as 155 would still make a valid
    // date, in 2155.
    return yy <= 99 && date.isValid() ? date : QDate(2000, 1, 1);
}

// Takes the hour from the low byte of the register whose high byte is the day. Unlike the date
// there is no fallback, so a bad time ends the decoding of its block.
QTime LogTimeFromRegisters(std::uint16_t a, std::uint16_t b)
{
    const QTime time(a & 0xFF, b >> 8, b & 0xFF);
    if (!time.isValid())
        throw EQuorvaKDecodeError(
            QStringLiteral("%1:%2:%3 is not a time").arg(a & 0xFF).arg(b >> 8).arg(b & 0xFF).toStdString());
    return time;
}

// Must run before the item and mode blocks of the same log are decoded, and for logs 2 and 3 after
// the header of the log before, whose bar position is added to. Sectors of 20, 30 and 10 in logs
// 1-3 put the bars at 20, 50 and 60.
void DecodeQuorvaKDataLogHeader(TQuorvaKReply& reply)
{
    const int log = QuorvaKDataLogOfBlock(reply.StartRegister);
    if (log < 0)
        return;
    TQuorvaKFields& f = reply.Fields;
    TQuorvaKDataLogSettings& s = f.DataLogSettings[static_cast<std::size_t>(log)];
    // Register count in the high byte, sectors in the low: 0x1E0A is 30 registers and 10 sectors.
    const std::uint16_t w0 = reply.Word(0);
    const int registers = w0 >> 8;
    const int sectors = w0 & 0xFF;
    s.Registers = QString::number(registers);
    // Kept as a number beside the text field, so that the later decoders use what the meter
    // reported and not what the page may show.
    f.DataLogReadState[static_cast<std::size_t>(log)].ItemRegisters = registers;
    s.Sectors = QString::number(sectors);
    // Logs 2 and 3 take their sectors above the log before them on the shared bar.
    s.TrackBar
        = log == 1 || log == 2 ? f.DataLogSettings[static_cast<std::size_t>(log - 1)].TrackBar + sectors : sectors;
    // Log 4 logs at least every minute: its 0 is "not set".
    s.Interval = log == 3 ? FieldNone::Text(reply.Word(1)) : QString::number(reply.Word(1));
    f.DataLogRead.DecodingLog = log;
}

void DecodeQuorvaKDataLogItems(TQuorvaKReply& reply)
{
    // The list of the log the block's own address names: a header read that was given up must
    // not send these entries to another log.
    const int log = QuorvaKDataLogOfBlock(reply.StartRegister);
    if (log < 0)
        return;
    TQuorvaKFields& f = reply.Fields;
    QStringList& items = f.DataLogItems[static_cast<std::size_t>(log)];
    items.clear();
    // Bounded by the header's count and by the words that arrived, so words behind the list are
    // not taken as items and the reply is not read past its end.
    const int count = std::min(f.DataLogReadState[static_cast<std::size_t>(log)].ItemRegisters, reply.Count());
    QList<std::uint16_t>& listed = f.DataLogListedRegisters[static_cast<std::size_t>(log)];
    // Keeps the raw words, including second registers and addresses without a name, while the
    // entry list built from them holds named items only.
    listed.clear();
    for (int k = 0; k < count; ++k)
        listed += reply.Word(k);
    items = QuorvaKDataLogItemEntries(listed, count);
    f.DataLogSettings[static_cast<std::size_t>(log)].DataLogSet = ItemListToText(items);
    // Log 3's and log 4's lists are the last settings blocks the reading pages ask for.
    if (log >= 2)
        f.DataLogRead.SettingsRead = true;
}

// The log must be 0-3; the -1 of QuorvaKDataLogOfBlock must be ruled out first.
std::uint16_t QuorvaKDataLogHeaderRegister(int log)
{
    return LogBlocks[log].Header;
}

std::uint16_t QuorvaKDataLogItemsRegister(int log)
{
    return LogBlocks[log].Items;
}

QStringList QuorvaKDataLogItemEntries(const QList<std::uint16_t>& words, int count)
{
    QStringList items;
    for (int k = 0; k < std::min(count, static_cast<int>(words.size())); ++k) {
        const int reg = words.at(k);
        // The second register of a pair has no name and drops out here: the words 0x4002 and
        // 0x4003 give the single entry "4002: Volts AN".
        if (reg != 0 && !DataLogRegisterName(reg).isEmpty())
            items += DataLogItemEntry(reg);
    }
    return items;
}

// Counterpart of QuorvaKDataLogItemEntries: it puts back the second registers which that function
// leaves out. The entry's name is not compared; its register alone decides.
QList<std::uint16_t> QuorvaKDataLogItemRegisters(const QStringList& entries, int log)
{
    QList<std::uint16_t> registers;
    for (const QString& entry : entries) {
        const int reg = DataLogEntryRegister(entry);
        // An item the log does not offer (a file's text) is refused, never sent as register 0.
        if (reg == 0 || DataLogRegisterName(reg).isEmpty()) {
            const QString field = QStringLiteral("Data Log %1 Item").arg(log + 1);
            throw ESettingsFieldError(field, QStringLiteral("%1: '%2' is not an item of the list").arg(field, entry));
        }
        registers += static_cast<std::uint16_t>(reg);
        // "4002: Volts AN" adds 0x4002 and 0x4003, so a two-register item counts twice towards the
        // size of the block.
        if (RegisterWordCount(reg) == 2)
            registers += static_cast<std::uint16_t>(reg + 1);
    }
    return registers;
}

// The block is always written in full length, so the zeros clear whatever a longer earlier list
// left in the meter. Registers beyond 117 are cut here; the settings conversion refuses such a
// list beforehand.
QList<std::uint16_t> QuorvaKDataLogItemBlock(const QList<std::uint16_t>& registers)
{
    QList<std::uint16_t> words = registers.mid(0, ItemBlockRegisters);
    while (words.size() < ItemBlockRegisters)
        words += 0;
    return words;
}

TDeviceExchange::TFieldBits QuorvaKDataLogItemsShown(int log, int count)
{
    // Sends the meter's words through the same steps as a page load and a write, so words the page
    // cannot show become 0. With a count of 3, the words 0x4002, 0x4003 and an unnamed address
    // come out as 0x4002, 0x4003 and 0. The captures are by value, as the function is used after
    // this call has returned.
    return TDeviceExchange::ShownAs(ItemBlockRegisters, [log, count](const QList<std::uint16_t>& meter) {
        // Every entry the page lists is one the log offers: nothing here throws.
        return QuorvaKDataLogItemBlock(QuorvaKDataLogItemRegisters(QuorvaKDataLogItemEntries(meter, count), log));
    });
}

TDeviceExchange::TFieldBits QuorvaKDataLog4HeaderShown()
{
    return TDeviceExchange::ShownAs(1, [](const QList<std::uint16_t>& meter) {
        // Keeps the register count in the high byte and replaces only the sectors: 0x1E0A becomes
        // 0x1E32.
        return QList<std::uint16_t> { static_cast<std::uint16_t>((meter.at(0) & 0xFF00) | QuorvaKDataLog4Sectors) };
    });
}

// Words 1-3 are the start and 4-6 the end; the middle word of each holds both day and hour and is
// therefore passed to the date and the time. An impossible time throws before the byte counts
// below are set.
void DecodeQuorvaKDataLogMode(TQuorvaKReply& reply)
{
    const int log = QuorvaKDataLogOfBlock(reply.StartRegister);
    if (log < 0)
        return;
    TQuorvaKFields& f = reply.Fields;
    TQuorvaKDataLogSettings& s = f.DataLogSettings[static_cast<std::size_t>(log)];
    TQuorvaKDataLogReadState& state = f.DataLogReadState[static_cast<std::size_t>(log)];
    const int mode = reply.Word(0);
    s.LoggingTimer = mode;
    s.StartDate = LogDateFromRegisters(reply.Word(1), reply.Word(2));
    s.StartTime = LogTimeFromRegisters(reply.Word(2), reply.Word(3));
    s.EndDate = LogDateFromRegisters(reply.Word(4), reply.Word(5));
    s.EndTime = LogTimeFromRegisters(reply.Word(5), reply.Word(6));
    // Log 4 stores three values per register, so it takes 6 bytes where the others take 2. With 30
    // registers that is 60 bytes with 168 left, or 180 with 48 left in log 4. The count comes from
    // the header block.
    const int used = (log == 3 ? 6 : 2) * state.ItemRegisters;
    s.BytesUsed = QString::number(used);
    state.ItemBytesChosen = used;
    state.BytesLeft = ItemArea - used;
    s.BytesRemaining = QString::number(state.BytesLeft);
    // Mode 2 is the scheduled start where the log offers one; where it does not (logs 1-3 below
    // "3.01") it is the meter's own mode, held, so that it goes back as 2 and not as 0.
    s.ScheduledMode = mode == 2 && (log == 3 || FirmwareFrom(reply.Firmware, "3.01"));
    // The scheduled start is held as timer 0 plus the flag; ConvertQuorvaKDataLogSettings makes
    // mode 2 of exactly that pair again.
    if (s.ScheduledMode)
        s.LoggingTimer = 0;
    // Filled in every mode from the start time: the hour is the low byte of word 2, the minute the
    // high byte of word 3.
    s.ScheduledHour = QString::number(reply.Word(2) & 0xFF);
    s.ScheduledMinute = QString::number(reply.Word(3) >> 8);
}

// ---- Settings write ----

QList<TKeyedDomain> QuorvaKDataLogDomains(int log)
{
    using FieldDomain::List;
    using FieldDomain::Whole;
    // The keys count logs from 1, so log 0 has "Log1_". The conversion below builds the same
    // prefix to find its domains.
    const QString p = QStringLiteral("Log%1_").arg(log + 1);
    return { { p + QStringLiteral("Registers"), Whole(QStringLiteral("Registers"), 0, 255) },
        { p + QStringLiteral("Sectors"), Whole(QStringLiteral("Sectors"), 0, 255) },
        // Minutes; log 4 (its averages, maxima and minima) needs an interval of at least one.
        { p + QStringLiteral("Interval"),
            log == 3 ? FieldDomain::OrNotSet(Whole(QStringLiteral("Logging Interval"), 1, 1440))
                     : Whole(QStringLiteral("Logging Interval"), 0, 1440) },
        { p + QStringLiteral("LoggingTimer"), List(QStringLiteral("Logging Mode"), 2) },
        { p + QStringLiteral("ScheduledHour"), Whole(QStringLiteral("Hour"), 0, 23) },
        { p + QStringLiteral("ScheduledMinute"), Whole(QStringLiteral("Min"), 0, 59) } };
}

// Collects everything one write needs before any request is built, so a field that is refused
// stops the write with nothing composed.
TQuorvaKDataLogWords ConvertQuorvaKDataLogSettings(
    const TQuorvaKDataLogSettings& s, const QStringList& items, int log, const QString& firmware)
{
    const QList<TKeyedDomain> d = QuorvaKDataLogDomains(log);
    const QString p = QStringLiteral("Log%1_").arg(log + 1);
    const auto take
        = [&d, &p](const char* key, const auto& value) { return QuorvaKField::Take(d, p + QLatin1String(key), value); };
    TQuorvaKDataLogWords w;
    // The narrowing casts lose nothing, because the domain has already limited the value to 0-255;
    // the interval's limit of 1440 fits its word likewise.
    w.Registers = static_cast<std::uint8_t>(take("Registers", s.Registers));
    w.Sectors = static_cast<std::uint8_t>(take("Sectors", s.Sectors));
    w.Interval = static_cast<std::uint16_t>(take("Interval", s.Interval));
    const auto timer = static_cast<std::uint16_t>(take("LoggingTimer", s.LoggingTimer));
    w.Mode = timer;
    // A missing date is written as 2000-01-01, the same date the decoder falls back to, and a
    // missing time as midnight.
    w.StartDate = s.StartDate.isValid() ? s.StartDate : QDate(2000, 1, 1);
    w.StartTime = s.StartTime.isValid() ? s.StartTime : QTime(0, 0);
    w.EndDate = s.EndDate.isValid() ? s.EndDate : QDate(2000, 1, 1);
    w.EndTime = s.EndTime.isValid() ? s.EndTime : QTime(0, 0);
    const bool scheduled = log == 3 || FirmwareFrom(firmware, "3.01");
    // Hour and minute are checked only when the mode uses them, so a bad entry there does not
    // block another mode. The firmware condition is the one the mode decoder applies; the two must
    // stay alike for a scheduled log to be written back as it was read.
    if (scheduled && timer == 0 && s.ScheduledMode) {
        const int hour = static_cast<int>(take("ScheduledHour", s.ScheduledHour));
        const int minute = static_cast<int>(take("ScheduledMinute", s.ScheduledMinute));
        w.Mode = 2;
        // Replaces only the time of the start; the start date goes out as set, and the seconds are
        // 0.
        w.StartTime = QTime(hour, minute, 0);
    }
    w.Items = QuorvaKDataLogItemRegisters(items, log);
    // Counts registers, not entries: 58 two-register items are 116 and fit, 59 are 118 and are
    // refused.
    if (w.Items.size() > ItemBlockRegisters)
        throw EQuorvaKFieldError(QStringLiteral("Registers"),
            QString::fromLatin1("Registers: %1 item registers do not fit the log (0~%2)")
                .arg(w.Items.size())
                .arg(ItemBlockRegisters));
    return w;
}

// All writes come before the reads, so the replies show what the meter took. The header is read
// back before the items and the mode, whose decoders need its register count.
QStringList QuorvaKDataLogRequests(int log, const TQuorvaKDataLogWords& w)
{
    const TLogBlocks& b = LogBlocks[log];
    QStringList requests;
    requests += QStringLiteral("01,10") + WordHexFields(b.Header) + QStringLiteral(",00,02,04")
        + ByteHexField(w.Registers) + ByteHexField(w.Sectors) + WordHexFields(w.Interval);
    // 0075 is the register count 117 and EA its 234 bytes; QuorvaKDataLogItemBlock guarantees that
    // exactly this many words follow.
    QString items = QStringLiteral("01,10") + WordHexFields(b.Items) + QStringLiteral(",00,75,EA");
    for (std::uint16_t word : QuorvaKDataLogItemBlock(w.Items))
        items += WordHexFields(word);
    requests += items;
    // Seven registers, 14 bytes: the mode word, then six bytes each for start and end, date before
    // time.
    requests += QStringLiteral("01,10") + WordHexFields(b.Mode) + QStringLiteral(",00,07,0E") + WordHexFields(w.Mode)
        + DateByteFields(w.StartDate) + TimeByteFields(w.StartTime) + DateByteFields(w.EndDate)
        + TimeByteFields(w.EndTime);
    requests += QuorvaKRead(b.Header, 2);
    requests += QuorvaKRead(b.Items, ItemBlockRegisters);
    requests += QuorvaKRead(b.Mode, 8);
    // Only the four words ahead of the records are read here; StoreWindow skips the same four in a
    // full window.
    requests += QuorvaKRead(b.Window, 4);
    return requests;
}

// ---- Retrieval ----

int QuorvaKDataLogWindowSize(int start, int lastRecord, int recordSize)
{
    return DataLogWindowSize(start, lastRecord, recordSize);
}

QStringList QuorvaKDataLogWindowRequests(int log, int start, int records)
{
    // The write selects the log, the number of records (one byte) and the first record (four
    // bytes), and must precede the read that fetches them. The 124 registers read are 4 header
    // words and 120 words of records: with records of 10 words, twelve fit.
    const TLogBlocks& b = LogBlocks[log];
    return { QStringLiteral("01,10") + WordHexFields(b.Window) + QStringLiteral(",00,04,08") + ByteHexField(log)
            + QStringLiteral(",00") + ByteHexField(records) + QStringLiteral(",00")
            + LongHexFields(static_cast<std::uint32_t>(start)),
        QuorvaKRead(b.Window, 124) };
}

QString QuorvaKDataLogInfoRead(int log)
{
    return QuorvaKRead(LogBlocks[log].Info, 12);
}

bool IsQuorvaKDataLogReadRequest(const QString& request)
{
    // Drops the two-character device address and ignores the case of the hexadecimal digits, so a
    // request to any address is recognised.
    const QString body = request.mid(2).toUpper();
    // Only the start is compared, since log, record count and first record differ from window to
    // window.
    if (body.startsWith(QLatin1String(",10,60,00,00,04,08")) || body.startsWith(QLatin1String(",10,64,00,00,04,08")))
        return true;
    // 7C is the 124 registers of the full window read. The four-register read at the end of a
    // settings write begins at the same address but does not match.
    if (body == QLatin1String(",03,60,00,00,7C") || body == QLatin1String(",03,64,00,00,7C"))
        return true;
    for (const TLogBlocks& b : LogBlocks)
        if (body == QuorvaKRead(b.Info, 12).mid(2).toUpper())
            return true;
    return false;
}

bool QuorvaKDataLogSettingError(int status, int log)
{
    // These codes are whole values, not bit sets. 255 has every bit set and would pass each mask
    // below, so it must be ruled out first.
    if (status == 255 || status == 170 || status == 187)
        return false;
    // The log counts from 1 here, unlike the index of LogBlocks. Log 4 has the same mask as log 1.
    const int mask = log == 2 ? 0xC2 : log == 3 ? 0xC4 : 0xC1;
    // All bits of the mask must be set: 0xC2 is an error for log 2, but for log 1 it leaves 0xC0
    // of 0xC1 and counts as normal.
    return (status & mask) == mask;
}

QString QuorvaKDataLogStatusText(int status, int log)
{
    switch (status) {
    case 255:
        return QStringLiteral("Fault");
    case 170:
        return QStringLiteral("Memory is being erased");
    case 187:
        return QStringLiteral("Memory is ready");
    default:
        return QuorvaKDataLogSettingError(status, log) ? QStringLiteral("Setting Error") : QStringLiteral("Normal");
    }
}

// Chooses unit and scale by register range alone, so each range must match the addresses
// DataLogItemRegister gives. The second word is read only in ranges of two-register items.
QString FormatLogItemValue(int reg, const std::uint16_t* p, const TQuorvaKDataLogFormat& format)
{
    const TQuorvaKFormatInputs& in = format.Inputs;
    const auto energy
        = [&](TQuorvaKEnergyKind kind) { return FormatEnergyOfKind(in, kind, format.EnergyResolution, p[0], p[1]); };
    if ((reg >= 0x4000 && reg <= 0x4046) || (reg >= 0x4600 && reg <= 0x4604)) {
        // Numbers the register pairs from 0x4000, which lets the demands share the branches of the
        // real-time values: 0x4042 is pair 33, an active power, and 0x4600 is pair 768, a current.
        const int k = (reg - 0x4000) / 2;
        if (k == 0)
            return FormatFloatFrequency(p[0], p[1]);
        if (k >= 1 && k <= 8)
            return FormatFloatVoltage(p[0], p[1]);
        if ((k >= 9 && k <= 13) || (k >= 768 && k <= 770))
            return FormatFloatCurrent(p[0], p[1]);
        if ((k >= 14 && k <= 17) || k == 33)
            return FormatFloatActivePower(p[0], p[1]);
        if ((k >= 18 && k <= 21) || k == 34)
            return FormatFloatReactivePower(p[0], p[1]);
        if ((k >= 22 && k <= 25) || k == 35)
            return FormatFloatApparentPower(p[0], p[1]);
        if (k >= 26 && k <= 29)
            return FormatFloatPowerFactor(p[0], p[1]);
        if (k == 30 || k == 31)
            return FormatFloatPercent(p[0], p[1]);
        if (k == 32)
            return FormatFloatLoadType(p[0], p[1]);
        return {};
    }
    if (reg >= 0x4048 && reg <= 0x4058) {
        const int k = (reg - 0x4048) / 2;
        // Follows the order of EnergyNames, where active and reactive energies alternate in twos
        // (imported and exported, then total and net) and the apparent energy comes last.
        if (k == 0 || k == 1 || k == 4 || k == 5)
            return energy(TQuorvaKEnergyKind::Active);
        if (k == 2 || k == 3 || k == 6 || k == 7)
            return energy(TQuorvaKEnergyKind::Reactive);
        return energy(TQuorvaKEnergyKind::Apparent);
    }
    if (reg >= 0x4620 && reg <= 0x463D) {
        const int k = (reg - 0x4620) / 2;
        // The per-phase energies are grouped by kind: six active, six reactive, then three
        // apparent.
        return energy(k <= 5 ? TQuorvaKEnergyKind::Active
                : k <= 11    ? TQuorvaKEnergyKind::Reactive
                             : TQuorvaKEnergyKind::Apparent);
    }
    if ((reg >= 0x405A && reg <= 0x412A) || (reg >= 0x4500 && reg <= 0x45BF)) {
        // The three crest factors lie among the percentages but count in thousandths, so they must
        // be picked out before the general case: 1414 is 1.414.
        if (reg == 0x4082 || reg == 0x40A4 || reg == 0x40C6)
            return FormatThousandths(p[0]);
        // The three K factors, in tenths, are the other exception in this area.
        if (reg == 0x40E8 || reg == 0x4109 || reg == 0x412A)
            return FormatTenths(p[0]);
        return FormatPercentHundredths(p[0]);
    }
    // Sequence components and angles can be negative: the word 0xFFF6 is -10, shown as -1.0 for a
    // sequence voltage and -0.010 for a sequence current. The branches after the angles use the
    // unsigned words.
    const int signedValue = static_cast<std::int16_t>(p[0]);
    if (reg >= 0x4294 && reg <= 0x4299)
        return Fixed(signedValue / 10.0, 1);
    if (reg >= 0x429A && reg <= 0x429F)
        return Fixed(signedValue / 1000.0, 3);
    if (reg >= 0x42A0 && reg <= 0x42A8)
        return FormatAngleTenths(signedValue);
    if (reg >= 0x4349 && reg <= 0x4380)
        return FormatUInt32(p[0], p[1]);
    if (reg >= 0x4381 && reg <= 0x4388)
        return QString::number(p[0]);
    if (reg >= 0x4389 && reg <= 0x4397)
        return FormatFloatAnalogValue(p[0], p[1], format.AoMilliampere);
    // A listed register outside all ranges still has its column in the grid; its cells stay empty.
    return {};
}

QString QuorvaKDataLogRemainingText(std::int64_t seconds)
{
    return DataLogRemainingText(seconds);
}

int QuorvaKDataLogWindowTime(int queryIntervalMs, bool network)
{
    return DataLogWindowTime(queryIntervalMs, network);
}

TDataLogRecordLayout QuorvaKDataLogLayout(std::span<const std::uint16_t> listed, bool log4, int recordBytes)
{
    // Built once; its two functions capture nothing and so stay valid for every call.
    static const TDataLogCatalogue catalogue { [](std::uint16_t reg) { return DataLogRegisterName(reg); },
        [](std::uint16_t reg) { return RegisterWordCount(reg); } };
    // Record number (2 words) and time stamp (3), the items, one trailing word.
    return DataLogRecordLayout(listed, catalogue, { QStringLiteral("No."), QStringLiteral("Time Stamp") }, 5, 1,
        recordBytes,
        log4 ? QStringList { QStringLiteral(" (Avg)"), QStringLiteral(" (Max)"), QStringLiteral(" (Min)") }
             : QStringList());
}

// ---- Decoded records ----

void TQuorvaKDataLogRecords::Reset(const TDataLogRecordLayout& layout, int rows, const TQuorvaKDataLogFormat& format)
{
    // The layout must be taken over first, because the buffer below is sized by its record length.
    // A new read starts from here and loses all earlier rows.
    Columns = layout;
    Format = format;
    Rows = std::max(rows, 0);
    FirstFilled = -1;
    // One flat buffer in which row r begins at r times the record length; Cell and StoreWindow
    // compute the same offset.
    Words.assign(static_cast<std::size_t>(Rows) * static_cast<std::size_t>(Columns.RecordWords), 0);
    // Marks the rows received, as a record of zeros could not be told from an empty row by its
    // words.
    Has.assign(static_cast<std::size_t>(Rows), false);
}

QString TQuorvaKDataLogRecords::Cell(int row, int column) const
{
    if (!Filled(row) || column < 0 || column >= ColumnCount())
        return {};
    const std::uint16_t* r = Words.data() + static_cast<std::size_t>(row) * Columns.RecordWords;
    // The high word comes first: 1 and 2 give record number 65538.
    if (column == 0)
        return QString::number(static_cast<std::uint32_t>(r[0]) << 16 | r[1]);
    if (column == 1)
        return FormatDeviceDateTime(r[2], r[3], r[4]);
    // The item index starts behind the leading columns, and the layout finds the item's words
    // within the record; if it finds none, the cell is empty.
    const int item = column - Columns.LeadColumns;
    const std::span<const std::uint16_t> value = Columns.ValueWords(r, item);
    return value.empty() ? QString() : FormatLogItemValue(Columns.Items[item].Register, value.data(), Format);
}

std::pair<int, int> TQuorvaKDataLogRecords::StoreWindow(
    const QList<std::uint16_t>& words, int records, int windowStart, int firstRecord)
{
    const int stride = Columns.RecordWords;
    std::pair<int, int> written { -1, -1 };
    for (int j = 0; j < records; ++j) {
        // The first four words of the reply are its header. In a reply of 124 words with records
        // of 10, the twelfth record begins at 114 and just fits; a thirteenth would end the loop.
        const qsizetype at = 4 + static_cast<qsizetype>(j) * stride;
        // Only records wholly inside the reply.
        if (at + stride > words.size())
            break;
        // A window starting at record 112 in a read from record 100 puts its fourth record (j = 3)
        // in row 15. Rows outside the grid are skipped, not ended on, since later records of the
        // same window can still fall inside.
        const int row = j + windowStart - firstRecord;
        if (row < 0 || row >= Rows)
            continue;
        std::copy(
            words.begin() + at, words.begin() + at + stride, Words.begin() + static_cast<std::ptrdiff_t>(row) * stride);
        Has[static_cast<std::size_t>(row)] = true;
        // Takes the lowest row seen, so the windows need not arrive in ascending order.
        if (FirstFilled < 0 || row < FirstFilled)
            FirstFilled = row;
        if (written.first < 0)
            written.first = row;
        // Rows rise with j, so the last one stored is also the highest, and the pair bounds all
        // rows this window changed.
        written.second = row;
    }
    return written;
}

QList<QStringList> TQuorvaKDataLogRecords::ExportRows() const
{
    QList<QStringList> rows;
    rows += Columns.Titles;
    // A gap ends the export even if later rows are filled; with row 0 empty, only the titles are
    // returned.
    for (int row = 0; row < Rows && Filled(row); ++row) {
        QStringList fields;
        fields.reserve(ColumnCount());
        for (int column = 0; column < ColumnCount(); ++column) {
            const QString cell = Cell(row, column);
            // Record number and time stamp have no unit and are passed through unchanged.
            fields += column < 2 ? cell : StripUnitText(cell);
        }
        rows += fields;
    }
    return rows;
}
