/*
 * Shows the power quality pages: THD figures, harmonic spectra, sequence components and phase
 * angles. Each page builds its named labels or charts once, then takes register replies by their
 * start address and writes the decoded words into those widgets. The sequence and angle pages also
 * store the signed words and a valid flag in the device form, because their diagrams are painted
 * later, outside the reply, and read everything from there. Object names built in a constructor
 * are built again in the reply methods to find the labels, so both places must change together.
 */
#include "frmQR_Harmonics.h"

#include "FormatSettings.h"
#include "HarmonicBarChart.h"
#include "PhasorDiagram.h"
#include "frmDeviceUI.h"
#include "frmQuorvaRForm.h"
#include "glbMain.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>

using namespace QuorvaR;

namespace {

QString Tr(const char* text)
{
    return QCoreApplication::translate("cstQuorvaR", text);
}

// Reads a register as two's complement: 0xFF9C becomes -100, where a plain widening would give
// 65436.
int Signed(std::uint16_t word)
{
    return static_cast<std::int16_t>(word);
}

// The lower-case letters go into object names, the capitals into captions.
const char* const Phases[3] = { "a", "b", "c" };
const char* const PhaseCaptions[3] = { "A", "B", "C" };

} // namespace

// The box is a fixed square, so the diagrams can take both centre and radius from its height
// alone.
TQuorvaRPaintBox::TQuorvaRPaintBox(const QString& name, int side, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(name);
    setFixedSize(side, side);
}

// The painted labels are cleared before each painting, even when no OnPaint is set and the box
// stays blank. The painter lives only for this call, so OnPaint must not keep it.
void TQuorvaRPaintBox::paintEvent(QPaintEvent*)
{
    ClearPaintedLabels();
    if (!OnPaint)
        return;
    QPainter canvas(this);
    canvas.setRenderHint(QPainter::Antialiasing);
    OnPaint(canvas);
}

// ---- THD ----

TFrameQR_THD_total::TFrameQR_THD_total(const TQuorvaRPageOwner& owner)
    : TFrameQuorvaRPage(owner)
{
    setObjectName(QStringLiteral("FrameQR_THD_total"));
    QFrame* totals = AddPanel(QStringLiteral("Panel10"));
    // Captions and names run in parallel, in the order of the eight words that ShowTotals reads;
    // an entry moved in one list has to move in the others too.
    const char* const captions[] = { "THD Volts AN/AB", "THD Volts BN/CA", "THD Volts CN/BC", "THD Volts Average",
        "THD I A", "THD I B", "THD I C", "THD I Average" };
    const char* const names[] = { "LabelTHD_Va", "LabelTHD_Vb", "LabelTHD_Vc", "LabelTHD_Vavg", "LabelTHD_Ia",
        "LabelTHD_Ib", "LabelTHD_Ic", "LabelTHD_Iavg" };
    for (int k = 0; k < 8; ++k)
        AddValue(totals, Tr(captions[k]), QString::fromLatin1(names[k]), 4);
    QFrame* voltages = AddPanel(QStringLiteral("PanelTHD_V_part"));
    for (int p = 0; p < 3; ++p) {
        const QString phase = QLatin1String(PhaseCaptions[p]);
        const QString stem = QStringLiteral("LabelTHD_V") + QLatin1String(Phases[p]);
        AddValue(voltages, Tr("Odd THD V %1").arg(phase), stem + QStringLiteral("_odd"), 4);
        AddValue(voltages, Tr("Even THD V %1").arg(phase), stem + QStringLiteral("_even"), 4);
        AddValue(voltages, Tr("THFF V %1").arg(phase), stem + QStringLiteral("_thff"), 4);
        AddValue(voltages, Tr("Crest Factor V %1").arg(phase), stem + QStringLiteral("_crest"), 4);
    }
    QFrame* currents = AddPanel(QStringLiteral("PanelTHD_I_part"));
    for (int p = 0; p < 3; ++p) {
        const QString phase = QLatin1String(PhaseCaptions[p]);
        const QString stem = QStringLiteral("LabelTHD_I") + QLatin1String(Phases[p]);
        AddValue(currents, Tr("Odd THD I %1").arg(phase), stem + QStringLiteral("_odd"), 3);
        AddValue(currents, Tr("Even THD I %1").arg(phase), stem + QStringLiteral("_even"), 3);
        AddValue(currents, Tr("K Factor I %1").arg(phase), stem + QStringLiteral("_K"), 3);
    }
    AddWidthReference();
    // A Quorva-R6 reports the totals only.
    if (Form().ModelIndex == 3) {
        // The panels are hidden, not left out, so the labels still exist and a reply for the parts
        // can still find them.
        voltages->hide();
        currents->hide();
    }
    ApplyTextSize(this);
}

