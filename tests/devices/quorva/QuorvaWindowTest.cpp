// The classic device window with its real pages, against the simulated meter.

#include "FamilyWindowFixture.h"
#include "HarmonicBarChart.h"
#include "PhasorDiagram.h"
#include "QuorvaFormFixture.h"
#include "frmQC_Readings.h"
#include "frmQuorva.h"
#include "glbMain.h"
#include "glbQuorvaReads.h"

#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

// Opens the device window with its real pages on a simulated meter and checks what the widgets
// show and what the buttons send. A window test shapes Meter, calls Open, picks a tree node with
// Select so that PageFrame holds the wanted page, and lets Poll run read cycles until the values
// arrive. Find and Text look widgets up by object name in the current page, so they are called
// after the Select that brings it up. Prompts and dialogs are answered through Asked, which has to
// be primed before the click that opens them.
class QuorvaWindow : public FamilyWindowFixture<QuorvaFormFixture, TFormQuorva> {
protected:
    void Open(int model)
    {
        // The model the meter reports wins over the one asked for: the Quorva-S test opens with 0
        // and ends at ModelIndex 1. Model 1 therefore needs a meter with a matching code, and the
        // AB of model 0 is swapped for AA.
        if (model == 1 && Meter.ModelCode == "AB")
            Meter.ModelCode = "AA";
        Create(model, 0, DeviceWindowClassOf<TFormQuorva>());
        Start();
    }
    template <class T = QLabel> T* Find(const char* name) const
    {
        // A missing window or page gives null just as an unknown name does. The expectation
        // records the failure but does not end the test, so the caller still receives the null.
        T* found = Win() && Win()->PageFrame ? Win()->PageFrame->findChild<T*>(QLatin1String(name)) : nullptr;
        EXPECT_TRUE(found) << name;
        return found;
    }
    QString Text(const char* name) const
    {
        const QLabel* label = Find(name);
        return label ? label->text() : QString();
    }
    // Changes the page through the tree's current item, then drains the requests this has queued
    // before the test goes on. A settings node needs its index tab in front first. An unknown path
    // ends this helper, not the calling test.
    void Select(const QString& path, bool settings = false)
    {
        QTreeWidget* tree = settings ? Win()->TreeViewSettings : Win()->TreeViewData;
        if (settings)
            Win()->PageControlIndex->setCurrentIndex(1);
        QTreeWidgetItem* node = TFormDeviceUI::FindNodeByPath(tree, path);
        ASSERT_TRUE(node) << path.toStdString();
        tree->setCurrentItem(node);
        Drain();
    }
    // Cyclic reads until the page shows what it waits for.
    bool Poll(const std::function<bool()>& condition) { return ExchangeUntil(condition, 10); }
    void TypeIntoDialog(const QString& text)
    {
        Asked->OnDialog([text](QDialog& dialog) {
            dialog.findChild<QLineEdit*>(QStringLiteral("Edit"))->setText(text);
            dialog.accept();
        });
    }
};

TEST_F(QuorvaWindow, TreesPerModelAndPagesByNode)
{
    Meter.ModelCode = "AB";
    Open(0);
    const QString root = Paths(Win()->TreeViewData).first();
    Q_UNUSED(root);
    QStringList data;
    for (QString p : Paths(Win()->TreeViewData))
        data += p;
    // Six top-level nodes and THD, the child of Harmonics, make seven paths. A child is listed
    // right after its parent, so position 4 here is THD although topLevelItem(4) is another node.
    ASSERT_EQ(data.size(), 7);
    EXPECT_TRUE(data[3].endsWith("Harmonics"));
    EXPECT_TRUE(data[4].endsWith("THD"));
    EXPECT_EQ(Win()->TreeViewSettings->topLevelItemCount(), 1);

    // Harmonics itself keeps the page; THD shows page 3.
    Select(TFormDeviceUI::NodePath(Win()->TreeViewData->topLevelItem(3)));
    EXPECT_EQ(Win()->PageIndex, 0);
    Select(TFormDeviceUI::NodePath(Win()->TreeViewData->topLevelItem(3)->child(0)));
    EXPECT_EQ(Win()->PageIndex, Quorva::pgThd);
    EXPECT_TRUE(Win()->PageFrame->findChild<QFrame*>("PanelTHD_V")->isHidden()) << "Quorva-S only";
    Select(TFormDeviceUI::NodePath(Win()->TreeViewSettings->topLevelItem(0)), true);
    EXPECT_EQ(Win()->PageIndex, Quorva::pgGeneral);
    EXPECT_EQ(Win()->PageFrame->objectName(), "FrameQC_BaseSettings");
}

