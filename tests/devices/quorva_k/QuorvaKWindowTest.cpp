/*
 * Drives the device window against the simulated meter and checks what it shows, queues and sends.
 * A test creates the window for a model and profile text, starts it, then selects tree nodes or
 * feeds register blocks and looks at labels, prompts and requests. What identification should find
 * has to be in the meter before Start(). Fields changed on the form afterwards show only when the
 * matching update method is called or the next block arrives. Answers to prompts are queued before
 * the action that raises them.
 */
#include "QuorvaKWindowFixture.h"

#include "TestUtil.h"
#include "frmQK_Base.h"
#include "frmQK_BaseFast.h"
#include "frmQuorvaKPage.h"

#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <bit>
#include <limits>

namespace {

using QuorvaKWindow = QuorvaKWindowFixture;

// These paths are in tree order, each group before its children. The tests compare whole lists, so
// a node in the wrong place fails as well as a missing one.
const QStringList AllReadings = { "Real-Time Metering", "High-Speed Metering", "Energy", "Energy > Real-Time",
    "Energy > Current Month TOU", "Energy > Prior Month TOU", "Energy > Bi-directional", "Harmonics", "Harmonics > THD",
    "Harmonics > Voltage Spectrum", "Harmonics > Current Spectrum", "Harmonics > Amplitude and Angle",
    "Sequence Component", "Phase Angles", "I/O Modules *1", "I/O Modules *2", "Wireless Temperature", "Max and Min",
    "SOE Log", "Alarm Log", "Waveform Log", "Event Log", "Data Log", "Data Log 4", "System Status",
    "Device Information" };
const QStringList AllSettings = { "Power Meter", "Power Meter > General", "Power Meter > I/O Modules *1",
    "Power Meter > I/O Modules *2", "Power Meter > Alarm", "Power Meter > Waveform", "Power Meter > Net Module",
    "Power Meter > Net Module 2", "Power Meter > BACnet Module", "Power Meter > Custom Read",
    "Power Meter > Data Log 1", "Power Meter > Data Log 2", "Power Meter > Data Log 3", "Power Meter > Data Log 4",
    "Power Meter > TOU", "Power Meter > Ten Years Holiday", "Pulse Input", "Analog Input" };

// Removes exact paths and keeps the order of the rest. Taking out a group does not take out its
// children, so they must be named too, and a path that is not in the list is ignored silently.
QStringList Without(QStringList all, const QStringList& gone)
{
    for (const QString& g : gone)
        all.removeAll(g);
    return all;
}

struct TreeCase {
    int Model;
    const char* Profile;
    QStringList Readings;
    QStringList Settings;
};

TEST_F(QuorvaKWindow, TreesFollowModelAndFirmwareAfterIdentification)
{
    // The readings that the three older cases lack in common; each of them then adds what its own
    // model or version lacks.
    const QStringList firmwareA01 = { "High-Speed Metering", "Energy > Bi-directional",
        "Harmonics > Amplitude and Angle", "Wireless Temperature", "Data Log 4" };
    const TreeCase cases[] = {
        { 4, "KZ:1.01", AllReadings, AllSettings },
        { 0, "K:3.01",
            Without(AllReadings,
                firmwareA01
                    + QStringList { "Energy > Current Month TOU", "Energy > Prior Month TOU", "Waveform Log",
                        "Event Log", "Data Log" }),
            Without(AllSettings,
                { "Power Meter > Waveform", "Power Meter > Custom Read", "Power Meter > Data Log 1",
                    "Power Meter > Data Log 2", "Power Meter > Data Log 3", "Power Meter > Data Log 4",
                    "Power Meter > TOU", "Power Meter > Ten Years Holiday" }) },
        { 0, "K:1.30",
            Without(AllReadings,
                firmwareA01
                    + QStringList { "Energy > Current Month TOU", "Energy > Prior Month TOU", "Waveform Log",
                        "Event Log", "Data Log" }),
            Without(AllSettings,
                { "Power Meter > Waveform", "Power Meter > Net Module 2", "Power Meter > BACnet Module",
                    "Power Meter > Custom Read", "Power Meter > Data Log 1", "Power Meter > Data Log 2",
                    "Power Meter > Data Log 3", "Power Meter > Data Log 4", "Power Meter > TOU",
                    "Power Meter > Ten Years Holiday" }) },
        { 2, "KT:2.10", Without(AllReadings, firmwareA01 + QStringList { "Waveform Log", "Event Log" }),
            Without(AllSettings,
                { "Power Meter > Waveform", "Power Meter > BACnet Module", "Power Meter > Custom Read",
                    "Power Meter > Data Log 4" }) },
    };
    for (const TreeCase& c : cases) {
        SCOPED_TRACE(c.Profile);
        CreateWindowed(c.Model, QString::fromLatin1(c.Profile));
        Start();
        ASSERT_TRUE(Win());
        // The model index given at creation must survive identification, since each profile text
        // names that same model.
        EXPECT_EQ(Form->ModelIndex, c.Model);
        EXPECT_EQ(Paths(Win()->TreeViewData), c.Readings);
        EXPECT_EQ(Paths(Win()->TreeViewSettings), c.Settings);
        EXPECT_TRUE(qobject_cast<TFrameQK_Base*>(Win()->PageFrame)) << "starts on Real-Time Metering";
        EXPECT_EQ(Win()->LabelSheetPath->text(), "Readings > Real-Time Metering");
        // Versions are compared as text, so a version starting with a letter, such as "A.01",
        // ranks above those starting with a digit. Of the cases here K:1.30 is below the limit and
        // must hide the panel.
        EXPECT_EQ(Win()->PageFrame->findChild<QWidget*>("PanelDmd_I")->isVisibleTo(Win()->PageFrame),
            Form->FirmwareVersion >= "1.40")
            << "demand currents from firmware 1.40";
        // The form is destroyed before the next pass creates another, so two forms do not share
        // the connection.
        Form.reset();
    }
}

TEST_F(QuorvaKWindow, FirmwareNodesGoAndComeBackInPlace)
{
    CreateWindowed(4, "KZ:1.01");
    Start();
    EXPECT_EQ(Paths(Win()->TreeViewData), AllReadings) << "a KZ keeps every node";
    Form->FirmwareVersion = "3.01";
    // Setting the version alone does not touch the trees; this call compares it with what each
    // node needs.
    Win()->ApplyFirmwareToTrees();
    EXPECT_FALSE(Paths(Win()->TreeViewData).contains("High-Speed Metering"));
    EXPECT_FALSE(Paths(Win()->TreeViewSettings).contains("Power Meter > Custom Read"));
    // The nodes have different limits: 3.01 is enough for this one but not for Custom Read.
    EXPECT_TRUE(Paths(Win()->TreeViewSettings).contains("Power Meter > BACnet Module"));
    Form->FirmwareVersion = "A.01";
    Win()->ApplyFirmwareToTrees();
    // Comparing the full list shows that the nodes return to their old places and are not appended
    // at the end.
    EXPECT_EQ(Paths(Win()->TreeViewData), AllReadings);
    EXPECT_EQ(Paths(Win()->TreeViewSettings), AllSettings);
}

TEST_F(QuorvaKWindow, NodesOpenTheirPagesAndGroupNodesKeepThePage)
{
    CreateWindowed(4, "KZ:1.01");
    Start();
    Select(Win()->TreeViewData, "I/O Modules *1");
    EXPECT_EQ(Win()->PageIndex, 9);
    ASSERT_TRUE(Win()->PageFrame);
    // The pointer is kept to show that selecting a group leaves the same page object in place, not
    // a new one of the same kind.
    QWidget* shown = Win()->PageFrame;
    Select(Win()->TreeViewData, "Energy");
    EXPECT_EQ(Win()->PageFrame, shown);
    EXPECT_EQ(Win()->LabelSheetPath->text(), "Readings > I/O Modules *1");
    Win()->PageControlIndex->setCurrentWidget(Win()->TabSheetParaSet);
    Select(Win()->TreeViewSettings, "Power Meter > I/O Modules *1");
    // The same caption stands in both trees, yet it opens page 9 from Readings and page 18 from
    // Settings, so a page cannot be found by its caption alone.
    EXPECT_EQ(Win()->PageIndex, 18);
    EXPECT_EQ(Win()->LabelSheetPath->text(), "Settings > Power Meter > I/O Modules *1");

    Asked->Answer(PromptAnswer::Ok);
    // In Modbus, 0x10 is the function that writes multiple registers and 0x03 the one that reads
    // holding registers.
    Form->DeliverException(0x10, 4);
    Form->DeliverException(0x03, 4);
    ASSERT_EQ(Asked->Asked().size(), 1) << "only a refused multiple-register write is reported";
    EXPECT_EQ(Asked->Asked()[0].Caption, "Confirm");
    EXPECT_EQ(Asked->Asked()[0].Text, "Parameters are over limit. Writing failed.");
}

TEST_F(QuorvaKWindow, RealTimePageShowsScaledSecondaryValues)
{
    Meter.Pt1Tenths = 100000; // PT 10000 V : 100 V
    CreateWindowed(4, "KZ:1.01");
    // CreateWindowed() replaces Meter with the one built from the profile text, so the PT value is
    // set after it and loaded again before Start().
    Meter.Pt1Tenths = 100000;
    LoadMeter();
    Sim.SetFloat(5, 0x4000, 50.0f);
    Sim.SetFloat(5, 0x4002, 99.995f);
    Sim.SetFloat(5, 0x4004, std::numeric_limits<float>::quiet_NaN());
    Sim.SetFloat(5, 0x4006, 100.0f);
    Sim.SetFloat(5, 0x4012, 1.0f);
    Start();
    ASSERT_DOUBLE_EQ(Form->PtRatio, 100.0);
    // The meter sends secondary values, so the page multiplies them: voltages by 100 and currents
    // by the CT ratio of 40.
    ASSERT_FALSE(Form->PrimaryReadings);
    ASSERT_TRUE(ExchangeUntil([this] { return !Label("LabelVa_float")->text().isEmpty(); }));
    // 99.995 x 100 = 9999.5. Voltages and currents are shown with five significant digits, so the
    // decimals shrink as the value grows: 40.000, 9999.5, 10000.
    EXPECT_EQ(Label("LabelVa_float")->text(), "9999.5 V");
    EXPECT_EQ(Label("LabelVc_float")->text(), "10000 V");
    EXPECT_EQ(Label("LabelVb_float")->text(), "") << "not a number: empty, and the rest still shown";
    EXPECT_EQ(Label("LabelF_float")->text(), "50.00 Hz");
    EXPECT_EQ(Label("LabelIa_float")->text(), "40.000 A") << "CT 200:5";
    EXPECT_TRUE(Win()->PageFrame->findChild<QWidget*>("PanelDmd_I")->isVisibleTo(Win()->PageFrame));

    // A block one word short is not the block.
    Feed(0x4000, QVector<std::uint16_t>(71, 0x4000));
    // Had the short block been taken, each pair of words would be the float 0x40004000, about
    // 2.004, and these texts would have changed.
    EXPECT_EQ(Label("LabelVa_float")->text(), "9999.5 V");
    EXPECT_EQ(Label("LabelF_float")->text(), "50.00 Hz");

    // Line-to-line wiring: no per-phase voltages.
    Form->LineToLineWiring = true;
    // The labels do not watch the wiring field, so the window has to be told to go through them
    // again.
    Win()->UpdateWiringDependentLabels();
    EXPECT_FALSE(Label("LabelVa_float")->isEnabled());
    EXPECT_TRUE(Label("LabelVab_float")->isEnabled());
}

TEST_F(QuorvaKWindow, ResetDemandAsksThenWritesRegister100F)
{
    CreateWindowed(4, "KZ:1.01");
    Start();
    auto* button = Win()->PageFrame->findChild<QPushButton*>("ButtonResetDemand");
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->isEnabled());

