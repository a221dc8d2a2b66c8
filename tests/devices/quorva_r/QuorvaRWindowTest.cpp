// The X-series device window against the simulated meter: trees per model, the path label, the
// first show, enabling, and what the reading pages show and send.

#include "FormatSettings.h"
#include "HarmonicBarChart.h"
#include "QuorvaRFamily.h"
#include "QuorvaRFormFixture.h"
#include "frmDeviceUI.h"
#include "frmQR_Energy.h"
#include "frmQR_Harmonics.h"
#include "frmQuorvaR.h"
#include "glbMain.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

// Each test opens the window for a model number, selects a page by its tree path, runs simulated
// request and reply rounds, then compares label texts, queue contents and simulator registers. The
// fixture supplies the window, the form, the connection, the simulator and the scripted dialog
// answers.
class QuorvaRWindow : public QuorvaRWindowFixture {
protected:
    // Selects a node of the Readings tree by its path ("Energy > Prior Month TOU > B").
    void Select(const QString& path)
    {
        QTreeWidgetItem* node = TFormDeviceUI::FindNodeByPath(Win()->TreeViewData, path);
        // A fatal assertion in a helper leaves only the helper. After a wrong path the test runs
        // on with the previous page still selected, so later failures may come from here.
        ASSERT_TRUE(node) << path.toStdString();
        Win()->TreeViewData->setCurrentItem(node);
    }
    // Walks the whole tree depth first, parents before children. Group nodes are therefore counted
    // as well as leaves, and the order of the list is the order of the tree.
    static QStringList Paths(QTreeWidget* tree)
    {
        QStringList paths;
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            paths += TFormDeviceUI::NodePath(*it);
        return paths;
    }
    // Exchanges until the page's cyclic rotation has been round twice.
    void Poll(int exchanges = 12)
    {
        // Each round is one exchange, so a test that needs only the first replies passes a small
        // count instead of the default.
        for (int k = 0; k < exchanges; ++k)
            Exchange();
    }
};

TEST_F(QuorvaRWindow, TreesArePrunedPerModel)
{
    struct Case {
        int Model;
        int Readings;
        QStringList Present;
        QStringList Absent;
        QStringList Settings;
    };
    // Readings is the exact node count, groups included, so adding or removing any node changes
    // it. Present and Absent are samples, while Settings is the complete list and is compared in
    // order.
    const Case cases[] = {
        { 1, 29, { "Energy > Frozen Energy > Cumulative TOU > C", "Device Information" },
            { "Harmonics", "Phase Angles", "Max and Min", "Alarm Log" },
            { "General", "Digital I/O", "Demand", "Energy", "TOU Schedules" } },
        { 2, 23,
            { "Harmonics > Voltage Spectrum", "Energy > Real-Time", "Voltage Eligibility Ratio > Frozen", "Alarm Log" },
            { "Energy > Current Month TOU", "Energy > Frozen Energy", "SOE Log", "Waveform Log", "Trending Log" },
            { "General", "Digital I/O", "Demand", "Energy", "Alarm", "Voltage Eligibility Ratio", "Other" } },
        { 3, 18, { "Harmonics > THD", "SOE Log", "Trending Log", "Max and Min > Prior" },
            { "Harmonics > Voltage Spectrum", "Harmonics > Current Spectrum", "Voltage Eligibility Ratio" },
            { "General", "Digital I/O", "Demand", "Energy", "Alarm", "Other" } },
        { 4, 48, { "Energy > Frozen Energy > Current Month TOU > A", "Harmonics > Current Spectrum" }, {},
            { "General", "Digital I/O", "Demand", "Energy", "TOU Schedules", "Alarm", "Voltage Eligibility Ratio",
                "Other" } },
    };
    for (const Case& c : cases) {
        // Stopped before the window opens, so the first show queues no identification during the
        // tree checks.
        Connection.Running = false;
        Open(c.Model);
        const QStringList readings = Paths(Win()->TreeViewData);
        EXPECT_EQ(readings.size(), c.Readings) << c.Model;
        for (const QString& path : c.Present)
            EXPECT_TRUE(readings.contains(path)) << c.Model << " " << path.toStdString();
        for (const QString& path : c.Absent)
            EXPECT_FALSE(readings.contains(path)) << c.Model << " " << path.toStdString();
        EXPECT_EQ(Paths(Win()->TreeViewSettings), c.Settings) << c.Model;
        if (c.Model == 2) {
            // Of the Energy group only Real-Time is left for this model. The count catches an
            // extra child that the Absent samples do not name.
            EXPECT_EQ(TFormDeviceUI::FindNodeByPath(Win()->TreeViewData, "Energy")->childCount(), 1);
        }
    }

    // The path label, and a group node that keeps the page on show.
    Select("Energy > Current Month TOU > A");
    // The loop ends with model 4 open, and the steps from here rely on that, because its tree has
    // both the TOU phases and the Harmonics group.
    EXPECT_EQ(Win()->LabelSheetPath->text(), "Readings > Energy > Current Month TOU > A");
    EXPECT_EQ(Form->PageIndex, 10);
    Select("Harmonics");
    // Still 10, the page of phase A: Harmonics has no page of its own. Being a group is not what
    // decides this, since "Energy > Current Month TOU" has children and opens page 9.
    EXPECT_EQ(Form->PageIndex, 10);
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
    Win()->PageControlIndex->setCurrentIndex(1);
    // Readings and settings pages share one numbering. Changing the tab alone moves to the first
    // settings node, without a click in that tree.
    EXPECT_EQ(Form->PageIndex, 43);
    EXPECT_EQ(Win()->LabelSheetPath->text(), "Settings > General");
    EXPECT_EQ(Page()->objectName(), "FrameQR_BaseSettings");
}