void TFrameQR_THD_total::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    // Links the start address of each block to the method that shows it. Those methods index the
    // words without a check of their own: they need at least 8, 102 and 99 words.
    static const TReplyCase<TFrameQR_THD_total> cases[] = {
        TableCase<TFrameQR_THD_total>(0x4042, &TFrameQR_THD_total::ShowTotals),
        TableCase<TFrameQR_THD_total>(0x404A, &TFrameQR_THD_total::ShowVoltageParts),
        TableCase<TFrameQR_THD_total>(0x40B0, &TFrameQR_THD_total::ShowCurrentParts),
    };
    Dispatch<TFrameQR_THD_total>(*this, cases, start, words);
}

// Word k belongs to name k, in hundredths of a percent: 523 stands for 5.23 %.
void TFrameQR_THD_total::ShowTotals(std::uint16_t, const QList<std::uint16_t>& w)
{
    const char* const names[] = { "LabelTHD_Va", "LabelTHD_Vb", "LabelTHD_Vc", "LabelTHD_Vavg", "LabelTHD_Ia",
        "LabelTHD_Ib", "LabelTHD_Ic", "LabelTHD_Iavg" };
    for (int k = 0; k < 8; ++k)
        SetText(findChild<QLabel*>(QLatin1String(names[k])), FormatPercentHundredths(w[k]));
}

// Each phase has a group of 34 words: 30 harmonics, which the spectrum page draws, then odd, even,
// crest factor and THFF. The crest factor of phase b is therefore w[34 + 32] = w[66]. It is a
// plain ratio in thousandths, the other three are percentages in hundredths.
void TFrameQR_THD_total::ShowVoltageParts(std::uint16_t, const QList<std::uint16_t>& w)
{
    for (int p = 0; p < 3; ++p) {
        const QString stem = QStringLiteral("LabelTHD_V") + QLatin1String(Phases[p]);
        const int g = 34 * p;
        SetText(findChild<QLabel*>(stem + QStringLiteral("_odd")), FormatPercentHundredths(w[g + 30]));
        SetText(findChild<QLabel*>(stem + QStringLiteral("_even")), FormatPercentHundredths(w[g + 31]));
        SetText(findChild<QLabel*>(stem + QStringLiteral("_crest")), FormatThousandths(w[g + 32]));
        SetText(findChild<QLabel*>(stem + QStringLiteral("_thff")), FormatPercentHundredths(w[g + 33]));
    }
}

// The current groups are one word shorter than the voltage ones, with a K factor in tenths in
// place of crest and THFF. The K factor of phase c is w[66 + 32] = w[98], the last word of the
// block.
void TFrameQR_THD_total::ShowCurrentParts(std::uint16_t, const QList<std::uint16_t>& w)
{
    for (int p = 0; p < 3; ++p) {
        const QString stem = QStringLiteral("LabelTHD_I") + QLatin1String(Phases[p]);
        const int g = 33 * p;
        SetText(findChild<QLabel*>(stem + QStringLiteral("_odd")), FormatPercentHundredths(w[g + 30]));
        SetText(findChild<QLabel*>(stem + QStringLiteral("_even")), FormatPercentHundredths(w[g + 31]));
        SetText(findChild<QLabel*>(stem + QStringLiteral("_K")), FormatTenths(w[g + 32]));
    }
}

// ---- Spectra ----

