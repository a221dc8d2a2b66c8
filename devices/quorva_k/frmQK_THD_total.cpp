/*
 * Builds three panels of captioned value labels and fills them from register replies. The labels
 * are not kept as members: the constructor gives each one an object name, and the handlers put the
 * same name together again to find it. A reply enters through ShowRegisterReply, is matched to a
 * handler by its start address, and the handler formats single words into texts. The name parts
 * used in the constructor and in the handlers must therefore stay equal.
 */
#include "frmQK_THD_total.h"

#include "glbQuorvaKFormat.h"

#include <QFrame>
#include <QLabel>

namespace {

const char* const TotalCaptions[8] = { "THD Volts AN/AB", "THD Volts BN/CA", "THD Volts CN/BC", "THD Volts Average",
    "THD I A", "THD I B", "THD I C", "THD I Average" };
// Same order as the captions and as the eight words from 0x405A: entry 3, the voltage average,
// shows words[3].
const char* const TotalNames[8] = { "LabelTHD_Va", "LabelTHD_Vb", "LabelTHD_Vc", "LabelTHD_Vavg", "LabelTHD_Ia",
    "LabelTHD_Ib", "LabelTHD_Ic", "LabelTHD_Iavg" };
const char Phases[3] = { 'A', 'B', 'C' };
const char Letters[3] = { 'a', 'b', 'c' };

} // namespace

TFrameQK_THD_total::TFrameQK_THD_total(const TQuorvaKPageOwner& owner)
    : TFrameQuorvaKPage(owner)
{
    setObjectName(QStringLiteral("FrameQK_THD_total"));
    QFrame* totals = AddPanel(QStringLiteral("Panel10"));
    for (int k = 0; k < 8; ++k)
        AddValue(totals, QString::fromLatin1(TotalCaptions[k]), QString::fromLatin1(TotalNames[k]), 4);
    QFrame* voltages = AddPanel(QStringLiteral("PanelTHD_V_part"));
    for (int p = 0; p < 3; ++p) {
        const QString phase { QLatin1Char(Phases[p]) };
        const QString name = QStringLiteral("LabelTHD_V") + QLatin1Char(Letters[p]);
        AddValue(voltages, QStringLiteral("Odd THD V ") + phase, name + QStringLiteral("_odd"), 4);
        AddValue(voltages, QStringLiteral("Even THD V ") + phase, name + QStringLiteral("_even"), 4);
        AddValue(voltages, QStringLiteral("Crest Factor V ") + phase, name + QStringLiteral("_crest"), 4);
        AddValue(voltages, QStringLiteral("THFF V ") + phase, name + QStringLiteral("_thff"), 4);
    }
    QFrame* currents = AddPanel(QStringLiteral("PanelTHD_I_part"));
    for (int p = 0; p < 3; ++p) {
        const QString phase { QLatin1Char(Phases[p]) };
        const QString name = QStringLiteral("LabelTHD_I") + QLatin1Char(Letters[p]);
        AddValue(currents, QStringLiteral("Odd THD I ") + phase, name + QStringLiteral("_odd"), 3);
        AddValue(currents, QStringLiteral("Even THD I ") + phase, name + QStringLiteral("_even"), 3);
        AddValue(currents, QStringLiteral("K Factor I ") + phase, name + QStringLiteral("_K"), 3);
    }
    AddWidthReference();
}

void TFrameQK_THD_total::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    // The three blocks follow each other without a gap: 0x405A plus 8 words is 0x4062, and 0x4062
    // plus 3 * 34 = 102 words is 0x40C8.
    static const TReplyCase<TFrameQK_THD_total> cases[] = {
        TableCase<TFrameQK_THD_total>(0x405A, &TFrameQK_THD_total::ShowTotals),
        TableCase<TFrameQK_THD_total>(0x4062, &TFrameQK_THD_total::ShowVoltageParts),
        TableCase<TFrameQK_THD_total>(0x40C8, &TFrameQK_THD_total::ShowCurrentParts),
    };
    Dispatch<TFrameQK_THD_total>(*this, cases, start, words);
}

void TFrameQK_THD_total::Show(const QString& name, const QString& text)
{
    // A name without a label is passed over silently, so a misspelt name leaves its label
    // unfilled.
    if (auto* label = findChild<QLabel*>(name))
        label->setText(text);
}

void TFrameQK_THD_total::ShowTotals(std::uint16_t, const QList<std::uint16_t>& words)
{
    for (int k = 0; k < 8; ++k)
        Show(QString::fromLatin1(TotalNames[k]), FormatPercentHundredths(words[k]));
}

void TFrameQK_THD_total::ShowVoltageParts(std::uint16_t, const QList<std::uint16_t>& words)
{
    for (int p = 0; p < 3; ++p) {
        // Each phase takes 34 words and its four figures are the last ones. Phase C has base 68
        // and reads words[98] to words[101], so the block needs 102 words.
        const int base = 34 * p;
        const QString name = QStringLiteral("LabelTHD_V") + QLatin1Char(Letters[p]);
        Show(name + QStringLiteral("_odd"), FormatPercentHundredths(words[base + 30]));
        Show(name + QStringLiteral("_even"), FormatPercentHundredths(words[base + 31]));
        Show(name + QStringLiteral("_crest"), FormatThousandths(words[base + 32]));
        Show(name + QStringLiteral("_thff"), FormatPercentHundredths(words[base + 33]));
    }
}

void TFrameQK_THD_total::ShowCurrentParts(std::uint16_t, const QList<std::uint16_t>& words)
{
    for (int p = 0; p < 3; ++p) {
        // One word less per phase than the voltages, with three figures at the end: phase C has
        // base 66 and reads words[96] to words[98], so 99 words are needed.
        const int base = 33 * p;
        const QString name = QStringLiteral("LabelTHD_I") + QLatin1Char(Letters[p]);
        Show(name + QStringLiteral("_odd"), FormatPercentHundredths(words[base + 30]));
        Show(name + QStringLiteral("_even"), FormatPercentHundredths(words[base + 31]));
        Show(name + QStringLiteral("_K"), FormatTenths(words[base + 32]));
    }
}
