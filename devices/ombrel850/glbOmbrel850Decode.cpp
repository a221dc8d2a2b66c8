/*
 * Turns the meter's register replies into the settings fields and texts that the program shows.
 * BuildTable pairs a start register and its accepted word counts with a decoder, and
 * Ombrel850ReplyTable hands that table out. A decoder takes a TOmbrel850Reply, reads its Words and
 * writes mainly into its Fields; small template wrappers adapt functions that need less than the
 * whole reply or a fixed extra argument. The decoders here index the words by fixed position
 * without testing the length, so they rely on being called with a word count from their own row.
 * The functions after the table identify the meter model and convert module types and channel
 * codes.
 */
#include "glbOmbrel850Decode.h"

#include "cstOmbrel850.h"
#include "glbFieldNone.h"
#include "glbMain.h"
#include "glbNetModule.h"
#include "glbOmbrel850DataLog.h"
#include "glbOmbrel850DigitalIO.h"
#include "glbOmbrel850Format.h"
#include "glbOmbrel850Monitoring.h"
#include "glbOmbrel850Names.h"
#include "glbOmbrel850Tou.h"

#include <vector>

namespace {

using TWords = std::span<const std::uint16_t>;

QString Decimal(std::uint16_t value)
{
    return QString::number(value);
}

// A 16-bit register ends at 65535, so the meter's 11520 stands for ten times that rate. Other
// words are printed as they are: 9600 gives "9600".
QString BaudRate(std::uint16_t value)
{
    // The register has no room for 115200.
    return value == 11520 ? QStringLiteral("115200") : Decimal(value);
}

// Keeps the low byte, so a caller shifts the word right by 8 first to get its high character:
// 0x4843 gives 'H' after the shift and 'C' without it.
char Latin1(std::uint16_t byte)
{
    return static_cast<char>(byte & 0xFF);
}

// ---- Identification and the MAC address ----

void DecodeIdentification(TOmbrel850Reply& r)
{
    r.Identification = DecodeOmbrel850Identification(r.Words);
}

void DecodeMacAddress(TOmbrel850Fields& f, TWords w)
{
    f.MacAddressText = MacRegistersText(w);
    // Both flags go on together with the text, whatever the words contain.
    f.MacAddressVisible = { true, true };
}

// ---- General ----

void DecodeGeneral(TOmbrel850Reply& r)
{
    const TWords w = r.Words;
    TOmbrel850GeneralSettings& g = r.Fields.GeneralSettings;
    g.Address = Decimal(w[0]);
    g.Parity1 = w[1];
    g.Parity2 = w[2];
    g.Baudrate1 = BaudRate(w[3]);
    g.Baudrate2 = BaudRate(w[4]);
    // The register holds a number, so leading zeros are lost in it and put back here: 42 becomes
    // "0042".
    g.Password = Decimal(w[5]).rightJustified(4, QLatin1Char('0'));
    // This copy has to be taken before the field is cleared below, so that the reply still carries
    // the password on a network connection.
    r.DevicePassword = g.Password;
    // Over the network the password is asked for before every write, never shown.
    if (r.NetworkConnection)
        g.Password.clear();
    g.EnergyPulseConst = FieldNone::Text(w[6]);
    g.EnergyPulseWidth = FieldNone::Text(w[7]);
    // Word 8 changes its meaning with the model: a DO pulse channel for model index 0 and 1, the
    // second address for higher ones, where word 9 is not used at all. DecodeDOPulseChannels fills
    // the same DOPulseUser fields from a block of its own.
    if (r.ModelIndex <= 1) {
        g.DOPulseUser[0] = w[8];
        g.DOPulseUser[1] = w[9];
    } else {
        g.Address2 = FieldNone::Text(w[8]);
    }
    g.DemandAlgorithmic = w[10];
    g.DemandCycle = FieldNone::Text(w[11]);
    g.DemandSubCycle = FieldNone::Text(w[12]);
    if (r.ModelIndex <= 1) {
        // The register counts from 1 and the field from 0, so 1 becomes 0 and a word of 0 gives
        // -1. Words 13 and 14 are left alone for model index 2, and DecodeDOPulseChannels sets the
        // same two fields from its block.
        g.DI_Syn_Sourse = w[13] - 1;
        g.DI_TriggerContion = w[14];
    }
}

void DecodeDisplay(TOmbrel850Fields& f, TWords w)
{
    TOmbrel850GeneralSettings& g = f.GeneralSettings;
    g.BackLightTime = Decimal(w[0]);
    g.CycleStartTime = FieldNone::Text(w[1]);
    g.CycleShowTime = FieldNone::Text(w[2]);
    g.PowerDecimal = FieldNone::Text(w[3]);
    g.QCalcMethod = w[4];
    g.VARPFConvention = w[5];
    // The same word is kept twice: as text for the settings page just above, where FieldNone::Text
    // makes the text, and here as the plain number.
    f.PowerDecimals = w[3];
}

void DecodeNetModuleType(TOmbrel850Fields& f, TWords w)
{
    // The field does not use the register's numbering; Ombrel850NetModuleTypeWord is the way back
    // when writing.
    f.GeneralSettings.NetModuleType = Ombrel850NetModuleTypeField(w[0]);
}

void DecodeRatedVoltage(TOmbrel850Fields& f, TWords w)
{
    f.GeneralSettings.RatingU = Decimal(w[0]);
}

void DecodeSeals(TOmbrel850Fields& f, TWords w)
{
    TOmbrel850GeneralSettingsSeals& s = f.GeneralSettingsSeals;
    // The order of this list is the bit order, starting at bit 0, so a new entry has to stand at
    // the position of its bit and the loop limit has to grow with it. A word of 0x05 sets
    // SealsCommParam and SealsDeviceRunTime and clears the other five.
    bool* const flags[] = { &s.SealsCommParam, &s.SealsNetParam, &s.SealsDeviceRunTime, &s.SealsDICounters,
        &s.SealsClockandTOU, &s.SealsRORelated, &s.SealsDeviceClock };
    // The shift binds tighter than the &, so this takes one bit at a time; bits 7 to 15 are
    // ignored.
    for (int bit = 0; bit < 7; ++bit)
        *flags[bit] = (w[0] >> bit & 1) != 0;
}

void DecodeDOPulseChannels(TOmbrel850Fields& f, TWords w)
{
    TOmbrel850GeneralSettings& g = f.GeneralSettings;
    for (int k = 0; k < 6; ++k)
        g.DOPulseUser[static_cast<std::size_t>(k)] = w[static_cast<std::size_t>(k)];
    // The same shift from a count starting at 1 to one starting at 0 as in DecodeGeneral.
    g.DI_Syn_Sourse = w[6] - 1;
    g.DI_TriggerContion = w[7];
}

// ---- Users and CTs ----

void DecodeUsers(TOmbrel850Reply& r)
{
    const TWords w = r.Words;
    TOmbrel850UserAndCtSettings& u = r.Fields.UserAndCtSettings;
    // A user takes four registers: three of name, then a word with the channel code in the low
    // byte and the enable flag in the high byte. A word of 0x0113 is an enabled user with code 19.
    // With 18 users this covers words 0 to 71; word 72 is not read, and word 73 is the wiring.
    for (std::size_t n = 0; n < Ombrel850Users; ++n) {
        u.UserName[n] = RegisterText(w.subspan(4 * n, 3));
        u.UserCh[n] = w[4 * n + 3] & 0xFF;
        u.EnableUser[n] = (w[4 * n + 3] >> 8) != 0;
    }
    u.Phase3Wiring = w[73];
    // Built from the raw words rather than from the fields just filled, because the channel
    // numbers depend on both the code and the wiring word.
    r.UserList = Ombrel850UserList(w);
}

void DecodeChannelCts(TOmbrel850Fields& f, TWords w)
{
    for (std::size_t n = 0; n < Ombrel850Channels; ++n)
        f.UserAndCtSettings.ChCCT[n] = FieldNone::Text(w[n]);
}

void DecodeCtType(TOmbrel850Fields& f, TWords w)
{
    // Bound by reference so that each case writes the field directly. A code outside the four
    // known ones clears it, so the type from an earlier reply does not stay on show.
    QString& type = f.UserAndCtSettings.CTType;
    switch (w[0]) {
    case 80:
        type = QString::fromLatin1(cstOmbrel850::CtType80);
        break;
    case 100:
        type = QString::fromLatin1(cstOmbrel850::CtType100);
        break;
    case 120:
        type = QString::fromLatin1(cstOmbrel850::CtTypeRct);
        break;
    case 333:
        type = QString::fromLatin1(cstOmbrel850::CtType333);
        break;
    default:
        type.clear();
        break;
    }
}

void DecodeAlarmSwitches(TOmbrel850Fields& f, TWords w)
{
    f.AlarmSettings.AlarmEnabled = TFlagWord(w[0]);
    // Bit n of the second word belongs to channel entry n, so bit 0 is the first channel.
    for (std::size_t n = 0; n < f.AlarmSettings.EnabledAlarmCh.size(); ++n)
        f.AlarmSettings.EnabledAlarmCh[n] = (w[1] >> n & 1) != 0;
}

void DecodeAlarmChannels(TOmbrel850Reply& r)
{
    const TWords w = r.Words;
    TOmbrel850Fields& f = r.Fields;
    TOmbrel850AlarmSettings& a = f.AlarmSettings;
    // Ten channels of five registers make up the 50 of the block: item index, condition, target,
    // delay and relay output, in that order.
    for (std::size_t n = 0; n < 10; ++n) {
        const TWords c = w.subspan(5 * n, 5);
        const int index = c[0];
        // The raw index is kept beside the settings because AlarmVar holds just the group of the
        // item and AlarmVarDataType its name.
        f.AlarmItemIndex[n] = index;
        a.AlarmVar[n] = Ombrel850::MonitoringGroupIndex(Ombrel850::MonitorParameterCategory(index));
        // The name depends on the model as well as the index, which is why this decoder takes the
        // whole reply and not the fields alone.
        a.AlarmVarDataType[n] = Ombrel850::MonitorParameterName(r.ModelIndex, index, false);
        // The register counts conditions from 1 and the field from 0, so a word of 0 becomes -1.
        a.AlarmCondition[n] = c[1] - 1;
        // The target is a signed value in an unsigned register. Without the cast a word of 65526
        // would be formatted as 65526 instead of -10.
        a.AlarmTarget[n] = Ombrel850::FormatAlarmRecordValue(index, static_cast<std::int16_t>(c[2]));
        a.AlarmDelay[n] = QString::number(c[3]);
        a.AlarmOutputRO[n] = c[4];
    }
}

void DecodeNetModule(TOmbrel850Fields& f, TWords w)
{
    DecodeNetModuleAddressing(f.NetModuleSettings, w);
}

void DecodeIpAddress2(TOmbrel850Fields& f, TWords w)
{
    f.IpAddress2Text = IpRegistersToText(w[0], w[1]);
    // DecodeWifiIpAddress writes this same field from another register pair, so the reply decoded
    // last decides the text.
    f.WifiIpAddressText = IpRegistersToText(w[2], w[3]);
}

void DecodeWifiIpAddress(TOmbrel850Fields& f, TWords w)
{
    f.WifiIpAddressText = IpRegistersToText(w[0], w[1]);
}

void DecodeDeviceDescription(TOmbrel850Fields& f, TWords w)
{
    f.NetModule2Settings.MNet_DeviceDescription = RegisterText(w);
}

void DecodeModulePassword(TOmbrel850Fields& f, TWords w)
{
    f.NetModule2Settings.MNet_Language = w[0];
    // The language word comes first, which moves the password to words 1 to 6.
    f.NetModule2Settings.MNet_Password = RegisterText(w.subspan(1, 6));
}

void DecodeMailAddresses(TOmbrel850Fields& f, TWords w)
{
    TOmbrel850NetModule2Settings& m = f.NetModule2Settings;
    m.MNet_MailFrom = RegisterText(w.subspan(0, 15));
    // The three receivers follow the 15 registers of the sender at 20 registers each, starting at
    // words 15, 35 and 55 and ending exactly at the block's 75.
    for (std::size_t k = 0; k < 3; ++k)
        m.MNet_MailTo[k] = RegisterText(w.subspan(15 + 20 * k, 20));
}

// 63 registers, or 73 with characters 13-32 of the SMTP password after the content word.
void DecodeMailServer(TOmbrel850Fields& f, TWords w)
{
    TOmbrel850NetModule2Settings& m = f.NetModule2Settings;
    m.MNet_MailSubject = RegisterText(w.subspan(0, 15));
    m.MNet_MailServer = RegisterText(w.subspan(15, 20));
    m.MNet_SMTPUserName = RegisterText(w.subspan(35, 20));
    m.MNet_SMTPUserPassword = RegisterText(w.subspan(55, 6));
    // Six registers hold 12 characters, so a shorter first part means the password has already
    // ended and the continuation is left out. The size test comes first because the 63-register
    // reply has no words 63 to 72 to read.
    if (w.size() == 73 && m.MNet_SMTPUserPassword.size() == 12)
        m.MNet_SMTPUserPassword += RegisterText(w.subspan(63, 10));
    m.MNet_MailInterval = Decimal(w[61]);
    // The content word is used from both ends: bits 15 down to 8 are the eight items of the list
    // below in its order, bits 3 to 1 are the three events, and the rest is ignored. A word of
    // 0x8008 switches on MNet_Mail_RealTimeMetering and MNet_Mail_SystemEvent.
    const std::uint16_t bits = w[62];
    bool* const flags[]
        = { &m.MNet_Mail_RealTimeMetering, &m.MNet_Mail_Energy, &m.MNet_Mail_Harmonics, &m.MNet_Mail_Demand,
              &m.MNet_Mail_SystemRecord, &m.MNet_Mail_AlarmRecord, &m.MNet_Mail_SOERecord, &m.MNet_Mail_TOUCurrMonth };
    for (int k = 0; k < 8; ++k)
        *flags[k] = (bits >> (15 - k) & 1) != 0;
    m.MNet_Mail_SystemEvent = (bits >> 3 & 1) != 0;
    m.MNet_Mail_AlarmEvent = (bits >> 2 & 1) != 0;
    m.MNet_Mail_SOEEvent = (bits >> 1 & 1) != 0;
}

// A decoder of the fields alone.
template <void (*Decode)(TOmbrel850Fields&, TWords)> void OnFields(TOmbrel850Reply& r)
{
    // The decoder is a template argument, not a captured value, so each instance is a plain
    // function whose address fits TOmbrel850Decoder.
    Decode(r.Fields, r.Words);
}

// The three settings blocks of data log 1-3.
template <int Log> void DecodeDataLogHeaderOf(TOmbrel850Reply& r)
{
    // The log number is fixed at compile time, so three table rows can share this code; the number
    // in a row's decoder has to match the log its start register belongs to.
    Ombrel850::DecodeDataLogHeader(r.Fields, Log, r.Words);
}
template <int Log> void DecodeDataLogListOf(TOmbrel850Reply& r)
{
    // The list holds item registers whose names depend on the model, so this one also passes the
    // model index.
    Ombrel850::DecodeDataLogList(r.Fields, r.ModelIndex, Log, r.Words);
}
template <int Log> void DecodeDataLogTimingOf(TOmbrel850Reply& r)
{
    // The EConvertError of an impossible time is not caught here and goes on to the caller.
    Ombrel850::DecodeDataLogTiming(r.Fields, Log, r.Words);
}

// A monitoring read's reply, by its start register.
template <std::uint16_t Start> void DecodeMonitoringOf(TOmbrel850Reply& r)
{
    // Start is repeated in the table row and in the template argument. The two have to stay equal,
    // because the block decoder is told the start by this argument and would otherwise take the
    // words for those of another block.
    Ombrel850::DecodeMonitoringBlock(r, Start);
}

// Year block k of the ten-year holidays.
template <int Block> void DecodeHolidayYearOf(TOmbrel850Reply& r)
{
    // Block counts from 0; block k starts at register 0x4103 + 92 * k, so block 1 starts at
    // 0x415F.
    Ombrel850::DecodeHolidayYear(r.Fields, Block, r.Words);
}
using TOmbrel850Decoder = void (*)(TOmbrel850Reply&);

// A block only its page shows: the form keeps nothing of it.
void ShownByItsPage(TOmbrel850Reply&) { }
// A template argument has to be a constant, so the loop in BuildTable cannot name
// DecodeHolidayYearOf<k> itself. This array makes the ten instances reachable by a running index,
// and entry k must be the instance for block k.
constexpr TOmbrel850Decoder HolidayYearDecoders[10] = { DecodeHolidayYearOf<0>, DecodeHolidayYearOf<1>,
    DecodeHolidayYearOf<2>, DecodeHolidayYearOf<3>, DecodeHolidayYearOf<4>, DecodeHolidayYearOf<5>,
    DecodeHolidayYearOf<6>, DecodeHolidayYearOf<7>, DecodeHolidayYearOf<8>, DecodeHolidayYearOf<9> };

// Collects the rows in one vector: the fixed ones first, then the channel and user demand blocks,
// then the holiday years. Adding a block means adding a row with its start, its accepted counts, a
// decoder and a caption.
std::vector<TOmbrel850ReplyRow> BuildTable()
{
    // A start register alone does not pick out a row: 0x0261 stands here with 63 and with 73
    // words, and 0x3A00 with 32 and with 72. A row may also accept several counts, as 0x3B00 does.
    // Blocks may overlap by a register or more: 85 words from 0x1104 end at 0x1158, where the next
    // block begins.
    std::vector<TOmbrel850ReplyRow> t = {
        { 0xF000, { 27 }, DecodeIdentification, "identification" },
        { 0xF060, { 3 }, OnFields<DecodeMacAddress>, "network module MAC address" },
        // General.
        { 0x0800, { 15 }, DecodeGeneral, "communication, password, energy pulse, demand" },
        { 0x0831, { 6 }, OnFields<DecodeDisplay>, "display, power decimals, VAR settings" },
        { 0x083A, { 1 }, OnFields<DecodeNetModuleType>, "net module type" },
        { 0x0887, { 1 }, OnFields<DecodeRatedVoltage>, "rated voltage" },
        { 0x08AF, { 1 }, OnFields<DecodeSeals>, "seal options" },
        { 0x08B1, { 8 }, OnFields<DecodeDOPulseChannels>, "DO pulse channels 1-6, DI synchronisation" },
        // Users and CTs.
        { 0x083F, { 74 }, DecodeUsers, "18 users, three-phase wiring" },
        { 0x0889, { 18 }, OnFields<DecodeChannelCts>, "CT of channels 101-118" },
        { 0x080D, { 1 }, OnFields<DecodeCtType>, "CT type" },
        // Network module.
        { 0x0102, { 13 }, OnFields<DecodeNetModule>, "network module IP settings" },
        { 0x0110, { 4 }, OnFields<DecodeIpAddress2>, "IP address 2 and WiFi IP address" },
        { 0x0200, { 15 }, OnFields<DecodeDeviceDescription>, "device description" },
        { 0x020F, { 7 }, OnFields<DecodeModulePassword>, "language and module password" },
        { 0x0216, { 75 }, OnFields<DecodeMailAddresses>, "mail sender and receivers" },
        { 0x0261, { 63 }, OnFields<DecodeMailServer>, "mail subject, server, SMTP user, interval, mail items" },
        { 0x0261, { 73 }, OnFields<DecodeMailServer>, "mail subject, server, SMTP user, interval, mail items" },
        { 0x02B0, { 2 }, OnFields<DecodeWifiIpAddress>, "WiFi IP address" },
        // DI, relays, events and alarms.
        { 0x080F, { 28 }, Ombrel850::DecodeDiSettings8, "DI settings of 8 DIs, relay settings" },
        { 0x082B, { 2 }, OnFields<DecodeAlarmSwitches>, "alarm enable and channel enables" },
        { 0x082D, { 4 }, OnFields<Ombrel850::DecodeEventAlarms>, "event alarms and relay output time" },
        { 0x08B9, { 56 }, Ombrel850::DecodeDiSettings18, "DI settings of 18 DIs" },
        { 0x105B, { 50 }, DecodeAlarmChannels, "alarm channels 1-10" },
        // TOU.
        { 0x1090, { 15 }, OnFields<Ombrel850::DecodeTouHeader>, "TOU settings" },
        { 0x10B0, { 84 }, OnFields<Ombrel850::DecodeTouSeasons>, "TOU settings" },
        { 0x1104, { 85 }, OnFields<Ombrel850::DecodeTouSchedules23>, "TOU settings" },
        { 0x1158, { 84 }, OnFields<Ombrel850::DecodeTouSchedules45>, "TOU settings" },
        { 0x11AC, { 85 }, OnFields<Ombrel850::DecodeTouSchedules67>, "TOU settings" },
        { 0x1200, { 42 }, OnFields<Ombrel850::DecodeTouSchedule8>, "TOU settings" },
        { 0x122A, { 90 }, OnFields<Ombrel850::DecodeTouHolidays>, "TOU settings" },
        { 0x4000, { 24 }, OnFields<Ombrel850::DecodeTouDst>, "daylight saving settings" },
        // Data-log settings.
        { 0x1300, { 2 }, DecodeDataLogHeaderOf<1>, "data log 1 settings" },
        { 0x1302, { 117 }, DecodeDataLogListOf<1>, "data log 1 settings" },
        { 0x13B2, { 8 }, DecodeDataLogTimingOf<1>, "data log 1 settings" },
        { 0x13C0, { 2 }, DecodeDataLogHeaderOf<2>, "data log 2 settings" },
        { 0x13C2, { 117 }, DecodeDataLogListOf<2>, "data log 2 settings" },
        { 0x1472, { 8 }, DecodeDataLogTimingOf<2>, "data log 2 settings" },
        { 0x1480, { 2 }, DecodeDataLogHeaderOf<3>, "data log 3 settings" },
        { 0x1482, { 117 }, DecodeDataLogListOf<3>, "data log 3 settings" },
        { 0x1532, { 8 }, DecodeDataLogTimingOf<3>, "data log 3 settings" },
        // The record logs: the shared window (its pointer, or a window of records) and each log's
        // information, shown by the data log page.
        { 0x3B00, { 4, 124 }, ShownByItsPage, "data-log record window" },
        { 0x3C00, { 12 }, ShownByItsPage, "data log 1 information" },
        { 0x3D00, { 12 }, ShownByItsPage, "data log 2 information" },
        { 0x3E00, { 12 }, ShownByItsPage, "data log 3 information" },
        // Logging values.
        { 0x2000, { 66 }, DecodeMonitoringOf<0x2000>, "real-time values, incoming supply" },
        { 0x2100, { 72 }, DecodeMonitoringOf<0x2100>, "real-time values, channels and users" },
        { 0x2148, { 74 }, DecodeMonitoringOf<0x2148>, "real-time values, channels and users" },
        { 0x2190, { 72 }, DecodeMonitoringOf<0x2190>, "real-time values, channels and users" },
        { 0x21D8, { 60 }, DecodeMonitoringOf<0x21D8>, "real-time values, channels and users" },
        { 0x2500, { 56 }, DecodeMonitoringOf<0x2500>, "energy values, incoming supply" },
        { 0x2B00, { 58 }, DecodeMonitoringOf<0x2B00>, "energy values, channels and users" },
        { 0x2B38, { 56 }, DecodeMonitoringOf<0x2B38>, "energy values, channels and users" },
        { 0x2600, { 40 }, DecodeMonitoringOf<0x2600>, "TOU energy values, incoming supply" },
        { 0x2628, { 62 }, DecodeMonitoringOf<0x2628>, "TOU energy values, channels and users" },
        { 0x2664, { 60 }, DecodeMonitoringOf<0x2664>, "TOU energy values, channels and users" },
        { 0x26A0, { 62 }, DecodeMonitoringOf<0x26A0>, "TOU energy values, channels and users" },
        { 0x26DC, { 60 }, DecodeMonitoringOf<0x26DC>, "TOU energy values, channels and users" },
        { 0x2D00, { 63 }, DecodeMonitoringOf<0x2D00>, "demand values, incoming supply" },
        { 0x2D3F, { 72 }, DecodeMonitoringOf<0x2D3F>, "demand values, incoming supply" },
        { 0x3A00, { 32 }, Ombrel850::DecodeDiCounters, "DI counters" },
        { 0x3A00, { 72 }, Ombrel850::DecodeDiCounters, "DI counters" },
        // Ten-year holidays and the holiday-code table.
        { 0x4100, { 3 }, OnFields<Ombrel850::DecodeHolidayHeader>, "holiday enable and year range" },
        { 0xFB00, { 100 }, OnFields<Ombrel850::DecodeHolidayCodeDates>, "holiday-code table" },
        { 0xFB64, { 50 }, OnFields<Ombrel850::DecodeHolidayCodeScheds>, "holiday-code table" },
    };
    // Demand of channels and users: blocks of 74 and 72 registers, then 54, 56, 54.
    const TOmbrel850ReplyRow demand[] = {
        { 0x2D87, { 74 }, DecodeMonitoringOf<0x2D87>, "" },
        { 0x2DCF, { 72 }, DecodeMonitoringOf<0x2DCF>, "" },
        { 0x2E17, { 74 }, DecodeMonitoringOf<0x2E17>, "" },
        { 0x2E5F, { 72 }, DecodeMonitoringOf<0x2E5F>, "" },
        { 0x2EA7, { 74 }, DecodeMonitoringOf<0x2EA7>, "" },
        { 0x2EEF, { 72 }, DecodeMonitoringOf<0x2EEF>, "" },
        { 0x2F37, { 74 }, DecodeMonitoringOf<0x2F37>, "" },
        { 0x2F7F, { 72 }, DecodeMonitoringOf<0x2F7F>, "" },
        { 0x2FC7, { 74 }, DecodeMonitoringOf<0x2FC7>, "" },
        { 0x300F, { 54 }, DecodeMonitoringOf<0x300F>, "" },
        { 0x3045, { 56 }, DecodeMonitoringOf<0x3045>, "" },
        { 0x307B, { 54 }, DecodeMonitoringOf<0x307B>, "" },
    };
    // The row is taken by value because the array is const and its captions are empty; the copy
    // gets the shared caption before it is added.
    for (TOmbrel850ReplyRow row : demand) {
        row.Decodes = "demand values, channels and users";
        t.push_back(row);
    }
    // Ten years, 93 and 92 registers in turn.
    for (int k = 0; k < 10; ++k)
        t.push_back({ static_cast<std::uint16_t>(0x4103 + 92 * k), { k % 2 == 0 ? 93 : 92 }, HolidayYearDecoders[k],
            "ten-year holiday year block" });
    return t;
}

} // namespace