TFrameQR_Spectrum::TFrameQR_Spectrum(const TQuorvaRPageOwner& owner, bool voltage)
    : TFrameQuorvaRPage(owner)
    , Voltage(voltage)
{
    setObjectName(voltage ? QStringLiteral("FrameQR_THD_V") : QStringLiteral("FrameQR_THD_I"));
    const char* const voltageTitles[3] = { "Harmonic Spectrum Volts AN/AB (2nd~31st)",
        "Harmonic Spectrum Volts BN/CA (2nd~31st)", "Harmonic Spectrum Volts CN/BC (2nd~31st)" };
    const char* const currentTitles[3] = { "Harmonic Spectrum I A (2nd~31st)", "Harmonic Spectrum I B (2nd~31st)",
        "Harmonic Spectrum I C (2nd~31st)" };
    // The cast relies on the base page having a vertical box layout; the rows go below whatever it
    // already holds.
    auto* column = static_cast<QVBoxLayout*>(layout());
    for (int p = 0; p < 3; ++p) {
        // Gives names such as ChartTHD_Va and SpBtnUp_Ic, so the three rows of both page variants
        // can be told apart.
        const QString suffix = (voltage ? QStringLiteral("V") : QStringLiteral("I")) + QLatin1String(Phases[p]);
        auto* row = new QWidget(this);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        auto* chart = new THarmonicBarChart(Tr(voltage ? voltageTitles[p] : currentTitles[p]), row);
        chart->setObjectName(QStringLiteral("ChartTHD_") + suffix);
        chart->setMinimumHeight(170);
        // The chart's own margins as narrow as on the other spectrum pages: room goes to the bars.
        chart->chart()->setMargins(QMargins(0, 4, 4, 0));
        Charts[p] = chart;
        auto* buttons = new QVBoxLayout;
        auto* up = new QPushButton(QStringLiteral("+"), row);
        up->setObjectName(QStringLiteral("SpBtnUp_") + suffix);
        auto* down = new QPushButton(QStringLiteral("-"), row);
        down->setObjectName(QStringLiteral("SpBtnDown_") + suffix);
        buttons->addWidget(up);
        buttons->addWidget(down);
        buttons->addStretch();
        rowLayout->addWidget(chart, 1);
        rowLayout->addLayout(buttons);
        column->addWidget(row);
        // The buttons change only the top of their own chart's axis, one step from its present
        // maximum; the bars keep their values.
        connect(
            up, &QPushButton::clicked, this, [chart] { chart->SetLeftMaximum(SpectrumScaleUp(chart->LeftMaximum())); });
        connect(down, &QPushButton::clicked, this,
            [chart] { chart->SetLeftMaximum(SpectrumScaleDown(chart->LeftMaximum())); });
    }
    ApplyTextSize(this);
    // Only after ApplyTextSize, since the charts take their size from the page's font, and the
    // buttons below are measured in it.
    for (THarmonicBarChart* chart : Charts)
        chart->SetFontSizes(font().pointSize());
    // "+" and "-" need no more than a square button.
    for (QPushButton* button : findChildren<QPushButton*>(QRegularExpression(QStringLiteral("^SpBtn"))))
        button->setFixedWidth(
            qMax(button->sizeHint().height(), button->fontMetrics().horizontalAdvance(button->text()) + 12));
}

// Both variants share this method, so Voltage picks the block and the group length. The exact
// length check (102 or 99 words) keeps the indexing in range and drops partial reads of the same
// block.
void TFrameQR_Spectrum::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& w)
{
    const std::uint16_t block = Voltage ? 0x404A : 0x40B0;
    const int group = Voltage ? 34 : 33;
    if (start != block || w.size() != 3 * group)
        return;
    for (int p = 0; p < 3; ++p) {
        // Two empty bars first, so that bar n stands at harmonic n.
        QList<double> bars { 0, 0 };
        // Only the first 30 words of a group are harmonics; the odd, even and factor words after
        // them are left out. The 5th harmonic of voltage phase b is h = 3, so w[34 + 3] = w[37],
        // and 250 there draws a bar of 2.5 %.
        for (int h = 0; h < 30; ++h)
            bars.append(w[group * p + h] / 100.0);
        Charts[p]->SetValues(bars);
    }
}

// ---- Sequence components ----