TEST_F(QuorvaRWindow, FirstShowQueuesTheIdentificationOnlyWhileRunning)
{
    Connection.Running = false;
    Open(4);
    EXPECT_EQ(Form->PageIndex, 0);
    EXPECT_EQ(Page()->objectName(), "FrameQR_Base");
    EXPECT_TRUE(Form->PriorityQueue.isEmpty());

    Connection.Running = true;
    Open(4);
    // A request is written as address, function, start register and register count, in hex bytes.
    // The second one reads 0x13 = 19 registers from 0x1000, up to 0x1012. Address 00 is what the
    // queue holds; the meter's own address appears only when the request is sent.
    EXPECT_EQ(Form->PriorityQueue, QStringList({ "00,03,04,00,00,0A", "00,03,10,00,00,13" }));

    // Enabling follows the connection.
    Select("Demand");
    auto* sync = Find<QPushButton>("ButtonSyncDemand");
    ASSERT_TRUE(sync);
    EXPECT_TRUE(sync->isEnabled());
    Connection.Running = false;
    // The flag is set directly on the connection, so the test asks for the refresh itself before
    // it looks at the button.
    Form->RefreshPageEnabling();
    EXPECT_FALSE(sync->isEnabled());
    Connection.Running = true;
    Form->RefreshPageEnabling();
    EXPECT_TRUE(sync->isEnabled());
}

TEST_F(QuorvaRWindow, MeteringFollowsTheDigitRulesAndTheWiring)
{
    Open(4);
    Drain();
    Poll(2);
    EXPECT_EQ(Text("LabelVa_float"), "230.10 V");
    EXPECT_EQ(Text("LabelVab_float"), "398.60 V");
    EXPECT_EQ(Text("LabelIa_float"), "128.00 A") << "3.2 A x CT ratio 40";
    // The ratio is applied first and the kilo prefix after it: 2100 x 40 = 84000 W, shown as
    // 84.0000 kW with four decimals.
    EXPECT_EQ(Text("LabelPsum_float"), "84.0000 kW") << "2100 W x CT ratio 40";
    EXPECT_EQ(Text("LabelPFa_float"), "0.960");
    EXPECT_EQ(Text("LabelF_float"), "50.00 Hz");
    EXPECT_EQ(Text("LabelU_unbl_float"), "0.4 %");
    EXPECT_EQ(Text("LabelRT_float"), "L");
    EXPECT_TRUE(Find<QLabel>("LabelVa_float")->isEnabled());
    // A meter wired "2LL": the line-to-neutral and per-phase values are disabled.
    Sim.SetHolding(5, 0x1003, 2);
    // Changing the simulator's register does not reach the form until the block is read again. The
    // 19 registers from 0x1000 include 0x1003, where the wiring was just set.
    Form->PriorityQueue.append("00,03,10,00,00,13");
    Drain();
    EXPECT_TRUE(Form->Wiring2LL);
    EXPECT_FALSE(Find<QLabel>("LabelVa_float")->isEnabled());
    EXPECT_FALSE(Find<QLabel>("LabelIn_float")->isEnabled());
    // Line-to-line voltages still apply under this wiring, so the rule must not disable the whole
    // page.
    EXPECT_TRUE(Find<QLabel>("LabelVab_float")->isEnabled());
    // Not a number shows nothing.
    Sim.SetFloat(5, 0x4002, std::numeric_limits<float>::quiet_NaN());
    Poll(1);
    // The text is wholly empty: the unit goes with the number, so neither "nan V" nor a bare "V"
    // may appear.
    EXPECT_EQ(Text("LabelVa_float"), "");
}

