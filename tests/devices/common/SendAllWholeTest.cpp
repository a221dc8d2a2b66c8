// Send All whole or nothing: five families' rigs (the Ferix 600's lives apart, its names clash with
// the Quorva K's), a stop while a question is open, and a refused page on a live meter.

#include "ConnectionFixture.h"
#include "FormatSettings.h"
#include "IniFile.h"
#include "Ombrel850Profile.h"
#include "QuorvaFamily.h"
#include "QuorvaKProfile.h"
#include "QuorvaPProfile.h"
#include "QuorvaProfile.h"
#include "QuorvaRProfile.h"
#include "QuorvaSOnLineFixture.h"
#include "SendAllWholeFixture.h"
#include "frmDevice.h"
#include "frmOmbrel850Form.h"
#include "frmPModbus.h"
#include "frmQuorva.h"
#include "frmQuorvaForm.h"
#include "frmQuorvaKForm.h"
#include "frmQuorvaP5Form.h"
#include "frmQuorvaRForm.h"
#include "glbOmbrel850Reads.h"
#include "glbQuorvaKReads.h"
#include "glbQuorvaRReads.h"

#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <utility>

namespace {

struct QuorvaRig {
    using Form = TFormQuorvaForm;
    using Profile = TQuorvaProfile;
    static FamilyFormOptions Options() { return { .CloseSocketDrops = false, .RebuildOnUnknownModel = false }; }
    static void Prepare(SendAllWhole<QuorvaRig>& t)
    {
        t.Meter.ModelCode = "AA";
        t.Meter.Pt1 = 100000;
        t.Meter.Pt2 = 100;
        t.Create(1);
        t.Form->PriorityQueue += "99,03,05,10,00,09";
        t.Drain();
        t.Form->GeneralSettings.DemandWndInterval = "15";
    }
    static void Answer(SendAllWhole<QuorvaRig>&) { }
    static void PageByPage(SendAllWhole<QuorvaRig>& t)
    {
        t.Form->WriteGeneralSettings();
        t.Form->WriteAlarmSettings();
    }
    static QString SpoilLast(SendAllWhole<QuorvaRig>& t)
    {
        t.Form->AlarmSettings.Rules[2] = { true, 1, 1, "high", false, false };
        return "Alarm #3 Setpoint";
    }
    static constexpr const char* LastPage = "Alarm";
};

struct QuorvaPRig {
    using Form = TFormQuorvaP5Form;
    using Profile = TQuorvaPProfile;
    static FamilyFormOptions Options() { return { .Answers254 = true }; }
    static void Prepare(SendAllWhole<QuorvaPRig>& t)
    {
        t.Meter = TQuorvaPProfile::ForModel(1, "3.01");
        t.Meter.Address = 5;
        t.Create(1);
        t.Form->FirmwareVersion = "3.01";
        t.Form->CommandQueue += QStringList { "01,03,10,00,00,2D", "01,03,10,80,00,06", "01,03,19,00,00,11" };
        t.Drain();
        TQuorvaPNetModuleSettings& n = t.Form->NetModuleSettings;
        n.MNet_AutoIP = true;
        n.MNet_ModbusPort = "502";
        n.MNet_WebPort = "80";
        t.Form->NetModule2Settings.MNet_MailInterval = "0";
    }
    // Each network page asks whether the module restarts.
    static void Answer(SendAllWhole<QuorvaPRig>& t) { t.Asked->Answer(PromptAnswer::No).Answer(PromptAnswer::No); }
    // The last page is refused before its own restart question.
    static void AnswerRefused(SendAllWhole<QuorvaPRig>& t)
    {
        t.Asked->Answer(PromptAnswer::No).Answer(PromptAnswer::Ok);
    }
    static void PageByPage(SendAllWhole<QuorvaPRig>& t)
    {
        t.Asked->Answer(PromptAnswer::No).Answer(PromptAnswer::No);
        t.Form->WriteGeneralPage();
        t.Form->WriteDigitalIOSettings();
        t.Form->WriteNetModuleSettings();
        t.Form->WriteNetModuleSettings2();
    }
    static QString SpoilLast(SendAllWhole<QuorvaPRig>& t)
    {
        t.Form->NetModule2Settings.MNet_MailInterval = "1.5";
        return "Mail Sending Interval";
    }
    static constexpr const char* LastPage = "Net Module 2";
};

struct QuorvaKRig {
    using Form = TFormQuorvaKForm;
    using Profile = TQuorvaKProfile;
    static FamilyFormOptions Options() { return { .Answers254 = true }; }
    static void Prepare(SendAllWhole<QuorvaKRig>& t)
    {
        t.Meter = TQuorvaKProfile::FromModelText("KZ:1.01");
        t.Create(4);
        t.Form->QueueIdentifyAndPageReads();
        t.Drain();
        for (int page : { 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 32, 33, 34, 35 })
            t.Form->CommandQueue += QuorvaKPageReads(page, t.Form->PollState());
        t.Drain(500);
        // Values the meter's zeros would not pass.
        t.Form->WaveformSettings.RatedUWave = "220";
        t.Form->WaveformSettings.RatedIWave = "5";
    }
    // The three network modules each ask about their restart.
    static void Answer(SendAllWhole<QuorvaKRig>& t)
    {
        t.Asked->Answer(PromptAnswer::No).Answer(PromptAnswer::No).Answer(PromptAnswer::No);
    }
    static void PageByPage(SendAllWhole<QuorvaKRig>& t)
    {
        QuorvaKRig::Answer(t);
        TFormQuorvaKForm& f = *t.Form;
        f.WriteGeneralSettings();
        f.WriteIOModule1Settings();
        f.WriteIOModule2Settings();
        f.WriteAlarmSettings();
        f.WriteNetModuleSettings();
        f.WriteNetModuleSettings2();
        f.WriteBACnetModuleSettings();
        f.WriteCustomReadSettings();
        for (int log = 0; log < 4; ++log)
            f.WriteDataLogSettings(log);
        f.WriteTouSettings();
        f.WriteTouHolidaySettings();
        f.WriteWaveformSettings();
    }
    static QString SpoilLast(SendAllWhole<QuorvaKRig>& t)
    {
        t.Form->WaveformSettings.RatedUWave = "220.5";
        return "Rated Voltage";
    }
    static constexpr const char* LastPage = "Power Meter > Waveform";
};

struct Ombrel850Rig {
    using Form = TFormOmbrel850Form;
    using Profile = TOmbrel850Profile;
    static FamilyFormOptions Options() { return { .Answers254 = true }; }
    static void Prepare(SendAllWhole<Ombrel850Rig>& t)
    {
        t.Meter = TOmbrel850Profile::ForModel(1);
        t.Create(1);
        t.Form->QueueIdentifyAndPageReads();
        t.Drain();
        for (int page : { 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20 })
            t.Form->CommandQueue += Ombrel850PageReads(page, t.Form->PollState());
        t.Drain(200);
    }
    // The data logs' erase warning (they are sent), then both network modules' restart question.
    static void Answer(SendAllWhole<Ombrel850Rig>& t)
    {
        t.Asked->Answer(PromptAnswer::Yes).Answer(PromptAnswer::No).Answer(PromptAnswer::No);
    }
    static void PageByPage(SendAllWhole<Ombrel850Rig>& t)
    {
        // Each network page asks about its restart; the erase warning is Send All's own.
        t.Asked->Answer(PromptAnswer::No).Answer(PromptAnswer::No);
        TFormOmbrel850Form& f = *t.Form;
        f.WriteGeneralSettings();
        f.WriteUserAndCtSettings();
        f.WriteDigitalIOSettings();
        f.WriteAlarmSettings();
        f.WriteNetModuleSettings();
        f.WriteNetModuleSettings2();
        for (int log = 1; log <= 3; ++log)
            f.WriteDataLogSettings(log);
        f.WriteTouSettings();
        f.WriteTouHolidaySettings();
    }
    static QString SpoilLast(SendAllWhole<Ombrel850Rig>& t)
    {
        t.Form->TouHolidaySettings.Years[0].HolidayNum = "1.5";
        return "Year 1 Holiday Number";
    }
    static constexpr const char* LastPage = "Power Meter > Ten Years Holiday";
};

struct QuorvaRRig {
    using Form = TFormQuorvaRForm;
    using Profile = TQuorvaRProfile;
    static FamilyFormOptions Options() { return {}; }
    static void Prepare(SendAllWhole<QuorvaRRig>& t)
    {
        t.Create(4);
        t.Drain();
        for (int page = 43; page <= 50; ++page)
            t.Form->CommandQueue += QuorvaR::PageReads(page);
        t.Drain();
    }
    static void Answer(SendAllWhole<QuorvaRRig>&) { }
    static void PageByPage(SendAllWhole<QuorvaRRig>& t)
    {
        TFormQuorvaRForm& f = *t.Form;
        for (bool (TFormQuorvaRForm::*write)() :
            { &TFormQuorvaRForm::WriteGeneralSettings, &TFormQuorvaRForm::WriteDigitalIOSettings,
                &TFormQuorvaRForm::WriteDemandSettings, &TFormQuorvaRForm::WriteEnergySettings,
                &TFormQuorvaRForm::WriteTouSettings, &TFormQuorvaRForm::WriteAlarmSettings,
                &TFormQuorvaRForm::WriteVoltageEligibilitySettings, &TFormQuorvaRForm::WriteOtherSettings })
            (f.*write)();
    }
    static QString SpoilLast(SendAllWhole<QuorvaRRig>& t)
    {
        t.Form->Settings.Other.TrendRecordTimeInterval = "1.5";
        return "Logging Data Interval";
    }
};

using Rigs = ::testing::Types<QuorvaRig, QuorvaPRig, QuorvaKRig, Ombrel850Rig, QuorvaRRig>;
INSTANTIATE_TYPED_TEST_SUITE_P(Families, SendAllWhole, Rigs);

// The connection stopped while a question of the run was open: its queues were emptied, and nothing
// of the run is queued afterwards to go out at the next connect.
using SendAllStoppedMeanwhile = SendAllWhole<QuorvaKRig>;

TEST_F(SendAllStoppedMeanwhile, QueuesNothingAfterTheStop)
{
    QuorvaKRig::Prepare(*this);
    Form->CommandQueue.clear();
    Watch->Meanwhile = [this] {
        Connection.Running = false;
        Form->ResetRequestQueues();
    };
    QuorvaKRig::Answer(*this);
    Form->SendAllSettings();
    EXPECT_EQ(Asked->Pending(), 0);
    EXPECT_TRUE(Form->CommandQueue.isEmpty()) << Form->CommandQueue.join('|').toStdString();
}

// ---- On a live meter ----

// A classic Quorva-S on a real connection polling the simulated meter over a pseudo-terminal.
class SendAllWholeOnLine : public QuorvaSOnLineFixture<> {
protected:
    SendAllWholeOnLine()
        : QuorvaSOnLineFixture(TQuorvaSDevice {})
    {
    }
    bool Network() const override { return false; }
    // The requests the meter was sent from `from` on that write to it.
    QStringList WritesSince(qsizetype from) const
    {
        QStringList writes;
        for (const QString& request : Sim.RequestLog().mid(from))
            if (request.section(QLatin1Char(','), 1, 1) != QLatin1String("03"))
                writes += request;
        return writes;
    }
};

// A set point the file check takes as a number but that no register holds at the meter's voltage
// ratio: Import and Update Device refuses the Alarm page, and the General page before it, which
// builds, does not reach the meter either.
TEST_F(SendAllWholeOnLine, ARefusedAlarmPageKeepsTheGeneralPageFromTheMeter)
{
    ASSERT_TRUE(Conn.ModbusRtu->Open());
    ASSERT_TRUE(Conn.StartPolling());
    ASSERT_TRUE(QTest::qWaitFor([this] { return Form->GeneralSettings.PT1 == "10000"; }, 15000))
        << Form->GeneralSettings.PT1.toStdString();
    // The Alarm page read once, as the page does when the user opens it.
    Form->CommandQueue += QStringLiteral("01,03,03,30,00,1F");
    ASSERT_TRUE(QTest::qWaitFor([this] { return Form->CommandQueue.isEmpty(); }, 15000));

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("meter.pmt"));
    Form->ExportSettingsFile(file, false);
    {
        IniFile ini(file);
        ini.WriteString(QStringLiteral("Quorva"), QStringLiteral("DemandWndInterval"), QStringLiteral("15"));
        ini.WriteBool(QStringLiteral("Quorva"), QStringLiteral("AlarmRule1Enabled"), true);
        ini.WriteInteger(QStringLiteral("Quorva"), QStringLiteral("AlarmRule1Items"), 1);
        ini.WriteString(
            QStringLiteral("Quorva"), QStringLiteral("AlarmRule1TargetValue"), QStringLiteral("99999999999"));
        ASSERT_TRUE(ini.UpdateFile());
    }
    ASSERT_TRUE(Form->ImportSettingsFile(file)) << Asked.Asked().value(0).Text.toStdString();

    const qsizetype before = Sim.RequestLog().size();
    Asked.Answer(PromptAnswer::Ok);
    TDeviceFormRef::Of(Form.get()).SendAllSettings();
    ASSERT_EQ(Asked.Asked().size(), 1);
    EXPECT_EQ(Asked.Asked().last().Caption, "Error");
    EXPECT_TRUE(Asked.Asked().last().Text.startsWith("Alarm #1 Setpoint")) << Asked.Asked().last().Text.toStdString();
    EXPECT_EQ(Form->SendStepPath, "Alarm");
    // A read queued behind the run reaches the meter: whatever the run had queued went before it.
    Form->CommandQueue += QStringLiteral("01,03,01,00,00,01");
    ASSERT_TRUE(QTest::qWaitFor(
        [this, before] { return Sim.RequestLog().mid(before).contains(QStringLiteral("05,03,01,00,00,01")); }, 15000));
    EXPECT_EQ(WritesSince(before), QStringList());
}

} // namespace