TQuorvaRSequence QuorvaRSequence(int vre, int vim, int ire, int iim)
{
    // Turns the real and imaginary parts of one voltage and one current into magnitudes, angles
    // and display texts. The magnitudes stay in register units, tenths of a volt and thousandths
    // of an ampere, because the diagram scales them itself.
    TQuorvaRSequence s;
    s.VoltageMagnitude = static_cast<double>(PhasorMagnitude(vre, vim));
    s.CurrentMagnitude = static_cast<double>(PhasorMagnitude(ire, iim));
    // The arc cosine covers only 0 to 180 degrees, so the sign of the imaginary part picks the
    // other half: 3 and -4 with magnitude 5 give 53.1, turned into 306.9. The clamp keeps a ratio
    // that rounding pushed past 1 from becoming NaN, and a zero magnitude gives angle 0 instead of
    // a division by zero.
    const auto angle = [](double re, double im, double magnitude) {
        if (magnitude == 0)
            return 0.0;
        const double a = std::acos(std::clamp(re / magnitude, -1.0, 1.0)) * 180.0 / std::numbers::pi;
        return im < 0 ? 360.0 - a : a;
    };
    s.VoltageAngle = angle(vre, vim, s.VoltageMagnitude);
    s.CurrentAngle = angle(ire, iim, s.CurrentMagnitude);
    // Phi is the current's angle measured from the voltage's, rounded to a tenth of a degree
    // before it is normalized, so text and diagram use the same value.
    s.Phi = NormalizeDegrees(std::round((s.CurrentAngle - s.VoltageAngle) * 10) / 10);
    // 2305 reads as 230.5 V, and 5000 in the next line as 5.000 A.
    s.VoltageText = FormatFixed(s.VoltageMagnitude / 10, 1) + QStringLiteral(" V");
    s.CurrentText = FormatFixed(s.CurrentMagnitude / 1000, 3) + QStringLiteral(" A");
    s.PhiText = FormatFixed(s.Phi, 1) + QLatin1Char(' ') + DegreeSign();
    return s;
}

namespace {

// The tab index also selects the register pairs, so positive, negative and zero have to stay in
// this order.
const char* const SequenceTabs[3] = { "Positive Sequence", "Negative Sequence", "Zero Sequence" };
// Where V B and V C stand in each sequence.
const double SequenceReferences[3][2] = { { 240, 120 }, { 120, 240 }, { 0, 0 } };

} // namespace

TFrameQR_PhaseSequence::TFrameQR_PhaseSequence(const TQuorvaRPageOwner& owner)
    : TFrameQuorvaRPage(owner)
{
    setObjectName(QStringLiteral("FrameQR_PhaseSequence"));
    QFrame* unbalance = AddPanel(QStringLiteral("Panel5"));
    AddValue(unbalance, Tr("Unbalance V"), QStringLiteral("LabelU_unbl_seq"));
    AddValue(unbalance, Tr("Unbalance I"), QStringLiteral("LabelI_unbl_seq"));
    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("PageControlSequence"));
    for (int t = 0; t < 3; ++t) {
        auto* tab = new QWidget;
        auto* grid = new QGridLayout(tab);
        const QString suffix = QLatin1String(SequenceSuffixes[t]);
        auto* box = new TQuorvaRPaintBox(QStringLiteral("PaintBox")
                + (t == 0        ? QStringLiteral("Pos")
                        : t == 1 ? QStringLiteral("Neg")
                                 : QStringLiteral("Zero")),
            322, tab);
        // The lambda takes t and box by value, since the loop variables are gone when it runs; the
        // height is read anew at each painting.
        box->OnPaint = [this, t, box](QPainter& canvas) { DrawSequenceDiagram(canvas, t, box->height()); };
        // Kept so that ShowComponents can repaint all three diagrams, including those on tabs not
        // in front.
        Boxes[t] = box;
        grid->addWidget(box, 0, 0, 6, 1);
        // The captions and value labels every family's sequence tab shows, the angle's phi with them.
        AddSequenceValues(grid, Tr(SequenceTabs[t]), suffix);
        tabs->addTab(tab, Tr(SequenceTabs[t]));
    }
    static_cast<QVBoxLayout*>(layout())->addWidget(tabs);
    AddWidthReference();
    ApplyTextSize(this);
}

void TFrameQR_PhaseSequence::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    // Unbalance is 4 words from 0x403C and the components are 12 words from 0x44A8; the two arrive
    // as separate replies and do not depend on each other.
    static const TReplyCase<TFrameQR_PhaseSequence> cases[] = {
        { 0x403C, 4, 0, &TFrameQR_PhaseSequence::ShowUnbalance },
        { 0x44A8, 12, 0, &TFrameQR_PhaseSequence::ShowComponents },
    };
    Dispatch<TFrameQR_PhaseSequence>(*this, cases, start, words);
}

// Each unbalance is a float spread over two registers, voltage first, then current.
void TFrameQR_PhaseSequence::ShowUnbalance(std::uint16_t, const QList<std::uint16_t>& w)
{
    SetText(findChild<QLabel*>(QStringLiteral("LabelU_unbl_seq")), FormatFloatPercent(RegisterFloat(w[0], w[1])));
    SetText(findChild<QLabel*>(QStringLiteral("LabelI_unbl_seq")), FormatFloatPercent(RegisterFloat(w[2], w[3])));
}