    Asked->Answer(PromptAnswer::No);
    button->click();
    // Answering No must leave the write out of the queue altogether.
    EXPECT_FALSE(Form->CommandQueue.contains("01,10,10,0F,00,01,02,00,01"));

    Asked->Answer(PromptAnswer::Yes);
    button->click();
    // Both clicks are counted here, so the prompt of the confirmed click is the second entry.
    ASSERT_EQ(Asked->Asked().size(), 2);
    EXPECT_EQ(Asked->Asked()[1].Caption, "Confirm");
    EXPECT_EQ(Asked->Asked()[1].Text, "Are you sure you want to reset demand registers?");
    EXPECT_EQ(Asked->Asked()[1].Buttons, PromptButtons::YesNo);
    // Queued requests carry address 01. The device's own address, 05 here, takes its place when
    // the request is sent, as the next check shows.
    EXPECT_EQ(Form->CommandQueue, QStringList { "01,10,10,0F,00,01,02,00,01" });
    EXPECT_TRUE(Drain().contains("05,10,10,0F,00,01,02,00,01"));
    EXPECT_EQ(Sim.Holding(5, 0x100F), 1);

    Connection.Running = false;
    // Clearing Running does not reach the page by itself; this call passes the new state on.
    Form->ForwardUpdatePageEnabling();
    EXPECT_FALSE(button->isEnabled()) << "disabled as soon as polling stops";
}

