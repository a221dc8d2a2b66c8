/*
 * Drives the Quorva-P device window against a simulated meter and checks which tree nodes, page
 * frames, labels and buttons a model and firmware text lead to, and how register blocks, input
 * states, exceptions and connection changes alter them. A test creates the window for a model
 * index and firmware, calls Start, then selects nodes, feeds words or clicks, and reads the shown
 * page back through its widgets' object names. Model indexes 0 to 3 stand for the P3, P4, P5 and
 * P6. A test that needs another device resets Form before creating it, because the fixture holds
 * one form at a time.
 */
#include "FamilyWindowFixture.h"
#include "QuorvaPFormFixture.h"
#include "frmQP_Base.h"
#include "frmQuorvaP5.h"
#include "frmQuorvaPPage.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

#include <bit>
#include <limits>

using namespace QuorvaP;

namespace {

// A Quorva-P device with its real device window, on a simulated meter.
class QuorvaPWindow : public FamilyWindowFixture<QuorvaPFormFixture, TFormQuorvaP5> {
protected:
    // Hides the base method of the same name. The profile must be complete before the base call,
    // so that the form meets a meter which already has its model, firmware and wiring.
    void CreateWindowed(int modelIndex, const QString& firmware)
    {
        Meter = TQuorvaPProfile::ForModel(modelIndex, firmware);
        Meter.VoltageWiring = Wiring;
        FamilyWindowFixture::CreateWindowed(modelIndex);
    }
    // isVisibleTo asks whether the widget would show if the page frame did, so the result does not
    // depend on the window being on screen. A name the page lacks also gives false, so false alone
    // does not tell hidden from absent.
    bool Shown(const char* name) const
    {
        QWidget* w = Win()->PageFrame->findChild<QWidget*>(QLatin1String(name));
        return w && w->isVisibleTo(Win()->PageFrame);
    }

    // Copied into the meter by CreateWindowed, so a test must set it before that call; a later
    // change has no effect on the running device.
    std::uint16_t Wiring = 0;
};

// The upper register of a float's 32 bits: 10.0f is 0x41200000, so High gives 0x4120 and Low gives
// 0x0000.
std::uint16_t High(float f)
{
    return static_cast<std::uint16_t>(std::bit_cast<std::uint32_t>(f) >> 16);
}
std::uint16_t Low(float f)
{
    return static_cast<std::uint16_t>(std::bit_cast<std::uint32_t>(f) & 0xFFFF);
}

// One device and the exact node paths expected of it. The comparison covers order as well as
// content, with a parent listed before its children and " > " between the levels.
struct TTreeCase {
    int Model;
    const char* Firmware;
    QStringList Readings;
    QStringList Settings;
};

TEST_F(QuorvaPWindow, TreesFollowModelAndFirmware)
{
    // The two P3 rows differ only in firmware: at "1.90" the second node is "Energy and
    // Harmonics", at "2.10" it is "Energy". The P5 is the one row where Energy has children.
    const TTreeCase cases[] = {
        { 2, "2.10",
            { "Real-Time Metering", "Digital I/O", "Energy", "Energy > Real-Time", "Energy > Current Month TOU",
                "Energy > Prior Month TOU", "Harmonics", "Harmonics > Voltage Spectrum", "Harmonics > Current Spectrum",
                "Max and Min", "SOE Log", "Device Information" },
            { "General", "Digital I/O", "TOU", "TOU Holiday", "Net Module", "Net Module 2", "Pulse Input" } },
        { 0, "2.10",
            { "Real-Time Metering", "Energy", "Harmonics", "Harmonics > Voltage Spectrum",
                "Harmonics > Current Spectrum", "Max and Min", "Device Information" },
            { "General" } },
        { 0, "1.90",
            { "Real-Time Metering", "Energy and Harmonics", "Harmonics", "Harmonics > Voltage Spectrum",
                "Harmonics > Current Spectrum", "Max and Min", "Device Information" },
            { "General" } },
        { 1, "3.05",
            { "Real-Time Metering", "Digital I/O", "Energy", "Harmonics", "Harmonics > THD",
                "Harmonics > Voltage Spectrum", "Harmonics > Current Spectrum", "Sequence Component", "Phase Angles",
                "Max and Min", "SOE Log", "Alarm Log", "PQ Event Log", "Device Information" },
            { "General", "Digital I/O", "Net Module", "Net Module 2", "Pulse Input" } },
        { 3, "2.50", { "Real-Time Metering", "Energy", "Device Information" }, { "General" } },
    };
    for (const TTreeCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Model) + " " + c.Firmware);
        CreateWindowed(c.Model, QString::fromLatin1(c.Firmware));
        Start();
        // Stops here if the form did not take over the meter's firmware text, since the tree
        // comparisons below would then be about another firmware.
        ASSERT_EQ(Form->FirmwareVersion, c.Firmware);
        EXPECT_EQ(Paths(Win()->TreeViewData), c.Readings);
        EXPECT_EQ(Paths(Win()->TreeViewSettings), c.Settings);
        Form.reset();
    }
}