// Words 0 to 5 are the voltage's real and imaginary parts for the positive, negative and zero
// sequence, words 6 to 11 the current's in the same order. They are stored before the texts and
// boxes are refreshed, because both read the form and not w.
void TFrameQR_PhaseSequence::ShowComponents(std::uint16_t, const QList<std::uint16_t>& w)
{
    TFormQuorvaRForm& form = Form();
    for (int k = 0; k < 12; ++k)
        form.SequenceWords[static_cast<std::size_t>(k)] = Signed(w[k]);
    // Has to be set before the repaint: without it DrawSequenceDiagram leaves the box blank.
    form.SequenceValid = true;
    ShowTexts();
    for (TQuorvaRPaintBox* box : Boxes)
        box->update();
}

// Fills the labels of all three tabs from the stored words. For the negative sequence, t = 1, the
// voltage is in words 2 and 3 and the current in 8 and 9. The divisors 10 and 1000 match the
// register units, with one and three decimals.
void TFrameQR_PhaseSequence::ShowTexts()
{
    const auto& s = Form().SequenceWords;
    for (int t = 0; t < 3; ++t) {
        const QString suffix = QLatin1String(SequenceSuffixes[t]);
        const auto at = [&s](int k) { return s[static_cast<std::size_t>(k)]; };
        SetText(
            findChild<QLabel*>(QStringLiteral("LabelPS_Ua_") + suffix), PhasorText(at(2 * t), at(2 * t + 1), 10, 1));
        SetText(findChild<QLabel*>(QStringLiteral("LabelPS_Ia_") + suffix),
            PhasorText(at(6 + 2 * t), at(7 + 2 * t), 1000, 3));
        const TQuorvaRSequence seq = QuorvaRSequence(at(2 * t), at(2 * t + 1), at(6 + 2 * t), at(7 + 2 * t));
        SetText(findChild<QLabel*>(QStringLiteral("LabelPS_UaM_") + suffix), seq.VoltageText);
        SetText(findChild<QLabel*>(QStringLiteral("LabelPS_IaM_") + suffix), seq.CurrentText);
        SetText(findChild<QLabel*>(QStringLiteral("LabelPS_UIa_") + suffix), seq.PhiText);
    }
}

// Draws one sequence as three voltages and three currents. The meter gives a single phasor of each
// per sequence, so the phases B and C are the same lengths turned by the sequence's reference
// angles.
void TFrameQR_PhaseSequence::DrawSequenceDiagram(QPainter& canvas, int tab, int height)
{
    const TFormQuorvaRForm& form = Form();
    if (!form.SequenceValid)
        return;
    const auto at = [&form](int k) { return form.SequenceWords[static_cast<std::size_t>(k)]; };
    const TQuorvaRSequence seq = QuorvaRSequence(at(2 * tab), at(2 * tab + 1), at(6 + 2 * tab), at(7 + 2 * tab));
    // Half the box less a pixel, 160 for the 322 pixel box; this length stands for 120 % of the
    // rated value.
    const double e = height / 2.0 - 1;
    // The factor 10 brings the rating to the register's tenths: with a PtSecondary of 100, a
    // magnitude of 1000 is 1000 / 1200 x 160 = 133 pixels. With no rating known the raw magnitude
    // serves as the length, which avoids a division by zero.
    const double vLength
        = form.PtSecondary != 0 ? seq.VoltageMagnitude / (form.PtSecondary * 1.2 * 10) * e : seq.VoltageMagnitude;
    // Same scale in thousandths: a rating of 5 and a magnitude of 2500 give 160 x 2500 / 6000 = 67
    // pixels.
    const double iLength = form.CurrentInputRating != 0
        ? e * seq.CurrentMagnitude / (form.CurrentInputRating * 1.2 * 1000)
        : seq.CurrentMagnitude;
    const QPoint centre(height / 2, height / 2);
    canvas.setBrush(Qt::NoBrush);
    canvas.setPen(QPen(Qt::black, 1, Qt::DotLine));
    // The rings mark 100, 80, 60 and 40 % of the rating. Dividing by 1.2 as the phasors do puts a
    // rated voltage or current exactly on the outer ring, at 133 pixels.
    for (double ring : { 1.0, 0.8, 0.6, 0.4 }) {
        const double r = ring * e / 1.2;
        canvas.drawEllipse(QPointF(centre), r, r);
    }
    const double b = SequenceReferences[tab][0];
    const double c = SequenceReferences[tab][1];
    canvas.setPen(QPen(Qt::black, 2));
    // V A is the reference at 0 degrees, so the voltage's own measured angle enters the picture
    // only through Phi.
    DrawPhasor(canvas, centre, 0, vLength, false, QStringLiteral("V A"));
    DrawPhasor(canvas, centre, b, vLength, false, QStringLiteral("V B"));
    DrawPhasor(canvas, centre, c, vLength, false, QStringLiteral("V C"));
    const std::pair<QColor, QString> currents[3] = { { Qt::yellow, QStringLiteral("I A") },
        { QColor(0, 255, 0), QStringLiteral("I B") }, { Qt::red, QStringLiteral("I C") } };
    // Each current is turned from its own phase's voltage by Phi: in the positive sequence a Phi
    // of 30 puts I A at 30, I B at 270 and I C at 150. In the zero sequence the offsets are 0 and
    // the three lie on one another.
    const double offsets[3] = { 0, b, c };
    for (int k = 0; k < 3; ++k) {
        canvas.setPen(QPen(currents[k].first, 1));
        DrawPhasor(canvas, centre, seq.Phi + offsets[k], iLength, false, currents[k].second);
    }
    canvas.setPen(Qt::black);
}

