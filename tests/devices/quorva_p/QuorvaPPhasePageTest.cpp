/*
 * Feeds raw register blocks to the three phase-related pages of a Quorva-P window and checks the
 * label texts, the panels shown and whether the diagrams are painted. Each test opens its page,
 * looks at the state before a reply, then delivers words at the block's start address and reads
 * the page again. Replies one register short are fed first where the length matters, since they
 * must leave the labels empty. The angles and sequence components are also checked on the form,
 * which keeps them apart from the page.
 */
#include "FormatSettings.h"
#include "PhasorDiagram.h"
#include "QuorvaPPageFixture.h"
#include "glbMain.h"

#include <QImage>
#include <QSet>
#include <gtest/gtest.h>

namespace {

class QuorvaPPhasePage : public QuorvaPPageFixture {
protected:
    void Open(const QString& path) { OpenPage(2, "3.05", path, false); }
    // How many colours a paint box shows: 1 while it draws nothing.
    int Colours(const char* box) const
    {
        // Grabbing renders the box as it stands now, so a box filled with its background alone
        // yields a single colour.
        const QImage image = Child<QWidget>(box)->grab().toImage();
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                colours.insert(image.pixel(x, y));
        return static_cast<int>(colours.size());
    }
};

TEST_F(QuorvaPPhasePage, ThdPageShowsTheGrid)
{
    Open("Harmonics > THD");
    // Scales differ within the block: the percentages are hundredths (250 is 2.50 %), crest
    // factors thousandths and K factors tenths. A full 10000 is shown as "100 %", without
    // decimals.
    QList<std::uint16_t> words(33, 0);
    words[0] = 250;
    words[3] = 10000;
    words[11] = 1414; // crest factor V A
    words[23] = 15; // K factor I A
    words[32] = 27; // K factor I N
    Feed(0x23C0, words.mid(0, 32));
    EXPECT_EQ(Text("LabelTHD_Va"), "") << "32 registers change nothing";
    Feed(0x23C0, words);
    EXPECT_EQ(Text("LabelTHD_Va"), "2.50 %");
    EXPECT_EQ(Text("LabelTHD_Vavg"), "100 %");
    EXPECT_EQ(Text("LabelTHD_Va_crest"), "1.414");
    EXPECT_EQ(Text("LabelTHD_Ia_K"), "1.5");
    EXPECT_EQ(Text("LabelTHD_I4_K"), "2.7");
    EXPECT_EQ(Text("LabelTHD_Ic_odd"), "0.00 %");
}

TEST_F(QuorvaPPhasePage, PhaseAnglesAreStoredAndDrawnAfterTheFirstReply)
{
    Open("Phase Angles");
    EXPECT_EQ(Colours("PaintBoxPA"), 1) << "nothing painted before the first reply";
    EXPECT_TRUE(Visible("PanelPhaseAngleLN"));
    EXPECT_FALSE(Visible("PanelPhaseAngleLL"));
    // The words are signed tenths of a degree: 0xFB50 is -1200, hence -120.0.
    Feed(0x238C, { 0xFB50, 1200, 300, 0xF9C0, 0 });
    EXPECT_EQ(Form->PhaseAngles[0], -1200);
    EXPECT_TRUE(Form->PhaseAnglesFilled);
    EXPECT_TRUE(Text("LabelPA_Va_Vb").startsWith("-120.0")) << Text("LabelPA_Va_Vb").toStdString();
    EXPECT_TRUE(Text("LabelPA_Vab_Vca").startsWith("120.0"));
    EXPECT_TRUE(Text("LabelPA_Va_Va").startsWith("0.0"));
    EXPECT_GT(Colours("PaintBoxPA"), 1);

    // Line-to-line wiring shows the LL panel.
    Form->LineToLineWiring = true;
    Win()->UpdateReadOnlyState();
    EXPECT_FALSE(Visible("PanelPhaseAngleLN"));
    EXPECT_TRUE(Visible("PanelPhaseAngleLL"));

    // The angles are kept whatever page is shown (the decoder stores them).
    Form->PhaseAngles = {};
    // The array was cleared just before, so -1200 can come from this delivery alone.
    Form->DeliverRegisters(0x238C, { 0xFB50, 0, 0, 0, 0 });
    EXPECT_EQ(Form->PhaseAngles[0], -1200);
}

TEST_F(QuorvaPPhasePage, SequenceComponentsShowMagnitudesAndPhi)
{
    Open("Sequence Component");
    EXPECT_EQ(Colours("PaintBoxPos"), 1);
    // Positive sequence: V A 220 V at 0 degrees, I A 5 A lagging by 90 degrees.
    QList<std::uint16_t> words(12, 0);
    // Voltages fill the first six words and currents the last six, as real and imaginary pairs:
    // word 7 is the imaginary part of the positive-sequence current, -5.000 A.
    words[0] = 2200;
    words[7] = static_cast<std::uint16_t>(-5000);
    words[2] = 100; // negative-sequence voltage, no current
    Feed(0x2380, words.mid(0, 11));
    EXPECT_EQ(Text("LabelPS_Ua_pos"), "") << "11 registers change nothing";
    Feed(0x2380, words);
    EXPECT_EQ(Text("LabelPS_Ua_pos"), " 220.0 +    0.0j");
    EXPECT_EQ(Text("LabelPS_Ia_pos"), " 0.000 + -5.000j");
    EXPECT_EQ(Text("LabelPS_UaM_pos"), "220.0 V");
    EXPECT_EQ(Text("LabelPS_IaM_pos"), "5.000 A");
    // Phi is the voltage angle less the current angle: 0 - (-90) = 90.
    EXPECT_EQ(Text("LabelPS_UIa_pos"), "90.0 " + DegreeSign());
    EXPECT_EQ(Text("LabelPS_UIa_neg"), "0.0 " + DegreeSign()) << "no current: phi 0";
    EXPECT_EQ(Form->SequenceComponents[7], -5000);
    EXPECT_GT(Colours("PaintBoxPos"), 1);

    Feed(0x2020, { 15, 20 });
    EXPECT_FALSE(Text("LabelU_unbl_seq").isEmpty());
    EXPECT_NE(Text("LabelU_unbl_seq"), Text("LabelI_unbl_seq"));
}

} // namespace