TEST_F(QuorvaPWindow, NodesOpenTheirPagesAndTheEnergyGroupKeepsThePage)
{
    CreateWindowed(2, "2.10");
    Start();
    EXPECT_EQ(PageClass(), "TFrameQP5_Base");
    EXPECT_EQ(Win()->LabelSheetPath->text(), "Readings > Real-Time Metering");
    // Selecting a group node must leave both the frame and its contents alone; only its children
    // open pages.
    Select(Win()->TreeViewData, "Energy");
    EXPECT_EQ(PageClass(), "TFrameQP5_Base") << "the P5's Energy node is a group";
    Select(Win()->TreeViewData, "Energy > Current Month TOU");
    EXPECT_EQ(Win()->PageIndex, 3);
    EXPECT_EQ(PageClass(), "TFrameQP5_SumTimeEnergy");
    EXPECT_EQ(Win()->LabelSheetPath->text(), "Readings > Energy > Current Month TOU");

    Form.reset();
    CreateWindowed(0, "2.10");
    Start();
    Select(Win()->TreeViewData, "Energy");
    EXPECT_EQ(Win()->PageIndex, 2) << "a leaf elsewhere";
    EXPECT_EQ(PageClass(), "TFrameQP5_RTEnergy");
}

TEST_F(QuorvaPWindow, FrameClassesFollowGenerationAndModel)
{
    // The arguments are page index, model index and firmware text. For page 14 of a P5 the three
    // firmware texts select three frame generations: QP, QPN and QP9.
    EXPECT_EQ(QuorvaPFrameClass(14, 2, "1.90"), "TFrameQP_THD_V");
    EXPECT_EQ(QuorvaPFrameClass(14, 2, "2.50"), "TFrameQPN_THD_V");
    EXPECT_EQ(QuorvaPFrameClass(14, 2, "3.05"), "TFrameQP9_THD_V");
    EXPECT_EQ(QuorvaPFrameClass(15, 1, "2.50"), "TFrameQPN_THD_I");
    EXPECT_EQ(QuorvaPFrameClass(8, 3, "2.00"), "TFrameQP6_BaseSettings");
    EXPECT_EQ(QuorvaPFrameClass(8, 3, "2.50"), "TFrameQP5_BaseSettings");
    // A firmware text starting with a letter counts as newer than the numeric ones, so "A.01" gets
    // the newest settings frame.
    EXPECT_EQ(QuorvaPFrameClass(8, 0, "A.01"), "TFrameQP9_BaseSettings");
    EXPECT_EQ(QuorvaPFrameClass(0, 0, "3.00"), "TFrameQP_Base");
    EXPECT_EQ(QuorvaPFrameClass(0, 1, "3.01"), "TFrameQP5_Base");
    EXPECT_EQ(QuorvaPFrameClass(0, 2, "1.00"), "TFrameQP5_Base");
    EXPECT_EQ(QuorvaPFrameClass(0, 3, "3.05"), "TFrameQP6_Base");
    EXPECT_EQ(QuorvaPFrameClass(7, 3, "2.00"), "TFrameQP5_MeterInfo");
    EXPECT_EQ(QuorvaPFrameClass(9, 0, "2.00"), "TFrameQP_OutputSettings");
    // An index with no frame for the device gives an empty name.
    EXPECT_EQ(QuorvaPFrameClass(24, 2, "3.05"), "");

    // The calls above test the mapping alone; this part checks that the window really builds the
    // frame the mapping names.
    CreateWindowed(2, "2.50");
    Start();
    Select(Win()->TreeViewData, "Harmonics > Voltage Spectrum");
    EXPECT_EQ(PageClass(), "TFrameQPN_THD_V");
}