// ---- Phase angles ----

namespace {

// In the order of the reply words: 0 to 4 are measured against V AN, 5 to 8 against V AB.
// PaintBoxPAPaint uses the same indexes, so a change here affects it too.
const char* const AngleLabels[9] = { "LabelPA_Va_Vb", "LabelPA_Va_Vc", "LabelPA_Va_Ia", "LabelPA_Va_Ib",
    "LabelPA_Va_Ic", "LabelPA_Vab_Vbc", "LabelPA_Vab_Ia", "LabelPA_Vab_Ib", "LabelPA_Vab_Ic" };

} // namespace

TFrameQR_PhaseAngle::TFrameQR_PhaseAngle(const TQuorvaRPageOwner& owner)
    : TFrameQuorvaRPage(owner)
{
    setObjectName(QStringLiteral("FrameQR_PhaseAngle"));
    QFrame* ln = AddPanel(QStringLiteral("PanelPhaseAngleLN"));
    const std::pair<const char*, const char*> lnRows[]
        = { { "Ph Angle V AN (V AN)", "LabelPA_Va_Va" }, { "Ph Angle V BN (V AN)", "LabelPA_Va_Vb" },
              { "Ph Angle V CN (V AN)", "LabelPA_Va_Vc" }, { "Ph Angle I A (V AN)", "LabelPA_Va_Ia" },
              { "Ph Angle I B (V AN)", "LabelPA_Va_Ib" }, { "Ph Angle I C (V AN)", "LabelPA_Va_Ic" } };
    // The first row of each panel is the reference itself, which has no word in the reply;
    // ShowAngles fills it with zero.
    for (const auto& [caption, name] : lnRows)
        AddValue(ln, Tr(caption), QString::fromLatin1(name), 3);
    QFrame* ll = AddPanel(QStringLiteral("PanelPhaseAngleLL"));
    const std::pair<const char*, const char*> llRows[] = { { "Ph Angle V AB (V AB)", "LabelPA_Vab_Vab" },
        { "Ph Angle V BC (V AB)", "LabelPA_Vab_Vbc" }, { "Ph Angle I A (V AB)", "LabelPA_Vab_Ia" },
        { "Ph Angle I B (V AB)", "LabelPA_Vab_Ib" }, { "Ph Angle I C (V AB)", "LabelPA_Vab_Ic" } };
    for (const auto& [caption, name] : llRows)
        AddValue(ll, Tr(caption), QString::fromLatin1(name), 3);
    QFrame* diagram = AddPanel(QStringLiteral("Panel142"), Tr("Phasor Diagram"));
    PaintBoxPA = new TQuorvaRPaintBox(QStringLiteral("PaintBoxPA"), 224, diagram);
    PaintBoxPA->OnPaint = [this](QPainter& canvas) { PaintBoxPAPaint(canvas); };
    static_cast<QGridLayout*>(diagram->layout())->addWidget(PaintBoxPA, 1, 0);
    AddWidthReference();
    // Both panels are built whatever the wiring, and this call leaves one of them visible. It has
    // to follow their creation, because it looks them up by name and uses the result directly.
    UpdateWiringVisibility(Form().Wiring2LL);
    ApplyTextSize(this);
}

