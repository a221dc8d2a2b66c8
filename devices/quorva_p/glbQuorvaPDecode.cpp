/*
 * Turns the register replies of Quorva-P meters into the logic form's fields and into the values
 * of a logging cycle. QuorvaPReplyTable() hands out one table whose rows tie a start address and
 * word count to a decoder, with a predicate where several layouts share an address. Setting
 * decoders write to the reply's Fields; measurement decoders store into Cycle.Values and then mark
 * their group. Some results rest on earlier replies: the CT ratios need the current input type,
 * and energy groups are completed through shared part flags. Decoders index their words directly,
 * so a row's count must cover the highest word its decoder reads.
 */
#include "glbQuorvaPDecode.h"

#include "DeviceLogging.h"
#include "FormatSettings.h"
#include "cstQuorvaP.h"
#include "glbFieldNone.h"
#include "glbMain.h"
#include "glbNetModule.h"
#include "glbQuorvaPMonitoring.h"
#include "glbQuorvaPTou.h"
#include "glbTransformerRatio.h"

#include <vector>

using namespace QuorvaP;

namespace {

using TWords = std::span<const std::uint16_t>;

// Joins two registers into a signed value, with the high half at k: 0x0001 followed by 0x86A0
// gives 100000. The high word is widened to unsigned before the shift, so a set top bit ends up as
// the sign of the result. The caller must have k + 1 inside the block.
std::int32_t Long(TWords w, std::size_t k)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(w[k]) << 16 | w[k + 1]);
}

QString Decimal(std::uint16_t value)
{
    return QString::number(value);
}

// Fills with zeros on the left up to four digits, so 7 becomes "0007"; a longer number such as
// 12345 keeps all its digits.
QString Padded4(std::uint16_t value)
{
    return QString::number(value).rightJustified(4, QLatin1Char('0'));
}

// Current inputs of the millivolt and milliampere kinds count their secondary as 1 A.
bool EquivalentToOneAmpere(int currentInputType)
{
    return currentInputType == 333 || currentInputType == 100 || currentInputType == 200 || currentInputType == 668;
}

} // namespace

// Below "2.01" even a millivolt or milliampere kind keeps the secondary its own register gives.
// DecodeGeneralOld applies the same two conditions, while DecodeGeneral3 tests the kind alone.
bool QuorvaPOneAmpereSecondary(const QString& firmware, int currentInputType)
{
    // The old map's form A from "2.01", and the new map ("3.01"), which is form A's successor.
    return FirmwareFrom(firmware, "2.01") && EquivalentToOneAmpere(currentInputType);
}