TEST_F(QuorvaRWindow, DemandRowsAndTheSynchronisation)
{
    OpenAndIdentify(4);
    Drain();
    Select("Demand");
    Poll(3);
    auto* list = Find<QTreeWidget>("ListViewDemand");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->topLevelItemCount(), 26);
    // Record 1 (delivered W B) goes to row 4; 600 + 1 = 601 x 40 / 1000.
    EXPECT_EQ(list->topLevelItem(4)->text(0), "Delivered Watt B");
    // Rows are not in record order: record 1 lands in row 4 and record 6 in row 2. The second
    // value follows the same sum, 606 x 40 / 1000 = 24.24.
    EXPECT_EQ(list->topLevelItem(4)->text(1), "24.04 kW");
    EXPECT_EQ(list->topLevelItem(4)->text(4), "2024-03-09 10:01:00");
    EXPECT_EQ(list->topLevelItem(2)->text(1), "24.24 kvar") << "record 6, delivered VAR A";
    EXPECT_EQ(list->topLevelItem(16)->text(2), "84.16 kVA");
    EXPECT_EQ(list->topLevelItem(22)->text(1), "80.20 A");
    // Rows 17 to 21 have a value in column 2 only. The other columns hold a placeholder whose two
    // leading spaces are part of the compared text.
    for (int row = 17; row <= 21; ++row) {
        EXPECT_EQ(list->topLevelItem(row)->text(1), "  --");
        EXPECT_EQ(list->topLevelItem(row)->text(3), "  --");
        EXPECT_EQ(list->topLevelItem(row)->text(4), "  --");
    }
    EXPECT_EQ(list->topLevelItem(17)->text(2), "88.00 kW");
    EXPECT_EQ(Text("LabelLastDemandRecTime"), "2024-03-09 13:30:00");

    // Synchronize Demand: asked, then sent as a broadcast between addressed requests.
    Form->CommandQueue.append("00,03,10,13,00,07");
    // The answer has to be set before the click, because the question is asked and answered while
    // the click is still being handled.
    Asked->Answer(PromptAnswer::Yes);
    Find<QPushButton>("ButtonSyncDemand")->click();
    EXPECT_EQ(Asked->Asked().last().Caption, "Confirm");
    // The request queued earlier goes out first, and its leading 00 has become 05, the address of
    // the simulated meter.
    EXPECT_EQ(Exchange(), "05,03,10,13,00,07");
    // Here the leading 00 must survive, since it makes the write a broadcast. Filling in the
    // address as for the request before would synchronise one meter only.
    EXPECT_EQ(Exchange(), "00,10,80,00,00,01,02,FF,00");
    // No device answers a broadcast, so the missing reply must not be counted as a communication
    // error.
    EXPECT_EQ(Form->ErrorCount, 0);
    Asked->Answer(PromptAnswer::No);
    Find<QPushButton>("ButtonClearDemandPeak")->click();
    EXPECT_TRUE(Form->CommandQueue.isEmpty()) << "No sends nothing";
    Asked->Answer(PromptAnswer::Yes);
    Find<QPushButton>("ButtonClearDemandMemory")->click();
    // Writes one register, 0x1016, with the value 1, this time addressed to meter 05. The next
    // check reads the register back from the simulator.
    EXPECT_EQ(Exchange(), "05,10,10,16,00,01,02,00,01");
    EXPECT_EQ(Sim.Holding(5, 0x1016), 1);
}

