/*
 * Decodes register replies of both meter groups into the settings fields and into a result of
 * monitoring values and notices. DecodeFerix600Reply bundles the fields, group, words and result
 * into one context and dispatches it over DecodeTable, whose rows pair a start register and word
 * counts with a decoder. Blocks of plain settings go through ApplyWords, which finds the target
 * field by its settings-file key. Decoders share state through the fields: the 620 general block
 * is read with the current input code that the information block stored, so the information reply
 * has to be decoded first.
 */
#include "glbFerix600Decode.h"

#include "FormatSettings.h"
#include "glbFerix600DataLog.h"
#include "glbFerix600Format.h"
#include "glbFerix600Settings.h"
#include "glbFieldNone.h"
#include "glbMain.h"
#include "glbReplyDispatch.h"
#include "glbSettingsField.h"

#include <QDate>

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>

// The calendar and the key of each field are the settings file's.
using namespace Ferix600;

namespace {

constexpr double NotANumber = std::numeric_limits<double>::quiet_NaN();

using F = TFerix600Fields;

std::uint16_t W(std::span<const std::uint16_t> words, int k)
{
    // An index past the reply reads as 0, so a decoder may ask for a word that a shorter form of
    // its block does not carry.
    return k >= 0 && k < static_cast<int>(words.size()) ? words[static_cast<std::size_t>(k)] : 0;
}

double Number(const QString& text)
{
    double value = 0;
    // NaN keeps "no number" apart from a measured 0.
    return TryParseFloatWithUnit(text, value) ? value : NotANumber;
}

// One word of a general block, by the settings-file key of the field it holds.
struct TWordField {
    // Counted from the start of the block, not a register address: word 5 of the block at 0x0100
    // is register 0x0105.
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
    // Days counted from DayZero. A date the calendar does not have, such as month 0 from an unset
    // schedule, becomes EmptyDate.
    return date.isValid() ? static_cast<double>(DayZero.daysTo(date)) : EmptyDate;
}

double TimeValue(int hour, int minute)
{
    // The time as a fraction of a day: 06:30 is 390 / 1440, about 0.2708. An hour or minute out of
    // range gives 0.0, the same value as midnight.
    return hour >= 0 && hour < 24 && minute >= 0 && minute < 60 ? (hour * 60 + minute) / 1440.0 : 0.0;
}

} // namespace

// What a decoder reads beside the words, and where it tells what the reply brought.
struct TFerix600Reply {
    // A reference, as is Out: decoders write straight into the caller's objects, so a context must
    // not outlive the call that built it.
    F& Fields;
    int Group; // 0 the 620 group, 1 the 640 group
    bool G640;
    bool Network;
    TFerix600Decoded& Out;
    std::span<const std::uint16_t> Words;
};

