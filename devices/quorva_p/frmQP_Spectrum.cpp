/*
 * Shows harmonic spectra as bar charts, one panel per phase, for three firmware generations. The
 * constructors call AddPhase to build named charts with step buttons and, where a phase has
 * several charts in one slot, hide those not in use. ShowRegisterReply accepts a reply by start
 * address and exact word count, cuts it into runs of orders and hands each run to Fill. Fill finds
 * its chart by object name, so the names composed in a constructor and in its reply handler must
 * agree. Phases keeps the widgets in build order, and the button handlers index it.
 */
#include "frmQP_Spectrum.h"

#include "frmQuorvaP5Form.h"
#include "glbQuorvaPFormat.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtCharts/QChart>

using namespace QuorvaP;

namespace {

// The text is used only with Qt::NoArrow, as for the cycling button; an arrow button ignores it.
QToolButton* SpeedButton(QWidget* parent, const QString& name, Qt::ArrowType arrow, const QString& text = {})
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    if (arrow != Qt::NoArrow)
        button->setArrowType(arrow);
    else
        button->setText(text);
    return button;
}

// Lowercase because the letters become part of object names: "V" and "a" end up in "ChartTHD_Va".
const char* const Phases3[3] = { "a", "b", "c" };

// Keeps the order of the suffixes, so entry p belongs to phase p: "ChartTHD_R", "Va" and the tail
// "2" give "ChartTHD_RVa2".
QStringList Names(const QString& prefix, const QStringList& suffixes, const QString& tail = {})
{
    QStringList names;
    for (const QString& s : suffixes)
        names += prefix + s + tail;
    return names;
}

} // namespace

// ---- TFrameQPSpectrumPage ----

TFrameQPSpectrumPage::TFrameQPSpectrumPage(const TQuorvaPPageOwner& owner)
    : TFrameQuorvaPPage(owner)
{
}

// Searches by the object name that AddPhase set; null when no chart has it.
THarmonicBarChart* TFrameQPSpectrumPage::Chart(const QString& name) const
{
    return findChild<THarmonicBarChart*>(name);
}

// Appends one phase to Phases, so the order of the calls fixes the phase index. With `cycle`, the
// last two specs must be the low and the high range, since SpBtnCycClick toggles exactly those
// two. No chart is hidden here; the constructor picks the one to show.
void TFrameQPSpectrumPage::AddPhase(const QString& suffix, const QList<TChartSpec>& charts, bool cycle)
{
    QFrame* panel = AddPanel(QStringLiteral("Panel_") + suffix);
    // The cast is unchecked: the panel's layout has to be a QGridLayout.
    auto* grid = static_cast<QGridLayout*>(panel->layout());
    TPhase phase;
    auto* buttons = new QWidget(panel);
    auto* column = new QVBoxLayout(buttons);
    column->setContentsMargins(0, 0, 0, 0);
    phase.Up = SpeedButton(buttons, QStringLiteral("SpBtnUp_") + suffix, Qt::UpArrow);
    phase.Down = SpeedButton(buttons, QStringLiteral("SpBtnDown_") + suffix, Qt::DownArrow);
    column->addWidget(phase.Up);
    column->addWidget(phase.Down);
    if (cycle) {
        phase.Cycle = SpeedButton(buttons, QStringLiteral("SpBtnCyc_") + suffix, Qt::NoArrow, QString(QChar(0x25C6)));
        column->addWidget(phase.Cycle);
    }
    // The stretch takes the spare height and keeps the buttons together at the top.
    column->addStretch(1);
    grid->addWidget(buttons, 0, 0);
    for (const TChartSpec& spec : charts) {
        auto* chart = new THarmonicBarChart(spec.Title, panel, spec.First, spec.Last);
        chart->setObjectName(spec.Name);
        // Fill reads this back to know how many zero bars precede the first measured order.
        chart->setProperty("firstOrder", spec.First);
        chart->chart()->setMargins(QMargins(0, 4, 4, 0));
        chart->SetFontSizes(panel->font().pointSize());
        chart->setMinimumHeight(150);
        // The charts of a phase share one slot; the page shows one of them.
        grid->addWidget(chart, 0, 1);
        phase.Charts += chart;
    }
    // Taken before the append, so it is this phase's position. The handlers capture the index and
    // not a reference, because the storage of Phases may move as the list grows.
    const int index = static_cast<int>(Phases.size());
    connect(phase.Up, &QToolButton::clicked, this, [this, index] { SpBtnUpClick(index); });
    connect(phase.Down, &QToolButton::clicked, this, [this, index] { SpBtnDownClick(index); });
    if (phase.Cycle)
        connect(phase.Cycle, &QToolButton::clicked, this, [this, index] { SpBtnCycClick(index); });
    Phases += phase;
}