TEST_F(QuorvaPWindow, FloatBlockFillsTheP5PageAndSkipsPairTwelve)
{
    CreateWindowed(2, "3.05");
    Start();
    ASSERT_EQ(PageClass(), "TFrameQP5_Base");
    // 98 registers hold 49 floats, high word first. Pair k carries 10 + k, so each pair has its
    // own value and a label's text shows which pair it was filled from: pair 13 is 23.0.
    QVector<std::uint16_t> words(98, 0);
    for (int pair = 0; pair < 49; ++pair) {
        words[2 * pair] = High(10.0f + pair);
        words[2 * pair + 1] = Low(10.0f + pair);
    }
    // Not a number and infinite: empty labels, the rest still shown.
    words[2] = High(std::numeric_limits<float>::quiet_NaN());
    words[3] = Low(std::numeric_limits<float>::quiet_NaN());
    // Pair k starts at word 2k, so words 18 and 19 are pair 9, just as words 2 and 3 above are
    // pair 1.
    words[18] = High(std::numeric_limits<float>::infinity());
    words[19] = Low(std::numeric_limits<float>::infinity());
    Feed(0x2180, words);
    const TQuorvaPFormatInputs in = Form->FormatInputs();
    // Expected texts come from the same format inputs the form uses, so the checks are about which
    // pair reaches a label, not about scaling or decimals.
    const auto pair = [&](int k) { return FormatFloatCurrent(in, words[2 * k], words[2 * k + 1]); };
    EXPECT_EQ(Label("LabelVa")->text(), "");
    EXPECT_EQ(Label("LabelIa")->text(), "") << "pair 9 infinite";
    EXPECT_EQ(Label("LabelIb")->text(), pair(10));
    EXPECT_EQ(Label("LabelIn")->text(), pair(13)) << "pair 12 is skipped";
    EXPECT_EQ(Label("LabelItotal")->text(), pair(14));
    EXPECT_EQ(Label("LabelIavg")->text(), pair(15));
    EXPECT_EQ(Label("LabelPredDmd_I4")->text(), pair(48));
    EXPECT_EQ(Label("LabelF")->text(), FormatFloatFrequency(in, words[0], words[1]));
    // Searches every label on the page, so pair 12 (22.0) is caught wherever it might turn up as a
    // current.
    for (QLabel* label : Win()->PageFrame->findChildren<QLabel*>())
        EXPECT_NE(label->text(), pair(12)) << label->objectName().toStdString();

    // The 16-bit block one register short changes nothing.
    const QString before = Label("LabelIb")->text();
    // The full block has 37 registers, as the P6 test feeds it. With 36 the block must be ignored
    // as a whole, not shown in part.
    Feed(0x0130, QVector<std::uint16_t>(36, 1234));
    EXPECT_EQ(Label("LabelIb")->text(), before);
    EXPECT_EQ(Label("LabelF")->text(), FormatFloatFrequency(in, words[0], words[1]));
}

TEST_F(QuorvaPWindow, P6PageKeepsItsVoltageFreeLayout)
{
    CreateWindowed(3, "2.50");
    Start();
    ASSERT_EQ(PageClass(), "TFrameQP6_Base");
    // The voltage label is absent from this frame, whereas LabelIn exists and is merely hidden.
    EXPECT_FALSE(Win()->PageFrame->findChild<QLabel*>("LabelVa"));
    EXPECT_TRUE(Shown("LabelIa"));
    EXPECT_FALSE(Shown("LabelIn")) << "below 3.01";
    EXPECT_FALSE(Shown("LabelIavg"));
    // A marker text: if the block wrote to the hidden label, "kept" would be gone at the end.
    Label("LabelIn")->setText("kept");
    // Word k holds 100 + k, so the expected number gives the offset: 107 is word 7, register
    // 0x0137, and 127 is word 27, register 0x014B. The apparent power sum, word 19, comes before
    // phase a.
    QVector<std::uint16_t> words(37);
    for (int k = 0; k < 37; ++k)
        words[k] = static_cast<std::uint16_t>(100 + k);
    Feed(0x0130, words);
    const TQuorvaPFormatInputs in = Form->FormatInputs();
    EXPECT_EQ(Label("LabelIa")->text(), FormatCurrent(in, 107));
    EXPECT_EQ(Label("LabelPsum")->text(), FormatActivePower(in, 114));
    EXPECT_EQ(Label("LabelSa")->text(), FormatApparentPower(in, 127));
    EXPECT_EQ(Label("LabelSsum")->text(), FormatApparentPower(in, 119));
    EXPECT_EQ(Label("LabelIn")->text(), "kept");

    Form.reset();
    CreateWindowed(3, "3.01");
    Start();
    EXPECT_TRUE(Shown("LabelIn"));
    EXPECT_TRUE(Shown("LabelItotal"));
}