namespace {

using TWords = std::span<const std::uint16_t>;
using TDecodeContext = TFerix600Reply;

double Logged(const QString& text)
{
    // Values are formatted for display and then parsed back, so a monitored value has the decimals
    // the page shows: 123.456 V is formatted with one decimal and comes back as 123.5.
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
    // The current input code sits one word later in the 640 form of the block. DecodeGeneral needs
    // it for the unit of Umax.
    f.CurrentInputCode = W(w, c.G640 ? 6 : 5);
    if (!c.G640)
        return;
    // Word 9 exists only in the ten-word form, so a nine-word reply counts as having no logging
    // option.
    const bool option = w.size() == 10 && W(w, 9) == 1;
    // The change is reported only when the value differs from the stored one, so repeated replies
    // with the same option raise no notice.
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
    // The register holds a plain number, so leading zeros are put back: 42 becomes "0042".
    const QString password = QString::number(W(w, 0)).rightJustified(4, QLatin1Char('0'));
    c.Out.DevicePassword = password;
    // On a network the password is asked for, never kept as a setting.
    f.Password = c.Network ? QString() : password;
    if (c.G640) {
        // Has to run before the setpoints are formatted: it fills the alarm variables that choose
        // their number style. The words of the two floats, 24 and 25, 31 and 32, are left out of
        // the table for this reason.
        ApplyWords(f, 1, General640, w);
        f.RO1AlarmSetpoint = FormatAlarmSetpoint(f.RO1AlarmVar, Ferix600Float(W(w, 24), W(w, 25)));
        f.RO2AlarmSetpoint = FormatAlarmSetpoint(f.RO2AlarmVar, Ferix600Float(W(w, 31), W(w, 32)));
        return;
    }
    ApplyWords(f, 0, General620, w);
    static const char* const UmaxUnits[] = { "", " mV", " V", " V" };
    // The unit of Umax depends on the input code: 1 is mV, 2 and 3 are V, higher codes are mA, so
    // word 75 with code 1 gives "75 mV". Code 0 shows "0" whatever the word holds.
    const int code = f.CurrentInputCode;
    if (code == 0)
        f.Umax = QStringLiteral("0");
    else
        f.Umax = QString::number(W(w, 4)) + QLatin1String(code >= 1 && code <= 3 ? UmaxUnits[code] : " mA");
    // AlarmItems and AOObject were set by ApplyWords just above, and they select the style here.
    // Alarm variables count from 1, output objects from 0.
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
    // One word carries both inputs, bit 0 for DI1 and bit 1 for DI2: a word of 2 makes only DI2 a
    // counter.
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
    // The power float starts at word 4 on the 640 and at word 6 on the 620; voltage and current
    // lie at the same words in both.
    const int power = c.G640 ? 4 : 6;
    c.Out.RealTime = QList<double> { Logged(FormatDcVoltage(W(w, 0), W(w, 1))),
        Logged(FormatDcCurrent(W(w, 2), W(w, 3))), Logged(FormatDcPower(W(w, power), W(w, power + 1))) };
}

void DecodeEnergies640(TDecodeContext& c, TWords w)
{
    // Energies, then with 16 registers the charges.
    QList<double> values;
    // Takes whole register pairs only. Eight words give four energies, sixteen give four energies
    // followed by four charges.
    for (int k = 0; 2 * k + 1 < static_cast<int>(w.size()); ++k)
        values += Logged(
            k < 4 ? FormatDcEnergy(W(w, 2 * k), W(w, 2 * k + 1)) : FormatDcCharge(W(w, 2 * k), W(w, 2 * k + 1)));
    c.Out.Energy = values;
}

void DecodeLogStatus(TDecodeContext& c, TWords w)
{
    F& f = c.Fields;
    f.RecordsPerWindow = W(w, 4);
    // High word first, so words 1 and 2 give record 65538. The cast makes the shift unsigned.
    f.LastRecordNumber = static_cast<int>(static_cast<std::uint32_t>(W(w, 5)) << 16 | W(w, 6));
    f.FirstRecordNumber = static_cast<int>(static_cast<std::uint32_t>(W(w, 7)) << 16 | W(w, 8));
}

void DecodeLogSettings(TDecodeContext& c, TWords w)
{
    F& f = c.Fields;
    f.DataLogEnabled = W(w, 0) != 0;
    f.LoggingMode = W(w, 1);
    f.LoggingInterval = FieldText(Ferix600DataLogDomains().LoggingInterval.Domain, W(w, 2));
    // Date and time are packed two to a word, high byte first: year since 2000 and month, day and
    // hour, then minute. Words 4 and 5 of 0x0F08 and 0x1E00 mean day 15 at 08:30.
    f.LogStartDate = DateValue(2000 + (W(w, 3) >> 8), W(w, 3) & 0xFF, W(w, 4) >> 8);
    f.LogStartTime = TimeValue(W(w, 4) & 0xFF, W(w, 5) >> 8);
    f.LogEndDate = DateValue(2000 + (W(w, 6) >> 8), W(w, 6) & 0xFF, W(w, 7) >> 8);
    f.LogEndTime = TimeValue(W(w, 7) & 0xFF, W(w, 8) >> 8);
    f.LogSchedulingTime = TimeValue(W(w, 9) >> 8, W(w, 9) & 0xFF);
    QStringList entries;
    f.LogChannelRegisters.clear();
    // Word 10 counts registers, two for a channel. The cap of 26 keeps the list inside the 37-word
    // block, since 11 + 26 = 37.
    for (int k = 11; k < 11 + std::min<int>(W(w, 10), 26); ++k)
        f.LogChannelRegisters += W(w, k);
    // Steps over the first register of each pair, at most 13 channels. A count of 4 reads words 11
    // and 13. A register the program does not name stays in LogChannelRegisters but gets no entry
    // in the text.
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

// Adapts a decoder to the one-argument form the table stores, handing it the words of the context.
// The decoder is a template argument, so each row holds a plain function pointer.
template <void (*Decode)(TDecodeContext&, TWords)> void Run(TDecodeContext& c)
{
    Decode(c, c.Words);
}

// Blocks that only one group has, or has in its own form.
bool Group620(const TDecodeContext& c)
{
    return c.Group == 0;
}
bool Group640(const TDecodeContext& c)
{
    return c.Group == 1;
}

// The word counts have to agree with the reads that are requested: the 640 real-time block is
// asked for with 10, 14 or 18 registers depending on firmware. A read given a new length needs
// that count added here, or its reply is not decoded.
const TReplyRow<TDecodeContext> DecodeTable[] = {
    { 0xF000, { 9 }, Run<DecodeIdentification>, "identification" },
    { 0xF200, { 9, 10 }, Run<DecodeInformation>, "device information", Group640 },
    { 0xF200, { 6 }, Run<DecodeInformation>, "device information", Group620 },
    { 0xF20A, { 1 }, Run<DecodeAiHardware>, "analog input hardware" },
    { 0x0100, { 34 }, Run<DecodeGeneral>, "General settings and password", Group640 },
    { 0x0100, { 21 }, Run<DecodeGeneral>, "General settings and password", Group620 },
    { 0x0115, { 2 }, Run<DecodeEnergy620>, "620 energy", Group620 },
    { 0x0117, { 2 }, Run<DecodeVoltageSensor>, "voltage sensor" },
    { 0x0125, { 1 }, Run<DecodeInputTypes>, "input types" },
    { 0x012A, { 6 }, Run<DecodeRelayPulses>, "relay pulses" },
    { 0x0130, { 1 }, Run<DecodeAiType>, "analog input type" },
    { 0x0200, { 10, 14, 18 }, Run<DecodeRealTime>, "real-time values", Group640 },
    { 0x0200, { 8 }, Run<DecodeRealTime>, "real-time values", Group620 },
    { 0x0300, { 8, 16 }, Run<DecodeEnergies640>, "640 energies", Group640 },
    { 0x0700, { 16 }, Run<DecodeLogStatus>, "data-log status" },
    { 0x0500, { 37 }, Run<DecodeLogSettings>, "data-log settings" },
};

} // namespace

std::span<const TReplyRow<TFerix600Reply>> Ferix600ReplyTable()
{
    return DecodeTable;
}

TFerix600Decoded DecodeFerix600Reply(
    TFerix600Fields& f, int group, bool network, std::uint16_t start, std::span<const std::uint16_t> words)
{
    TFerix600Decoded out;
    // Initialised by position, so the values must follow the member order of TFerix600Reply.
    TDecodeContext context { f, group, group == 1, network, out, words };
    const TReplyDispatchResult result = DispatchReply(DecodeTable, context, start, static_cast<int>(words.size()));
    // A failure carried back by the dispatch is thrown on to the caller, who then gets no result.
    // Fields written before the failure keep their new values.
    if (result.Failure)
        std::rethrow_exception(result.Failure);
    return out;
}

std::vector<int> Ferix600ReplyTableCounts(std::uint16_t start)
{
    return BlockCounts<TDecodeContext>(DecodeTable, start);
}

namespace {

void ApplyWords(F& f, int group, std::span<const TWordField> table, std::span<const std::uint16_t> words)
{
    // The domains are built once and kept, but the keys are built on each call because they point
    // into the fields object passed in.
    static const QList<TKeyedDomain> Domains620 = Ferix620Domains().All();
    static const QList<TKeyedDomain> Domains640 = Ferix640Domains().All();
    const QList<TKeyedDomain>& domains = group == 1 ? Domains640 : Domains620;
    const TSettingsFileKeys keys = Ferix600SettingKeys(group, f);
    for (const TWordField& row : table) {
        const auto key = std::find_if(
            keys.begin(), keys.end(), [&row](const TSettingsFileKey& k) { return k.Key == QLatin1String(row.Key); });
        // A key without a match is a mistake in the word tables, not in the meter's reply, hence a
        // logic_error that names the key.
        if (key == keys.end())
            throw std::logic_error(std::string("a register of no settings key: ") + row.Key);
        const std::uint16_t word = W(words, row.Word);
        // The key's variant holds a pointer to the field, and get_if gives a pointer to that
        // pointer, hence the double dereference. Only text fields consult the domain; a number
        // field takes the raw word, 0 included.
        if (QString* const* text = std::get_if<QString*>(&key->Field))
            **text = FieldText(SettingsField::DomainOf(domains, key->Key), word);
        else if (int* const* value = std::get_if<int*>(&key->Field))
            **value = word;
        else
            throw std::logic_error(std::string("a register of a settings key neither text nor number: ") + row.Key);
    }
}

} // namespace