TEST_F(QuorvaWindow, ReportedQuorvaSGetsItsNodesAndShowsScaledValues)
{
    Meter = TQuorvaProfile::FromModelText("Quorva-S:1A");
    Meter.Pt1 = 10000;
    Meter.Pt2 = 100;
    Meter.Ct1 = 1000;
    // Opened as model 0 although the meter is a Quorva-S: its report has to move the form to model
    // 1 and the longer tree.
    Open(0);
    EXPECT_EQ(Form->ModelIndex, 1);
    EXPECT_EQ(Paths(Win()->TreeViewData).size(), 11);
    EXPECT_EQ(Win()->TreeViewSettings->topLevelItemCount(), 2);
    EXPECT_DOUBLE_EQ(Form->CtRatio, 1000.0);
    ASSERT_TRUE(Poll([this] { return !Text("LabelVa").isEmpty(); }));
    // PT 10000:100 is a ratio of 100, so 23050 V stands for 230.5 V at the meter's input. CT 1000
    // on the 1 A model is a ratio of 1000, so 4950 A stands for 4.95 A.
    EXPECT_EQ(Text("LabelVa"), "23050 V");
    EXPECT_EQ(Text("LabelIa"), "4950 A");
    EXPECT_EQ(Text("LabelF"), "50.00 Hz");
    EXPECT_EQ(Text("LabelLoadType"), "L");
    EXPECT_FALSE(Find<QFrame>("PanelDemand")->isHidden());

    // A block one register short changes nothing on the page.
    Sim.SetHolding(5, 0x0131, 1000);
    // Copied after the change, so the short block carries 1000 as its second word. Handing it to
    // the form directly skips the request, which would fetch the full length.
    QVector<std::uint16_t> w = Sim.Words(5, SimBank::Holding, 0x0130, 35);
    Form->DeliverRegisters(0x0130, QList<std::uint16_t>(w.begin(), w.end()));
    EXPECT_EQ(Text("LabelVa"), "23050 V");

    // A load type of 0 shows nothing.
    Sim.SetHolding(5, 0x0150, 0);
    Exchange();
    EXPECT_EQ(Text("LabelLoadType"), "");
}

TEST_F(QuorvaWindow, RelayControlAndInputs)
{
    Open(0);
    Select(TFormDeviceUI::NodePath(Win()->TreeViewData->topLevelItem(1)));
    ASSERT_TRUE(Poll([this] { return Text("LabelDI1") == "ON"; }));
    EXPECT_EQ(Text("LabelDO1"), "OFF");
    auto* control = Find<QPushButton>("SpeedDO1");
    ASSERT_TRUE(control->isEnabled());
    Asked->Answer(PromptAnswer::Yes);
    control->click();
    EXPECT_EQ(Asked->Asked().last().Text, "Are you sure you want to switch Relay 1 on?");
    // Modbus function 05 writes coil 0, and FF00 is the protocol's value for on. The command is
    // still waiting here; the coil changes when Drain sends it.
    EXPECT_EQ(Form->CommandQueue.last(), "01,05,00,00,FF,00");
    Drain();
    EXPECT_TRUE(Sim.Coil(5, 0));
    // The question follows the state the page shows, so ON has to arrive before the second click
    // can ask about switching off.
    ASSERT_TRUE(Poll([this] { return Text("LabelDO1") == "ON"; }));
    Asked->Answer(PromptAnswer::No);
    control->click();
    EXPECT_EQ(Asked->Asked().last().Text, "Are you sure you want to switch Relay 1 off?");
    EXPECT_TRUE(Form->CommandQueue.isEmpty());

    // Coil replies are left alone on another page.
    Select(TFormDeviceUI::NodePath(Win()->TreeViewData->topLevelItem(0)));
    Form->DeliverCoilStatus(0, { false, false });
    Connection.Running = false;
    Form->ForwardUpdatePageEnabling();
    Select(TFormDeviceUI::NodePath(Win()->TreeViewData->topLevelItem(1)));
    EXPECT_FALSE(Find<QPushButton>("SpeedDO1")->isEnabled());
}

