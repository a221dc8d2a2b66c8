/*
 * Drives a Quorva form against a simulated meter at unit 5 and checks what it sends, decodes,
 * scales and logs. Requests wait in the form's queues as comma-separated hex text and go out
 * through Drain or Exchange; some tests hand a register block straight to DeliverRegisters
 * instead. Identification comes first, because it settles the model and the CT secondary, and the
 * General block after it gives the ratios that later values are scaled with. The first byte of a
 * queued request is only a placeholder: the frame sent carries the device's own address there.
 */
#include "DeviceLog.h"
#include "FamilyLogChecks.h"
#include "LoggingRun.h"
#include "MainWindowLink.h"
#include "QuorvaFormFixture.h"
#include "SimProfiles.h"
#include "TestUtil.h"
#include "glbQuorvaReads.h"

#include <QFile>
#include <QTemporaryDir>

#include <cmath>

namespace {

// Reads from unit 5, so it serves only while the simulated meter sits at that address.
QList<std::uint16_t> Words(const MeterSim& sim, int start, int count)
{
    const QVector<std::uint16_t> w = sim.Words(5, SimBank::Holding, start, count);
    return QList<std::uint16_t>(w.begin(), w.end());
}

// The main window as far as the family asks it: the "OnlyLogTHD" option.
class OptionsLink : public TMainWindowLink {
public:
    // The link is installed for exactly its own lifetime. Tests declare it before Create, and the
    // destructor clears the pointer so that none to a dead local stays behind.
    OptionsLink() { Install(this); }
    ~OptionsLink() override { Install(nullptr); }
    bool OnlyLogTHD() const override { return OnlyThd; }
    void RefreshDeviceRow(TModbusDevice&) override { ++Refreshed; }
    QObject* MessageReceiver() override { return nullptr; }
    void ApplyWindowCountLimit(QWidget*) override { }
    int MaxSheetRows() const override { return 65000; }
    int ExcelSheetMaxRow() const override { return 65000; }
    bool OnlyThd = false;
    int Refreshed = 0;
};

using QuorvaForm = QuorvaFormFixture;

TEST_F(QuorvaForm, QuorvaSCodeWithOneAmpereRatingSwitchesTheModel)
{
    // Create(0) starts on the other model, so the identification has something to change: code AA
    // makes it model 1, reported once in ModelChanges.
    Meter = TQuorvaProfile::FromModelText("Quorva-S:1A");
    Create(0);
    ASSERT_TRUE(Form->QueueIdentifyAndPageReads());
    Drain();
    EXPECT_EQ(ModelChanges, QList<int>({ 1 }));
    EXPECT_EQ(Form->ModelIndex, 1);
    EXPECT_EQ(Form->IdentificationText, "1.02AA02");
    EXPECT_EQ(Form->FirmwareVersion, "1.02");
    EXPECT_DOUBLE_EQ(Form->CtSecondary, 1.0);
    // The General block followed the identification: CT1 5 on a 1 A meter.
    EXPECT_DOUBLE_EQ(Form->CtRatio, 5.0);
    EXPECT_EQ(Form->GeneralSettings.Password, "0000");

    // The same identification again changes nothing.
    Form->PriorityQueue += Quorva::IdentificationRead;
    Drain();
    EXPECT_EQ(ModelChanges.size(), 1);
}

TEST_F(QuorvaForm, UnknownCodeAsksOnceAndIdentifiesAgainUntilKnown)
{
    Meter.ModelCode = "ZZ";
    Meter.Rating = '2';
    Create(0);
    Asked->Answer(PromptAnswer::Ok);
    Form->PriorityQueue += Quorva::IdentificationRead;
    // The same frame goes out four times: unit 5, function 03, start 0x0510, nine registers. The
    // prompt must not repeat with it, which the count of one below checks.
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(Exchange(), "05,03,05,10,00,09") << "identified again while the code is unknown";
    ASSERT_EQ(Asked->Asked().size(), 1);
    EXPECT_EQ(Asked->Asked()[0].Text, "Unknown device type 'ZZ02'");
    EXPECT_TRUE(Asked->Asked()[0].Caption.startsWith("Feeder"));
    EXPECT_TRUE(Asked->Asked()[0].Caption.endsWith(")"));
    EXPECT_TRUE(Form->WrongDeviceType);
    EXPECT_EQ(Form->DeviceWindow, nullptr) << "no window while the type is wrong";
    // The rating of an unknown code is not applied: CtSecondary is 5.0 here and turns 1.0 below
    // once the code is known, although Rating stays '2' throughout.
    EXPECT_DOUBLE_EQ(Form->CtSecondary, 5.0);
    EXPECT_FALSE(Form->StartMonitoringCycle());

    // LoadMeter puts the changed fields into the simulated meter. The identification is still
    // being repeated, so the drain picks up the new code without anything being queued here.
    Meter.ModelCode = "AB";
    LoadMeter();
    Drain();
    EXPECT_FALSE(Form->WrongDeviceType);
    EXPECT_TRUE(Form->DeviceWindow);
    EXPECT_EQ(Form->ModelIndex, 0);
    EXPECT_DOUBLE_EQ(Form->CtSecondary, 1.0);
    EXPECT_EQ(Asked->Asked().size(), 1);
}

TEST_F(QuorvaForm, GeneralBlockScalesTheValues)
{
    Meter.Pt1 = 10000;
    Meter.Pt2 = 100;
    Meter.Ct1 = 1000;
    Meter.VoltageWiring = 2;
    Meter.Password = 42;
    Create(0, Quorva::pgGeneral);
    // Set before the drain, because decoding the General block depends on it: on a network
    // connection the password reaches DevicePassword but not GeneralSettings.
    Connection.Network = true;
    Form->PriorityQueue += Quorva::IdentificationRead;
    Drain();
    // 10000 / 100 gives a PT ratio of 100, and 1000 / 5 gives a CT ratio of 200.
    EXPECT_DOUBLE_EQ(Form->PtRatio, 100.0);
    EXPECT_DOUBLE_EQ(Form->CtRatio, 200.0);
    EXPECT_TRUE(Form->LineToLineWiring);
    EXPECT_EQ(Form->GeneralSettings.PT1, "10000");
    EXPECT_EQ(Form->DevicePassword, "0042");
    EXPECT_EQ(Form->GeneralSettings.Password, "") << "not kept on a network connection";
    EXPECT_EQ(Form->GeneralSettings.PulseWidth, "80");

    // Values at those ratios, as the pages and the log take them.
    const Quorva::TRatios r = Form->Ratios();
    // Raw 2305 is 230.5 V, times 100 is 23050 V. Raw 4950 is 4.950 A, times 200 is 990.0 A. Power
    // takes both ratios: 1.050 kW times 20000 is 21000 kW.
    EXPECT_EQ(Quorva::FormatVoltage(r, 2305), "23050 V");
    EXPECT_EQ(Quorva::FormatCurrent(r, 4950), "990.0 A");
    EXPECT_EQ(Quorva::FormatActivePower(r, 1050), "21000 kW");

    // A PT1 above 16 bits comes from both registers.
    Sim.SetHolding(5, 0x0105, { 0x0001, 0x86A0 });
    Form->DeliverRegisters(0x0100, Words(Sim, 0x0100, 19));
    EXPECT_EQ(Form->GeneralSettings.PT1, "100000");
    EXPECT_DOUBLE_EQ(Form->PtRatio, 1000.0);
}

TEST_F(QuorvaForm, BlockOneRegisterShortChangesNothing)
{
    Create(1, Quorva::pgGeneral);
    Form->CtSecondary = 5;
    Meter.Pt1 = 10000;
    Meter.Pt2 = 100;
    LoadMeter();
    // The General block is 19 registers and the alarm block 31. A shorter reply is dropped whole
    // rather than decoded as far as it goes, so the ratio and the settings keep their initial
    // values.
    Form->DeliverRegisters(0x0100, Words(Sim, 0x0100, 18));
    EXPECT_DOUBLE_EQ(Form->PtRatio, 1.0);
    EXPECT_EQ(Form->GeneralSettings.PT1, "");
    Form->DeliverRegisters(0x0330, Words(Sim, 0x0330, 30));
    EXPECT_FALSE(Form->AlarmSettings.Rules[0].Enabled);
    Form->DeliverRegisters(0x0330, Words(Sim, 0x0330, 31));
    EXPECT_TRUE(Form->AlarmSettings.Rules[0].Enabled);
    EXPECT_TRUE(Form->AlarmSettings.Rules[0].ToDO1);
    EXPECT_EQ(Form->AlarmSettings.Rules[0].Items, 1);
    EXPECT_EQ(Form->AlarmSettings.Rules[0].Operator, 1);
    EXPECT_EQ(Form->AlarmSettings.Rules[0].TargetValue, "250.0");
    EXPECT_EQ(Form->AlarmSettings.AlarmDelay, 2);
}

TEST_F(QuorvaForm, CyclicOrdersAndTheClockWriteTakingATurn)
{
    // Asks for background commands without sending them. mid(3, 8) skips the unit byte and keeps
    // the function and start address, so "05,03,01,68,..." becomes "03,01,68".
    const auto cyclic = [this](int count) {
        QStringList sent;
        for (int k = 0; k < count; ++k) {
            QString request;
            Form->NextBackgroundCommand(request);
            sent += request.mid(3, 8);
        }
        return sent;
    };
    Create(1, Quorva::pgThd);
    EXPECT_EQ(cyclic(2), QStringList({ "03,01,68", "03,01,70" }));
    // Set after two of the three THD reads, so the write falls in the middle of a round. The next
    // cyclic read must still be the third one, 0x01D6.
    Form->ClockSyncPending = true;
    QString clock;
    Form->NextBackgroundCommand(clock);
    // Six registers from 0x032A, twelve bytes: year 0x07E8 = 2024, month 3, day 9, then 13:45:07.
    EXPECT_EQ(clock, "05,10,03,2A,00,06,0C,07,E8,00,03,00,09,00,0D,00,2D,00,07");
    EXPECT_FALSE(Form->ClockSyncPending);
    EXPECT_EQ(cyclic(4), QStringList({ "03,01,D6", "03,01,68", "03,01,70", "03,01,D6" }))
        << "the clock write does not advance the THD reads";

    Window()->Page = Quorva::pgDigitalIO;
    // The step counter belongs to the form, not to the page, so it is set back to 0 to start each
    // page's list at its first read.
    Form->CyclicStep = 0;
    EXPECT_EQ(cyclic(4), QStringList({ "01,00,00", "02,00,00", "01,00,00", "02,00,00" }));
    Window()->Page = Quorva::pgMaxMin;
    Form->CyclicStep = 0;
    EXPECT_EQ(cyclic(3), QStringList({ "03,02,39", "03,02,B0", "03,02,39" }));
    Window()->Page = Quorva::pgGeneral;
    QString none;
    // The General page has no cyclic reads, so the request stays empty.
    Form->NextBackgroundCommand(none);
    EXPECT_TRUE(none.isEmpty());

    // Page reads: only the pages that have them.
    Window()->Page = Quorva::pgDeviceInformation;
    Form->CommandQueue.clear();
    ASSERT_TRUE(Form->QueuePageReads());
    EXPECT_EQ(Form->CommandQueue, QStringList({ "01,03,05,10,00,09", "01,03,05,2D,00,03" }));
    // With the connection stopped, page reads are refused and leave the queue as it was.
    Connection.Running = false;
    Form->CommandQueue.clear();
    EXPECT_FALSE(Form->QueuePageReads());
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
}

TEST_F(QuorvaForm, AddressWriteMovesTheDeviceAfterTwoSeconds)
{
    Create(0);
    // The pending address must be in place before the write is answered; the form takes it over as
    // DeviceAddress once the exchange is done.
    Form->PendingDeviceAddress = 9;
    const std::uint32_t before = Time.TickCount();
    // Two registers from 0x0100: password 0 and new address 9.
    Form->CommandQueue += "01,10,01,00,00,02,04,00,00,00,09";
    Drain();
    EXPECT_EQ(Form->DeviceAddress, 9);
    EXPECT_EQ(Time.TickCount() - before, 2000u);
    EXPECT_TRUE(Sim.HasUnit(9)) << "the simulated meter moved";
    EXPECT_FALSE(Sim.HasUnit(5));
}

TEST_F(QuorvaForm, ReplyThatFailsOnThePageIsCounted)
{
    OptionsLink link;
    Create(0);
    // The stub window fails on the block at 0x0130. The failure must stay inside DeliverRegisters,
    // raise the error count by one and refresh the device's row through the link once.
    Window()->FailOn = 0x0130;
    Form->DeliverRegisters(0x0130, Words(Sim, 0x0130, 36));
    EXPECT_EQ(Form->ErrorCount, 1);
    EXPECT_EQ(link.Refreshed, 1);
}

TEST_F(QuorvaForm, LoggingReadsPerSelection)
{
    OptionsLink link;
    Create(0);
    // With nothing selected there is nothing to read, and a cycle must not open.
    Form->LogItems = {};
    EXPECT_EQ(Form->MonitoringCommandCount(), 0);
    EXPECT_FALSE(Form->StartMonitoringCycle());
    Form->LogItems[liThd] = true;
    EXPECT_EQ(Form->MonitoringCommandCount(), 3);
    link.OnlyThd = true;
    // OnlyLogTHD cuts the THD item from three reads to one. Harmonics need the other two as well,
    // so selecting them brings the count back to three in spite of the option.
    EXPECT_EQ(Form->MonitoringCommandCount(), 1);
    Form->LogItems[liHarmonics] = true;
    EXPECT_EQ(Form->MonitoringCommandCount(), 3);
    Form->LogItems[liDemand] = true;
    Form->LogItems[liEnergy] = true;
    // A leftover from an earlier cycle. Starting a cycle clears it, so a value that is not read
    // again cannot be logged as if it were new.
    Form->MonitoringValues.Thd[20] = 7;
    ASSERT_TRUE(Form->StartMonitoringCycle());
    EXPECT_EQ(Form->PriorityQueue,
        QStringList({ "01,03,01,30,00,24", "01,03,01,56,00,10", "01,03,01,68,00,08", "01,03,01,70,00,66",
            "01,03,01,D6,00,63" }));
    EXPECT_EQ(Form->MonitoringValues.Thd[20], 0.0);
}

TEST_F(QuorvaForm, LoggedCycleOfRealTimeAndThdInCsv)
{
    OptionsLink link;
    link.OnlyThd = true;
    Meter.Pt1 = 10000;
    Meter.Pt2 = 100;
    Create(0);
    // The secondary must be set before the block is delivered, because the CT ratio is worked out
    // from it at that moment.
    Form->CtSecondary = 5;
    Form->DeliverRegisters(0x0100, Words(Sim, 0x0100, 19));
    Form->LogItems[liRealTime] = true;
    Form->LogItems[liThd] = true;
    ASSERT_TRUE(Form->StartMonitoringCycle());
    EXPECT_EQ(Drain(), QStringList({ "05,03,01,30,00,24", "05,03,01,68,00,08" }));
    QString none;
    // Once the replies are in and the queue is empty, no command is handed out and the cycle is
    // closed; the record is taken only after that.
    EXPECT_FALSE(Form->NextPriorityCommand(none));
    EXPECT_FALSE(Form->MonitoringCycleOpen);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(
        LogOneCsvRecord(*Form, Form->LogItems, Form->MonitoringTemplateName, dir.path(), "Feeder (Quorva,COM1,5)"));
    // Each group has a CSV file of its own, named by device, date and group. Row 0 holds the
    // titles and row 1 the logged record.
    const auto rows = [&](const char* group) {
        return CsvLogRows(dir.filePath(QStringLiteral("Feeder (Quorva,COM1,5).20240309.%1.csv").arg(group)));
    };
    const QStringList realTime = rows("Real-Time");
    ASSERT_GE(realTime.size(), 2);
    EXPECT_TRUE(realTime[0].startsWith("Time,Volts AN (V),"));
    const QStringList fields = realTime[1].split(',');
    // The time takes column 0, so a value's column is its index in MonitoringValues plus one:
    // RealTime[8], the current I A, is fields[9].
    ASSERT_EQ(fields.size(), 33);
    EXPECT_EQ(fields[1], "23050") << "Volts AN at PT 10000:100";
    EXPECT_EQ(fields[9], "4.95") << "I A";
    EXPECT_EQ(fields[29], "50") << "frequency";
    const QStringList thd = rows("THD");
    ASSERT_GE(thd.size(), 2);
    const QStringList thdFields = thd[1].split(',');
    ASSERT_EQ(thdFields.size(), 30);
    EXPECT_EQ(thdFields[1], "2.15");
    EXPECT_EQ(thdFields[9], "0") << "the per-phase parts stay 0 with OnlyLogTHD on";
}

TEST_F(QuorvaForm, TemplatesTitleEveryLoggedColumn)
{
    Create(0);
    // The record comes from the form itself, so a column added to a log group without a title in
    // the template fails here.
    const TLogRecord record = MonitoringRecord(*Form);
    ExpectTemplatesTitleEveryColumn("Mon_Quorva", record, { igRealTime, igDemand, igEnergy, igThd, igVhs, igIhs });
}

} // namespace