namespace {

void StorePassword(TQuorvaPReply& r, std::uint16_t value)
{
    TQuorvaPFields& f = r.Fields;
    f.GeneralSettings.Password = Padded4(value);
    // The copy is taken before the field is cleared below, so DevicePassword holds the meter's
    // password over the network too, while the page's field stays empty.
    r.DevicePassword = f.GeneralSettings.Password;
    // Over the network the password is asked for before every write, never shown.
    if (r.NetworkConnection)
        f.GeneralSettings.Password.clear();
}

// An index outside the list is dropped and the list is never extended, so one item table can serve
// value arrays of different lengths.
void StoreValue(QList<double>& list, int index, double value)
{
    if (index >= 0 && index < list.size())
        list[index] = value;
}

// ---- Identification and the blocks that come with it ----

void DecodeIdentification(TQuorvaPReply& r, TWords w)
{
    r.Identification = DecodeQuorvaPIdentification(w);
}

void DecodeMacAddress(TQuorvaPReply& r, TWords w)
{
    TQuorvaPFields& f = r.Fields;
    f.NetModuleSettings.MacAddressText = MacRegistersText(w);
    f.NetModuleSettings.MacAddressVisible = { true, true };
}

void DecodeCurrentInputType(TQuorvaPReply& r, TWords w)
{
    TQuorvaPFields& f = r.Fields;
    // The General decoders read this field to choose the CT secondary. This reply therefore has to
    // be decoded before theirs, or the ratios are worked out with the kind held until then.
    f.CurrentInputType = w[5];
}

// PT1 (two registers), PT2, CT1 and CT2 from word `at`, in both register maps: the page texts and
// the ratios to primary values; a current input of the millivolt and milliampere kinds counts its
// secondary as 1 A where `oneAmpere`.
void DecodeTransformers(TQuorvaPReply& r, TWords w, std::size_t at, bool oneAmpere)
{
    TQuorvaPFields& f = r.Fields;
    TQuorvaPGeneralSettings& g = f.GeneralSettings;
    // The PT registers count tenths: a PT1 of 100000 is shown as 10000.0 and a PT2 of 1000 as
    // 100.0. PT1 takes the words at and at + 1, so PT2 and the CTs start at at + 2.
    const std::int32_t pt1 = Long(w, at);
    // A fresh meter's 0 is no ratio set: shown empty, as its range leaves 0 out.
    g.PT1 = FieldNone::Text(pt1, FormatFixed(pt1 / 10.0, 1));
    g.PT2 = FieldNone::Text(w[at + 2], FormatFixed(w[at + 2] / 10.0, 1));
    g.CT1 = FieldNone::Text(w[at + 3]);
    g.CT2 = FieldNone::Text(w[at + 4]);
    f.PtSecondary = w[at + 2] / 10.0;
    // Only the ratio is worked out with 1 A; the CT2 text above still shows what the register
    // holds.
    f.CtSecondary = oneAmpere ? 1.0 : w[at + 4];
    f.MeterRatios.Pt = TransformerRatio::Of(pt1 / 10.0, f.PtSecondary);
    f.MeterRatios.Ct = TransformerRatio::Of(w[at + 3], f.CtSecondary);
    // The ratios shown keep their values where none can be computed.
    if (TransformerRatio::Known(f.MeterRatios.Pt))
        f.PtRatio = f.MeterRatios.Pt;
    if (TransformerRatio::Known(f.MeterRatios.Ct))
        f.CtRatio = f.MeterRatios.Ct;
}

// ---- The newer register map ----

void DecodeGeneral3(TQuorvaPReply& r, TWords w)
{
    TQuorvaPFields& f = r.Fields;
    // Codes 1 and 2 are line-to-line here, as in forms A and C of the older map; form B of that
    // map uses 2 and 3.
    f.LineToLineWiring = w[4] == 1 || w[4] == 2;
    f.EnergyResolution = w[19];
    DecodeTransformers(r, w, 6, EquivalentToOneAmpere(f.CurrentInputType));
    // The register's value is replaced by 1 A for the same input kinds as the phase CTs, and this
    // has to happen before the neutral ratio is computed. The CT42 text below keeps the register's
    // own value.
    f.NeutralCtSecondary = w[12];
    if (EquivalentToOneAmpere(f.CurrentInputType))
        f.NeutralCtSecondary = 1.0;
    f.MeterRatios.NeutralCt = TransformerRatio::Of(w[11], f.NeutralCtSecondary);
    if (TransformerRatio::Known(f.MeterRatios.NeutralCt))
        f.NeutralCtRatio = f.MeterRatios.NeutralCt;

    TQuorvaPGeneralSettings& g = f.GeneralSettings;
    TQuorvaPGeneralSettings3& g3 = f.GeneralSettings3;
    StorePassword(r, w[0]);
    g.Address = Decimal(w[1]);
    g.Baudrate = Decimal(w[2]);
    g.Parity = w[3];
    g.VoltageWiring = w[4];
    g.CurrentWiring = w[5];
    g3.CT41 = FieldNone::Text(w[11]);
    g3.CT42 = FieldNone::Text(w[12]);
    g3.INValueType = w[13];
    g.PowerQCalculationMethod = w[14];
    // Five seals share one word: 0x12 sets SealsCommCh2 and SealsClockandTOU and clears the other
    // three.
    g3.SealsCommCh1 = (w[15] & 0x01) != 0;
    g3.SealsCommCh2 = (w[15] & 0x02) != 0;
    g3.SealsDeviceRunTime = (w[15] & 0x04) != 0;
    g3.SealsDICounters = (w[15] & 0x08) != 0;
    g3.SealsClockandTOU = (w[15] & 0x10) != 0;
    g3.IaDirection = w[16];
    g3.IbDirection = w[17];
    g3.IcDirection = w[18];
    // The same word also sets f.EnergyResolution above, so a change to its place in the block has
    // to be made in both lines.
    g3.EnergyReadingType = w[19];
    g3.DemandType = w[20];
    g.DemandWndInterval = FieldNone::Text(w[21]);
    g3.DemandSubCycle = FieldNone::Text(w[22]);
    g.VARPF = w[23];
    g.BacklightTime = Decimal(w[37]);
    g3.Address2 = FieldNone::Text(w[39]);
    f.OutputSettings.Baudrate2 = Decimal(w[40]);
    f.OutputSettings.Parity2 = w[41];
    g3.WiringCheckEnabled = TFlagWord(w[42]);
    // Items 0, 1 and 2 are taken by the letters R, L and C, so any other code needs a value
    // outside that range. 0 becomes -1, 1 becomes -2, 2 becomes -3, and a code such as 88 stays
    // 88. No two codes end up with the same value, which is what lets the original code be found
    // again for writing.
    switch (w[43]) {
    case 'R':
        g3.WiringCheckLoadType = 0;
        break;
    case 'L':
        g3.WiringCheckLoadType = 1;
        break;
    case 'C':
        g3.WiringCheckLoadType = 2;
        break;
    case 0:
        // The meter's none.
        g3.WiringCheckLoadType = -1;
        break;
    case 1:
    case 2:
        // Codes that would read as an item are the meter's own too: held as -2 and -3, written back
        // as they came.
        g3.WiringCheckLoadType = -1 - w[43];
        break;
    default:
        // A code none of R, L, C stands for is the meter's own: held and written back as it came.
        g3.WiringCheckLoadType = w[43];
        break;
    }
    // The word is signed and counts thousandths, so 0xFE0C is -500 and is shown as -0.500. Without
    // the cast it would read as 65.036.
    g3.WiringCheckPF = FormatFixed(static_cast<std::int16_t>(w[44]) / 1000.0, 3);
}

void DecodeRatedValues(TQuorvaPReply& r, TWords w)
{
    TQuorvaPFields& f = r.Fields;
    TQuorvaPGeneralSettings3& g3 = f.GeneralSettings3;
    g3.RatedU = FieldNone::Text(w[0]);
    g3.SAGLevel = FieldNone::Text(w[1]);
    g3.VFailLevel = FieldNone::Text(w[2]);
    // The raw word decides whether there is a value at all, while the text is the word divided by
    // 1000: 5000 is shown as 5.
    g3.RatedI = FieldNone::Text(w[3], FloatToStr(w[3] / 1000.0));
    g3.OverILevel = FieldNone::Text(w[4]);
    g3.SAGHalfcycle = FieldNone::Text(w[5]);
}

// DI kinds (0 State, else Counter) name the pulse-input log columns and switch their counters.
void ApplyDITypes(TQuorvaPReply& r, std::uint16_t bits)
{
    TQuorvaPFields& f = r.Fields;
    // Bit k belongs to input k, so 0x05 makes inputs 0 and 2 counters and the other two states.
    // The settings are updated on each call, but the columns and counter flags may be absent or
    // shorter than four entries, hence the tests before each of them.
    for (int k = 0; k < 4; ++k) {
        const int type = bits >> k & 1;
        f.OutputSettings.SetDIType(k, type);
        if (QList<TPulseInputColumn>* columns = r.Cycle.PulseInputColumns; columns && k < columns->size())
            (*columns)[k].Name = type != 0 ? f.PulseInputSettings.Name[static_cast<std::size_t>(k)] : QString();
        if (r.Cycle.Values && k < r.Cycle.Values->DiCounterFlags.size())
            r.Cycle.Values->DiCounterFlags[k] = type != 0;
    }
}

void DecodeDigitalIO3(TQuorvaPReply& r, TWords w)
{
    TQuorvaPFields& f = r.Fields;
    TQuorvaPOutputSettings& o = f.OutputSettings;
    const TQuorvaPFormatInputs in = r.FormatInputs();
    ApplyDITypes(r, w[0]);
    o.DIPulseConst = FieldNone::Text(w[1]);
    o.DO1Type = w[3];
    o.DO2Type = w[4];
    o.DOPulseConst = FieldNone::Text(w[5]);
    // Up to "3.12" the register counts 20 ms steps.
    o.DOPulseWidth = FieldNone::Text(FirmwareFrom(r.Firmware, "3.12") ? w[6] : 20 * w[6]);
    o.DO1Output = w[7];
    o.DO2Output = w[8];
    o.DOAlarmDelay = FormatAlarmDelay(w[9]);
    o.DO1AlarmItems = w[10];
    o.DO1AlarmOperator = w[11];
    // The alarm item is passed along with the raw setpoint because the setpoint's text depends on
    // what is being watched. The pairs are w[10] with w[12] and w[13] with w[15].
    o.DO1AlarmSetpoint = FormatAlarmSetpoint(in, w[10], w[12]);
    o.DO2AlarmItems = w[13];
    o.DO2AlarmOperator = w[14];
    o.DO2AlarmSetpoint = FormatAlarmSetpoint(in, w[13], w[15]);
    o.AlarmBacklight = w[16];
}

void DecodeDOControlMode(TQuorvaPReply& r, TWords w)
{
    TQuorvaPFields& f = r.Fields;
    // The register counts the modes from 1 and the field from 0, so 1 becomes 0, and a register of
    // 0 gives -1.
    f.GeneralSettings3.ROOutput = w[0] - 1;
}

void DecodeNetAddressing(TQuorvaPReply& r, TWords w)
{
    TQuorvaPFields& f = r.Fields;
    DecodeNetModuleAddressing(f.NetModuleSettings, w);
}

void DecodeNetDescription(TQuorvaPReply& r, TWords w)
{
    TQuorvaPFields& f = r.Fields;
    f.NetModule2Settings.MNet_DeviceDescription = RegisterText(w.subspan(0, 15));
}

void DecodeNetLanguage(TQuorvaPReply& r, TWords w)
{
    TQuorvaPFields& f = r.Fields;
    f.NetModule2Settings.MNet_Language = w[0];
    f.NetModule2Settings.MNet_Password = RegisterText(w.subspan(1, 6));
}

void DecodeNetMailTo(TQuorvaPReply& r, TWords w)
{
    TQuorvaPFields& f = r.Fields;
    TQuorvaPNetModule2Settings& n = f.NetModule2Settings;
    // Each text has a fixed place: 15 words for the sender, then 20 for each of three recipients,
    // which uses up the 75 words of the row.
    n.MNet_MailFrom = RegisterText(w.subspan(0, 15));
    n.MNet_MailTo1 = RegisterText(w.subspan(15, 20));
    n.MNet_MailTo2 = RegisterText(w.subspan(35, 20));
    n.MNet_MailTo3 = RegisterText(w.subspan(55, 20));
}

// The two layouts differ here only in the password's length, and that moves what follows it: 16
// words put the mail interval at w[71], 6 words put it at w[61]. The callers read the words after
// the password themselves.
void DecodeMailServerTexts(TQuorvaPNetModule2Settings& n, TWords w, std::size_t passwordWords)
{
    n.MNet_MailSubject = RegisterText(w.subspan(0, 15));
    n.MNet_MailServer = RegisterText(w.subspan(15, 20));
    n.MNet_SMTPUserName = RegisterText(w.subspan(35, 20));
    n.MNet_SMTPUserPassword = RegisterText(w.subspan(55, passwordWords));
}

void DecodeMailContents(TQuorvaPNetModule2Settings& n, std::uint16_t word, bool firmware3)
{
    // The list pairs a member of the settings with its bit, so a bit the list does not name is
    // ignored and a field it does not name keeps its value.
    for (const auto& [field, bit] : QuorvaPMailContents(firmware3))
        n.*field = (word >> bit & 1) != 0;
}

void DecodeNetMailServer3(TQuorvaPReply& r, TWords w)
{
    TQuorvaPFields& f = r.Fields;
    TQuorvaPNetModule2Settings& n = f.NetModule2Settings;
    DecodeMailServerTexts(n, w, 16);
    n.MNet_MailInterval = Decimal(w[71]);
    DecodeMailContents(n, w[72], true);
}

// The older module's layout has no sequence, alarm or PQ contents: those fields stay.
void DecodeNetMailServer2(TQuorvaPReply& r, TWords w)
{
    TQuorvaPFields& f = r.Fields;
    TQuorvaPNetModule2Settings& n = f.NetModule2Settings;
    DecodeMailServerTexts(n, w, 6);
    n.MNet_MailInterval = Decimal(w[61]);
    DecodeMailContents(n, w[62], false);
}

void DecodeHolidayDates(TQuorvaPReply& r, TWords w)
{
    TQuorvaPFields& f = r.Fields;
    // An entry takes two words: entry 3 is w[6] and w[7]. The second word is shared, its low byte
    // being the holiday code, so it goes whole to the date formatter and masked to the code. The
    // schedules of the same 50 entries come in a block of their own.
    for (std::size_t n = 0; n < 50; ++n) {
        f.HolidayCodes.ActualDate[n] = FormatPackedMonthDayYear(w[2 * n], w[2 * n + 1]);
        f.HolidayCodes.HolidayCode[n] = w[2 * n + 1] & 0xFF;
    }
}

void DecodeHolidaySchedules(TQuorvaPReply& r, TWords w)
{
    TQuorvaPFields& f = r.Fields;
    for (std::size_t n = 0; n < 50; ++n)
        f.HolidayCodes.Sched[n] = w[n];
}

// ---- The older register map ----

bool GeneralFormA(const TQuorvaPReply& r)
{
    // Firmware is asked first, then the model. From "2.01" every model is form A; below it model
    // index 2 is form A, 0 and 1 are form B, and the rest, -1 included, are form C. B and C are
    // defined by leaving out the forms before them, so exactly one form holds for a reply and the
    // three rows at 0x0100 cannot compete.
    return FirmwareFrom(r.Firmware, "2.01") || r.ModelIndex == 2;
}
bool GeneralFormB(const TQuorvaPReply& r)
{
    return !GeneralFormA(r) && (r.ModelIndex == 0 || r.ModelIndex == 1);
}
bool GeneralFormC(const TQuorvaPReply& r)
{
    return !GeneralFormA(r) && !GeneralFormB(r);
}

void DecodeGeneralOld(TQuorvaPReply& r, TWords w)
{
    TQuorvaPFields& f = r.Fields;
    // The same predicates pick the table row, so the form tells how long the block is: 20 words
    // for A, 13 for B and 19 for C. The conditions on formA and formB below keep the reads of
    // w[18] and w[19] inside it, and a new field past w[12] needs such a condition too.
    const bool formA = GeneralFormA(r);
    const bool formB = GeneralFormB(r);
    // Form B numbers the wirings 3LN, 2LN, 2LL, 3LL; the others 3LN, 3LL, 2LL, 1LN, 1LL.
    f.LineToLineWiring = formB ? (w[3] == 2 || w[3] == 3) : (w[3] == 1 || w[3] == 2);
    // Form A alone is not enough for the 1 A rule: model index 2 has that form with any firmware,
    // so the firmware is tested again.
    DecodeTransformers(r, w, 5, formA && FirmwareFrom(r.Firmware, "2.01") && EquivalentToOneAmpere(f.CurrentInputType));
    // The old map holds no neutral CT: the meter keeps the one it has, as shown.
    f.MeterRatios.NeutralCt = f.NeutralCtRatio;

    TQuorvaPGeneralSettings& g = f.GeneralSettings;
    StorePassword(r, w[0]);
    g.Address = Decimal(w[1]);
    g.Baudrate = Decimal(w[2]);
    g.VoltageWiring = w[3];
    g.CurrentWiring = w[4];
    g.PowerQCalculationMethod = w[10];
    g.BacklightTime = Decimal(w[11]);
    // A form C block is long enough to have a w[12], but the interval is not taken from it and the
    // field keeps its value.
    if (formA || formB)
        g.DemandWndInterval = FieldNone::Text(w[12]);
    if (!formB)
        g.Parity = w[18];
    if (formA)
        g.VARPF = w[19];
}

enum class TQuantity { Voltage, Current, ActivePower, ReactivePower, ApparentPower, PowerFactor, Frequency, Percent };

QString FormatQuantity(const TQuorvaPFormatInputs& in, TQuantity q, std::uint16_t raw)
{
    switch (q) {
    case TQuantity::Voltage:
        return FormatVoltage(in, raw);
    case TQuantity::Current:
        return FormatCurrent(in, raw);
    case TQuantity::ActivePower:
        return FormatActivePower(in, raw);
    case TQuantity::ReactivePower:
        return FormatReactivePower(in, raw);
    case TQuantity::ApparentPower:
        return FormatApparentPower(in, raw);
    case TQuantity::PowerFactor:
        return FormatPowerFactor(in, raw);
    case TQuantity::Frequency:
        return FormatFrequency(in, raw);
    case TQuantity::Percent:
        return FormatPercent(in, raw);
    }
    return {};
}

// A logged value is the page's text turned back into a number, so it carries the display's scaling.
double Logged(const QString& text)
{
    return LoggedNumber(text);
}

// Ties a word of the reply to the formatter for its quantity and to its slot in the log array.
// Both positions are stored because the meter's order and the log's differ.
struct TMeteringItem {
    std::size_t Word;
    TQuantity Quantity;
    int Index;
};

// Frequency comes first in the block but is logged at 25, and the apparent powers of words 27 to
// 29 go to slots 17 to 19, ahead of word 19 at slot 20. Word 26 is not logged. DecodeMeteringOld
// filters on Index for the Quorva-P6, so renumbering a slot can also change what that model logs.
const TMeteringItem RealTimeItems[] = {
    { 0, TQuantity::Frequency, 25 },
    { 1, TQuantity::Voltage, 0 },
    { 2, TQuantity::Voltage, 1 },
    { 3, TQuantity::Voltage, 2 },
    { 4, TQuantity::Voltage, 3 },
    { 5, TQuantity::Voltage, 4 },
    { 6, TQuantity::Voltage, 5 },
    { 7, TQuantity::Current, 6 },
    { 8, TQuantity::Current, 7 },
    { 9, TQuantity::Current, 8 },
    { 10, TQuantity::Current, 26 },
    { 11, TQuantity::ActivePower, 9 },
    { 12, TQuantity::ActivePower, 10 },
    { 13, TQuantity::ActivePower, 11 },
    { 14, TQuantity::ActivePower, 12 },
    { 15, TQuantity::ReactivePower, 13 },
    { 16, TQuantity::ReactivePower, 14 },
    { 17, TQuantity::ReactivePower, 15 },
    { 18, TQuantity::ReactivePower, 16 },
    { 19, TQuantity::ApparentPower, 20 },
    { 20, TQuantity::PowerFactor, 21 },
    { 21, TQuantity::PowerFactor, 22 },
    { 22, TQuantity::PowerFactor, 23 },
    { 23, TQuantity::PowerFactor, 24 },
    { 24, TQuantity::Percent, 27 },
    { 25, TQuantity::Percent, 28 },
    { 27, TQuantity::ApparentPower, 17 },
    { 28, TQuantity::ApparentPower, 18 },
    { 29, TQuantity::ApparentPower, 19 },
};

// These words come in the same reply as the real-time ones, and word 36 is the last of its 37.
// Apparent power is first in the block but third in the log, after active and reactive power.
const TMeteringItem DemandItems[] = {
    { 31, TQuantity::ApparentPower, 2 },
    { 32, TQuantity::ActivePower, 0 },
    { 33, TQuantity::ReactivePower, 1 },
    { 34, TQuantity::Current, 3 },
    { 35, TQuantity::Current, 4 },
    { 36, TQuantity::Current, 5 },
};

void DecodeMeteringOld(TQuorvaPReply& r, TWords w)
{
    const TQuorvaPFormatInputs in = r.FormatInputs();
    // The Quorva-P6 logs currents and powers only.
    const bool p6 = r.ModelIndex == 3;
    // Logs() is asked before Values is touched, here and in the logging decoders below, because
    // the storing code uses the pointer without a test of its own.
    if (r.Cycle.Logs(liRealTime)) {
        // Slots 6 to 20 are the currents of words 7 to 9 and all the powers. Word 10 is a current
        // as well, but its slot 26 lies outside the range, so the Quorva-P6 does not log it.
        for (const TMeteringItem& item : RealTimeItems)
            if (!p6 || (item.Index >= 6 && item.Index <= 20))
                StoreValue(
                    r.Cycle.Values->RealTime, item.Index, Logged(FormatQuantity(in, item.Quantity, w[item.Word])));
        r.Cycle.Mark(lgRealTime);
    }
    if (!p6 && r.Cycle.Logs(liDemand)) {
        for (const TMeteringItem& item : DemandItems)
            StoreValue(r.Cycle.Values->Demand, item.Index, Logged(FormatQuantity(in, item.Quantity, w[item.Word])));
        r.Cycle.Mark(lgDemand);
    }
}

enum class TEnergyKind { Active, Reactive, Apparent };

// The argument counts pairs, not words: pair 7 is w[14] and w[15], high word first.
double LoggedEnergy(const TQuorvaPFormatInputs& in, TEnergyKind kind, TWords w, std::size_t pair)
{
    const std::uint16_t high = w[2 * pair];
    const std::uint16_t low = w[2 * pair + 1];
    switch (kind) {
    case TEnergyKind::Active:
        return Logged(FormatActiveEnergy(in, high, low));
    case TEnergyKind::Reactive:
        return Logged(FormatReactiveEnergy(in, high, low));
    case TEnergyKind::Apparent:
        break;
    }
    // Apparent energy leaves the switch to be formatted here, so the function has a result on
    // every path.
    return Logged(FormatApparentEnergy(in, high, low));
}

void CompleteEnergy(TQuorvaPReply& r)
{
    // The total block sets flag 0 and the per-phase block flag 1, and both call this, so the
    // replies may come in either order and the group is marked by the later one. The older map's
    // decoders here only set the flags; if they were still set from an earlier cycle, the first
    // block alone would mark the group.
    TQuorvaPFields& f = r.Fields;
    if (f.MonitoringPartFlags[0] && f.MonitoringPartFlags[1])
        r.Cycle.Mark(lgEnergy);
}

void DecodeTotalEnergyOld(TQuorvaPReply& r, TWords w)
{
    TQuorvaPFields& f = r.Fields;
    if (!r.Cycle.Logs(liEnergy))
        return;
    const TQuorvaPFormatInputs in = r.FormatInputs();
    const TEnergyKind kinds[5] = { TEnergyKind::Active, TEnergyKind::Active, TEnergyKind::Reactive,
        TEnergyKind::Reactive, TEnergyKind::Apparent };
    // The five totals fill slots 0 to 4 in the order sent: two active, two reactive and one
    // apparent.
    for (std::size_t k = 0; k < 5; ++k)
        StoreValue(r.Cycle.Values->Energy, static_cast<int>(k), LoggedEnergy(in, kinds[k], w, k));
    f.MonitoringPartFlags[0] = true;
    // Meters that are not asked for the per-phase block complete the group with this one.
    const bool fw2 = FirmwareFrom(r.Firmware, "2.01");
    // This covers model index 3 from "2.01" and every index except 2 below it. Without the flag
    // these meters would wait for a per-phase reply that is not requested, and lgEnergy would stay
    // unmarked.
    if ((fw2 && r.ModelIndex == 3) || (!fw2 && r.ModelIndex != 2))
        f.MonitoringPartFlags[1] = true;
    CompleteEnergy(r);
}

void DecodePhaseEnergyOld(TQuorvaPReply& r, TWords w)
{
    TQuorvaPFields& f = r.Fields;
    if (!r.Cycle.Logs(liEnergy))
        return;
    const TQuorvaPFormatInputs in = r.FormatInputs();
    // Per kind the meter sends phase a, b, c with import before export; the log keeps all imports
    // before all exports.
    const int index[15] = { 5, 8, 6, 9, 7, 10, 11, 14, 12, 15, 13, 16, 17, 18, 19 };
    // Pairs 0 to 5 are active, 6 to 11 reactive and 12 to 14 apparent. Pair 1, the active export
    // of phase a, goes to slot 8, and pair 2, the active import of phase b, to slot 6. The slots
    // run from 5 to 19, so this block and the totals share one array without overwriting each
    // other.
    for (std::size_t k = 0; k < 15; ++k) {
        const TEnergyKind kind = k < 6 ? TEnergyKind::Active : k < 12 ? TEnergyKind::Reactive : TEnergyKind::Apparent;
        StoreValue(r.Cycle.Values->Energy, index[k], LoggedEnergy(in, kind, w, k));
    }
    f.MonitoringPartFlags[1] = true;
    CompleteEnergy(r);
}

void DecodeTouEnergyOld(TQuorvaPReply& r, TWords w)
{
    if (!r.Cycle.Logs(liTouEnergy))
        return;
    const TQuorvaPFormatInputs in = r.FormatInputs();
    const TEnergyKind kinds[5] = { TEnergyKind::Active, TEnergyKind::Active, TEnergyKind::Reactive,
        TEnergyKind::Reactive, TEnergyKind::Apparent };
    // The block is five groups of the same five energies, so k % 5 gives the kind: k = 7 is the
    // third energy of the second group, a reactive one, read from w[14] and w[15].
    for (std::size_t k = 0; k < 25; ++k)
        StoreValue(r.Cycle.Values->TouEnergy, static_cast<int>(k), LoggedEnergy(in, kinds[k % 5], w, k));
    r.Cycle.Mark(lgTouEnergy);
}

void DecodeDICounters(TQuorvaPReply& r, TWords w)
{
    TQuorvaPFields& f = r.Fields;
    // The same four counts can serve two log items, the plain counters and the scaled pulse
    // inputs. Each is tested separately, so a cycle may ask for either, both or neither.
    if (r.Cycle.Logs(liCounter)) {
        for (int k = 0; k < 4; ++k)
            StoreValue(r.Cycle.Values->DiCounters, k, Long(w, static_cast<std::size_t>(2 * k)));
        f.MonitoringPartFlags[6] = true;
        // Flag 6 notes that the counts are in, but the group is marked here only if flag 5 has
        // been set by then.
        if (f.MonitoringPartFlags[5])
            r.Cycle.Mark(lgCounter);
    }
    if (r.Cycle.Logs(liPulseInput)) {
        for (int k = 0; k < 4; ++k) {
            const QList<TPulseInputColumn>* columns = r.Cycle.PulseInputColumns;
            const QString ratioText = columns && k < columns->size() ? (*columns)[k].Ratio : QString();
            double ratio = 0;
            // A ratio text that is no number ends the decoding with an exception. Inputs before it
            // are already stored, and so are the plain counters above, but the Mark below is not
            // reached, so lgPulseInput is not reported as done with a value left out.
            if (!TryStrToFloat(ratioText, ratio))
                throw EConvertError(
                    QStringLiteral("'%1' is not a valid floating point value").arg(ratioText).toStdString());
            // The logged value is the count times the column's ratio: a ratio of 0.5 and a count
            // of 1200 give 600.
            StoreValue(r.Cycle.Values->PulseInput, k, ratio * Long(w, static_cast<std::size_t>(2 * k)));
        }
        r.Cycle.Mark(lgPulseInput);
    }
}

void DecodeOutputOld(TQuorvaPReply& r, TWords w)
{
    TQuorvaPFields& f = r.Fields;
    TQuorvaPOutputSettings& o = f.OutputSettings;
    const TQuorvaPFormatInputs in = r.FormatInputs();
    o.DO1Type = w[0];
    o.DO2Type = w[1];
    o.DOPulseConst = FieldNone::Text(w[2]);
    // This map's pulse width always counts 20 ms steps, so 5 is shown as 100; DecodeDigitalIO3
    // makes that depend on the firmware.
    o.DOPulseWidth = FieldNone::Text(20 * w[3]);
    o.DO1Output = w[4];
    o.DO2Output = w[5];
    o.DOAlarmDelay = FormatAlarmDelay(w[6]);
    o.DO1AlarmItems = w[7];
    o.DO1AlarmOperator = w[8];
    o.DO1AlarmSetpoint = FormatAlarmSetpoint(in, w[7], w[9]);
    o.DO2AlarmItems = w[10];
    o.DO2AlarmOperator = w[11];
    o.DO2AlarmSetpoint = FormatAlarmSetpoint(in, w[10], w[12]);
    // The block has a row with 13 words and one with 14, and only the longer one carries the baud
    // rate. Its last word is register 0x03CD, which is also the first word DecodeSecondPortOld
    // reads, so both set the field from the same register.
    if (w.size() == 14)
        o.Baudrate2 = Decimal(w[13]);
}

void DecodeSecondPortOld(TQuorvaPReply& r, TWords w)
{
    TQuorvaPFields& f = r.Fields;
    f.OutputSettings.Baudrate2 = Decimal(w[0]);
    f.OutputSettings.Parity2 = w[1];
    f.OutputSettings.AlarmBacklight = w[2];
}

void DecodeDITypesOld(TQuorvaPReply& r, TWords w)
{
    TQuorvaPFields& f = r.Fields;
    ApplyDITypes(r, w[0]);
    f.OutputSettings.DIPulseConst = FieldNone::Text(w[1]);
}

// Kept also outside a logging cycle: the Phase Angles page draws the last angles.
void DecodePhaseAngles(TQuorvaPReply& r, TWords w)
{
    TQuorvaPFields& f = r.Fields;
    // The angles are signed tenths of a degree: 0xFB50 is -1200, which stands for -120.0.
    for (std::size_t k = 0; k < 5; ++k)
        f.PhaseAngles[k] = static_cast<std::int16_t>(w[k]);
    // The arrays of the older map have no room for the angles.
    if (!r.Cycle.Logs(liPhaseAngle) || r.Cycle.Values->PhaseAngles.size() < 6)
        return;
    const TQuorvaPFormatInputs in = r.FormatInputs();
    // The meter sends five angles for six slots. Slot 0 is the reference and is logged as a zero
    // angle, so word k goes to slot k + 1; this is why the array needs at least six entries.
    StoreValue(r.Cycle.Values->PhaseAngles, 0, Logged(FormatAngleTenths(in, 0)));
    for (std::size_t k = 0; k < 5; ++k)
        StoreValue(r.Cycle.Values->PhaseAngles, static_cast<int>(k) + 1,
            Logged(FormatAngleTenths(in, static_cast<int>(f.PhaseAngles[k]))));
    r.Cycle.Mark(12);
}

void DecodeThdOld(TQuorvaPReply& r, TWords w)
{
    if (!r.Cycle.Logs(liThd))
        return;
    const TQuorvaPFormatInputs in = r.FormatInputs();
    for (int k = 0; k < 6; ++k)
        StoreValue(r.Cycle.Values->Thd, k, Logged(FormatPercentHundredths(in, w[static_cast<std::size_t>(k)])));
    r.Cycle.Mark(lgThd);
}

// Orders 2..N of phases a, b, c one after the other; the log keeps 30 orders per phase.
void StoreSpectrum(TQuorvaPReply& r, TWords w, int highestOrder, bool voltage)
{
    if (!r.Cycle.Logs(liHarmonics))
        return;
    QList<double>& values = voltage ? r.Cycle.Values->VoltageHarmonics : r.Cycle.Values->CurrentHarmonics;
    // A phase takes highestOrder - 1 words in the reply but always 30 slots in the log. With
    // orders up to 15, order 3 of phase b is word 14 + 1 = 15 and goes to slot 30 + 1 = 31. Slots
    // for orders the meter does not send are left as they were. The words are hundredths, so 250
    // is stored as 2.5.
    for (int p = 0; p < 3; ++p)
        for (int n = 2; n <= highestOrder; ++n)
            StoreValue(values, 30 * p + (n - 2), w[static_cast<std::size_t>((highestOrder - 1) * p + (n - 2))] / 100.0);
    r.Cycle.Mark(voltage ? lgVhs : lgIhs);
}

void DecodeVoltageSpectrum31(TQuorvaPReply& r, TWords w)
{
    StoreSpectrum(r, w, 31, true);
}
void DecodeVoltageSpectrum25(TQuorvaPReply& r, TWords w)
{
    StoreSpectrum(r, w, 25, true);
}
void DecodeVoltageSpectrum15(TQuorvaPReply& r, TWords w)
{
    StoreSpectrum(r, w, 15, true);
}
void DecodeCurrentSpectrum15(TQuorvaPReply& r, TWords w)
{
    StoreSpectrum(r, w, 15, false);
}
void DecodeCurrentSpectrum25(TQuorvaPReply& r, TWords w)
{
    StoreSpectrum(r, w, 25, false);
}
void DecodeCurrentSpectrum31(TQuorvaPReply& r, TWords w)
{
    StoreSpectrum(r, w, 31, false);
}

// These three predicates choose among the voltage spectrum rows at 0x0406. Exactly one holds for
// any firmware and model, so the rows stay distinct whatever their order.
bool Fw201(const TQuorvaPReply& r)
{
    return FirmwareFrom(r.Firmware, "2.01");
}
bool Below201Model1(const TQuorvaPReply& r)
{
    return !Fw201(r) && r.ModelIndex == 1;
}
bool Below201OtherModel(const TQuorvaPReply& r)
{
    return !Fw201(r) && r.ModelIndex != 1;
}

std::vector<TQuorvaPReplyRow> BuildTable()
{
    // A row holds the start address, the accepted word count, the decoder, a description and,
    // where needed, a predicate. An address may appear more than once if the count or the
    // predicate separates the rows, as at 0x03C0 and 0x0100. The voltage spectrum rows at 0x0406
    // have one word more than StoreSpectrum reads: 91 words for 3 x 30 orders, the last being
    // register 0x0460, where the matching current spectrum starts.
    std::vector<TQuorvaPReplyRow> t = {
        // Identification and the blocks that come with it.
        { 0xF000, { 9 }, QuorvaPDecoder<DecodeIdentification>, "identification" },
        { 0xF060, { 3 }, QuorvaPDecoder<DecodeMacAddress>, "network module MAC address" },
        { 0xF080, { 6 }, QuorvaPDecoder<DecodeCurrentInputType>, "current input type" },
        { 0xF0C0, { 6 }, QuorvaPDecoder<DecodeCurrentInputType>, "current input type" },
        // The newer map: settings.
        { 0x1000, { 45 }, QuorvaPDecoder<DecodeGeneral3>, "General settings, ratios, device password" },
        { 0x1080, { 6 }, QuorvaPDecoder<DecodeRatedValues>, "rated values and PQ event levels" },
        { 0x1900, { 17 }, QuorvaPDecoder<DecodeDigitalIO3>, "digital I/O settings" },
        { 0x1912, { 1 }, QuorvaPDecoder<DecodeDOControlMode>, "DO control output mode" },
        { 0x1C03, { 13 }, QuorvaPDecoder<DecodeNetAddressing>, "network module: addressing and ports" },
        { 0x2002, { 13 }, QuorvaPDecoder<DecodeNetAddressing>, "network module: addressing and ports" },
        { 0x1D00, { 15 }, QuorvaPDecoder<DecodeNetDescription>, "network module: device description" },
        { 0x2100, { 15 }, QuorvaPDecoder<DecodeNetDescription>, "network module: device description" },
        { 0x1D0F, { 7 }, QuorvaPDecoder<DecodeNetLanguage>, "network module: language and password" },
        { 0x210F, { 7 }, QuorvaPDecoder<DecodeNetLanguage>, "network module: language and password" },
        { 0x1D16, { 75 }, QuorvaPDecoder<DecodeNetMailTo>, "network module: mail sender and recipients" },
        { 0x2116, { 75 }, QuorvaPDecoder<DecodeNetMailTo>, "network module: mail sender and recipients" },
        { 0x1D61, { 73 }, QuorvaPDecoder<DecodeNetMailServer3>, "network module: mail server and contents" },
        { 0x2161, { 63 }, QuorvaPDecoder<DecodeNetMailServer2>,
            "network module: mail server and contents, older form" },
        { 0xF600, { 100 }, QuorvaPDecoder<DecodeHolidayDates>, "holiday-code table: dates and codes" },
        { 0xF664, { 50 }, QuorvaPDecoder<DecodeHolidaySchedules>, "holiday-code table: schedules" },
        // The newer map: data-logging blocks.
        { 0x2080, { 84 }, QuorvaPDecoder<DecodeEnergy3>, "energy" },
        { 0x2160, { 8 }, QuorvaPDecoder<DecodeDICounters>, "DI counters and pulse inputs" },
        { 0x2180, { 98 }, QuorvaPDecoder<DecodeRealTimeFloats>, "real-time and demand values" },
        { 0x238C, { 5 }, QuorvaPDecoder<DecodePhaseAngles>, "phase angles" },
        { 0x23C0, { 33 }, QuorvaPDecoder<DecodeThd3>, "THD and harmonic factors" },
        { 0x23E1, { 62 }, QuorvaPDecoder<DecodeVoltageSpectrumA>, "voltage harmonic spectrum, phase A" },
        { 0x241F, { 62 }, QuorvaPDecoder<DecodeVoltageSpectrumB>, "voltage harmonic spectrum, phase B" },
        { 0x245D, { 62 }, QuorvaPDecoder<DecodeVoltageSpectrumC>, "voltage harmonic spectrum, phase C" },
        { 0x249B, { 62 }, QuorvaPDecoder<DecodeCurrentSpectrumA>, "current harmonic spectrum, phase A" },
        { 0x24D9, { 62 }, QuorvaPDecoder<DecodeCurrentSpectrumB>, "current harmonic spectrum, phase B" },
        { 0x2517, { 62 }, QuorvaPDecoder<DecodeCurrentSpectrumC>, "current harmonic spectrum, phase C" },
        { 0x2555, { 62 }, QuorvaPDecoder<DecodeCurrentSpectrumN>, "current harmonic spectrum, neutral" },
        { 0x3500, { 80 }, QuorvaPDecoder<DecodeTouEnergyActive3>, "TOU energy: active" },
        { 0x3550, { 80 }, QuorvaPDecoder<DecodeTouEnergyReactive3>, "TOU energy: reactive" },
        { 0x35A0, { 80 }, QuorvaPDecoder<DecodeTouEnergyApparent3>, "TOU energy: apparent" },
        // The older map.
        { 0x0100, { 20 }, QuorvaPDecoder<DecodeGeneralOld>, "General settings, form A", GeneralFormA },
        { 0x0100, { 13 }, QuorvaPDecoder<DecodeGeneralOld>, "General settings, form B", GeneralFormB },
        { 0x0100, { 19 }, QuorvaPDecoder<DecodeGeneralOld>, "General settings, form C", GeneralFormC },
        { 0x0130, { 37 }, QuorvaPDecoder<DecodeMeteringOld>, "real-time metering and demand" },
        { 0x0156, { 10 }, QuorvaPDecoder<DecodeTotalEnergyOld>, "total energies" },
        { 0x0160, { 30 }, QuorvaPDecoder<DecodePhaseEnergyOld>, "per-phase energies" },
        { 0x0200, { 50 }, QuorvaPDecoder<DecodeTouEnergyOld>, "current-month TOU energies" },
        { 0x03A0, { 8 }, QuorvaPDecoder<DecodeDICounters>, "DI pulse counters" },
        { 0x03C0, { 13 }, QuorvaPDecoder<DecodeOutputOld>, "digital output settings" },
        { 0x03C0, { 14 }, QuorvaPDecoder<DecodeOutputOld>, "digital output settings and second-port baud rate" },
        { 0x03CD, { 3 }, QuorvaPDecoder<DecodeSecondPortOld>, "second port and alarm backlight" },
        { 0x03D0, { 2 }, QuorvaPDecoder<DecodeDITypesOld>, "DI types and DI pulse constant" },
        { 0x0400, { 6 }, QuorvaPDecoder<DecodeThdOld>, "total harmonic distortion" },
        { 0x0406, { 91 }, QuorvaPDecoder<DecodeVoltageSpectrum31>, "voltage spectra, orders 2-31", Fw201 },
        { 0x0406, { 73 }, QuorvaPDecoder<DecodeVoltageSpectrum25>, "voltage spectra, orders 2-25", Below201Model1 },
        { 0x0406, { 43 }, QuorvaPDecoder<DecodeVoltageSpectrum15>, "voltage spectra, orders 2-15", Below201OtherModel },
        { 0x0430, { 42 }, QuorvaPDecoder<DecodeCurrentSpectrum15>, "current spectra, orders 2-15" },
        { 0x044E, { 72 }, QuorvaPDecoder<DecodeCurrentSpectrum25>, "current spectra, orders 2-25" },
        { 0x0460, { 90 }, QuorvaPDecoder<DecodeCurrentSpectrum31>, "current spectra, orders 2-31" },
    };
    // TOU and holiday read-backs of both maps.
    const std::span<const TQuorvaPReplyRow> tou = QuorvaPTouReplyRows();
    // The rows are copied in, so one walk over the finished table also covers the TOU and holiday
    // read-backs.
    t.insert(t.end(), tou.begin(), tou.end());
    return t;
}

char Latin1(std::uint16_t byte)
{
    return static_cast<char>(byte & 0xFF);
}

} // namespace

