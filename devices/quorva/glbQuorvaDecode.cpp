/*
 * Turns the meter's register blocks into settings, ratios and logged values. One table pairs each
 * block's start address and word count with its decoder, and BlockCount answers from the same
 * table. Settings decoders write into the form's fields; log decoders fill only the groups the
 * open cycle logs and mark them as they arrive. The password and the identification are left in
 * the reply for the caller to apply. Alarm targets are formatted with the ratios an earlier
 * general block left in the fields.
 */
#include "glbQuorvaDecode.h"

#include "cstQuorva.h"
#include "glbFieldNone.h"
#include "glbMain.h"
#include "glbTransformerRatio.h"

#include <cmath>
#include <span>

namespace Quorva {

namespace {

// One logged value: the slot of the group's array and the word of the block.
struct TLogged {
    // Slot and word need not agree: in the real-time table slot 28 takes word 0, the frequency,
    // and slot 29 takes word 13, a current.
    int Slot;
    int Word;
    TWordFormat Fmt;
};

using F = TWordFormat;
// Block 0x0130: real-time in the order of the other families' logs, then the demands.
const TLogged RealTimeLog[] = {
    { 0, 1, F::Voltage },
    { 1, 2, F::Voltage },
    { 2, 3, F::Voltage },
    { 3, 4, F::Voltage },
    { 4, 5, F::Voltage },
    { 5, 6, F::Voltage },
    { 6, 7, F::Voltage },
    { 7, 8, F::Voltage },
    { 8, 9, F::Current },
    { 9, 10, F::Current },
    { 10, 11, F::Current },
    { 11, 12, F::Current },
    { 12, 14, F::ActivePower },
    { 13, 15, F::ActivePower },
    { 14, 16, F::ActivePower },
    { 15, 17, F::ActivePower },
    { 16, 18, F::ReactivePower },
    { 17, 19, F::ReactivePower },
    { 18, 20, F::ReactivePower },
    { 19, 21, F::ReactivePower },
    { 20, 22, F::ApparentPower },
    { 21, 23, F::ApparentPower },
    { 22, 24, F::ApparentPower },
    { 23, 25, F::ApparentPower },
    { 24, 26, F::PowerFactor },
    { 25, 27, F::PowerFactor },
    { 26, 28, F::PowerFactor },
    { 27, 29, F::PowerFactor },
    { 28, 0, F::Frequency },
    { 29, 13, F::Current },
    { 30, 30, F::Percent },
    { 31, 31, F::Percent },
};
// Taken from the same 36-word block as the real-time values, of which these are the last three
// words.
const TLogged DemandLog[] = {
    { 0, 33, F::ActivePower },
    { 1, 34, F::ReactivePower },
    { 2, 35, F::ApparentPower },
};
// These fill slots 0 to 7 of the Thd array; the voltage table takes 8 to 19 and the current table
// 20 to 28, so three blocks share one array without overlap.
const TLogged ThdTotalsLog[] = {
    { 0, 0, F::PercentHundredths },
    { 1, 1, F::PercentHundredths },
    { 2, 2, F::PercentHundredths },
    { 3, 3, F::PercentHundredths },
    { 4, 4, F::PercentHundredths },
    { 5, 5, F::PercentHundredths },
    { 6, 6, F::PercentHundredths },
    { 7, 7, F::PercentHundredths },
};
// Block 0x0170: odd THD, even THD, THFF, crest factor per voltage phase.
const TLogged VoltageThdLog[] = {
    { 8, 30, F::PercentHundredths },
    { 9, 31, F::PercentHundredths },
    { 10, 33, F::PercentHundredths },
    { 11, 32, F::Thousandths },
    { 12, 64, F::PercentHundredths },
    { 13, 65, F::PercentHundredths },
    { 14, 67, F::PercentHundredths },
    { 15, 66, F::Thousandths },
    { 16, 98, F::PercentHundredths },
    { 17, 99, F::PercentHundredths },
    { 18, 101, F::PercentHundredths },
    { 19, 100, F::Thousandths },
};
// Block 0x01D6: odd THD, even THD, K factor per current phase.
const TLogged CurrentThdLog[] = {
    { 20, 30, F::PercentHundredths },
    { 21, 31, F::PercentHundredths },
    { 22, 32, F::Tenths },
    { 23, 63, F::PercentHundredths },
    { 24, 64, F::PercentHundredths },
    { 25, 65, F::Tenths },
    { 26, 96, F::PercentHundredths },
    { 27, 97, F::PercentHundredths },
    { 28, 98, F::Tenths },
};

// Each word is formatted as display text and parsed back, so the log carries the rounding of that
// text. A row whose slot or word lies outside its list is skipped and leaves the target as it was.
void Log(std::span<const TLogged> rows, const QList<std::uint16_t>& words, const TRatios& r, QList<double>& target)
{
    for (const TLogged& row : rows)
        if (row.Slot < target.size() && row.Word < words.size())
            target[row.Slot] = LoggedValue(FormatWord(row.Fmt, r, words[row.Word]));
}

// The 30 harmonics of three phases, each phase `stride` words apart.
void LogSpectrum(const QList<std::uint16_t>& words, int stride, QList<double>& target)
{
    for (int phase = 0; phase < 3; ++phase)
        for (int h = 0; h < 30; ++h) {
            // With a stride of 34, phase 1 and h 2 give slot 32 and word 36; a word of 1234 is
            // stored as 12.34.
            const int slot = 30 * phase + h;
            const int word = stride * phase + h;
            if (slot < target.size() && word < words.size())
                target[slot] = words[word] / 100.0;
        }
}

QString Number(std::uint16_t value)
{
    return QString::number(value);
}

} // namespace

// Reads one character from the low byte of each word. "0102AA02" gives firmware "0102", model code
// "AA", so model 1, and the final "2" selects a 1 A secondary. Fewer than eight words give a
// shorter text, and an unlisted code leaves DetectedModel at its initial value.
TIdentification ParseIdentification(const QList<std::uint16_t>& words)
{
    TIdentification id;
    for (int k = 0; k < 8 && k < words.size(); ++k)
        id.Text += QChar(static_cast<char16_t>(words[k] & 0xFF));
    id.Firmware = id.Text.left(4);
    id.ModelCode = id.Text.mid(4, 2);
    if (id.ModelCode == QLatin1String("AB") || id.ModelCode == QLatin1String("AD"))
        id.DetectedModel = 0;
    else if (id.ModelCode == QLatin1String("AA") || id.ModelCode == QLatin1String("AC"))
        id.DetectedModel = 1;
    // The condition groups as (known model and "2"), so an unknown model or any other rating
    // character gets 5 A.
    id.CtSecondary = id.DetectedModel >= 0 && id.Text.mid(7, 1) == QLatin1String("2") ? 1.0 : 5.0;
    return id;
}

QString PrintableCode(const QString& text)
{
    return PrintableText(text.mid(4, 4));
}

// A code outside the table gives the Unknown text. "AC" with rating "2" becomes "Quorva-S-G 1A"; a
// rating other than 1 or 2 adds nothing to the name.
QString ModelNameOfCode(const QString& identification)
{
    static const char* const Codes[][2]
        = { { "AA", "Quorva-S" }, { "AB", "Quorva" }, { "AC", "Quorva-S-G" }, { "AD", "Quorva-G" } };
    const QString code = identification.mid(4, 2);
    for (const auto& row : Codes)
        if (code == QLatin1String(row[0])) {
            QString name = QString::fromLatin1(row[1]);
            const QString rating = identification.mid(7, 1);
            if (rating == QLatin1String("1"))
                name += QStringLiteral(" 5A");
            else if (rating == QLatin1String("2"))
                name += QStringLiteral(" 1A");
            return name;
        }
    return QString::fromLatin1(cstQuorva::Unknown);
}

void DecodeGeneralBlock(TQuorvaFields& f, const QList<std::uint16_t>& w, bool network, QString& devicePassword)
{
    // A block of another length changes no field at all.
    if (w.size() != 19)
        return;
    // The PT primary spans two words, high word first: 0x0001 and 0x86A0 make 100000. The high
    // word is widened to unsigned before the shift, so its top bit is not shifted into a signed
    // int.
    const auto pt1 = static_cast<std::int32_t>(static_cast<std::uint32_t>(w[5]) << 16 | w[6]);
    f.PtSecondary = w[7];
    // The CT secondary is not in this block; it comes from the identification.
    f.MeterRatios = RatiosOf(pt1, f.PtSecondary, w[8], f.CtSecondary);
    // The ratio shown keeps its value where none can be computed.
    if (TransformerRatio::Known(f.MeterRatios.PtRatio))
        f.PtRatio = f.MeterRatios.PtRatio;
    if (TransformerRatio::Known(f.MeterRatios.CtRatio))
        f.CtRatio = f.MeterRatios.CtRatio;

    TQuorvaGeneralSettings& g = f.GeneralSettings;
    // Padded to four digits, so 7 becomes "0007".
    g.Password = Number(w[0]).rightJustified(4, QLatin1Char('0'));
    // Copied out before the field is cleared below, because on a network connection the copy is
    // what the General writes use.
    devicePassword = g.Password;
    if (network)
        g.Password.clear();
    g.Address = Number(w[1]);
    g.Baudrate = Number(w[2]);
    g.VoltageWiring = w[3];
    f.LineToLineWiring = w[3] == 2;
    g.CurrentWiring = w[4];
    g.PT1 = FieldNone::Text(pt1);
    g.PT2 = FieldNone::Text(w[7]);
    g.CT1 = FieldNone::Text(w[8]);
    g.DOWorking = w[9];
    g.DO1Output = w[10];
    g.DO2Output = w[11];
    // The register counts in steps of 20, so a word of 5 is shown as 100. The product is an int
    // and cannot wrap at 16 bits.
    g.PulseWidth = FieldNone::Text(w[12] * 20);
    g.PulseConst = FieldNone::Text(w[13]);
    g.RO1Output = w[14];
    g.RO1OnTime = FieldNone::Text(w[15]);
    g.RO2Output = w[16];
    g.RO2OnTime = FieldNone::Text(w[17]);
    g.BacklightTime = Number(w[18]);
}

void DecodeDemandInterval(TQuorvaFields& f, const QList<std::uint16_t>& words)
{
    if (words.size() == 1)
        f.GeneralSettings.DemandWndInterval = FieldNone::Text(words[0]);
}

void DecodeAlarmBlock(TQuorvaFields& f, const QList<std::uint16_t>& w)
{
    // 31 words are 4 leading words plus 9 rules of 3.
    if (w.size() != 31)
        return;
    TQuorvaAlarmSettings& a = f.AlarmSettings;
    a.AlarmDelay = w[1];
    // The ratios shown, which keep their last computable value.
    const TRatios ratios { f.PtRatio, f.CtRatio };
    for (int n = 0; n < 9; ++n) {
        TQuorvaAlarmRule& rule = a.Rules[static_cast<std::size_t>(n)];
        // Words 0, 2 and 3 are bit masks with bit n for rule n, while the rule's own words start
        // at 4 + 3n. Rule 2 uses bit 2 and words 10 to 12; rule 8 ends at word 30, the last of the
        // block.
        rule.Enabled = (w[0] >> n & 1) != 0;
        rule.ToDO1 = (w[2] >> n & 1) != 0;
        rule.ToDO2 = (w[3] >> n & 1) != 0;
        rule.Items = w[4 + 3 * n];
        rule.Operator = w[5 + 3 * n];
        rule.TargetValue = FormatAlarmTarget(ratios, rule.Items, w[6 + 3 * n]);
    }
}

// Text that is not a number gives NaN, which keeps it apart from a measured zero.
double LoggedValue(const QString& text)
{
    double value = 0;
    return TryParseFloatWithUnit(text, value) ? value : std::nan("");
}

namespace {

// The logging blocks: the values of the items the open cycle logs.
void DecodeMeteringLog(TReply& reply)
{
    const TReplyCycle& c = reply.Cycle;
    const TRatios r = reply.Ratios();
    // One block serves two log groups; each is decoded and marked only if the cycle logs it.
    if (c.Logs(liRealTime)) {
        Log(RealTimeLog, reply.Words, r, c.Values->RealTime);
        c.Mark(lgRealTime);
    }
    if (c.Logs(liDemand)) {
        Log(DemandLog, reply.Words, r, c.Values->Demand);
        c.Mark(lgDemand);
    }
}

void DecodeEnergyLog(TReply& reply)
{
    const TReplyCycle& c = reply.Cycle;
    if (!c.Logs(liEnergy))
        return;
    QList<double>& energy = c.Values->Energy;
    for (int k = 0; k < 8 && k < energy.size(); ++k) {
        // Ep_imp, Ep_exp, Eq_imp, Eq_exp, Ep_total, Ep_net, Eq_total, Eq_net.
        const bool active = k == 0 || k == 1 || k == 4 || k == 5;
        // Every energy takes two words, high word first: k = 5 reads words 10 and 11, and k = 7
        // ends at word 15 of 16.
        const std::uint16_t high = reply.Words[2 * k];
        const std::uint16_t low = reply.Words[2 * k + 1];
        energy[k] = LoggedValue(active ? FormatActiveEnergy(high, low) : FormatReactiveEnergy(high, low));
    }
    c.Mark(lgEnergy);
}

void DecodeThdLog(TReply& reply)
{
    const TReplyCycle& c = reply.Cycle;
    if (c.Logs(liThd)) {
        Log(ThdTotalsLog, reply.Words, reply.Ratios(), c.Values->Thd);
        c.Mark(lgThd);
    }
}

void DecodeVoltageSpectrumLog(TReply& reply)
{
    const TReplyCycle& c = reply.Cycle;
    if (c.Logs(liHarmonics)) {
        // Each phase holds 30 harmonics and 4 further figures, hence 34 words, and three phases
        // fill the 102-word block.
        LogSpectrum(reply.Words, 34, c.Values->VoltageHarmonics);
        c.Mark(lgVhs);
    }
    // These rows read the figures behind each phase's harmonics, for the second phase words 64 to
    // 67. The THD group is not marked here; the decoder of the totals block does that.
    if (c.Logs(liThd))
        Log(VoltageThdLog, reply.Words, reply.Ratios(), c.Values->Thd);
}

void DecodeCurrentSpectrumLog(TReply& reply)
{
    const TReplyCycle& c = reply.Cycle;
    if (c.Logs(liHarmonics)) {
        // A current phase has 3 further figures instead of 4, so the stride is 33 and the block 99
        // words.
        LogSpectrum(reply.Words, 33, c.Values->CurrentHarmonics);
        c.Mark(lgIhs);
    }
    if (c.Logs(liThd))
        Log(CurrentThdLog, reply.Words, reply.Ratios(), c.Values->Thd);
}

void DecodeGeneral(TReply& reply)
{
    QString password;
    DecodeGeneralBlock(reply.Fields, reply.Words, reply.Network, password);
    // Handed back in the reply, as the form stores it outside the decoded fields.
    reply.DevicePassword = password;
}

void DecodeDemand(TReply& reply)
{
    DecodeDemandInterval(reply.Fields, reply.Words);
}

void DecodeAlarms(TReply& reply)
{
    DecodeAlarmBlock(reply.Fields, reply.Words);
}

void DecodeIdentification(TReply& reply)
{
    // Only parsed here: the form must compare it with the previous identification before storing
    // it.
    reply.Identification = ParseIdentification(reply.Words);
}

// A block only its page shows: the form keeps nothing of it.
void ShownByItsPage(TReply&) { }

} // namespace

// Blocks that only a page shows still need a row, because the window drops any reply whose word
// count differs from the one listed here. The rows are static, so the returned span stays valid.
std::span<const TReplyRow<TReply>> ReplyTable()
{
    static const TReplyRow<TReply> Rows[] = {
        { 0x0100, { 19 }, DecodeGeneral, "General settings, ratios and password" },
        { 0x0113, { 1 }, DecodeDemand, "demand interval" },
        { 0x0130, { 36 }, DecodeMeteringLog, "real-time metering and demand" },
        { 0x0156, { 16 }, DecodeEnergyLog, "energy" },
        { 0x0168, { 8 }, DecodeThdLog, "total harmonic distortion" },
        { 0x0170, { 102 }, DecodeVoltageSpectrumLog, "voltage spectra" },
        { 0x01D6, { 99 }, DecodeCurrentSpectrumLog, "current spectra" },
        { 0x0239, { 120 }, ShownByItsPage, "maximum and minimum values, first part" },
        { 0x02B0, { 119 }, ShownByItsPage, "maximum and minimum values, second part" },
        { 0x032A, { 6 }, ShownByItsPage, "meter clock" },
        { 0x0330, { 31 }, DecodeAlarms, "alarm settings" },
        { 0x0354, { 73 }, ShownByItsPage, "alarm log" },
        { 0x039D, { 8 }, ShownByItsPage, "phase angles" },
        { 0x0510, { 9 }, DecodeIdentification, "identification" },
        { 0x052D, { 3 }, ShownByItsPage, "nominal frequency" },
    };
    return Rows;
}

// Matches exact start addresses only: 0x0100 gives 19, while 0x0101, inside the same block, gives
// 0. Each row lists a single count, so the first is the whole answer.
int BlockCount(std::uint16_t start)
{
    for (const TReplyRow<TReply>& row : ReplyTable())
        if (row.Start == start)
            return row.Counts[0];
    return 0;
}

} // namespace Quorva