void TFrameQPSpectrumPage::AddThdPanel()
{
    QFrame* panel = AddPanel(QStringLiteral("PanelTHD"));
    // Voltage and current alternate here; the label names, not the positions, tie the values to
    // ShowThd.
    const char* const values[6][2]
        = { { "THD Volts AN/AB", "LabelTHD_Va" }, { "THD I A", "LabelTHD_Ia" }, { "THD Volts BN/CA", "LabelTHD_Vb" },
              { "THD I B", "LabelTHD_Ib" }, { "THD Volts CN/BC", "LabelTHD_Vc" }, { "THD I C", "LabelTHD_Ic" } };
    for (const auto& v : values)
        AddValue(panel, QLatin1String(v[0]), QLatin1String(v[1]));
}

// Needs six words, which the callers ensure by testing the count. The reply has the three voltages
// first and then the three currents, unlike the panel: words[3] goes to LabelTHD_Ia, the panel's
// second value.
void TFrameQPSpectrumPage::ShowThd(const QList<std::uint16_t>& words)
{
    const TQuorvaPFormatInputs in = Form().FormatInputs();
    const char* const names[6]
        = { "LabelTHD_Va", "LabelTHD_Vb", "LabelTHD_Vc", "LabelTHD_Ia", "LabelTHD_Ib", "LabelTHD_Ic" };
    for (int k = 0; k < 6; ++k)
        if (auto* label = findChild<QLabel*>(QLatin1String(names[k])))
            label->setText(FormatPercentHundredths(in, words[k]));
}

// An unknown chart name is ignored. With first order 2 and the words 250 and 75, the bars become
// 0, 0, 2.5, 0.75, so the 2nd order stands at position 2.
void TFrameQPSpectrumPage::Fill(const QString& name, const QList<std::uint16_t>& words, int from, int count)
{
    THarmonicBarChart* chart = Chart(name);
    if (!chart)
        return;
    // A bar's position is its order: the orders below the first are zero bars. Registers are unsigned.
    QList<double> values(chart->property("firstOrder").toInt(), 0.0);
    // The second test ends the run at the end of the reply, giving fewer bars instead of a read
    // past the list.
    for (int k = 0; k < count && from + k < words.size(); ++k)
        values += words[from + k] / 100.0;
    chart->SetValues(values);
}

// Each chart steps from its own maximum, so charts that start with equal scales stay equal while
// one is hidden. `phase` must be a valid index into Phases.
void TFrameQPSpectrumPage::SpBtnUpClick(int phase)
{
    for (THarmonicBarChart* chart : Phases[phase].Charts)
        chart->SetLeftMaximum(SpectrumScaleUp(chart->LeftMaximum()));
}

void TFrameQPSpectrumPage::SpBtnDownClick(int phase)
{
    for (THarmonicBarChart* chart : Phases[phase].Charts)
        chart->SetLeftMaximum(SpectrumScaleDown(chart->LeftMaximum()));
}

