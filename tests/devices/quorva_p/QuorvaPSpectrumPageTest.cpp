/*
 * Checks the harmonic spectrum pages, where register blocks become bar charts and the chosen
 * firmware and model decide which page class, charts and block lengths apply. A test opens a page,
 * feeds a block at the address of one phase or group, and reads the bars back from the named
 * charts. Bar lists are indexed by harmonic order, so the unused low entries are 0. Blocks of the
 * wrong length must leave the charts empty.
 */
#include "QuorvaPPageFixture.h"
#include "frmQP_Spectrum.h"

#include <QToolButton>
#include <gtest/gtest.h>

namespace {

class QuorvaPSpectrumPage : public QuorvaPPageFixture {
protected:
    TFrameQPSpectrumPage* Page() const { return qobject_cast<TFrameQPSpectrumPage*>(Shown()); }
    QList<double> Bars(const char* chart) const
    {
        THarmonicBarChart* c = Page() ? Page()->Chart(QLatin1String(chart)) : nullptr;
        EXPECT_TRUE(c) << chart;
        return c ? c->Values() : QList<double> {};
    }
    bool ChartShown(const char* chart) const
    {
        // isHidden looks at the chart's own flag, so the answer does not depend on whether the
        // window itself is on screen.
        THarmonicBarChart* c = Page()->Chart(QLatin1String(chart));
        return c && !c->isHidden();
    }
};

TEST_F(QuorvaPSpectrumPage, NewerPagesFillBothRangesAndSwitch)
{
    OpenPage(2, "3.05", "Harmonics > Voltage Spectrum", false);
    ASSERT_TRUE(Page());
    // The page is held through its base class; the meta-object gives the class really created.
    EXPECT_EQ(QString::fromLatin1(Page()->metaObject()->className()), "TFrameQP9_THD_V");
    EXPECT_EQ(Page()->Chart("ChartTHD_RVa")->Title(), "Harmonic Spectrum Volts AN/AB  (2nd~31st)");
    EXPECT_EQ(Page()->Chart("ChartTHD_RVa2")->Title(), "Harmonic Spectrum Volts AN/AB  (32nd~63st)");
    // One phase sends orders 2 to 63, so word k is order k + 2: word 29 ends the first chart and
    // word 30 opens the second. Values are hundredths of a percent.
    QList<std::uint16_t> words(62, 0);
    words[0] = 0xFFFF; // order 2
    words[29] = 150; // order 31
    words[30] = 25; // order 32
    Feed(0x241F, words.mid(0, 61));
    EXPECT_TRUE(Bars("ChartTHD_RVb").isEmpty()) << "61 registers change nothing";
    Feed(0x241F, words);
    const QList<double> low = Bars("ChartTHD_RVb");
    ASSERT_EQ(low.size(), 32);
    EXPECT_EQ(low[0], 0);
    EXPECT_EQ(low[1], 0);
    EXPECT_DOUBLE_EQ(low[2], 655.35) << "registers are unsigned";
    EXPECT_DOUBLE_EQ(low[31], 1.5);
    const QList<double> high = Bars("ChartTHD_RVb2");
    ASSERT_EQ(high.size(), 64);
    EXPECT_DOUBLE_EQ(high[32], 0.25);
    EXPECT_TRUE(Bars("ChartTHD_RVa").isEmpty());

    // The cycle button switches one phase; the scale follows every chart of the phase.
    EXPECT_TRUE(ChartShown("ChartTHD_RVb"));
    EXPECT_FALSE(ChartShown("ChartTHD_RVb2"));
    Child<QToolButton>("SpBtnCyc_Vb")->click();
    EXPECT_FALSE(ChartShown("ChartTHD_RVb"));
    EXPECT_TRUE(ChartShown("ChartTHD_RVb2"));
    EXPECT_TRUE(ChartShown("ChartTHD_RVa"));
    QList<double> steps;
    // Twelve clicks climb from 10 to 400; the last two check that the scale stops there.
    for (int k = 0; k < 14; ++k) {
        Child<QToolButton>("SpBtnUp_Vb")->click();
        steps += Page()->Chart("ChartTHD_RVb2")->LeftMaximum();
    }
    EXPECT_EQ(steps, (QList<double> { 15, 20, 30, 40, 50, 100, 150, 200, 250, 300, 350, 400, 400, 400 }));
    EXPECT_EQ(Page()->Chart("ChartTHD_RVb")->LeftMaximum(), 400) << "the hidden chart rescales too";
    EXPECT_EQ(Page()->Chart("ChartTHD_RVa")->LeftMaximum(), 10);
    Child<QToolButton>("SpBtnCyc_Vb")->click();
    EXPECT_TRUE(ChartShown("ChartTHD_RVb"));
}

TEST_F(QuorvaPSpectrumPage, ModelZeroNeverFillsTheHighOrders)
{
    OpenPage(0, "3.05", "Harmonics > Current Spectrum", false);
    ASSERT_TRUE(Page());
    EXPECT_FALSE(Shown()->findChild<QToolButton*>("SpBtnCyc_Ia"));
    EXPECT_TRUE(ChartShown("ChartTHD_I4"));
    QList<std::uint16_t> words(62, 100);
    // The block carries all 62 orders, yet this model charts those up to 31 and the rest must go
    // nowhere.
    Feed(0x2555, words);
    EXPECT_EQ(Bars("ChartTHD_I4").size(), 32);
    EXPECT_TRUE(Bars("ChartTHD_RI42").isEmpty());
    EXPECT_TRUE(Bars("ChartTHD_RI4").isEmpty());
}

TEST_F(QuorvaPSpectrumPage, OlderPagesTakeTheirModelsBlocks)
{
    OpenPage(1, "1.90", "Harmonics > Voltage Spectrum", false);
    ASSERT_TRUE(Page());
    EXPECT_TRUE(ChartShown("ChartTHD_DVa"));
    EXPECT_FALSE(ChartShown("ChartTHD_Va"));
    Feed(0x0406, QList<std::uint16_t>(43, 100));
    EXPECT_TRUE(Bars("ChartTHD_DVa").isEmpty()) << "a model index 1 meter is read with 73";
    EXPECT_TRUE(Bars("ChartTHD_Va").isEmpty());
    QList<std::uint16_t> words(73, 0);
    // Each phase has 24 words here, orders 2 to 25, so phase B starts at word 24.
    words[24] = 300; // phase B, order 2
    Feed(0x0406, words);
    ASSERT_EQ(Bars("ChartTHD_DVb").size(), 26);
    EXPECT_DOUBLE_EQ(Bars("ChartTHD_DVb")[2], 3.0);
    // The first device's form goes before another model and firmware are opened in the same test.
    Form.reset();

    OpenPage(2, "2.50", "Harmonics > Current Spectrum", false);
    ASSERT_TRUE(Page());
    Feed(0x0400, { 250, 0, 0, 10000, 0, 0 });
    EXPECT_EQ(Text("LabelTHD_Va"), "2.50 %");
    EXPECT_EQ(Text("LabelTHD_Ia"), "100 %");
    QList<std::uint16_t> currents(90, 0);
    // Here a phase has 30 words, orders 2 to 31, and the last of the 90 is phase C, order 31.
    currents[89] = 77;
    Feed(0x0460, currents);
    EXPECT_DOUBLE_EQ(Bars("ChartTHD_Ic")[31], 0.77);
}

} // namespace