TEST_F(QuorvaRWindow, RelayControlAsksByTheLabel)
{
    OpenAndIdentify(4);
    Select("Digital I/O");
    Poll(2);
    EXPECT_EQ(Text("LabelDO1"), "OFF");
    EXPECT_EQ(Text("LabelDI1"), "ON");
    EXPECT_EQ(Text("LabelDI2"), "OFF");
    Asked->Answer(PromptAnswer::Yes);
    // The label reads OFF, so the click offers to switch on. Both the question and the value sent
    // follow from the label.
    Find<QPushButton>("SpeedDO1")->click();
    EXPECT_EQ(Asked->Asked().last().Text, "Are you sure you want to switch Relay 1 on?");
    // Function 05 writes a single coil, here coil 0, where FF00 means on and 0000 means off. The
    // coil changes only once the exchange has run.
    EXPECT_EQ(Form->CommandQueue, QStringList({ "00,05,00,00,FF,00" }));
    Exchange();
    EXPECT_TRUE(Sim.Coil(5, 0));
    // The label has to show ON before the second click, otherwise the same question and the same
    // command would come again.
    Poll(2);
    EXPECT_EQ(Text("LabelDO1"), "ON");
    Asked->Answer(PromptAnswer::Yes);
    Find<QPushButton>("SpeedDO1")->click();
    EXPECT_EQ(Asked->Asked().last().Text, "Are you sure you want to switch Relay 1 off?");
    EXPECT_EQ(Form->CommandQueue, QStringList({ "00,05,00,00,00,00" }));
}

TEST_F(QuorvaRWindow, AnEnergyPresetAndARefusedOne)
{
    OpenAndIdentify(4);
    Select("Energy > Current Month TOU");
    EXPECT_EQ(Form->PageIndex, 9);
    Poll(1);
    auto* label = Find<QLabel>("LabelMT_Eq_C_valley");
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "513.0 kvarh"); // value 13 of the block: 5000 + 130 tenths
    // The cast is unchecked, so it is valid only while an energy page is selected. The later
    // prior-month step fetches the page anew after its own Select.
    auto* page = static_cast<TFrameQR_EnergyPage*>(Page());
    QString offered;
    // Set up before the click because the dialog is handled inside it. The offered text is
    // captured by reference so that it can be compared once the click returns.
    Asked->OnDialog([&offered](QDialog& dialog) {
        auto* edit = dialog.findChild<QLineEdit*>("Edit");
        offered = edit->text();
        edit->setText("1000");
        dialog.accept();
    });
    page->LabelEp_posClick(label);
    EXPECT_EQ(offered, "513.0");
    // The entry is converted to tenths and written high word first: 1000 x 10 = 10000 =
    // 0x00002710, giving 00,00,27,10 in the two registers from 0x1412.
    EXPECT_EQ(Form->CommandQueue, QStringList({ "00,10,14,12,00,02,04,00,00,27,10" }));
    Exchange();
    EXPECT_EQ(Sim.Long(5, 0x1412), 10000u);

    // A value the register pair cannot hold is refused naming the value; nothing is queued.
    for (const char* bad : { "-1", "429496729.6" }) {
        // The two entries lie just outside the range of an unsigned 32-bit count of tenths.
        // 429496729.6 becomes 4294967296, one more than the largest value, so 429496729.5 is the
        // last that fits.
        Asked->OnDialog([bad](QDialog& dialog) {
            dialog.findChild<QLineEdit*>("Edit")->setText(bad);
            dialog.accept();
        });
        // Answers the error message that follows the accepted dialog, so each pass needs both a
        // dialog handler and an answer.
        Asked->Answer(PromptAnswer::Ok);
        page->LabelEp_posClick(label);
        EXPECT_EQ(Asked->Asked().last().Caption, "Error") << bad;
        EXPECT_TRUE(Asked->Asked().last().Text.startsWith("Eq_exp (Valley): "))
            << Asked->Asked().last().Text.toStdString();
        EXPECT_TRUE(Form->CommandQueue.isEmpty()) << bad;
    }
    // Text that is no number is refused in the conversion's own words, as on every family's energy page.
    Asked->OnDialog([](QDialog& dialog) {
        dialog.findChild<QLineEdit*>("Edit")->setText("abc");
        dialog.accept();
    });
    Asked->Answer(PromptAnswer::Ok);
    page->LabelEp_posClick(label);
    EXPECT_EQ(Asked->Asked().last().Caption, "Error");
    EXPECT_EQ(Asked->Asked().last().Text, "'abc' is not a valid floating point value");
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
    // The prior-month pages take no clicks.
    Select("Energy > Prior Month TOU");
    auto* prior = static_cast<TFrameQR_EnergyPage*>(Page());
    prior->LabelEp_posClick(prior->findChild<QLabel*>("LabelUT_Ep_pos_spike"));
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
}

