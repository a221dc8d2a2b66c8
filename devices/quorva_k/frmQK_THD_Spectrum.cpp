/*
 * Draws the harmonic spectrum of three phases as bar charts, for voltage and for current. The
 * shared base page builds the charts and buttons, and the two derived pages supply only names,
 * titles and register blocks. Firmware and model decide once, in the constructor, whether a phase
 * has a single chart or a low and a high range. Replies are matched by address and length, divided
 * among the phases and passed to the charts, whether these are visible or not.
 */
#include "frmQK_THD_Spectrum.h"

#include "FormatSettings.h"
#include "frmQuorvaKForm.h"
#include "glbQuorvaKReads.h"

#include <QFrame>
#include <QGridLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtCharts/QChart>

namespace {

// The text is used only when no arrow is given; with an arrow it is ignored, so callers pass an
// empty one.
QToolButton* SpeedButton(QWidget* parent, const QString& name, Qt::ArrowType arrow, const QString& text)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    if (arrow != Qt::NoArrow)
        button->setArrowType(arrow);
    else
        button->setText(text);
    return button;
}

// The order range is fixed at creation. The chart takes its font size from the panel, and the
// minimum height keeps three charts stacked in one page readable.
THarmonicBarChart* Chart(QWidget* panel, const QString& name, const QString& title, int firstOrder, int lastOrder)
{
    auto* chart = new THarmonicBarChart(title, panel, firstOrder, lastOrder);
    chart->setObjectName(name);
    chart->chart()->setMargins(QMargins(0, 4, 4, 0));
    chart->SetFontSizes(panel->font().pointSize());
    chart->setMinimumHeight(150);
    return chart;
}

} // namespace

// ---- TFrameQKSpectrumPage ----

TFrameQKSpectrumPage::TFrameQKSpectrumPage(const TQuorvaKPageOwner& owner, const QString& panelName,
    const QString& letter, const QStringList& lowTitles, const QStringList& highTitles, const QStringList& singleTitles,
    std::uint16_t block2, int count2, int stride, std::uint16_t block32)
    : TFrameQuorvaKPage(owner)
    , Block2(block2)
    , Count2(count2)
    , Stride(stride)
    , Block32(block32)
{
    // Single-range mode needs both conditions: model 0 with firmware below "3.01". Another model
    // with the same firmware gets two ranges.
    TwoRangeMode = !(Form().ModelIndex == 0 && !FirmwareFrom(Form().FirmwareVersion, "3.01"));
    // Hardware variant 2 gets no cycle button even in two-range mode, so its high chart stays
    // hidden and only orders 2 to 31 are seen.
    const bool cycling = TwoRangeMode && Form().HardwareVariant != 2;
    QFrame* panel = AddPanel(panelName);
    auto* grid = static_cast<QGridLayout*>(panel->layout());
    static const char Letters[3] = { 'a', 'b', 'c' };
    for (int p = 0; p < 3; ++p) {
        const QString suffix = letter + QLatin1Char(Letters[p]);
        TPhase& phase = Phases[p];
        auto* buttons = new QWidget(panel);
        auto* column = new QVBoxLayout(buttons);
        column->setContentsMargins(0, 0, 0, 0);
        phase.Up = SpeedButton(buttons, QStringLiteral("SpBtnUp_") + suffix, Qt::UpArrow, {});
        phase.Down = SpeedButton(buttons, QStringLiteral("SpBtnDown_") + suffix, Qt::DownArrow, {});
        phase.Cycle = SpeedButton(buttons, QStringLiteral("SpBtnCyc_") + suffix, Qt::NoArrow, QStringLiteral("<>"));
        column->addWidget(phase.Up);
        column->addWidget(phase.Down);
        column->addWidget(phase.Cycle);
        column->addStretch(1);
        grid->addWidget(buttons, p, 0);
        // All three charts are created in either mode, so the scale buttons and reply handlers can
        // use them without null checks. With the letter V, phase 0 gets ChartTHD_Va, ChartTHD_RVa
        // and ChartTHD_RVa2.
        phase.Single = Chart(panel, QStringLiteral("ChartTHD_") + suffix, singleTitles[p], 2, 31);
        phase.Low = Chart(panel, QStringLiteral("ChartTHD_R") + suffix, lowTitles[p], 2, 31);
        phase.High = Chart(panel, QStringLiteral("ChartTHD_R") + suffix + QLatin1Char('2'), highTitles[p], 32, 63);
        // The three charts stand at one place; the mode and the cycle button pick the one shown.
        grid->addWidget(phase.Single, p, 1);
        grid->addWidget(phase.Low, p, 1);
        grid->addWidget(phase.High, p, 1);
        phase.Single->setVisible(!TwoRangeMode);
        phase.Low->setVisible(TwoRangeMode);
        phase.High->setVisible(false);
        phase.Cycle->setVisible(cycling);
        // The phase number is captured by value because the loop variable is gone by the time a
        // button is clicked.
        connect(phase.Up, &QToolButton::clicked, this, [this, p] { SpBtnUpClick(p); });
        connect(phase.Down, &QToolButton::clicked, this, [this, p] { SpBtnDownClick(p); });
        connect(phase.Cycle, &QToolButton::clicked, this, [this, p] { SpBtnCycClick(p); });
    }
    grid->setColumnStretch(1, 1);
    AddWidthReference();
}

