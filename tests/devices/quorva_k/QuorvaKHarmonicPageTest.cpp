// THD, spectrum and amplitude-and-angle pages against the simulated meter.

#include "QuorvaKWindowFixture.h"

#include "frmQK_HarmonicAmpAng.h"
#include "frmQK_THD_Spectrum.h"
#include "frmQK_THD_total.h"
#include "glbMain.h"

#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Checks the harmonic pages by loading raw registers into a simulated meter, letting a page read
// them and comparing what its labels, charts or table show. Open sets up the meter and selects a
// tree node, Shown gives the page as its expected class, and Cycle runs the exchanges that bring
// the registers in. Values are set after the page is open, so a test must exchange again before it
// looks. The first two tests need no window and call the scale and caption functions directly.
class QuorvaKHarmonicPages : public QuorvaKWindowFixture {
protected:
    // The optional callback changes the Meter fields after the window exists, and LoadMeter then
    // has to run again before Start, so that the session begins with the changed meter. Drain
    // finishes the queued traffic before the caller looks at the page.
    void Open(int model, const char* profile, const char* node, const std::function<void()>& meter = {})
    {
        CreateWindowed(model, QString::fromLatin1(profile));
        if (meter) {
            meter();
            LoadMeter();
        }
        Start();
        Select(Win()->TreeViewData, QString::fromLatin1(node));
        Drain();
    }
    // Gives null when the selected node opened a page of another class, so the callers'
    // ASSERT_TRUE also checks the tree selection.
    template <class Page> Page* Shown() const { return qobject_cast<Page*>(Win()->PageFrame); }
    // isVisibleTo asks whether the widget would show if the page did, so the answer does not
    // depend on the window being on screen.
    bool Visible(QWidget* widget) const { return widget->isVisibleTo(Win()->PageFrame); }
    // Exchanges one full cycle of the page's reads.
    void Cycle(int reads)
    {
        for (int k = 0; k < reads; ++k)
            Exchange();
    }
};

TEST(QuorvaKSpectrum, ScaleStepsAndMarks)
{
    double maximum = 10;
    QList<double> up;
    // Each result is the input of the next call, so the list is the whole ladder from 10 to 100.
    for (int k = 0; k < 6; ++k)
        up += maximum = SpectrumScaleUp(maximum);
    EXPECT_EQ(up, (QList<double> { 15, 20, 30, 40, 50, 100 }));
    // 350 is no step itself and goes to the next one above; 400 stays where it is, as 5 does at
    // the lower end.
    EXPECT_EQ(SpectrumScaleUp(350), 400);
    EXPECT_EQ(SpectrumScaleUp(400), 400);
    EXPECT_EQ(SpectrumScaleDown(50), 40);
    EXPECT_EQ(SpectrumScaleDown(100), 50);
    EXPECT_EQ(SpectrumScaleDown(15), 10);
    EXPECT_EQ(SpectrumScaleDown(10), 5);
    EXPECT_EQ(SpectrumScaleDown(5), 5);
    EXPECT_EQ(SpectrumMarkText(12.34), "12.3");
    EXPECT_EQ(SpectrumMarkText(0), "");
    EXPECT_EQ(SpectrumMarkText(0.04), "") << "reads 0.0";
    EXPECT_EQ(SpectrumMarkText(0.05), "0.1");
}

TEST(QuorvaKSpectrum, OrderCaptions)
{
    QStringList captions;
    for (int order : { 2, 3, 4, 11, 12, 13, 20, 21, 22, 23, 31, 42, 53, 61, 62, 63 })
        captions += HarmonicOrderCaption(order);
    EXPECT_EQ(captions,
        (QStringList { "2nd", "3rd", "4th", "11th", "12th", "13th", "20th", "21st", "22nd", "23rd", "31st", "42nd",
            "53rd", "61st", "62th", "63st" }));
}

TEST_F(QuorvaKHarmonicPages, ThdLabels)
{
    Open(1, "KD:3.01", "Harmonics > THD");
    ASSERT_TRUE(Shown<TFrameQK_THD_total>());
    // Percentages are held in hundredths: 10000 reads 100 % and 9999 reads 99.99 %. The eighth
    // word, 4, is the average current's 0.04 %.
    Sim.SetHolding(5, 0x405A, { 10000, 9999, 10001, 0, 1, 2, 3, 4 });
    // A voltage phase takes 34 words: 30 orders (2nd to 31st), then odd, even, crest and thff.
    // Phase B's totals therefore start at 34 + 30. The crest factor is in thousandths, 1414 for
    // 1.414.
    Sim.SetHolding(5, 0x4062 + 34 + 30, { 120, 35, 1414, 250 }); // phase B
    // A current phase takes 33 words, so phase C starts at 66. After its 30 orders come odd, even
    // and the K factor, which is in tenths: 25 reads 2.5.
    Sim.SetHolding(5, 0x40C8 + 66 + 30, { 7, 8, 25 }); // phase C
    Cycle(3);
    ASSERT_TRUE(ExchangeUntil([this] { return Label("LabelTHD_Ic_K")->text() == "2.5"; }));
    ASSERT_TRUE(ExchangeUntil([this] { return Label("LabelTHD_Va")->text() == "100 %"; }));
    EXPECT_EQ(Label("LabelTHD_Vb")->text(), "99.99 %");
    EXPECT_EQ(Label("LabelTHD_Vc")->text(), "100.01 %");
    EXPECT_EQ(Label("LabelTHD_Iavg")->text(), "0.04 %");
    EXPECT_EQ(Label("LabelTHD_Vb_odd")->text(), "1.20 %");
    EXPECT_EQ(Label("LabelTHD_Vb_even")->text(), "0.35 %");
    EXPECT_EQ(Label("LabelTHD_Vb_crest")->text(), "1.414");
    EXPECT_EQ(Label("LabelTHD_Vb_thff")->text(), "2.50 %");
    EXPECT_EQ(Label("LabelTHD_Ic_odd")->text(), "0.07 %");
}