TEST_F(QuorvaKWindow, HighSpeedPageSwitchesBlocksAndEnablingWith20ms)
{
    Meter.Pt1Tenths = 100000;
    CreateWindowed(4, "KZ:1.01");
    Meter.Pt1Tenths = 100000;
    LoadMeter();
    Sim.SetFloat(5, 0x3002, 99.995f); // 100 ms block: Va at word 2
    Sim.SetFloat(5, 0x3032, 1.0f); // VA total at word 50: 1 VA x PT 100 x CT 40
    Sim.SetFloat(5, 0x3400, 2.3f); // 20 ms block: Va at word 0
    Start();
    Select(Win()->TreeViewData, "High-Speed Metering");
    auto* page = qobject_cast<TFrameQK_BaseFast*>(Win()->PageFrame);
    ASSERT_TRUE(page);
    EXPECT_EQ(Win()->PageIndex, 39);
    // The reads left over from opening the window go out first, so the next exchange is the page's
    // own poll.
    Drain();
    // 3C is 60 words, enough to reach the VA total at word 50. The 20 ms block below has 1E, 30
    // words, and does not contain it.
    EXPECT_EQ(Exchange(), "05,03,30,00,00,3C");
    EXPECT_EQ(Label("LabelVa_float")->text(), "9999.5 V");
    EXPECT_EQ(Label("LabelSsum_float")->text(), "4.00000 kVA");
    EXPECT_TRUE(Label("LabelSsum_float")->isEnabled());

    // The second button selects 20 ms and the first 100 ms, matching the values 1 and 0 of
    // FastSamplingPeriod.
    page->RadioGroupSamplingPeriod->findChildren<QRadioButton*>()[1]->click();
    EXPECT_EQ(Form->FastSamplingPeriod, 1);
    EXPECT_EQ(Exchange(), "05,03,34,00,00,1E");
    // 2.3 x PT 100 = 230.00 V, read from word 0 of the new block; in the 100 ms block the same
    // value is at word 2.
    EXPECT_EQ(Label("LabelVa_float")->text(), "230.00 V");
    EXPECT_EQ(Label("LabelSsum_float")->text(), "4.00000 kVA") << "not in the 20 ms block: keeps its text";
    EXPECT_FALSE(Label("LabelSsum_float")->isEnabled());
    EXPECT_FALSE(Label("LabelPFavg_float")->isEnabled());
    EXPECT_FALSE(Label("LabelPa_float")->isEnabled());
    EXPECT_TRUE(Label("LabelVa_float")->isEnabled());

    Form->LineToLineWiring = true;
    Win()->UpdateWiringDependentLabels();
    // Two rules apply together: a label is enabled only if its value is in the 20 ms block and
    // also exists with line-to-line wiring. The VA total fails the first, the phase voltages fail
    // the second.
    for (const char* on : { "LabelVab_float", "LabelVlavg_float", "LabelIa_float", "LabelPsum_float", "LabelF_float" })
        EXPECT_TRUE(Label(on)->isEnabled()) << on;
    for (const char* off : { "LabelVa_float", "LabelVnavg_float", "LabelIn_float", "LabelSsum_float" })
        EXPECT_FALSE(Label(off)->isEnabled()) << off;

    // Opened again, the page starts at 100 ms and the logic form polls that block.
    Select(Win()->TreeViewData, "Real-Time Metering");
    Select(Win()->TreeViewData, "High-Speed Metering");
    EXPECT_EQ(Form->FastSamplingPeriod, 0);
}