TQuorvaPIdentification DecodeQuorvaPIdentification(std::span<const std::uint16_t> words)
{
    TQuorvaPIdentification id;
    QByteArray bytes;
    // Each register carries two characters, the high byte first, so the nine words of the reply
    // give a text of 18 characters.
    for (std::uint16_t word : words) {
        bytes.append(Latin1(word >> 8));
        bytes.append(Latin1(word));
    }
    id.Text = QString::fromLatin1(bytes);
    // The firmware is characters 8 to 11, which are the registers at index 4 and 5. The older
    // map's layouts are chosen by comparing firmware texts like this one with "2.01".
    id.Firmware = id.Text.mid(8, 4);
    id.DetectedModel = DetectQuorvaPModel(id.Text);
    return id;
}

int DetectQuorvaPModel(const QString& text)
{
    const QString code = text.left(2);
    // A text shorter than four characters gives a null QChar here, which numberedAs refuses, so
    // such a text can only match by its first two letters.
    const QChar fourth = text.size() > 3 ? text.at(3) : QChar();
    const bool numbered = code == QLatin1String("FP") || code == QLatin1String("FU");
    // For the codes FP and FU the letters do not settle the model and the fourth character does:
    // "FP-5" gives 2 and "FU-4" gives 1. The other codes ignore that character.
    auto numberedAs = [&](const char* digits) {
        return numbered && !fourth.isNull() && QByteArray(digits).contains(static_cast<char>(fourth.toLatin1()));
    };
    if (code == QLatin1String("FA") || code == QLatin1String("FB") || code == QLatin1String("FC") || numberedAs("123"))
        return 0;
    if (code == QLatin1String("FD") || numberedAs("4"))
        return 1;
    if (code == QLatin1String("FE") || numberedAs("5"))
        return 2;
    if (code == QLatin1String("FL") || numberedAs("6"))
        return 3;
    // Neither the letters nor the digit named a model. Callers have to treat -1 as unknown and not
    // as an index.
    return -1;
}

QString QuorvaPUnknownDeviceText(const QString& identificationText)
{
    // The text comes from the device, so its first four characters are made printable before they
    // are put into the message.
    const QString code = PrintableText(identificationText.left(4));
    return QString::fromLatin1(cstQuorvaP::UnknownDeviceType).replace(QLatin1String("%s"), code);
}

std::span<const TQuorvaPReplyRow> QuorvaPReplyTable()
{
    // The table is built on the first call and lives until the program ends, so the returned span
    // stays valid. Building it here rather than at start-up also means QuorvaPTouReplyRows() is
    // not called before it is needed.
    static const std::vector<TQuorvaPReplyRow> table = BuildTable();
    return table;
}