TEST_F(QuorvaPWindow, P5PanelsFollowTheFirmwareText)
{
    for (const char* firmware : { "3.00", "3.01", "A.01" }) {
        SCOPED_TRACE(firmware);
        // The limit is "3.01", and "A.01" lies above it, so only "3.00" hides the extra labels and
        // panels.
        const bool full = QString::fromLatin1(firmware) != "3.00";
        CreateWindowed(2, QString::fromLatin1(firmware));
        Start();
        ASSERT_EQ(PageClass(), "TFrameQP5_Base");
        EXPECT_EQ(Shown("LabelVnavg"), full);
        EXPECT_EQ(Shown("LabelVnavgCaption"), full);
        EXPECT_EQ(Shown("LabelItotal"), full);
        EXPECT_EQ(Shown("LabelDmd_I4"), full);
        EXPECT_EQ(Shown("Panel174"), full);
        EXPECT_EQ(Shown("ButtonResetDemand"), full);
        EXPECT_TRUE(Shown("LabelDmd_Ia"));
        Form.reset();
    }
    // The older frame of the P3 and P4: only the P4 below 2.01 shows its inputs.
    for (const auto& [model, firmware, inputs] :
        { std::tuple { 1, "2.00", true }, std::tuple { 0, "2.00", false }, std::tuple { 1, "2.01", false } }) {
        CreateWindowed(model, QString::fromLatin1(firmware));
        Start();
        ASSERT_EQ(PageClass(), "TFrameQP_Base");
        EXPECT_EQ(Shown("Panel20"), inputs) << model << firmware;
        Form.reset();
    }
}

TEST_F(QuorvaPWindow, InputStatesShowOnTheOlderPageAsFarAsTheReplyGoes)
{
    CreateWindowed(1, "2.00");
    Start();
    // Entry n of the reply belongs to the label numbered n + 1: entry 0 is false, so LabelDI1
    // reads OFF in green, and entry 1 is true, so LabelDI2 reads ON in red.
    Form->DeliverInputStatus(0, { false, true, true, false });
    EXPECT_EQ(Label("LabelDI1")->text(), "OFF");
    EXPECT_EQ(Label("LabelDI2")->text(), "ON");
    EXPECT_EQ(Label("LabelDI2")->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_EQ(Label("LabelDI1")->palette().color(QPalette::WindowText), QColor(0, 255, 0));
    Form->DeliverInputStatus(0, { true });
    EXPECT_EQ(Label("LabelDI1")->text(), "ON");
    EXPECT_EQ(Label("LabelDI2")->text(), "ON") << "beyond the reply: unchanged";
}

TEST_F(QuorvaPWindow, ResetDemandAsksThenWritesAndFollowsTheConnection)
{
    CreateWindowed(2, "3.05");
    Start();
    auto* button = Win()->PageFrame->findChild<QPushButton*>("ButtonResetDemand");
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->isEnabled());

    Asked->Answer(PromptAnswer::No);
    button->click();
    EXPECT_TRUE(Form->CommandQueue.isEmpty());

    Asked->Answer(PromptAnswer::Yes);
    button->click();
    // The refused question counts too, so the accepted one is at index 1.
    ASSERT_EQ(Asked->Asked().size(), 2);
    EXPECT_EQ(Asked->Asked()[1].Caption, "Confirm");
    EXPECT_EQ(Asked->Asked()[1].Text, "Are you sure you want to reset demand registers?");
    // The queued text is a multiple-register write (10) to 0x1018: one register, two bytes, value
    // 0x000A. It is queued with unit 01, and the device's own address, 05, replaces that when it
    // is sent.
    EXPECT_EQ(Form->CommandQueue, QStringList { "01,10,10,18,00,01,02,00,0A" });
    EXPECT_TRUE(Drain().contains("05,10,10,18,00,01,02,00,0A"));
    EXPECT_EQ(Sim.Holding(5, 0x1018), 10);

    Connection.Running = false;
    // Changing the connection flag alone does not touch the page; this call makes it evaluate its
    // buttons again.
    Form->ForwardUpdatePageEnabling();
    EXPECT_FALSE(button->isEnabled()) << "disabled as soon as polling stops";
    Connection.Running = true;
    Form->ForwardUpdatePageEnabling();
    EXPECT_TRUE(button->isEnabled());
}