namespace {

// The simulator's "Quorva" profile with live values: what a person trying the program sees.
TEST_F(QuorvaForm, LiveSimulatedMeterGivesPlausibleValues)
{
    Create(1, Quorva::pgRealTime);
    // The fixture's own meter has to leave unit 5 before the profile's meter can take its place.
    Sim.RemoveUnit(5);
    ASSERT_TRUE(ApplySimProfile(Sim, 5, "Quorva", "Quorva-S:1A"));
    Sim.SetLiveValues(true);
    Form->DeliverRegisters(0x0510, Words(Sim, 0x0510, 9));
    EXPECT_EQ(Form->ModelIndex, 1);
    Form->LogItems[liRealTime] = true;
    Form->LogItems[liEnergy] = true;
    ASSERT_TRUE(Form->StartMonitoringCycle());
    Drain();
    QString none;
    // Asks once more with nothing queued, the same closing step as in the CSV test, before the
    // values are looked at.
    Form->NextPriorityCommand(none);
    const QList<double>& rt = Form->MonitoringValues.RealTime;
    EXPECT_NEAR(rt[0], 230, 20) << "Volts AN";
    EXPECT_NEAR(rt[28], 50, 1) << "frequency";
    EXPECT_GT(rt[8], 0.0) << "I A";
    EXPECT_LT(rt[8], 6.0) << "within the range of CT 5 A : 1 A";
    EXPECT_GT(Form->MonitoringValues.Energy[0], 0.0);
}

} // namespace