// Turns each float into two registers, high word first: 2.5 is 0x40200000 and becomes 0x4020,
// 0x0000. This is the word order in which the page reads its blocks.
QVector<std::uint16_t> FloatWords(std::initializer_list<float> values)
{
    QVector<std::uint16_t> words;
    for (float v : values) {
        const auto bits = std::bit_cast<std::uint32_t>(v);
        words << static_cast<std::uint16_t>(bits >> 16) << static_cast<std::uint16_t>(bits & 0xFFFF);
    }
    return words;
}

TEST_F(QuorvaKWindow, DemandCurrentsFollowTheFirmwareAndNamedAnalogInputsFillRowsInTurn)
{
    CreateWindowed(4, "KZ:1.01");
    Start();
    Form->CtRatio = 40;
    struct DemandCase {
        const char* Firmware;
        bool Primary;
        const char* Shown;
    };
    // With primary readings, 3.18, 3.19, 3.36 and A.01 show the value as it arrives, while 3.17,
    // 3.20 and 3.35 still need the CT ratio: 2.5 x 40 = 100.00 A. The versions sit on the edges
    // where this changes. The last case shows that secondary readings are multiplied under A.01
    // too.
    const DemandCase cases[] = {
        { "3.17", true, "100.00 A" },
        { "3.18", true, "2.5000 A" },
        { "3.19", true, "2.5000 A" },
        { "3.20", true, "100.00 A" },
        { "3.35", true, "100.00 A" },
        { "3.36", true, "2.5000 A" },
        { "A.01", true, "2.5000 A" },
        { "A.01", false, "100.00 A" },
    };
    for (const DemandCase& c : cases) {
        Form->FirmwareVersion = c.Firmware;
        Form->PrimaryReadings = c.Primary;
        Feed(0x4600, FloatWords({ 2.5f, 0.0f, 0.0f }));
        EXPECT_EQ(Label("LabelDmd_Ia_float")->text(), c.Shown) << c.Firmware << " " << c.Primary;
    }

    // Only AI 321 is named: its reading (word 6) goes into the first row.
    for (TAnalogInputColumn& column : Form->AnalogInputColumns)
        column = TAnalogInputColumn();
    // The entries are name, category, factor, unit and the amount to take off the scaled reading.
    Form->AnalogInputColumns[2] = { "Flow", "Water", "2", "m3", "1.5" };
    QVector<std::uint16_t> words(24, 0);
    // This 7 belongs to an input without a name. If the page mistook it for the first row's
    // reading, the row would show 7 x 2 - 1.5 = 12.5.
    words[4] = 7;
    words[6] = 10;
    Feed(0x4381, words);
    EXPECT_EQ(Label("LabelName1")->text(), "Flow");
    EXPECT_EQ(Label("LabelCategory1")->text(), "Water");
    EXPECT_EQ(Label("LabelReading1")->text(), "18.5") << "10 x 2 - 1.5";
    EXPECT_EQ(Label("LabelUnit1")->text(), "m3");
    EXPECT_EQ(Label("LabelName2")->text(), "");
    EXPECT_EQ(Label("LabelReading2")->text(), "");
}