TEST_F(QuorvaWindow, EnergyPresetResetAndRefusal)
{
    Open(0);
    Select(TFormDeviceUI::NodePath(Win()->TreeViewData->topLevelItem(2)));
    ASSERT_TRUE(Poll([this] { return !Text("LabelEp_imp").isEmpty(); }));
    EXPECT_EQ(Text("LabelEp_imp"), "1234.5 kWh");
    auto* label = Find<TClickLabel>("LabelEq_imp");
    QString offered;
    Asked->OnDialog([&offered](QDialog& dialog) {
        auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("Edit"));
        offered = edit->text();
        edit->setText(QStringLiteral("10"));
        dialog.accept();
    });
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_EQ(offered, "234.5");
    ASSERT_EQ(Form->CommandQueue.size(), 1);
    // Function 10 writes two registers from 0x015A, high word first. The counter holds tenths, so
    // the 10 typed becomes 100, or 00000064.
    EXPECT_EQ(Form->CommandQueue[0], "01,10,01,5A,00,02,04,00,00,00,64");
    Drain();
    EXPECT_EQ(Sim.Long(5, 0x015A), 100u);

    // Cancel, a negative value and one too large for the pair queue nothing.
    Asked->OnDialog([](QDialog& dialog) { dialog.reject(); });
    QTest::mouseClick(label, Qt::LeftButton);
    // 500000000 in tenths is 5000000000, above the 4294967295 that two registers can hold.
    for (const char* bad : { "-5", "500000000" }) {
        TypeIntoDialog(QString::fromLatin1(bad));
        Asked->Answer(PromptAnswer::Ok);
        QTest::mouseClick(label, Qt::LeftButton);
        EXPECT_EQ(Asked->Asked().last().Caption, "Error") << bad;
    }
    // Nothing has drained the queue since the cancelled dialog, so a command from one of the three
    // refusals would still be here.
    EXPECT_TRUE(Form->CommandQueue.isEmpty());

    Asked->Answer(PromptAnswer::Yes);
    Find<QPushButton>("ButtonClearEnergy")->click();
    EXPECT_EQ(Asked->Asked().last().Text, "Are you sure you want to reset energy?");
    Drain();
    EXPECT_EQ(Sim.Long(5, 0x0156), 0u);
}

TEST_F(QuorvaWindow, SpectrumBarsAndScaleSteps)
{
    Open(1);
    Select(TFormDeviceUI::NodePath(Win()->TreeViewData->topLevelItem(3)->child(1)));
    ASSERT_EQ(Win()->PageIndex, Quorva::pgVoltageSpectrum);
    auto* chart = Find<THarmonicBarChart>("ChartTHD_Va");
    // The list index is the harmonic's order. Marks are rounded to one decimal, so 0.75 reads 0.8.
    ASSERT_TRUE(Poll([chart] { return chart->Values().size() == 32; }));
    const QList<double> bars = chart->Values();
    EXPECT_EQ(bars[0], 0.0);
    EXPECT_EQ(bars[1], 0.0);
    EXPECT_DOUBLE_EQ(bars[3], 0.75) << "the third harmonic at position 3";
    EXPECT_EQ(chart->MarkTexts()[2], "") << "a bar of 0.0 has no mark";
    EXPECT_EQ(chart->MarkTexts()[3], "0.8");

    auto* up = Find<QToolButton>("SpBtnUp_Va");
    QList<double> steps;
    // Twelve clicks reach the top step of 400 over uneven gaps: 5 up to 20, 10 up to 50, then 50.
    // One more click must leave it there.
    for (int k = 0; k < 12; ++k) {
        up->click();
        steps += chart->LeftMaximum();
    }
    EXPECT_EQ(steps, QList<double>({ 15, 20, 30, 40, 50, 100, 150, 200, 250, 300, 350, 400 }));
    up->click();
    EXPECT_EQ(chart->LeftMaximum(), 400);
    auto* down = Find<QToolButton>("SpBtnDown_Va");
    steps.clear();
    // Thirteen clicks lead from 400 down to the lowest step, 5; the last two show that the scale
    // stays there.
    for (int k = 0; k < 15; ++k) {
        down->click();
        steps += chart->LeftMaximum();
    }
    EXPECT_EQ(steps, QList<double>({ 350, 300, 250, 200, 150, 100, 50, 40, 30, 20, 15, 10, 5, 5, 5 }));
}

