/*
 * Turns register replies of a meter into its state record. DecodeRegisters wraps the words and the
 * state in a TReply and passes it to the dispatcher, which matches a row of Blocks by start
 * register and word count; the row's decoder then fills fields and outcome flags. The order of
 * replies matters: the identification sets the rated current the general block needs for the CT
 * ratio, and the general block sets the ratios that scale alarm targets and voltage limits. Texts
 * decoded earlier are not rescaled when the ratios change later.
 */
#include "glbQuorvaRDecode.h"

#include "glbFieldNone.h"
#include "glbReplyDispatch.h"
#include "glbTransformerRatio.h"

#include "FormatSettings.h"

namespace QuorvaR {

// Declared outside the unnamed namespace because the header names it in the type of ReplyTable. It
// holds references and a view of the caller's words, so it must not outlive the DecodeRegisters
// call that builds it.
struct TReply {
    TQuorvaRMeterState& State;
    std::span<const std::uint16_t> W;
    bool Network;
    TDecodeOutcome& Out;

    TQuorvaRSettings& S() { return State.Settings; }
    // The index is not checked here: a decoder relies on the word count in its table row, so
    // reading a further register means raising that count as well. The result is 0 to 65535, never
    // negative.
    int At(std::size_t k) const { return W[k]; }
    // A check box's register: the meter's word kept.
    TFlagWord Flag(std::size_t k) const { return TFlagWord(W[k]); }
    QString Text(std::size_t k) const { return QString::number(W[k]); }
    // Takes three consecutive words, so k + 2 must still lie inside the block.
    double Time(std::size_t k) const { return EncodeTimeValue(W[k], W[k + 1], W[k + 2]); }
    double Date(std::size_t k) const { return EncodeDateValue(W[k], W[k + 1], W[k + 2]); }
    // A meter without an assigned date reports 0, 0, 0: the zero date, not a broken reply.
    double DateOrZero(std::size_t k) const { return W[k] || W[k + 1] || W[k + 2] ? Date(k) : 0.0; }
};

namespace {

using Words = std::span<const std::uint16_t>;
using TDecodeContext = TReply;

// Unpacks two characters from each word, high byte first, so the 10 words give 20 characters. The
// fixed length is what makes the access to the fourth character below valid.
void DecodeIdentification(TDecodeContext& c)
{
    QString text;
    for (std::uint16_t word : c.W) {
        text += QChar(static_cast<char16_t>(word >> 8));
        text += QChar(static_cast<char16_t>(word & 0xFF));
    }
    const QString code = text.left(2);
    TQuorvaRMeterState& s = c.State;
    // Compared before the stored text is overwritten. The first answer has nothing to compare with
    // and does not count as another meter.
    c.Out.OtherMeter = !s.IdentificationText.isEmpty() && s.IdentificationText.left(7) != text.left(7);
    s.IdentificationText = text;
    s.IdentificationKnown = true;
    // The rating starts at 5.0 on each identification, so a 1.0 left by an earlier meter cannot
    // remain. It reaches the CT ratio when DecodeGeneral runs next.
    s.CurrentInputRating = 5.0;
    static const QStringList Codes
        = { QStringLiteral("BA"), QStringLiteral("BB"), QStringLiteral("BC"), QStringLiteral("BD") };
    // A listed code with '2' or '4' as its fourth character means a rating of 1.0; "BA" followed
    // by any character and then '1' stays at 5.0.
    if (Codes.contains(code) && (text.at(3) == QLatin1Char('2') || text.at(3) == QLatin1Char('4')))
        s.CurrentInputRating = 1.0;
    // A fitting code ends a mismatch period, and the caption is marked only if there was one.
    if (ModelCodeFits(s.ModelIndex, code)) {
        if (s.WrongDeviceType) {
            s.WrongDeviceType = false;
            s.CaptionDirty = true;
        }
        return;
    }
    // The mismatch is already known, so repeated identifications do not raise the message again.
    if (s.WrongDeviceType)
        return;
    s.WrongDeviceType = true;
    s.CaptionDirty = true;
    QString shown = text.left(4);
    shown.removeIf([](QChar ch) { return ch.unicode() < u' ' || ch.unicode() > u'~'; });
    c.Out.ShowUnknownType = true;
    c.Out.UnknownCode = shown;
}

void DecodeGeneral(TDecodeContext& c)
{
    TQuorvaRMeterState& s = c.State;
    s.RatiosKnown = true;
    // The primary is a 32-bit value in tenths, high word first: the words 1 and 34464 make 100000,
    // which is 10000.0.
    const std::uint32_t pt1 = static_cast<std::uint32_t>(c.At(5)) << 16 | static_cast<std::uint32_t>(c.At(6));
    const double ptSecondary = c.At(7) / 10.0;
    s.PtSecondary = ptSecondary;
    // MeterRatios takes the result even when it is unknown, so that set points can be refused,
    // while the ratios shown below are replaced only by known values.
    s.MeterRatios = RatiosOf(pt1 / 10.0, s.PtSecondary, c.At(8), s.CurrentInputRating);
    // The ratio shown keeps its value where none can be computed.
    if (TransformerRatio::Known(s.MeterRatios.PtRatio))
        s.PtRatio = s.MeterRatios.PtRatio;
    if (TransformerRatio::Known(s.MeterRatios.CtRatio))
        s.CtRatio = s.MeterRatios.CtRatio;
    // Leading zeros are lost in the register, so 42 becomes "0042" again.
    const QString password = c.Text(0).rightJustified(4, QLatin1Char('0'));
    s.DevicePassword = password;
    // Over the network the password read lives only in the gate, never in the settings.
    TQuorvaRGeneralFields& g = c.S().General;
    g.Password = c.Network ? QString() : password;
    g.Address = c.Text(1);
    g.Baudrate = c.Text(2);
    g.VoltageWiring = c.At(3);
    s.Wiring2LL = c.At(3) == 2;
    g.CurrentWiring = c.At(4);
    g.PT1 = FieldNone::Text(pt1, FormatFixed(pt1 / 10.0, 1));
    g.PT2 = FieldNone::Text(c.At(7), FormatFixed(ptSecondary, 1));
    g.CT1 = FieldNone::Text(c.At(8));
    g.BacklightTime = c.Text(18);
}

void DecodeDigitalIO(TDecodeContext& c)
{
    TQuorvaRDigitalIOFields& s = c.S().DigitalIO;
    s.DOType = c.At(0);
    s.DO1Output = c.At(1);
    s.DO2Output = c.At(2);
    // The register counts in steps of 20: a word of 5 is shown as 100.
    s.DOPulseWidth = FieldNone::Text(c.At(3) * 20);
    s.DOPulseConst = FieldNone::Text(c.At(4));
    s.RO1Output = c.At(5);
    s.RO1MomentaryOnTime = FieldNone::Text(c.At(6));
    s.RO2Output = c.At(7);
    s.RO2MomentaryOnTime = FieldNone::Text(c.At(8));
    s.ROType = c.At(21);
}

void DecodeDemand(TDecodeContext& c)
{
    TQuorvaRDemandFields& s = c.S().Demand;
    s.DemandPeriod = FieldNone::Text(c.At(0));
    // The method register holds one set bit, its position the method (past the page's buttons, held);
    // none is -1. Any other word (two bits set) is the meter's own, held as its negative so that it
    // goes back as it came: it is no method, and never taken for one.
    const int word = c.At(5);
    // A word of 4 ends as method 2, and a word of 3 matches no single bit and stays -3. The word 1
    // becomes method 0, so -1 is left to mean none.
    int method = word == 0 ? -1 : -word;
    for (int bit = 0; bit < 16; ++bit)
        if (word == 1 << bit)
            method = bit;
    s.DemandCalculationMethod = method;
    s.DemandSubperiod = FieldNone::Text(c.At(6));
}

void DecodeOther(TDecodeContext& c)
{
    c.S().Other.MaxMinStatisticMode = c.At(0);
}

void DecodeDirections(TDecodeContext& c)
{
    c.S().General.IaDirection = c.At(0);
    c.S().General.IbDirection = c.At(1);
    c.S().General.IcDirection = c.At(2);
}

// Fills the switches of the rules; their items, limits and delays come from DecodeAlarmRules. The
// two blocks write different members of the same rules, so they may arrive in either order.
void DecodeAlarmSwitches(TDecodeContext& c)
{
    TQuorvaRAlarmFields& s = c.S().Alarm;
    s.AlarmEnabled = c.Flag(0);
    // The order follows registers 2 to 6, one register for each output, and must change together
    // with them.
    static constexpr bool TQuorvaRAlarmRule::*Outputs[] = { &TQuorvaRAlarmRule::Enabled, &TQuorvaRAlarmRule::ToDO1,
        &TQuorvaRAlarmRule::ToDO2, &TQuorvaRAlarmRule::ToRO1, &TQuorvaRAlarmRule::ToRO2 };
    // Bit k of a register belongs to rule k: a word of 5 in register 3 sends the rules at index 0
    // and 2 to DO1 and clears that switch in the others.
    for (std::size_t k = 0; k < s.Rules.size(); ++k)
        for (std::size_t o = 0; o < 5; ++o)
            s.Rules[k].*Outputs[o] = (c.At(2 + o) >> k & 1) != 0;
    for (std::size_t k = 0; k < s.RulePairs.size(); ++k)
        s.RulePairs[k] = (c.At(7) >> k & 1) != 0;
}

void DecodeWaveformTriggers(TDecodeContext& c)
{
    std::array<int, 4>& triggers = c.S().Alarm.DITriggerWaveformCapture;
    // Each input has two bits, the lowest pair first, giving 0 to 3. The word 0xE4 yields 0, 1, 2
    // and 3 in turn.
    for (std::size_t d = 0; d < triggers.size(); ++d)
        triggers[d] = c.At(0) >> (2 * d) & 3;
}

void DecodeTrendInterval(TDecodeContext& c)
{
    c.State.TrendIntervalMinutes = c.At(0);
    c.S().Other.TrendRecordTimeInterval = FieldNone::Text(c.At(0));
}

void DecodeEnergy(TDecodeContext& c)
{
    TQuorvaREnergyFields& s = c.S().Energy;
    s.EnabledTOU = c.Flag(0);
    s.TOUMonthlyBalanceMode = c.At(3);
    s.TOUMonthlyBalanceAssignedDay = FieldNone::Text(c.At(4));
    s.TOUMonthlyBalanceAssignedTime = c.Time(5);
    s.EnergyFreezeMode = c.At(8);
    s.EnergyFreezeAssignedTime = c.Time(10);
    s.TOUClearMode = c.At(13);
    // The meter counts months from 1 and the field from 0, so a register of 0 becomes -1, no
    // month.
    s.TOUClearAssignedMonth = c.At(15) - 1;
    s.TOUClearAssignedDay = FieldNone::Text(c.At(16));
    s.TOUClearAssignedTime = c.Time(17);
}

void DecodeBacklight(TDecodeContext& c)
{
    c.S().Alarm.BacklightFlickerEnabled = c.Flag(0);
}

void DecodeEnergyModes(TDecodeContext& c)
{
    c.S().Energy.EnergyMode = c.At(0);
    c.S().Energy.PowerSCalculationMethod = c.At(1);
}

void DecodeDemandSync(TDecodeContext& c)
{
    c.S().Demand.DISyncDemandSelect = c.At(0);
    // Counted from 1 in the register and from 0 in the field; 0 becomes -1.
    c.S().Demand.DISyncDemandCondition = c.At(1) - 1;
}

// Serves the four season blocks, which share one layout. The season is 1 to 4 as the table passes
// it, and at() throws for a number the array does not hold.
void DecodeSeason(TDecodeContext& c, int season)
{
    TQuorvaRTouSeason& s = c.S().Tou.at(static_cast<std::size_t>(season - 1));
    s.Enabled = c.Flag(0);
    s.FromMonth = c.At(1) - 1;
    s.FromDay = FieldNone::Text(c.At(2));
    s.FromTime = c.Time(3);
    s.ToMonth = c.At(6) - 1;
    s.ToDay = FieldNone::Text(c.At(7));
    s.ToTime = c.Time(8);
    for (std::size_t k = 0; k < s.Sectors.size(); ++k) {
        // The season's own words fill 0 to 10 and each sector takes eight more, so sector 1 starts
        // at 19. In a block of 75 words the eighth sector starts at 67 and ends with its tariff in
        // word 74.
        const std::size_t b = 11 + 8 * k;
        TQuorvaRTouSector& sector = s.Sectors[k];
        sector.Enabled = c.Flag(b);
        sector.FromTime = c.Time(b + 1);
        sector.ToTime = c.Time(b + 4);
        sector.Tariff = c.At(b + 7);
    }
}

// Sixteen rules of five words fill the 80 words of the block.
void DecodeAlarmRules(TDecodeContext& c)
{
    std::array<TQuorvaRAlarmRule, 16>& rules = c.S().Alarm.Rules;
    for (std::size_t r = 0; r < rules.size(); ++r) {
        const std::size_t b = 5 * r;
        TQuorvaRAlarmRule& rule = rules[r];
        const int item = c.At(b);
        rule.Items = item;
        rule.Operator = c.At(b + 1) - 1;
        // The item chooses the scaling, so it has to be read first. The text uses the ratios shown
        // at this moment, which are 1.0 until a general block has supplied others.
        rule.TargetValue = FormatAlarmTargetText(c.State.Ratios(), item, c.At(b + 2));
        rule.Delay = FormatDelay(c.At(b + 3));
        rule.CaptureWaveform = c.Flag(b + 4);
    }
}

void DecodeVoltageEligibility(TDecodeContext& c)
{
    TQuorvaRVoltageEligibilityFields& s = c.S().VoltageEligibility;
    // The limits come first in the block and must end before word 6, which holds the clear mode.
    for (std::size_t k = 0; k < s.Limits.size(); ++k)
        s.Limits[k] = SettingTextVoltage(c.State.Ratios(), c.At(k));
    s.VoltageEligibilityClearMode = c.At(6);
    s.VoltageEligibilityClearAssignedDate = c.DateOrZero(8);
    s.VoltageEligibilityClearAssignedTime = c.Time(11);
    s.VoltageEligibilityFreezeMode = c.At(14);
    s.VoltageEligibilityFreezeAssignedDate = c.DateOrZero(16);
    s.VoltageEligibilityFreezeAssignedTime = c.Time(19);
}

// A logging block: its values go to a logging cycle, not to the form's fields.
void MarkLoggingBlock(TDecodeContext& c)
{
    c.Out.LoggingBlock = true;
}

// Every block the family decodes.
const TReplyRow<TDecodeContext> Blocks[] = {
    { 0x0400, { 10 }, DecodeIdentification, "identification" },
    { 0x1000, { 19 }, DecodeGeneral, "General settings, ratios and password" },
    { 0x1009, { 22 }, DecodeDigitalIO, "digital I/O settings" },
    { 0x1013, { 7 }, DecodeDemand, "demand settings" },
    { 0x1015, { 1 }, DecodeOther, "other settings" },
    { 0x101A, { 3 }, DecodeDirections, "current directions" },
    { 0x101D, { 8 }, DecodeAlarmSwitches, "alarm switches" },
    { 0x1025, { 1 }, DecodeWaveformTriggers, "waveform triggers" },
    { 0x1027, { 2 }, DecodeTrendInterval, "trend interval" },
    { 0x1028, { 20 }, DecodeEnergy, "energy settings" },
    { 0x103D, { 1 }, DecodeBacklight, "backlight time" },
    { 0x103E, { 2 }, DecodeEnergyModes, "energy modes" },
    { 0x1040, { 2 }, DecodeDemandSync, "demand synchronisation" },
    { 0x1086, { 75 }, [](TDecodeContext& c) { DecodeSeason(c, 1); }, "TOU season 1" },
    { 0x10D1, { 76 }, [](TDecodeContext& c) { DecodeSeason(c, 2); }, "TOU season 2" },
    { 0x111C, { 75 }, [](TDecodeContext& c) { DecodeSeason(c, 3); }, "TOU season 3" },
    { 0x1167, { 76 }, [](TDecodeContext& c) { DecodeSeason(c, 4); }, "TOU season 4" },
    { 0x14F0, { 80 }, DecodeAlarmRules, "alarm rules" },
    { 0x32A8, { 22 }, DecodeVoltageEligibility, "voltage eligibility" },
    // Logging blocks.
    { 0x11B2, { 18 }, MarkLoggingBlock, "energy values" },
    { 0x4000, { 66 }, MarkLoggingBlock, "real-time values" },
    { 0x4042, { 8 }, MarkLoggingBlock, "THD" },
    { 0x404A, { 102 }, MarkLoggingBlock, "voltage spectra" },
    { 0x40B0, { 99 }, MarkLoggingBlock, "current spectra" },
    { 0x4124, { 108 }, MarkLoggingBlock, "phase demands" },
    { 0x4190, { 86 }, MarkLoggingBlock, "total demands" },
};

} // namespace

std::span<const TReplyRow<TReply>> ReplyTable()
{
    return Blocks;
}

// An index outside 1 to 4 fits nothing. Index 4 accepts only "BD", while 1 to 3 also accept their
// own code.
bool ModelCodeFits(int modelIndex, const QString& code)
{
    if (code == QLatin1String("BD"))
        return modelIndex >= 1 && modelIndex <= 4;
    // Indexed by the model number itself, so entry 0 is a filler; the range test in the return
    // runs before the array is read.
    static const char* const Own[5] = { "", "BA", "BB", "BC", "" };
    return modelIndex >= 1 && modelIndex <= 3 && code == QLatin1String(Own[modelIndex]);
}

TDecodeOutcome DecodeRegisters(
    TQuorvaRMeterState& state, std::uint16_t start, std::span<const std::uint16_t> words, bool networkConnection)
{
    TDecodeOutcome out;
    TDecodeContext context { state, words, networkConnection, out };
    // The outcome is filled through the reference in the context while the decoder runs, so it has
    // to be declared before the context.
    const TReplyDispatchResult result = DispatchReply(Blocks, context, start, static_cast<int>(words.size()));
    out.Decoded = result.Outcome == TReplyOutcome::Decoded || result.Outcome == TReplyOutcome::DecodeFailed;
    // An exception from a decoder is passed on to the caller, who then receives no outcome.
    if (result.Failure)
        std::rethrow_exception(result.Failure);
    return out;
}

std::vector<int> ReplyTableCounts(std::uint16_t start)
{
    return BlockCounts<TDecodeContext>(Blocks, start);
}

} // namespace QuorvaR