// Unpacks up to nine registers into 18 characters, high byte first, and reads firmware and model
// from that text. Later words are ignored, and fewer words just give a shorter text, for which the
// firmware may come out short or empty.
TOmbrel850Identification DecodeOmbrel850Identification(std::span<const std::uint16_t> words)
{
    TOmbrel850Identification id;
    QByteArray bytes;
    for (std::size_t k = 0; k < words.size() && k < 9; ++k) {
        bytes.append(Latin1(words[k] >> 8));
        bytes.append(Latin1(words[k]));
    }
    id.Text = QString::fromLatin1(bytes);
    // Characters 8 to 11, counted from 0, such as "2.05"; DetectOmbrel850Model cuts the same four
    // out of the text again.
    id.Firmware = id.Text.mid(8, 4);
    id.DetectedModel = DetectOmbrel850Model(id.Text, id.Variant);
    return id;
}

// Returns model index 0, 1 or 2, or -1 for an unknown meter, from the first two letters, the
// character at position 3 and the firmware. The firmware check at the end applies to index 0 and
// 1, so an "HS" meter is accepted with any firmware.
int DetectOmbrel850Model(const QString& text, bool& variant)
{
    // Reset first, so a caller's old value does not survive a result that leaves it unset.
    variant = false;
    const QString letters = text.left(2);
    // A text of three characters or fewer gives a null character, which matches neither digit and
    // so leads to -1.
    const QChar digit = text.size() > 3 ? text.at(3) : QChar();
    const QString firmware = text.mid(8, 4);
    int model = -1;
    if (letters == QLatin1String("HC") && digit == QLatin1Char('1')) {
        model = 0;
        // An "HC" meter with digit 1 counts as index 1 with the variant flag for firmware from
        // 2.05 up to but not including 2.10, and again from 2.40. So 2.07 and 2.40 give index 1,
        // while 2.04, 2.10 and 2.39 stay at index 0.
        if ((FirmwareFrom(firmware, "2.05") && !FirmwareFrom(firmware, "2.10")) || FirmwareFrom(firmware, "2.40")) {
            variant = true;
            model = 1;
        }
    } else if (letters == QLatin1String("HC") && digit == QLatin1Char('2')) {
        model = 1;
    } else if (letters == QLatin1String("HS") && digit == QLatin1Char('1')) {
        model = 2;
    }
    // The 8-input models are known from firmware "2.01" on.
    if ((model == 0 || model == 1) && !FirmwareFrom(firmware, "2.01"))
        model = -1;
    return model;
}