TEST_F(QuorvaWindow, PhaseAnglesFollowTheWiring)
{
    Open(0);
    Select(TFormDeviceUI::NodePath(Win()->TreeViewData->topLevelItem(4)));
    auto* box = Find<TPhasorBox>("PaintBoxPA");
    // grab() paints the widget at once, which fills Drawn without waiting for the event loop. It
    // has to be repeated after a change, or Drawn would still tell of the earlier paint.
    box->grab();
    EXPECT_TRUE(box->Drawn.isEmpty()) << "nothing before the first angles";
    ASSERT_TRUE(Poll([this] { return Form->PhaseAnglesValid; }));
    EXPECT_EQ(Text("LabelAngle_Vb"), QStringLiteral("120.0 ") + DegreeSign());
    box->grab();
    // The label gives Vb as 120.0, but the phasor is drawn at -120, which is 240. The currents
    // trail their voltages by 15 degrees: 0 to 345, 240 to 225 and 120 to 105.
    EXPECT_EQ(box->Drawn, QStringList({ "V A@0", "V B@240", "V C@120", "I A@345", "I B@225", "I C@105" }));
    EXPECT_FALSE(Find<QFrame>("PanelLN")->isHidden());

    // A General block with line-to-line wiring switches the panels at once.
    Sim.SetHolding(5, 0x0103, 2);
    const QVector<std::uint16_t> w = Sim.Words(5, SimBank::Holding, 0x0100, 19);
    Form->DeliverRegisters(0x0100, QList<std::uint16_t>(w.begin(), w.end()));
    EXPECT_TRUE(Find<QFrame>("PanelLN")->isHidden());
    EXPECT_FALSE(Find<QFrame>("PanelLL")->isHidden());
    box->grab();
    EXPECT_EQ(box->Drawn.first(), "V AB@0");
}

TEST(PhasorDiagram, AnglesAndLabelPlaces)
{
    EXPECT_EQ(NormalizeDegrees(-120), 240);
    EXPECT_EQ(NormalizeDegrees(720), 0);
    EXPECT_EQ(PhasorTip(QPoint(100, 100), 90, 50), QPoint(100, 50));
    // Cosine and sine of -120 are -0.5 and -0.866, so a length of 50 goes 25 left and 43 down.
    // Screen y grows downwards, hence 143 and not 57.
    EXPECT_EQ(PhasorTip(QPoint(100, 100), -120, 50), QPoint(75, 143));
    const QSize text(20, 10);
    // The text of 20 x 10 keeps 3 pixels from the tip. Below, it is centred: 75 - 10 = 65 and 143
    // + 3 = 146. Above, its height comes off too: 50 - 10 - 3 = 37. On the left its width does: 50
    // - 20 - 3 = 27.
    EXPECT_EQ(PhasorLabelPosition(QPoint(75, 143), 240, text), QPoint(65, 146)) << "below";
    EXPECT_EQ(PhasorLabelPosition(QPoint(100, 50), 90, text), QPoint(90, 37)) << "above";
    EXPECT_EQ(PhasorLabelPosition(QPoint(50, 100), 180, text), QPoint(27, 95)) << "left";
    EXPECT_EQ(PhasorLabelPosition(QPoint(150, 100), 0, text), QPoint(153, 95)) << "right";
}

