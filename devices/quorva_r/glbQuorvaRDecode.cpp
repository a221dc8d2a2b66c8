#include "glbQuorvaRDecode.h"

#include "glbFieldNone.h"
#include "glbReplyDispatch.h"
#include "glbTransformerRatio.h"

#include "FormatSettings.h"

namespace QuorvaR {

namespace {

using Words = std::span<const std::uint16_t>;

struct TDecodeContext {
    TQuorvaRMeterState& State;
    Words W;
    bool Network;
    TDecodeOutcome& Out;

    TQuorvaRSettings& S() { return State.Settings; }
    int At(std::size_t k) const { return W[k]; }
    QString Text(std::size_t k) const { return QString::number(W[k]); }
    double Time(std::size_t k) const { return EncodeTimeValue(W[k], W[k + 1], W[k + 2]); }
    double Date(std::size_t k) const { return EncodeDateValue(W[k], W[k + 1], W[k + 2]); }
    // A meter without an assigned date reports 0, 0, 0: the zero date, not a broken reply.
    double DateOrZero(std::size_t k) const { return W[k] || W[k + 1] || W[k + 2] ? Date(k) : 0.0; }
};

void DecodeIdentification(TDecodeContext& c)
{
    QString text;
    for (std::uint16_t word : c.W) {
        text += QChar(static_cast<char16_t>(word >> 8));
        text += QChar(static_cast<char16_t>(word & 0xFF));
    }
    const QString code = text.left(2);
    TQuorvaRMeterState& s = c.State;
    c.Out.OtherMeter = !s.IdentificationText.isEmpty() && s.IdentificationText.left(7) != text.left(7);
    s.IdentificationText = text;
    s.IdentificationKnown = true;
    s.CurrentInputRating = 5.0;
    static const QStringList Codes
        = { QStringLiteral("BA"), QStringLiteral("BB"), QStringLiteral("BC"), QStringLiteral("BD") };
    if (Codes.contains(code) && (text.at(3) == QLatin1Char('2') || text.at(3) == QLatin1Char('4')))
        s.CurrentInputRating = 1.0;
    if (ModelCodeFits(s.ModelIndex, code)) {
        if (s.WrongDeviceType) {
            s.WrongDeviceType = false;
            s.CaptionDirty = true;
        }
        return;
    }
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
    const std::uint32_t pt1 = static_cast<std::uint32_t>(c.At(5)) << 16 | static_cast<std::uint32_t>(c.At(6));
    const double ptSecondary = c.At(7) / 10.0;
    s.PtSecondary = ptSecondary;
    s.MeterRatios = RatiosOf(pt1 / 10.0, s.PtSecondary, c.At(8), s.CurrentInputRating);
    // The ratio shown keeps its value where none can be computed.
    if (TransformerRatio::Known(s.MeterRatios.PtRatio))
        s.PtRatio = s.MeterRatios.PtRatio;
    if (TransformerRatio::Known(s.MeterRatios.CtRatio))
        s.CtRatio = s.MeterRatios.CtRatio;
    const QString password = c.Text(0).rightJustified(4, QLatin1Char('0'));
    s.DevicePassword = password;
    // Over the network the password read lives only in the gate, never in the settings.
    c.S().SetText(QStringLiteral("Password"), c.Network ? QString() : password);
    c.S().SetText(QStringLiteral("Address"), c.Text(1));
    c.S().SetText(QStringLiteral("Baudrate"), c.Text(2));
    c.S().SetInteger(QStringLiteral("VoltageWiring"), c.At(3));
    s.Wiring2LL = c.At(3) == 2;
    c.S().SetInteger(QStringLiteral("CurrentWiring"), c.At(4));
    c.S().SetText(QStringLiteral("PT1"), FieldNone::Text(pt1, FormatFixed(pt1 / 10.0, 1)));
    c.S().SetText(QStringLiteral("PT2"), FieldNone::Text(c.At(7), FormatFixed(ptSecondary, 1)));
    c.S().SetText(QStringLiteral("CT1"), FieldNone::Text(c.At(8)));
    c.S().SetText(QStringLiteral("BacklightTime"), c.Text(18));
}

void DecodeDigitalIO(TDecodeContext& c)
{
    TQuorvaRSettings& s = c.S();
    s.SetInteger(QStringLiteral("DOType"), c.At(0));
    s.SetInteger(QStringLiteral("DO1Output"), c.At(1));
    s.SetInteger(QStringLiteral("DO2Output"), c.At(2));
    s.SetText(QStringLiteral("DOPulseWidth"), FieldNone::Text(c.At(3) * 20));
    s.SetText(QStringLiteral("DOPulseConst"), FieldNone::Text(c.At(4)));
    s.SetInteger(QStringLiteral("RO1Output"), c.At(5));
    s.SetText(QStringLiteral("RO1MomentaryOnTime"), FieldNone::Text(c.At(6)));
    s.SetInteger(QStringLiteral("RO2Output"), c.At(7));
    s.SetText(QStringLiteral("RO2MomentaryOnTime"), FieldNone::Text(c.At(8)));
    s.SetInteger(QStringLiteral("ROType"), c.At(21));
}

void DecodeDemand(TDecodeContext& c)
{
    TQuorvaRSettings& s = c.S();
    s.SetText(QStringLiteral("DemandPeriod"), FieldNone::Text(c.At(0)));
    // The method register holds one set bit, its position the method (past the page's buttons, held);
    // none is -1. Any other word (two bits set) is the meter's own, held as its negative so that it
    // goes back as it came: it is no method, and never taken for one.
    const int word = c.At(5);
    int method = word == 0 ? -1 : -word;
    for (int bit = 0; bit < 16; ++bit)
        if (word == 1 << bit)
            method = bit;
    s.SetInteger(QStringLiteral("DemandCalculationMethod"), method);
    s.SetText(QStringLiteral("DemandSubperiod"), FieldNone::Text(c.At(6)));
}

void DecodeOther(TDecodeContext& c)
{
    c.S().SetInteger(QStringLiteral("MaxMinStatisticMode"), c.At(0));
}

void DecodeDirections(TDecodeContext& c)
{
    c.S().SetInteger(QStringLiteral("IaDirection"), c.At(0));
    c.S().SetInteger(QStringLiteral("IbDirection"), c.At(1));
    c.S().SetInteger(QStringLiteral("IcDirection"), c.At(2));
}

void DecodeAlarmSwitches(TDecodeContext& c)
{
    TQuorvaRSettings& s = c.S();
    s.SetFlag(QStringLiteral("AlarmEnabled"), c.At(0) == 1);
    static const char* const Outputs[] = { "Enabled", "ToDO1", "ToDO2", "ToRO1", "ToRO2" };
    for (int k = 0; k < 16; ++k) {
        const QString rule = QStringLiteral("AlarmRule%1").arg(k + 1);
        for (std::size_t o = 0; o < 5; ++o)
            s.SetFlag(rule + QLatin1String(Outputs[o]), (c.At(2 + o) >> k & 1) != 0);
    }
    for (int k = 0; k < 8; ++k)
        s.SetFlag(QStringLiteral("AlarmRule%1And%2").arg(2 * k + 1).arg(2 * k + 2), (c.At(7) >> k & 1) != 0);
}

void DecodeWaveformTriggers(TDecodeContext& c)
{
    for (int d = 0; d < 4; ++d)
        c.S().SetInteger(QStringLiteral("DI%1TriggerWaveformCapture").arg(d + 1), c.At(0) >> (2 * d) & 3);
}

void DecodeTrendInterval(TDecodeContext& c)
{
    c.State.TrendIntervalMinutes = c.At(0);
    c.S().SetText(QStringLiteral("TrendRecordTimeInterval"), FieldNone::Text(c.At(0)));
}

void DecodeEnergy(TDecodeContext& c)
{
    TQuorvaRSettings& s = c.S();
    s.SetFlag(QStringLiteral("EnabledTOU"), c.At(0) == 1);
    s.SetInteger(QStringLiteral("TOUMonthlyBalanceMode"), c.At(3));
    s.SetText(QStringLiteral("TOUMonthlyBalanceAssignedDay"), FieldNone::Text(c.At(4)));
    s.SetDateTime(QStringLiteral("TOUMonthlyBalanceAssignedTime"), c.Time(5));
    s.SetInteger(QStringLiteral("EnergyFreezeMode"), c.At(8));
    s.SetDateTime(QStringLiteral("EnergyFreezeAssignedTime"), c.Time(10));
    s.SetInteger(QStringLiteral("TOUClearMode"), c.At(13));
    s.SetInteger(QStringLiteral("TOUClearAssignedMonth"), c.At(15) - 1);
    s.SetText(QStringLiteral("TOUClearAssignedDay"), FieldNone::Text(c.At(16)));
    s.SetDateTime(QStringLiteral("TOUClearAssignedTime"), c.Time(17));
}

void DecodeBacklight(TDecodeContext& c)
{
    c.S().SetFlag(QStringLiteral("BacklightFlickerEnabled"), c.At(0) == 1);
}

void DecodeEnergyModes(TDecodeContext& c)
{
    c.S().SetInteger(QStringLiteral("EnergyMode"), c.At(0));
    c.S().SetInteger(QStringLiteral("PowerSCalculationMethod"), c.At(1));
}

void DecodeDemandSync(TDecodeContext& c)
{
    c.S().SetInteger(QStringLiteral("DISyncDemandSelect"), c.At(0));
    c.S().SetInteger(QStringLiteral("DISyncDemandCondition"), c.At(1) - 1);
}

void DecodeSeason(TDecodeContext& c, int season)
{
    TQuorvaRSettings& s = c.S();
    const QString p = QStringLiteral("TOUSeason%1").arg(season);
    s.SetFlag(p + QStringLiteral("Enabled"), c.At(0) == 1);
    s.SetInteger(p + QStringLiteral("FromMonth"), c.At(1) - 1);
    s.SetText(p + QStringLiteral("FromDay"), FieldNone::Text(c.At(2)));
    s.SetDateTime(p + QStringLiteral("FromTime"), c.Time(3));
    s.SetInteger(p + QStringLiteral("ToMonth"), c.At(6) - 1);
    s.SetText(p + QStringLiteral("ToDay"), FieldNone::Text(c.At(7)));
    s.SetDateTime(p + QStringLiteral("ToTime"), c.Time(8));
    for (int k = 1; k <= 8; ++k) {
        const std::size_t b = 11 + 8 * static_cast<std::size_t>(k - 1);
        const QString sector = p + QStringLiteral("Sector%1").arg(k);
        s.SetFlag(sector + QStringLiteral("Enabled"), c.At(b) == 1);
        s.SetDateTime(sector + QStringLiteral("FromTime"), c.Time(b + 1));
        s.SetDateTime(sector + QStringLiteral("ToTime"), c.Time(b + 4));
        s.SetInteger(sector + QStringLiteral("Tariff"), c.At(b + 7));
    }
}

void DecodeAlarmRules(TDecodeContext& c)
{
    TQuorvaRSettings& s = c.S();
    for (int r = 1; r <= 16; ++r) {
        const std::size_t b = 5 * static_cast<std::size_t>(r - 1);
        const QString rule = QStringLiteral("AlarmRule%1").arg(r);
        const int item = c.At(b);
        s.SetInteger(rule + QStringLiteral("Items"), item);
        s.SetInteger(rule + QStringLiteral("Operator"), c.At(b + 1) - 1);
        s.SetText(rule + QStringLiteral("TargetValue"), FormatAlarmTargetText(c.State.Ratios(), item, c.At(b + 2)));
        s.SetText(rule + QStringLiteral("Delay"), FormatDelay(c.At(b + 3)));
        s.SetFlag(rule + QStringLiteral("CaptureWaveform"), c.At(b + 4) == 1);
    }
}

void DecodeVoltageEligibility(TDecodeContext& c)
{
    TQuorvaRSettings& s = c.S();
    static const char* const Limits[] = { "UaEligibleUpperLimit", "UaEligibleLowerLimit", "UbEligibleUpperLimit",
        "UbEligibleLowerLimit", "UcEligibleUpperLimit", "UcEligibleLowerLimit" };
    for (std::size_t k = 0; k < 6; ++k)
        s.SetText(QLatin1String(Limits[k]), SettingTextVoltage(c.State.Ratios(), c.At(k)));
    s.SetInteger(QStringLiteral("VoltageEligibilityClearMode"), c.At(6));
    s.SetDateTime(QStringLiteral("VoltageEligibilityClearAssignedDate"), c.DateOrZero(8));
    s.SetDateTime(QStringLiteral("VoltageEligibilityClearAssignedTime"), c.Time(11));
    s.SetInteger(QStringLiteral("VoltageEligibilityFreezeMode"), c.At(14));
    s.SetDateTime(QStringLiteral("VoltageEligibilityFreezeAssignedDate"), c.DateOrZero(16));
    s.SetDateTime(QStringLiteral("VoltageEligibilityFreezeAssignedTime"), c.Time(19));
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

bool ModelCodeFits(int modelIndex, const QString& code)
{
    if (code == QLatin1String("BD"))
        return modelIndex >= 1 && modelIndex <= 4;
    static const char* const Own[5] = { "", "BA", "BB", "BC", "" };
    return modelIndex >= 1 && modelIndex <= 3 && code == QLatin1String(Own[modelIndex]);
}

TDecodeOutcome DecodeRegisters(
    TQuorvaRMeterState& state, std::uint16_t start, std::span<const std::uint16_t> words, bool networkConnection)
{
    TDecodeOutcome out;
    TDecodeContext context { state, words, networkConnection, out };
    const TReplyDispatchResult result = DispatchReply(Blocks, context, start, static_cast<int>(words.size()));
    out.Decoded = result.Outcome == TReplyOutcome::Decoded || result.Outcome == TReplyOutcome::DecodeFailed;
    if (result.Failure)
        std::rethrow_exception(result.Failure);
    return out;
}

std::vector<int> ReplyTableCounts(std::uint16_t start)
{
    return BlockCounts<TDecodeContext>(Blocks, start);
}

} // namespace QuorvaR