void TFrameQR_PhaseAngle::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    // One block of nine words serves both wirings, so the labels of the hidden panel are kept up
    // to date as well.
    static const TReplyCase<TFrameQR_PhaseAngle> cases[] = { { 0x44B4, 9, 0, &TFrameQR_PhaseAngle::ShowAngles } };
    Dispatch<TFrameQR_PhaseAngle>(*this, cases, start, words);
}

// The angles are signed tenths of a degree: 0xFB50 is -1200, or -120.0 degrees. They are kept in
// the form for the diagram, and the flag is set before the repaint, which would otherwise draw
// nothing.
void TFrameQR_PhaseAngle::ShowAngles(std::uint16_t, const QList<std::uint16_t>& w)
{
    TFormQuorvaRForm& form = Form();
    for (int k = 0; k < 9; ++k)
        form.AngleWords[static_cast<std::size_t>(k)] = Signed(w[k]);
    form.AngleValid = true;
    SetText(findChild<QLabel*>(QStringLiteral("LabelPA_Va_Va")), FormatAngleTenths(0));
    SetText(findChild<QLabel*>(QStringLiteral("LabelPA_Vab_Vab")), FormatAngleTenths(0));
    for (int k = 0; k < 9; ++k)
        SetText(findChild<QLabel*>(QLatin1String(AngleLabels[k])), FormatAngleTenths(Signed(w[k])));
    PaintBoxPA->update();
}

// Switches between the panel against V AN and the one against V AB. The diagram does not use this
// argument: it reads the wiring from the form when it paints.
void TFrameQR_PhaseAngle::UpdateWiringVisibility(bool wiring2LL)
{
    findChild<QFrame*>(QStringLiteral("PanelPhaseAngleLN"))->setVisible(!wiring2LL);
    findChild<QFrame*>(QStringLiteral("PanelPhaseAngleLL"))->setVisible(wiring2LL);
}

// Draws voltages and currents by angle only. All phasors have the ring's length, since the block
// holds no magnitudes.
void TFrameQR_PhaseAngle::PaintBoxPAPaint(QPainter& canvas)
{
    const TFormQuorvaRForm& form = Form();
    if (!form.AngleValid)
        return;
    const auto angle = [&form](int k) { return form.AngleWords[static_cast<std::size_t>(k)] / 10.0; };
    const int h = PaintBoxPA->height();
    const QPoint centre(h / 2, h / 2);
    // Leaves room outside the ring: in the 224 pixel box the radius is (112 - 2) / 1.2 = 91.7.
    const double r = (h / 2.0 - 2) / 1.2;
    canvas.setBrush(Qt::NoBrush);
    canvas.setPen(QPen(Qt::black, 1, Qt::DotLine));
    canvas.drawEllipse(QPointF(centre), r, r);
    canvas.setPen(QPen(Qt::black, 2));
    // With V AB as reference there are two voltages to draw, V BC coming from word 5; otherwise V
    // B and V C come from words 0 and 1.
    if (form.Wiring2LL) {
        DrawPhasor(canvas, centre, 0, r, false, QStringLiteral("V AB"));
        DrawPhasor(canvas, centre, angle(5), r, false, QStringLiteral("V BC"));
    } else {
        DrawPhasor(canvas, centre, 0, r, false, QStringLiteral("V A"));
        DrawPhasor(canvas, centre, angle(0), r, false, QStringLiteral("V B"));
        DrawPhasor(canvas, centre, angle(1), r, false, QStringLiteral("V C"));
    }
    // The three current angles follow the voltage angles of their reference: words 6 to 8 against
    // V AB, words 2 to 4 against V AN.
    const int first = form.Wiring2LL ? 6 : 2;
    const std::pair<QColor, QString> currents[3] = { { Qt::yellow, QStringLiteral("I A") },
        { QColor(0, 255, 0), QStringLiteral("I B") }, { Qt::red, QStringLiteral("I C") } };
    for (int k = 0; k < 3; ++k) {
        canvas.setPen(QPen(currents[k].first, 1));
        DrawPhasor(canvas, centre, angle(first + k), r, false, currents[k].second);
    }
    canvas.setPen(Qt::black);
}