TEST_F(QuorvaRWindow, APriorMonthStampRenamesTheNodeAndItsChildStillOpensItsPage)
{
    OpenAndIdentify(4);
    Select("Energy > Prior Month TOU > B");
    EXPECT_EQ(Form->PageIndex, 15);
    Poll(2);
    const QString stamped = "Prior Month TOU(2024-02-29 23:59:59)";
    // The reply has put the time stamp into the node's text, so the old path no longer finds it.
    // Code that looks up a page by its node text would break here.
    EXPECT_TRUE(TFormDeviceUI::FindNodeByPath(Win()->TreeViewData, "Energy > " + stamped));
    // The path label follows the new name without a new selection, and the page stays the same.
    EXPECT_EQ(Win()->LabelSheetPath->text(), "Readings > Energy > " + stamped + " > B");
    EXPECT_EQ(Form->PageIndex, 15);
    Poll(2);
    EXPECT_EQ(Text("LabelUT_EqB_L_valley"), "110.0 kvarh");
    Select("Energy > " + stamped + " > C");
    // The pages of the renamed group still open by their own numbers: 13 for the group, 15 for B
    // and 16 for C.
    EXPECT_EQ(Form->PageIndex, 16);
    Select("Energy > " + stamped);
    EXPECT_EQ(Form->PageIndex, 13);
}

TEST_F(QuorvaRWindow, SpectraHave32BarsAndTheirAxisSteps)
{
    OpenAndIdentify(4);
    Select("Harmonics > Voltage Spectrum");
    Poll(1);
    auto* chart = Find<THarmonicBarChart>("ChartTHD_Vb");
    ASSERT_TRUE(chart);
    const QList<double> values = chart->Values();
    ASSERT_EQ(values.size(), 32);
    // The index is the harmonic order, so bars 0 and 1 stay at zero and the measured values begin
    // at 2. There the expected value is (100 + 102) / 100 = 2.02.
    EXPECT_EQ(values[0], 0.0);
    EXPECT_EQ(values[1], 0.0);
    EXPECT_DOUBLE_EQ(values[2], (100 + 3 * 34) / 100.0) << "phase B's 2nd harmonic";
    auto* up = Find<QPushButton>("SpBtnUp_Vb");
    QList<double> steps;
    for (int k = 0; k < 12; ++k) {
        up->click();
        steps += chart->LeftMaximum();
    }
    // The axis steps are uneven: 15, then tens from 20 to 50, then fifties up to 400. A further
    // click at the top changes nothing, and the down button returns to the previous step.
    EXPECT_EQ(steps, QList<double>({ 15, 20, 30, 40, 50, 100, 150, 200, 250, 300, 350, 400 }));
    up->click();
    EXPECT_EQ(chart->LeftMaximum(), 400);
    Find<QPushButton>("SpBtnDown_Vb")->click();
    EXPECT_EQ(chart->LeftMaximum(), 350);

    Select("Harmonics > THD");
    Poll(3);
    EXPECT_EQ(Text("LabelTHD_Va"), "2.10 %");
    // The same block is scaled differently by quantity. The crest factor is 298 / 1000 = 0.298 and
    // the K factor on the next line is 592 / 10 = 59.2.
    EXPECT_EQ(Text("LabelTHD_Vb_crest"), QStringLiteral("%1").arg(FormatFixed((100 + 3 * (34 + 32)) / 1000.0, 3)));
    EXPECT_EQ(Text("LabelTHD_Ic_K"), FormatFixed((200 + 4 * (66 + 32)) / 10.0, 1));
}