void TFrameQPSpectrumPage::SpBtnCycClick(int phase)
{
    // The last two charts of a cycling phase are its 2nd~31st and 32nd~63st charts.
    const QList<THarmonicBarChart*>& charts = Phases[phase].Charts;
    if (charts.size() < 2)
        return;
    THarmonicBarChart* low = charts[charts.size() - 2];
    THarmonicBarChart* high = charts.back();
    // isHidden looks at the chart's own state, while isVisible would also be false when the page
    // is off screen. If low is showing, showHigh is true and the charts swap; the next click swaps
    // them back.
    const bool showHigh = !low->isHidden();
    low->setVisible(!showHigh);
    high->setVisible(showHigh);
}

// ---- Below 2.01 ----

TFrameQP_THD_V::TFrameQP_THD_V(const TQuorvaPPageOwner& owner)
    : TFrameQPSpectrumPage(owner)
{
    // Charts[0] is the chart up to the 25th order and Charts[1] the one up to the 15th, so the
    // order of the two specs decides which one the hide below leaves on show.
    setObjectName(QStringLiteral("FrameQP_THD_V"));
    const char* const titles[3] = { "Volts AN/AB", "Volts BN/CA", "Volts CN/BC" };
    for (int p = 0; p < 3; ++p) {
        const QString v = QStringLiteral("V") + QLatin1String(Phases3[p]);
        const QString title = QStringLiteral("Harmonic Spectrum ") + QLatin1String(titles[p]);
        AddPhase(v,
            { { QStringLiteral("ChartTHD_D") + v, title + QStringLiteral(" (2nd~25th)"), 2, 25 },
                { QStringLiteral("ChartTHD_") + v, title + QStringLiteral(" (2nd~15th)"), 2, 15 } },
            false);
        // Model index 1 measures up to the 25th order.
        Phases[p].Charts[Form().ModelIndex == 1 ? 1 : 0]->hide();
    }
    AddWidthReference();
}

void TFrameQP_THD_V::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    if (start != 0x0406)
        return;
    // The last word of the block is not shown.
    const bool model1 = Form().ModelIndex == 1;
    // Both layouts start at the same address, so model and count must agree or the reply is
    // dropped. Model index 1 has 24 orders a phase, 3 * 24 + 1 = 73 words; the others have 14, 3 *
    // 14 + 1 = 43. Phase b thus starts at words[24] or words[14].
    if (model1 && words.size() == 73)
        for (int p = 0; p < 3; ++p)
            Fill(QStringLiteral("ChartTHD_DV") + QLatin1String(Phases3[p]), words, 24 * p, 24);
    else if (!model1 && words.size() == 43)
        for (int p = 0; p < 3; ++p)
            Fill(QStringLiteral("ChartTHD_V") + QLatin1String(Phases3[p]), words, 14 * p, 14);
}

TFrameQP_THD_I::TFrameQP_THD_I(const TQuorvaPPageOwner& owner)
    : TFrameQPSpectrumPage(owner)
{
    setObjectName(QStringLiteral("FrameQP_THD_I"));
    for (int p = 0; p < 3; ++p) {
        const QString i = QStringLiteral("I") + QLatin1String(Phases3[p]);
        const QString title = QStringLiteral("Harmonic Spectrum I ") + QChar(u'A' + p);
        AddPhase(i,
            { { QStringLiteral("ChartTHD_") + i, title + QStringLiteral(" (2nd~25th)"), 2, 25 },
                { QStringLiteral("ChartTHD_C") + i, title + QStringLiteral(" (2nd~15th)"), 2, 15 } },
            false);
        Phases[p].Charts[Form().ModelIndex == 1 ? 1 : 0]->hide();
    }
    AddWidthReference();
}

void TFrameQP_THD_I::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    // The start address tells the layouts apart, so the model is not tested. Each block begins
    // where the voltage orders end: 0x0406 + 42 = 0x0430 and 0x0406 + 72 = 0x044E.
    if (start == 0x0430 && words.size() == 42)
        for (int p = 0; p < 3; ++p)
            Fill(QStringLiteral("ChartTHD_CI") + QLatin1String(Phases3[p]), words, 14 * p, 14);
    else if (start == 0x044E && words.size() == 72)
        for (int p = 0; p < 3; ++p)
            Fill(QStringLiteral("ChartTHD_I") + QLatin1String(Phases3[p]), words, 24 * p, 24);
}