TEST_F(QuorvaKHarmonicPages, SingleRangeBelow301OnTheQuorvaK)
{
    Open(0, "K:2.99", "Harmonics > Voltage Spectrum");
    auto* page = Shown<TFrameQK_THD_V>();
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->TwoRanges());
    for (const auto& phase : page->Phases) {
        EXPECT_TRUE(Visible(phase.Single));
        EXPECT_FALSE(Visible(phase.Low));
        EXPECT_FALSE(Visible(phase.High));
        EXPECT_FALSE(Visible(phase.Cycle));
    }
    EXPECT_EQ(page->Phases[1].Single->Title(), "Harmonic Spectrum Volts BN/CA (2nd~31st)");
    Sim.SetHolding(5, 0x4062, 1234); // phase A, 2nd order
    // Order n lies at n - 2 within its phase, so the 31st is word 29.
    Sim.SetHolding(5, 0x4062 + 34 + 29, 500); // phase B, 31st order
    // Forgets the requests made while the page opened, so the counts below cover just the three
    // exchanges.
    Sent.clear();
    Cycle(3);
    // 0x66 is 102 words, three phases of 34. Three exchanges give three identical requests because
    // this firmware has no second block to alternate with.
    EXPECT_EQ(Sent.count("05,03,40,62,00,66"), 3);
    EXPECT_FALSE(Sent.contains("05,03,45,00,00,60"));
    const QList<double> a = page->Phases[0].Single->Values();
    // The list is indexed by the order itself, so 2nd to 31st need 32 entries, and entries 0 and 1
    // stay 0.
    ASSERT_EQ(a.size(), 32);
    EXPECT_EQ(a[0], 0);
    EXPECT_EQ(a[1], 0);
    EXPECT_DOUBLE_EQ(a[2], 12.34);
    EXPECT_EQ(page->Phases[0].Single->MarkTexts()[2], "12.3");
    EXPECT_EQ(page->Phases[0].Single->MarkTexts()[3], "") << "a harmonic of 0 has no mark";
    EXPECT_DOUBLE_EQ(page->Phases[1].Single->Values()[31], 5.0);

    // Six clicks up from 10 reach 100; the other phases keep theirs.
    for (int k = 0; k < 6; ++k)
        page->Phases[0].Up->click();
    EXPECT_EQ(page->Phases[0].Single->LeftMaximum(), 100);
    EXPECT_EQ(page->Phases[1].Single->LeftMaximum(), 10);
    // Going down uses the same steps as going up: 100 to 50, then 40.
    page->Phases[0].Down->click();
    EXPECT_EQ(page->Phases[0].Single->LeftMaximum(), 50);
    page->Phases[0].Down->click();
    EXPECT_EQ(page->Phases[0].Single->LeftMaximum(), 40);
}