// A data-log page stand-in that is reading its log.
class ReadingPage : public TFrameQuorvaKPage {
public:
    using TFrameQuorvaKPage::TFrameQuorvaKPage;
    bool IsReadingLog() const override { return Reading; }
    // Starts as true, so the page counts as reading from the moment it is shown; the test clears
    // it to let the user leave.
    bool Reading = true;
};

class GuardedWindow : public TFormQuorvaK {
public:
    using TFormQuorvaK::TFormQuorvaK;
    // Only page 14, the Data Log, is replaced. The other indexes go to the base class, so the
    // System Status page opened at the end is the real one.
    QWidget* CreatePageFrame(int index) override
    {
        return index == 14 ? new ReadingPage(PageOwner()) : TFormQuorvaK::CreatePageFrame(index);
    }
};

TEST_F(QuorvaKWindow, LeavingAPageThatReadsItsLogIsRefused)
{
    CreateWindowed(4, "KZ:1.01", DeviceWindowClassOf<GuardedWindow>());
    Start();
    Select(Win()->TreeViewData, "Data Log");
    ASSERT_EQ(Win()->PageIndex, 14);
    // Two answers, one for the tree selection and one for the tab click, as each attempt raises
    // its own prompt.
    Asked->Answer(PromptAnswer::Ok).Answer(PromptAnswer::Ok);

    Select(Win()->TreeViewData, "System Status");
    EXPECT_EQ(Win()->PageIndex, 14);
    // The selection must go back as well, or the tree would mark a page that is not on show.
    EXPECT_EQ(Win()->TreeViewData->currentItem()->text(0), "Data Log");
    QTabBar* tabs = Win()->PageControlIndex->tabBar();
    // The tab is clicked with a mouse event, the way a user leaves the Readings tree.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    EXPECT_EQ(Win()->PageControlIndex->currentIndex(), 0) << "the Settings tree cannot be reached";
    ASSERT_EQ(Asked->Asked().size(), 2);
    EXPECT_EQ(Asked->Asked()[0].Caption, "Prompt");
    EXPECT_EQ(Asked->Asked()[0].Text,
        "The data log is being read. Please stop reading first if you want to go to other page!");

    // The cast relies on page 14 still being on show, which the checks above have established.
    static_cast<ReadingPage*>(Win()->PageFrame)->Reading = false;
    Select(Win()->TreeViewData, "System Status");
    EXPECT_EQ(Win()->PageIndex, 15);
}

} // namespace