TEST_F(QuorvaRWindow, SequenceComponentsAndPhaseAngles)
{
    // The arguments are the real and imaginary parts of the voltage in tenths, then of the current
    // in thousandths. A negative imaginary current gives 270 degrees rather than -90, so the
    // angles differ by 180.
    const TQuorvaRSequence s = QuorvaRSequence(0, 1200, 0, -500);
    EXPECT_EQ(s.VoltageText, "120.0 V");
    EXPECT_DOUBLE_EQ(s.VoltageAngle, 90.0);
    EXPECT_DOUBLE_EQ(s.CurrentAngle, 270.0);
    EXPECT_EQ(s.PhiText, QStringLiteral("180.0 ") + DegreeSign());
    EXPECT_EQ(s.CurrentText, "0.500 A");

    OpenAndIdentify(4);
    Select("Sequence Component");
    // The block is twelve registers, with this voltage pair at positions 0 and 1 and its current
    // pair at 6 and 7. The cast stores -500 as 65036, which the form must read back as a signed
    // number.
    Sim.SetHolding(5, 0x44A8, { 0, 1200, 0, 0, 0, 0, 0, static_cast<std::uint16_t>(-500), 0, 0, 0, 0 });
    Poll(2);
    EXPECT_TRUE(Form->SequenceValid);
    EXPECT_EQ(Text("LabelPS_Ua_pos"), "   0.0 +  120.0j");
    EXPECT_EQ(Text("LabelPS_Ia_pos"), " 0.000 + -0.500j");
    EXPECT_EQ(Text("LabelPS_UIa_pos"), QStringLiteral("180.0 ") + DegreeSign());
    EXPECT_EQ(Text("LabelU_unbl_seq"), "0.4 %");
    Page()->grab(); // paints the diagrams

    Select("Phase Angles");
    Poll(1);
    EXPECT_TRUE(Form->AngleValid);
    EXPECT_EQ(Text("LabelPA_Va_Vb"), QStringLiteral("120.0 ") + DegreeSign());
    // Phase angles keep their sign here, unlike the sequence angles above, which run past 180 up
    // to 270.
    EXPECT_EQ(Text("LabelPA_Va_Vc"), QStringLiteral("-120.0 ") + DegreeSign());
    EXPECT_EQ(Text("LabelPA_Va_Va"), QStringLiteral("0.0 ") + DegreeSign());
    // isHidden tells whether the widget itself was hidden, so the check holds even when its parent
    // window is not on screen.
    EXPECT_FALSE(Find<QWidget>("PanelPhaseAngleLN")->isHidden());
    EXPECT_TRUE(Find<QWidget>("PanelPhaseAngleLL")->isHidden());
    Page()->grab();
}

TEST_F(QuorvaRWindow, StatusAndInformationPages)
{
    OpenAndIdentify(2);
    Select("System Status");
    EXPECT_TRUE(Find<QWidget>("PanelSOEWaveTrendFlag")->isHidden()) << "an R5 keeps the alarm rows only";
    EXPECT_FALSE(Find<QWidget>("PanelAlarmWaveFlag")->isHidden());
    OpenAndIdentify(4);
    Select("System Status");
    Poll(2);
    EXPECT_EQ(Text("LabelNewSOE"), "Yes");
    EXPECT_EQ(Text("LabelNewWave"), "No");
    EXPECT_EQ(Text("LabelWavePointer"), "5") << "0 is a full ring";
    EXPECT_EQ(Text("LabelTimeRecPointer"), "100");
    EXPECT_EQ(Text("LabelTimeZoneSettingsIsRight"), "OK");
    EXPECT_EQ(Text("LabelDevRunTime"), "1000.00 Hours");
    Asked->Answer(PromptAnswer::Yes);
    Find<QPushButton>("ButtonTimeRecStat")->click();
    // 0x64 is 100, the same number that the record pointer label shows above.
    EXPECT_EQ(Form->CommandQueue, QStringList({ "00,10,10,70,00,01,02,00,64" }));
    // Emptied so that the next comparison sees only what the next button queues.
    Form->CommandQueue.clear();
    Asked->Answer(PromptAnswer::Yes);
    Find<QPushButton>("ButtonClearWaveFlag")->click();
    // One write clears five registers from 0x105B. The byte count 0A is 10, two for each register,
    // and ten zero bytes follow.
    EXPECT_EQ(Form->CommandQueue, QStringList({ "00,10,10,5B,00,05,0A,00,00,00,00,00,00,00,00,00,00" }));
    Form->CommandQueue.clear();

    Select("Device Information");
    Poll(3);
    EXPECT_EQ(Text("LabelDevName"), "BD01 (Quorva-R7 5A)");
    EXPECT_EQ(Text("LabelFirmVersion"), "1.23");
    EXPECT_EQ(Text("LabelSoftVersion"), "4.56");
    EXPECT_EQ(Text("LabelSysFreq"), "50 Hz");
    EXPECT_EQ(Text("LabelDevClock"), "2024-03-09 13:45:07");
    // "Use PC Time" queues nothing itself; the clock write is the next background request.
    Form->CommandQueue.clear();
    Asked->Answer(PromptAnswer::Yes);
    Find<QPushButton>("ButtonCaliClock")->click();
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
    // The clock is six registers from 0x1080, one for each part: 07E8 = 2024, 3, 9, 0D = 13, 2D =
    // 45 and 7. The fixed bytes mean the PC time must be held at 2024-03-09 13:45:07 during the
    // test.
    EXPECT_EQ(Exchange(), "05,10,10,80,00,06,0C,07,E8,00,03,00,09,00,0D,00,2D,00,07");
}

} // namespace