// Address and word count must both match, which keeps the index arithmetic in the two handlers
// within the list. Any other reply is ignored.
void TFrameQKSpectrumPage::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    if (start == Block2 && words.size() == Count2)
        ShowLow(start, words);
    else if (start == Block32 && words.size() == 96)
        ShowHigh(start, words);
}

void TFrameQKSpectrumPage::ShowLow(std::uint16_t, const QList<std::uint16_t>& words)
{
    for (int p = 0; p < 3; ++p) {
        // Two zeros stand for orders 0 and 1, so that a point's index equals its harmonic order.
        // Each phase starts Stride words after the previous one but uses only 30: with stride 34,
        // phase 1 order 2 is word 34 and order 31 is word 63. A raw 1234 becomes 12.34.
        QList<double> points { 0, 0 };
        for (int n = 2; n <= 31; ++n)
            points += words[Stride * p + n - 2] / 100.0;
        (TwoRangeMode ? Phases[p].Low : Phases[p].Single)->SetValues(points);
    }
}

void TFrameQKSpectrumPage::ShowHigh(std::uint16_t, const QList<std::uint16_t>& words)
{
    for (int p = 0; p < 3; ++p) {
        // Here 32 zeros fill orders 0 to 31, so the first value lands at index 32. The round
        // brackets matter: braces would make a list of the two numbers 32 and 0. The phases follow
        // each other without a gap, and the last one ends at word 95.
        QList<double> points(32, 0.0);
        for (int k = 0; k < 32; ++k)
            points += words[32 * p + k] / 100.0;
        Phases[p].High->SetValues(points);
    }
}

// Scales the hidden charts along with the visible one, so the scale does not jump when the cycle
// button changes the range.
void TFrameQKSpectrumPage::SpBtnUpClick(int phase)
{
    for (THarmonicBarChart* chart : { Phases[phase].Single, Phases[phase].Low, Phases[phase].High })
        chart->SetLeftMaximum(SpectrumScaleUp(chart->LeftMaximum()));
}

void TFrameQKSpectrumPage::SpBtnDownClick(int phase)
{
    for (THarmonicBarChart* chart : { Phases[phase].Single, Phases[phase].Low, Phases[phase].High })
        chart->SetLeftMaximum(SpectrumScaleDown(chart->LeftMaximum()));
}

void TFrameQKSpectrumPage::SpBtnCycClick(int phase)
{
    TPhase& p = Phases[phase];
    // isHidden tells whether the chart itself was hidden, even while the whole page is not on
    // screen; isVisible would be false for both charts then. In single-range mode both are hidden
    // and neither branch runs.
    if (!p.Low->isHidden()) {
        p.Low->hide();
        p.High->show();
    } else if (!p.High->isHidden()) {
        p.Low->show();
        p.High->hide();
    }
}

// ---- The two pages ----

TFrameQK_THD_V::TFrameQK_THD_V(const TQuorvaKPageOwner& owner)
    : TFrameQKSpectrumPage(owner, QStringLiteral("Panel17"), QStringLiteral("V"),
        { QStringLiteral("Harmonic Spectrum Volts AN/AB  (2nd~31st)"),
            QStringLiteral("Harmonic Spectrum Volts BN/CA  (2nd~31st)"),
            QStringLiteral("Harmonic Spectrum Volts CN/BC  (2nd~31st)") },
        { QStringLiteral("Harmonic Spectrum Volts AN/AB  (32nd~63st)"),
            QStringLiteral("Harmonic Spectrum Volts BN/CA  (32nd~63st)"),
            QStringLiteral("Harmonic Spectrum Volts CN/BC  (32nd~63st)") },
        { QStringLiteral("Harmonic Spectrum Volts AN/AB (2nd~31st)"),
            QStringLiteral("Harmonic Spectrum Volts BN/CA (2nd~31st)"),
            QStringLiteral("Harmonic Spectrum Volts CN/BC (2nd~31st)") },
        0x4062, 102, 34, 0x4500)
{
    // The 102 words are three phases of 34 and end at 0x40C7, right before the current page's
    // block at 0x40C8. The high block likewise ends at 0x455F, before 0x4560.
    setObjectName(QStringLiteral("FrameQK_THD_V"));
}

// The current block has a stride of 33, not 34 as for the voltage, which gives 99 words. Count and
// stride must be changed together, as ShowLow relies on the count covering three strides.
TFrameQK_THD_I::TFrameQK_THD_I(const TQuorvaKPageOwner& owner)
    : TFrameQKSpectrumPage(owner, QStringLiteral("Panel18"), QStringLiteral("I"),
        { QStringLiteral("Harmonic Spectrum I A (2nd~31st)"), QStringLiteral("Harmonic Spectrum I B (2nd~31st)"),
            QStringLiteral("Harmonic Spectrum I C (2nd~31st)") },
        { QStringLiteral("Harmonic Spectrum I A (32nd~63st)"), QStringLiteral("Harmonic Spectrum I B (32nd~63st)"),
            QStringLiteral("Harmonic Spectrum I C (32nd~63st)") },
        { QStringLiteral("Harmonic Spectrum I A (2nd~31st)"), QStringLiteral("Harmonic Spectrum I B (2nd~31st)"),
            QStringLiteral("Harmonic Spectrum I C (2nd~31st)") },
        0x40C8, 99, 33, 0x4560)
{
    setObjectName(QStringLiteral("FrameQK_THD_I"));
}