TEST_F(QuorvaWindow, MaxMinAndAlarmLogListsAndSaving)
{
    Open(1);
    Select(TFormDeviceUI::NodePath(Win()->TreeViewData->topLevelItem(5)));
    auto* maxMin = Find<QTreeWidget>("ListViewMaxMin");
    ASSERT_TRUE(Poll([maxMin] { return !maxMin->topLevelItem(0)->text(3).isEmpty(); }));
    EXPECT_EQ(maxMin->topLevelItemCount(), 17);
    EXPECT_EQ(maxMin->topLevelItem(0)->text(1), "240.0 V");
    EXPECT_EQ(maxMin->topLevelItem(0)->text(2), "2024-03-09 10:20:00");
    EXPECT_EQ(maxMin->topLevelItem(0)->text(3), "220.0 V");
    Asked->Answer(PromptAnswer::Yes);
    Find<QPushButton>("ButtonClearMaxMin")->click();
    EXPECT_EQ(Form->CommandQueue.last(), "01,10,01,14,00,01,02,00,0A");

    Select(TFormDeviceUI::NodePath(Win()->TreeViewData->topLevelItem(6)));
    auto* alarms = Find<QTreeWidget>("ListViewAlarm");
    ASSERT_TRUE(Poll([alarms] { return !alarms->topLevelItem(1)->text(4).isEmpty(); }));
    EXPECT_EQ(alarms->topLevelItem(0)->text(2), "Volts AN");
    EXPECT_EQ(alarms->topLevelItem(0)->text(3), "251.2 V");
    EXPECT_EQ(alarms->topLevelItem(0)->text(4), "Out");
    EXPECT_EQ(alarms->topLevelItem(1)->text(2), "I A") << "an In record keeps its channel";
    EXPECT_EQ(alarms->topLevelItem(1)->text(3), "5.200 A");
    EXPECT_EQ(alarms->topLevelItem(1)->text(4), "In");

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // An extension in the chosen name decides the format, in capitals as well: x.TXT is written
    // with tabs. With the same second argument, the bare name below gets .csv and commas.
    Asked->AnswerFile(dir.filePath("x.TXT"), 2);
    Find<QPushButton>("ButtonSave")->click();
    QFile text(dir.filePath("x.TXT"));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    EXPECT_TRUE(text.readLine().startsWith("No.\tTime Stamp\t"));
    Asked->AnswerFile(dir.filePath("alarms"), 2);
    Find<QPushButton>("ButtonSave")->click();
    QFile csv(dir.filePath("alarms.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    EXPECT_TRUE(csv.readLine().startsWith("No.,Time Stamp,"));
}

TEST_F(QuorvaWindow, DeviceInformationAndClock)
{
    Meter.Rating = '2';
    Open(0);
    Select(TFormDeviceUI::NodePath(Win()->TreeViewData->topLevelItem(5)));
    ASSERT_EQ(Win()->PageIndex, Quorva::pgDeviceInformation);
    ASSERT_TRUE(Poll([this] { return !Text("LabelClock").isEmpty(); }));
    EXPECT_EQ(Text("LabelClock"), "2024-03-09 13:45:07");
    EXPECT_EQ(Text("LabelVersion"), "1.02");
    EXPECT_EQ(Text("LabelDeviceType"), "AB02 (Quorva 1A)");
    EXPECT_EQ(Text("LabelFrequency"), "50 Hz");
    EXPECT_EQ(Text("LabelTemperature"), QStringLiteral("25.3 ") + DegreeCelsiusSign());

    Asked->Answer(PromptAnswer::Yes);
    Find<QPushButton>("ButtonCaliClock")->click();
    EXPECT_TRUE(Form->ClockSyncPending);
    // Set after the confirmation. The registers must hold this later time, so the clock is read
    // when the write is made, not at the click.
    Time.SetNow(QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5)));
    Exchange();
    EXPECT_EQ(Sim.Words(5, SimBank::Holding, 0x032A, 6), QVector<std::uint16_t>({ 2025, 1, 2, 3, 4, 5 }));
}

} // namespace