QString Ombrel850UnknownDeviceText(const QString& identificationText)
{
    // The placeholder is %s, which QString::arg does not know, so it is replaced as text. The four
    // characters come from the device and pass through PrintableText before they are shown.
    return QString::fromLatin1(cstOmbrel850::UnknownDeviceType)
        .replace(QLatin1String("%s"), PrintableText(identificationText.left(4)));
}

// Swaps 1 and 3 between the register's numbering and the field's and leaves other values alone, so
// 2 stays 2.
int Ombrel850NetModuleTypeField(std::uint16_t word)
{
    return word == 3 ? 1 : word == 1 ? 3 : word;
}

// The inverse of Ombrel850NetModuleTypeField. Values other than 1 and 3 are cut to 16 bits, so the
// round trip holds for fields from 0 to 65535.
std::uint16_t Ombrel850NetModuleTypeWord(std::int64_t field)
{
    return field == 1 ? 3 : field == 3 ? 1 : static_cast<std::uint16_t>(field);
}

// Codes 1 to 18 are the single channels 101 to 118. Codes 19 to 24 become 201 to 206 when the
// wiring word is 2 and 301 to 306 otherwise, so code 19 is 201 or 301. Any other code gives 0,
// which Ombrel850UserList takes as no channel.
int Ombrel850ChannelNumber(int code, int phase3Wiring)
{
    if (code >= 1 && code <= 18)
        return 100 + code;
    if (code >= 19 && code <= 24)
        return phase3Wiring == 2 ? code + 182 : code + 282;
    return 0;
}

QStringList Ombrel850UserList(std::span<const std::uint16_t> words)
{
    QStringList list;
    // The wiring is in word 73, so a shorter reply gives an empty list instead of reading past the
    // end.
    if (words.size() < 74)
        return list;
    for (std::size_t n = 0; n < Ombrel850Users; ++n) {
        // The mask drops the enable byte, so a disabled user is listed too. A user whose code
        // gives no channel is skipped, so a position in the list is not a user number.
        const int channel = Ombrel850ChannelNumber(words[4 * n + 3] & 0xFF, words[73]);
        if (channel != 0)
            list += QStringLiteral("%1 (CH%2)").arg(RegisterText(words.subspan(4 * n, 3))).arg(channel);
    }
    return list;
}

std::span<const TOmbrel850ReplyRow> Ombrel850ReplyTable()
{
    // Built at the first call and kept until the program ends, so the returned span stays valid.
    // C++ makes the initialisation of a local static run once even when threads call this
    // together.
    static const std::vector<TOmbrel850ReplyRow> table = BuildTable();
    return table;
}