// ---- From 2.01 to below 3.01 ----

TFrameQPN_THD_V::TFrameQPN_THD_V(const TQuorvaPPageOwner& owner)
    : TFrameQPSpectrumPage(owner)
{
    setObjectName(QStringLiteral("FrameQPN_THD_V"));
    AddThdPanel();
    const char* const titles[3] = { "Volts AN/AB", "Volts BN/CA", "Volts CN/BC" };
    for (int p = 0; p < 3; ++p) {
        const QString v = QStringLiteral("V") + QLatin1String(Phases3[p]);
        AddPhase(v,
            { { QStringLiteral("ChartTHD_") + v,
                QStringLiteral("Harmonic Spectrum ") + QLatin1String(titles[p]) + QStringLiteral(" (2nd~31st)"), 2,
                31 } },
            false);
    }
    AddWidthReference();
}

void TFrameQPN_THD_V::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    // Two replies feed this page: six THD words, and the spectra with 30 orders a phase. 3 * 30 +
    // 1 = 91, and the last word is not shown.
    if (start == 0x0400 && words.size() == 6)
        ShowThd(words);
    else if (start == 0x0406 && words.size() == 91)
        for (int p = 0; p < 3; ++p)
            Fill(QStringLiteral("ChartTHD_V") + QLatin1String(Phases3[p]), words, 30 * p, 30);
}

TFrameQPN_THD_I::TFrameQPN_THD_I(const TQuorvaPPageOwner& owner)
    : TFrameQPSpectrumPage(owner)
{
    setObjectName(QStringLiteral("FrameQPN_THD_I"));
    AddThdPanel();
    for (int p = 0; p < 3; ++p) {
        const QString i = QStringLiteral("I") + QLatin1String(Phases3[p]);
        AddPhase(i,
            { { QStringLiteral("ChartTHD_") + i,
                QStringLiteral("Harmonic Spectrum I ") + QChar(u'A' + p) + QStringLiteral(" (2nd~31st)"), 2, 31 } },
            false);
    }
    AddWidthReference();
}

void TFrameQPN_THD_I::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    // The THD reply carries voltages and currents together, so it is handled as on the voltage
    // page. The spectra start right after the 90 voltage orders: 0x0406 + 90 = 0x0460.
    if (start == 0x0400 && words.size() == 6)
        ShowThd(words);
    else if (start == 0x0460 && words.size() == 90)
        for (int p = 0; p < 3; ++p)
            Fill(QStringLiteral("ChartTHD_I") + QLatin1String(Phases3[p]), words, 30 * p, 30);
}

// ---- From 3.01 ----

TFrameQP9Spectrum::TFrameQP9Spectrum(const TQuorvaPPageOwner& owner, const QList<std::uint16_t>& starts,
    const QStringList& suffixes, const QStringList& single, const QStringList& low, const QStringList& high,
    const QStringList& titles, const QStringList& lowTitles, const QStringList& highTitles)
    : TFrameQPSpectrumPage(owner)
    , Starts(starts)
    , Single(single)
    , Low(low)
    , High(high)
{
    // The lists run in parallel: entry p of each describes phase p, so none may be shorter than
    // `starts`.
    const bool twoRanges = Form().ModelIndex != 0;
    for (qsizetype p = 0; p < starts.size(); ++p) {
        AddPhase(suffixes[p],
            { { single[p], titles[p], 2, 31 }, { low[p], lowTitles[p], 2, 31 }, { high[p], highTitles[p], 32, 63 } },
            twoRanges);
        // Valid only until the next AddPhase, which may move the list's storage.
        TPhase& phase = Phases.last();
        // Model index 0 measures up to the 31st order only.
        phase.Charts[0]->setVisible(!twoRanges);
        phase.Charts[1]->setVisible(twoRanges);
        // Starts hidden for every model; the cycling button, which model index 0 does not get,
        // brings it up.
        phase.Charts[2]->hide();
    }
    AddWidthReference();
}