TEST_F(QuorvaKHarmonicPages, TwoRangesAndTheirCycleButtons)
{
    Open(0, "K:3.01", "Harmonics > Current Spectrum");
    auto* page = Shown<TFrameQK_THD_I>();
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->TwoRanges());
    EXPECT_TRUE(Visible(page->Phases[2].Cycle));
    EXPECT_TRUE(Visible(page->Phases[2].Low));
    EXPECT_FALSE(Visible(page->Phases[2].High));
    EXPECT_EQ(page->Phases[2].High->Title(), "Harmonic Spectrum I C (32nd~63st)");
    Sim.SetHolding(5, 0x40C8 + 33, 300); // phase B, 2nd order
    // The upper block holds 32 words per phase from the 32nd order on: phase C starts at 64 and
    // the 63rd order is word 63 - 32 = 31.
    Sim.SetHolding(5, 0x4560 + 64 + 31, 4321); // phase C, 63rd order
    Sent.clear();
    Cycle(4);
    // 0x60 is 96 words, three phases of 32 orders.
    EXPECT_TRUE(Sent.contains("05,03,45,60,00,60"));
    EXPECT_DOUBLE_EQ(page->Phases[1].Low->Values().value(2), 3.0);
    const QList<double> high = page->Phases[2].High->Values();
    // The upper chart is indexed by order too, so it has 64 entries, and those below 32, such as
    // high[31], stay 0.
    ASSERT_EQ(high.size(), 64);
    EXPECT_DOUBLE_EQ(high[63], 43.21);
    EXPECT_EQ(high[31], 0);

    page->Phases[2].Cycle->click();
    EXPECT_FALSE(Visible(page->Phases[2].Low));
    EXPECT_TRUE(Visible(page->Phases[2].High));
    // The click is made while the upper range shows, yet it has to move the hidden lower chart as
    // well; otherwise the scale would jump when the user cycles back.
    page->Phases[2].Up->click();
    EXPECT_EQ(page->Phases[2].High->LeftMaximum(), 15);
    EXPECT_EQ(page->Phases[2].Low->LeftMaximum(), 15) << "both ranges share the scale";
    page->Phases[2].Cycle->click();
    EXPECT_TRUE(Visible(page->Phases[2].Low));
    EXPECT_FALSE(Visible(page->Phases[2].High));

    // A 32nd-63rd block of another length is not used.
    QList<std::uint16_t> shorter(95, 100);
    // Hands the reply to the window directly, as the meter would not send 95 words for a request
    // of 96. Had phase C's 63rd order been read from it, that would have been word 95, one past
    // the end.
    Win()->HandleRegisterReply(0x4560, shorter);
    EXPECT_DOUBLE_EQ(page->Phases[2].High->Values()[63], 43.21);
}

TEST_F(QuorvaKHarmonicPages, HardwareVariant2HasNoCycleButtons)
{
    // The variant is set through the callback because it has to be in the meter before Start.
    Open(1, "KD:3.10", "Harmonics > Voltage Spectrum", [this] { Meter.HardwareVariant = 2; });
    auto* page = Shown<TFrameQK_THD_V>();
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->TwoRanges());
    EXPECT_FALSE(Visible(page->Phases[0].Cycle));
    Sent.clear();
    Cycle(2);
    // The upper block is still read although this variant offers no button to show it.
    EXPECT_TRUE(Sent.contains("05,03,45,00,00,60"));
}

TEST_F(QuorvaKHarmonicPages, AmplitudeAndAngleTable)
{
    // A ratio of 100:100 is 1, so the voltages below appear unscaled: 2300 tenths as 230.0 V.
    Open(4, "KZ:1.01", "Harmonics > Amplitude and Angle", [this] { Meter.Pt1Tenths = 1000; }); // PT 100:100
    auto* page = Shown<TFrameQK_HarmonicAmpAng>();
    ASSERT_TRUE(page);
    QTreeWidget* list = page->ListViewHarmonic;
    // Rows go in pairs, amplitude then angle, for V A to V C and then I A to I C, so row 11 is the
    // I C angle. Column 0 is the caption and order n is in column n - 1, which puts the 63rd in
    // column 62.
    EXPECT_EQ(list->topLevelItemCount(), 12);
    EXPECT_EQ(list->columnCount(), 63);
    EXPECT_EQ(list->headerItem()->text(62), "63st");
    EXPECT_EQ(list->topLevelItem(11)->text(0), "Harmonic I C Angle");
    Sim.SetHolding(5, 0x6E00, 2300); // V A, 2nd
    Sim.SetHolding(5, 0x6E00 + 61, 1000); // V A, 63rd (register 61 of the 63-word block)
    Sim.SetHolding(5, 0x6E00 + 62, 9999); // the 63rd word: not used
    // The blocks start 62 registers apart, six amplitudes first and then six angles: the V A angle
    // is at 6 x 62 = 0x174 from 0x6E00 and the I C angle at 11 x 62 = 0x2AA.
    Sim.SetHolding(5, 0x6F74 + 5, 3599); // V A angle, 7th
    Sim.SetHolding(5, 0x70AA, 900); // I C angle (62-word block)
    Sim.SetHolding(5, 0x6EBA, 5000); // I A amplitude
    Cycle(12);
    EXPECT_EQ(list->topLevelItem(0)->text(1), "230.0 V");
    EXPECT_EQ(list->topLevelItem(0)->text(62), "100.0 V");
    EXPECT_EQ(list->topLevelItem(1)->text(6), "359.9 " + DegreeSign());
    EXPECT_EQ(list->topLevelItem(11)->text(1), "90.0 " + DegreeSign());
    EXPECT_FALSE(list->topLevelItem(6)->text(1).isEmpty());
    // A reply of the other length for its block changes nothing.
    QList<std::uint16_t> words(62, 100);
    // Taken as data, these words would show 10.0 V; the V A amplitude block is accepted with 63
    // words.
    Win()->HandleRegisterReply(0x6E00, words);
    EXPECT_EQ(list->topLevelItem(0)->text(1), "230.0 V");
}

} // namespace