TEST_F(QuorvaPWindow, LineToLineWiringDisablesThePerPhaseLabels)
{
    Wiring = 2;
    CreateWindowed(2, "3.05");
    Start();
    ASSERT_TRUE(Form->LineToLineWiring);
    EXPECT_FALSE(Label("LabelVa")->isEnabled());
    EXPECT_FALSE(Label("LabelPFb")->isEnabled());
    EXPECT_FALSE(Label("LabelDmd_I4")->isEnabled());
    // Line-to-line voltages and totals stay meaningful without a neutral, so they remain enabled.
    EXPECT_TRUE(Label("LabelVab")->isEnabled());
    EXPECT_TRUE(Label("LabelPsum")->isEnabled());

    // The real-time energy page: the per-phase energies take no preset, the totals do.
    Select(Win()->TreeViewData, "Energy > Real-Time");
    ASSERT_EQ(PageClass(), "TFrameQP5_RTEnergy");
    for (const char* name : { "LabelEpa_imp", "LabelEqb_exp", "LabelEsc_imp", "LabelEsa_exp" })
        EXPECT_FALSE(Label(name)->isEnabled()) << name;
    EXPECT_TRUE(Label("LabelEp_imp")->isEnabled());
    EXPECT_TRUE(Label("LabelEs_total")->isEnabled());

    // The meter rewired: the General block brings the labels back on whatever page is shown.
    Meter.VoltageWiring = 0;
    // Feeds the 45 registers of the General block as the changed meter would now report them. The
    // form derives LineToLineWiring from that reply, and the energy page that is open must follow
    // without being selected again.
    Feed(0x1000, Meter.Block(0x1000, 45));
    EXPECT_FALSE(Form->LineToLineWiring);
    EXPECT_TRUE(Label("LabelEpa_imp")->isEnabled());
    // ... while polling: stopped, every preset is off.
    Connection.Running = false;
    Form->ForwardUpdatePageEnabling();
    EXPECT_FALSE(Label("LabelEpa_imp")->isEnabled());
    EXPECT_FALSE(Label("LabelEp_imp")->isEnabled());
    Select(Win()->TreeViewData, "Real-Time Metering");
    // Polling is still stopped, yet this label is enabled: on the metering page the wiring
    // decides, not the connection.
    EXPECT_TRUE(Label("LabelVa")->isEnabled());
}

TEST_F(QuorvaPWindow, OnlyCodeFourToAMultipleWriteIsTold)
{
    CreateWindowed(2, "3.05");
    Start();
    // Drops whatever start-up may have asked, so the counts below cover only the exceptions.
    Asked->ClearAsked();
    // The arguments are function code and exception code. Codes 2 and 3 to a multiple write
    // (0x10), and code 4 to a single write (0x06), must each pass without a prompt; only 0x10 with
    // code 4 raises one.
    Form->DeliverException(0x10, 2);
    Form->DeliverException(0x10, 3);
    Form->DeliverException(0x06, 4);
    EXPECT_TRUE(Asked->Asked().isEmpty());
    Asked->Answer(PromptAnswer::Ok);
    Form->DeliverException(0x10, 4);
    ASSERT_EQ(Asked->Asked().size(), 1);
    EXPECT_EQ(Asked->Asked()[0].Caption, "Confirm");
    EXPECT_EQ(Asked->Asked()[0].Text, "Parameters are over limit. Writing failed.");
}

} // namespace