void TFrameQP9Spectrum::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    // The position in Starts is the phase, so one reply updates one phase; an address of another
    // block gives -1 and is ignored.
    const qsizetype p = Starts.indexOf(start);
    if (p < 0 || words.size() != 62)
        return;
    if (Form().ModelIndex == 0) {
        Fill(Single[p], words, 0, 30);
        return;
    }
    // Both charts are filled whichever is showing, so cycling needs no new read. Words 0 to 29 are
    // orders 2 to 31 and words 30 to 61 are orders 32 to 63.
    Fill(Low[p], words, 0, 30);
    Fill(High[p], words, 30, 32);
}

namespace {

// The gap is a parameter because the titles differ in spacing: the voltage charts of the two
// ranges have two spaces before the orders.
QStringList Titles(const QStringList& names, const QString& gap, const QString& orders)
{
    QStringList titles;
    for (const QString& name : names)
        titles += QStringLiteral("Harmonic Spectrum ") + name + gap + orders;
    return titles;
}

const QStringList VoltageNames { QStringLiteral("Volts AN/AB"), QStringLiteral("Volts BN/CA"),
    QStringLiteral("Volts CN/BC") };
const QStringList CurrentNames { QStringLiteral("I A"), QStringLiteral("I B"), QStringLiteral("I C"),
    QStringLiteral("I N") };

} // namespace

// The blocks lie back to back, 62 (0x3E) registers each: 0x23E1 + 0x3E = 0x241F, and 0x3E more is
// 0x245D.
TFrameQP9_THD_V::TFrameQP9_THD_V(const TQuorvaPPageOwner& owner)
    : TFrameQP9Spectrum(owner, { 0x23E1, 0x241F, 0x245D }, { "Va", "Vb", "Vc" },
        Names(QStringLiteral("ChartTHD_"), { "Va", "Vb", "Vc" }),
        Names(QStringLiteral("ChartTHD_R"), { "Va", "Vb", "Vc" }),
        Names(QStringLiteral("ChartTHD_R"), { "Va", "Vb", "Vc" }, QStringLiteral("2")),
        Titles(VoltageNames, QStringLiteral(" "), QStringLiteral("(2nd~31st)")),
        Titles(VoltageNames, QStringLiteral("  "), QStringLiteral("(2nd~31st)")),
        Titles(VoltageNames, QStringLiteral("  "), QStringLiteral("(32nd~63st)")))
{
    setObjectName(QStringLiteral("FrameQP9_THD_V"));
}

// Four blocks instead of three, continuing after the voltages: 0x245D + 0x3E = 0x249B. The title
// "I N" belongs to the suffix "I4" and the block at 0x2555.
TFrameQP9_THD_I::TFrameQP9_THD_I(const TQuorvaPPageOwner& owner)
    : TFrameQP9Spectrum(owner, { 0x249B, 0x24D9, 0x2517, 0x2555 }, { "Ia", "Ib", "Ic", "I4" },
        Names(QStringLiteral("ChartTHD_"), { "Ia", "Ib", "Ic", "I4" }),
        Names(QStringLiteral("ChartTHD_R"), { "Ia", "Ib", "Ic", "I4" }),
        Names(QStringLiteral("ChartTHD_R"), { "Ia", "Ib", "Ic", "I4" }, QStringLiteral("2")),
        Titles(CurrentNames, QStringLiteral(" "), QStringLiteral("(2nd~31st)")),
        Titles(CurrentNames, QStringLiteral(" "), QStringLiteral("(2nd~31st)")),
        Titles(CurrentNames, QStringLiteral(" "), QStringLiteral("(32nd~63st)")))
{
    setObjectName(QStringLiteral("FrameQP9_THD_I"));
}