namespace {

// Only the page on show asks: a window built again (as raising a minimised device builds it) with
// its Readings page on show queues nothing of the first Settings page; the Settings tab shown, that
// page reads.
TEST_F(QuorvaKWindow, OnlyThePageOnShowQueuesItsReads)
{
    CreateWindowed(4, "KZ:1.01");
    Start();
    Form->FreeDeviceWindow();
    // Clearing between freeing and building means that what is found later was queued by the new
    // window alone.
    Form->CommandQueue.clear();
    Form->CreateDeviceWindowFrame();
    // The new window opens its page from a timer, so the event loop has to run until the page
    // exists and the timer has stopped.
    ASSERT_TRUE(QTest::qWaitFor([this] { return Win() && Win()->PageFrame && !Win()->TimerOnShow->isActive(); }));
    ASSERT_TRUE(qobject_cast<TFrameQK_Base*>(Win()->PageFrame)) << "Real-Time Metering on show";
    const QStringList built = Form->CommandQueue;
    // What the Readings page on show reads of its own (some blocks serve both pages).
    Form->CommandQueue.clear();
    // Asks the page on show for its reads once more, into an emptied queue, to learn which
    // requests belong to it.
    ASSERT_TRUE(Form->QueuePageReads());
    const QStringList readings = Form->CommandQueue;
    Form->CommandQueue.clear();

    Win()->PageControlIndex->setCurrentWidget(Win()->TabSheetParaSet);
    EXPECT_EQ(Win()->LabelSheetPath->text(), "Settings > Power Meter > General");
    QStringList settingsOnly = Form->CommandQueue;
    // Blocks that both pages read may rightly have been queued at building time, so they are
    // removed and only the reads particular to the Settings page are left.
    for (const QString& read : readings)
        settingsOnly.removeAll(read);
    // If no such read were left, the loop below would check nothing and the test would pass
    // without proof.
    ASSERT_FALSE(settingsOnly.isEmpty()) << "the General page reads once it is shown";
    for (const QString& read : settingsOnly)
        EXPECT_FALSE(built.contains(read)) << read.toStdString() << " was queued while Readings were on show";
}

} // namespace
