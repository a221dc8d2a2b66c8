/*
 * Checks which requests a Quorva-P form sends, in what order, and what it does with the replies.
 * Most tests create the form with a model index and a page, set the firmware or let the form
 * identify the meter, and then step the line with Exchange, which returns the request that went
 * out. What is waiting shows in two queues: PriorityQueue goes before CommandQueue, and the cyclic
 * reads of the page on show fill the turns when both are empty. Other tests hand replies straight
 * to the Deliver methods to reach states that polling would not easily produce. The firmware text
 * decides which register map the form uses, so many cases are tables of model, firmware and
 * expected reads.
 */
#include "QuorvaPFamily.h"
#include "QuorvaPFormFixture.h"

#include "frmDevice.h"

#include <gtest/gtest.h>

namespace {

using QuorvaPForm = QuorvaPFormFixture;

TEST_F(QuorvaPForm, NewFormDefaults)
{
    // Built outside the fixture and with an empty window class, so the caption is the one a form
    // has before anything is configured.
    TFormQuorvaP5Form bare(nullptr, 0, {});
    EXPECT_EQ(bare.Caption(), "(Quorva-P Series)");
    Create(1);
    EXPECT_EQ(Form->MonitoringTemplateName, "Mon_Quorva-P");
    EXPECT_DOUBLE_EQ(Form->PtRatio, 1.0);
    EXPECT_DOUBLE_EQ(Form->CtRatio, 1.0);
    EXPECT_DOUBLE_EQ(Form->NeutralCtRatio, 1.0);
    ASSERT_EQ(Form->PulseInputColumns.size(), 4);
    EXPECT_EQ(Form->PulseInputColumns[3].Ratio, "1");
    EXPECT_TRUE(Form->PulseInputColumns[0].Name.isEmpty());
    // The outer parentheses are needed: braces do not protect commas from the preprocessor, which
    // would split the array into several macro arguments.
    EXPECT_EQ(Form->PulseInputSettings.Ratio, (std::array<double, 4> { 1, 1, 1, 1 }));
    EXPECT_EQ(Form->MonitoringValues.RealTime.size(), 29);
    EXPECT_EQ(Form->MonitoringValues.VoltageHarmonics32.size(), 0);
    EXPECT_EQ(Form->MonitoringValues.DiCounterFlags, QList<bool>(4, true));
    EXPECT_TRUE(Form->GeneralSettings.PT1.isEmpty());
    EXPECT_EQ(Form->OutputSettings.DI2Type, 0);
    EXPECT_TRUE(Form->AcceptsRegistersFrom254());
}

// Both the key names and the addresses of the fields go into sets, which drop duplicates. If
// either set ends up smaller than the list, two entries share a key, or two keys write to the same
// field and one value would be lost in the file.
TEST_F(QuorvaPForm, EverySettingHasItsFileKeyOnce)
{
    Create(2);
    const TSettingsFileKeys keys = QuorvaPSettingKeys(*Form);
    QSet<QString> names;
    QSet<const void*> fields;
    for (const TSettingsFileKey& key : keys) {
        names.insert(key.Key);
        fields.insert(std::visit(
            [](auto p) -> const void* {
                // A Field holds either a plain pointer or a small struct with the pointer in
                // Value. The branch has to be resolved at compile time because p.Value does not
                // compile for a pointer, and the fixed return type gives std::visit the one result
                // type it requires.
                if constexpr (std::is_pointer_v<decltype(p)>)
                    return p;
                else
                    return p.Value;
            },
            key.Field));
    }
    EXPECT_EQ(names.size(), keys.size());
    EXPECT_EQ(fields.size(), keys.size());
    EXPECT_EQ(keys.first().Key, "Password");
    EXPECT_EQ(keys.last().Key, "DI4_Ratio");
    // The keys are matched letter by letter, odd spellings such as Year9Hiliday30 included, so a
    // corrected spelling in the table fails here.
    for (const char* key : { "YearTimeZoneNo.", "SpecialDayNo.", "Weekend", "DayTime3_7", "DayTime14_14",
             "EditDSTStartMinute1", "Year9Hiliday30", "YearSettings10", "HolidayNum10", "Sched50", "DI2_Ratio",
             "MNet_Mail_PQEvent", "ROOutput", "WiringCheckPF" })
        EXPECT_TRUE(names.contains(key)) << key;
    for (const char* key : { "FaultStatusWord", "HolidayButtonEnabled", "MacAddressText" })
        EXPECT_FALSE(names.contains(key)) << key;
    const auto dayTime = std::find_if(keys.begin(), keys.end(), [](const auto& k) { return k.Key == "DayTime3_7"; });
    // The numbers in the key count from one and the array from zero, so DayTime3_7 is
    // DayTime[2][6]. std::get throws if the field is held as another alternative.
    EXPECT_EQ(std::get<QString*>(dayTime->Field), &Form->TouSettings.DayTime[2][6]);
}

// The columns are derived from two places: name, category, ratio and unit come from the pulse
// input block, while the DI type decides whether the name is shown.
TEST_F(QuorvaPForm, PulseInputColumnsFollowTheBlockAndTheDIKinds)
{
    Create(2);
    Form->PulseInputSettings.Name = { "Gas", "Water", "Steam", "Air" };
    Form->PulseInputSettings.Category = { "Flow", "Flow", "Heat", "Flow" };
    Form->PulseInputSettings.Ratio = { 1.0, 2.5, 0.1, 10.0 };
    Form->PulseInputSettings.Unit = { "m3", "l", "kWh", "m3" };
    Form->OutputSettings.DI1Type = 1;
    Form->OutputSettings.DI2Type = 0;
    Form->ApplyPulseInputColumns();
    EXPECT_EQ(Form->PulseInputColumns[0].Name, "Gas");
    EXPECT_EQ(Form->PulseInputColumns[1].Name, "") << "a State input has no named column";
    EXPECT_EQ(Form->PulseInputColumns[1].Category, "Flow");
    // Only the name depends on the DI type; the other three are carried over for a State input as
    // well. Ratios become text without trailing zeros, so 2.5 stays 2.5 and 10.0 becomes 10.
    EXPECT_EQ(Form->PulseInputColumns[1].Ratio, "2.5");
    EXPECT_EQ(Form->PulseInputColumns[1].Unit, "l");
    EXPECT_EQ(Form->PulseInputColumns[3].Ratio, "10");
    EXPECT_EQ(Form->PulseInputSettings.Name[1], "Water") << "the setting keeps the name";
}

// One identification reply and its outcome. FirstReads lists reads as start/count, both in
// hexadecimal: 1000/2D is 45 registers from 0x1000.
struct IdentCase {
    const char* Code;
    char Variant;
    const char* Firmware;
    int Model; // -1: not of the family
    const char* FirstReads;
};

// The model comes from the letters and, for some of them, the digit: FU with 6 is model 3 and FU
// with 4 is model 1, while FE is model 2 with 0 as with 9. The firmware then picks the first
// reads: from 3.01 they are the same for both models listed, below that they differ by model and
// version.
TEST_F(QuorvaPForm, IdentificationTakesTheModelAndQueuesTheFirstReadsOfItsGeneration)
{
    const IdentCase cases[] = {
        { "FP", '5', "3.01", 2, "F0C0/06 1000/2D 1900/11" },
        { "FU", '6', "3.12", 3, "F0C0/06 1000/2D 1900/11" },
        { "FA", '0', "3.00", 0, "F080/06 0100/14" },
        { "FD", '0', "2.01", 1, "F080/06 0100/14 03D0/02" },
        { "FE", '0', "A.01", 2, "F0C0/06 1000/2D 1900/11" },
        { "FL", '0', "1.50", 3, "0100/13" },
        { "FU", '4', "1.20", 1, "0100/0D" },
        { "FE", '9', "2.00", 2, "0100/14 03D0/02" },
        { "FC", '0', "1.00", 0, "0100/0D" },
    };
    for (const IdentCase& c : cases) {
        SCOPED_TRACE(std::string(c.Code) + c.Variant + " " + c.Firmware);
        Meter = TQuorvaPProfile {};
        Meter.ModelCode = c.Code;
        Meter.VariantDigit = QLatin1Char(c.Variant);
        Meter.Firmware = c.Firmware;
        // The meter holds 333 and the form starts with 7, so three outcomes can be told apart: 0
        // is a reset, 7 is a value left alone and 333 is one read from the meter.
        Meter.CurrentInputType = 333;
        Create(0, 1); // the Digital I/O page: it has no page reads
        ModelChanges.clear();
        Form->CurrentInputType = 7;
        ASSERT_TRUE(Form->QueueIdentifyAndPageReads());
        EXPECT_EQ(Exchange(), "05,03,F0,00,00,09");
        EXPECT_EQ(Form->DetectedModelIndex, c.Model);
        EXPECT_EQ(Form->ModelIndex, c.Model);
        EXPECT_EQ(Form->FirmwareVersion, c.Firmware);
        // Create always gives model 0 here, and two of the cases are identified as model 0 too, so
        // the rebuild cannot depend on the index having changed.
        EXPECT_EQ(ModelChanges, QList<int> { c.Model }) << "the first identification always rebuilds the window";
        EXPECT_EQ(Form->PriorityQueue, Queued(c.FirstReads));
        const bool secondMap = QString(c.Firmware) >= "3.01";
        EXPECT_EQ(Form->MonitoringTemplateName, secondMap ? "Mon_Quorva-P9" : "Mon_Quorva-P");
        EXPECT_EQ(Form->MonitoringValues.CurrentHarmonics.size(), secondMap ? 120 : 90);
        EXPECT_EQ(Form->CurrentInputType, QString(c.Firmware) < "2.01" ? 0 : 7) << "reset below 2.01 only";
        Drain();
        EXPECT_EQ(Form->CommStatus, csNormal);
        // From 2.01 on, the first reads drained above have replaced the 7 with the meter's 333.
        // Below that the value was reset and is not compared again.
        if (QString(c.Firmware) >= "2.01") {
            EXPECT_EQ(Form->CurrentInputType, 333);
        }
    }
}

// FP7 has known letters with a digit that does not fit them, and FX0 has unknown letters; both
// must end in the same refusal.
TEST_F(QuorvaPForm, AnUnknownMeterIsToldOnceAndAskedAgain)
{
    for (const char* code : { "FP7", "FX0" }) {
        SCOPED_TRACE(code);
        Meter = TQuorvaPProfile::FromModelText(code);
        Create(2, 7);
        Asked->ClearAsked();
        Asked->Answer(PromptAnswer::Ok);
        Form->QueueIdentifyAndPageReads();
        // This drops the page reads only. The identification is not in CommandQueue and still goes
        // out in the next exchange.
        Form->CommandQueue.clear();
        EXPECT_EQ(Exchange(), "05,03,F0,00,00,09");
        EXPECT_TRUE(Form->WrongDeviceType);
        EXPECT_EQ(Form->DetectedModelIndex, -1);
        ASSERT_EQ(Asked->Asked().size(), 1);
        EXPECT_EQ(Asked->Asked()[0].Caption, "Feeder (COM1,5)");
        // The text puts a dash between the letters and the digit, so FP7 is reported as FP-7.
        EXPECT_EQ(Asked->Asked()[0].Text,
            QStringLiteral("Unknown device type '%1'").arg(QString(code).left(2) + "-" + code[2]));
        // The form queues the identification again by itself. The leading 99 is not the address
        // used: the next exchange sends the same request to 5.
        EXPECT_EQ(Form->PriorityQueue, QStringList { "99,03,F0,00,00,09" });
        EXPECT_EQ(Form->ModelIndex, 2) << "the configured model stays";
        EXPECT_EQ(Window(), nullptr) << "no window while the type is wrong";

        // Only one answer was prepared, and the second refusal must not need another.
        EXPECT_EQ(Exchange(), "05,03,F0,00,00,09");
        EXPECT_EQ(Asked->Asked().size(), 1) << "one message per episode";
        EXPECT_EQ(Form->PriorityQueue, QStringList { "99,03,F0,00,00,09" });

        // A known meter ends the episode.
        Meter = TQuorvaPProfile::FromModelText("P5:3.01");
        // Meter is only the description; the simulated registers have to be loaded from it again
        // before the next reply can show the change.
        LoadMeter();
        EXPECT_EQ(Exchange(), "05,03,F0,00,00,09");
        EXPECT_FALSE(Form->WrongDeviceType);
        EXPECT_NE(Window(), nullptr);
    }
}

TEST_F(QuorvaPForm, AP3ThatAnswersAsAP5BecomesAP5)
{
    // The family registry outlives the test, so the creator registered before is kept here and put
    // back at the end.
    const TDeviceFamilyCreator before = RegisterQuorvaPFamily();
    Meter = TQuorvaPProfile::FromModelText("FE:2.50");
    Create(0, 0);
    // Routes the detected model to ApplyDetectedModel, so that the change also reaches the type
    // index, the type name and the memo.
    TFormDeviceLogic::SetModelChangeHandler(&ApplyDetectedModel);
    Form->DeviceTypeIndex = 4;
    Form->DeviceTypeName = "Quorva-P3";
    Form->DeviceMemo = "Quorva-P3";
    Form->QueueIdentifyAndPageReads();
    Exchange();
    EXPECT_EQ(Form->ModelIndex, 2);
    // Type index and model index move together: 4 with model 0 becomes 6 with model 2.
    EXPECT_EQ(Form->DeviceTypeIndex, 6);
    EXPECT_EQ(Form->DeviceTypeName, "Quorva-P5");
    EXPECT_EQ(Form->DeviceMemo, "Quorva-P5");
    EXPECT_NE(Window(), nullptr);
    // The checks above are all EXPECT, which does not leave the test, so this line is still
    // reached when one of them fails.
    RegisterDeviceFamily(dfQuorvaP, before);
}

// Three identifications of one device: the first reports its model although it equals the
// configured one, the second changes nothing, and the third reports the same model again because
// the firmware differs.
TEST_F(QuorvaPForm, TheSameIdentificationRebuildsNothingANewFirmwareRebuildsAndResizes)
{
    Meter = TQuorvaPProfile::FromModelText("P5:2.50");
    Create(2, 1);
    Form->QueueIdentifyAndPageReads();
    Drain();
    ASSERT_EQ(ModelChanges, QList<int> { 2 });
    EXPECT_EQ(Form->MonitoringValues.Thd.size(), 6);

    Form->QueueIdentifyAndPageReads();
    EXPECT_EQ(Exchange(), "05,03,F0,00,00,09");
    EXPECT_EQ(ModelChanges, QList<int> { 2 }) << "same code and firmware: the window stays";
    EXPECT_EQ(Form->PriorityQueue, Queued("F080/06 0100/14 03D0/02")) << "the first reads come again";
    Drain();

    Meter.Firmware = "3.01";
    LoadMeter();
    Form->QueueIdentifyAndPageReads();
    Exchange();
    EXPECT_EQ(ModelChanges, (QList<int> { 2, 2 }));
    // The value lists are sized by the register map, so crossing 3.01 takes this one from 6
    // entries to 33. Without the resize the replies of the newer map would not fit.
    EXPECT_EQ(Form->MonitoringValues.Thd.size(), 33);
    EXPECT_EQ(Form->MonitoringTemplateName, "Mon_Quorva-P9");
}

// The firmware text is compared as a plain string: "3.00" below the second map, "A.01" above "3.12".
TEST_F(QuorvaPForm, FirmwareGatesCompareTheText)
{
    // The neighbouring texts sit on both sides of a gate: 3.00 and 3.01 switch the whole map, 3.11
    // and 3.12 add one more register. An empty firmware sorts below everything and gets the oldest
    // reads.
    struct Case {
        const char* Firmware;
        const char* Page9;
    } cases[] = {
        { "", "03C0/0E" },
        { "2.01", "03C0/0D 03CD/03 03D0/02" },
        { "3.00", "03C0/0D 03CD/03 03D0/02" },
        { "3.01", "1900/11" },
        { "3.11", "1900/11" },
        { "3.12", "1900/11 1912/01" },
        { "A.01", "1900/11 1912/01" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Firmware);
        Create(0, 9);
        Form->FirmwareVersion = c.Firmware;
        ASSERT_TRUE(Form->QueuePageReads());
        EXPECT_EQ(Form->CommandQueue, Queued(c.Page9));
    }
}

// PageReads is what a page queues once, Cyclic what it then repeats. Entries are start/count in
// hexadecimal, or a whole request where a function other than a plain read, or another address, is
// needed.
struct ScheduleCase {
    const char* What;
    int Model;
    const char* Firmware;
    int Page;
    bool Network;
    const char* PageReads;
    const char* Cyclic; // the first cyclic reads in order
};

// Each cyclic list that is not empty runs past its last entry to show the wrap: the TOU page has
// six reads, so the seventh is 3500/50 again. The Energy page of a P5 alternates with 2160/08,
// while that of a P6 repeats a single read.
TEST_F(QuorvaPForm, PagesQueueTheirReadsThenCycle)
{
    const ScheduleCase cases[] = {
        { "Current Month TOU at 3.01", 2, "3.01", 3, false, "1000/2D",
            "3500/50 3550/50 35A0/50 3800/50 3850/50 38A0/50 3500/50 3550/50" },
        { "a P6's Energy page at 3.01", 3, "3.01", 2, false, "1000/2D", "2080/54 2080/54 2080/54" },
        { "a P5's Energy page at 3.01", 2, "3.01", 2, false, "1000/2D", "2080/54 2160/08 2080/54" },
        { "Device Information of a P3 at 2.50", 0, "2.50", 7, false, "F000/09 F040/10",
            "0184/07 0180/04 0184/07 0180/04 0184/07" },
        { "Device Information of a P5 at 2.50", 2, "2.50", 7, false, "F000/09 F040/10",
            "0184/07 0180/04 F010/04 F025/04 FF00/01 0184/07" },
        { "Net Module over serial", 2, "2.50", 16, false, "2002/0D", "" },
        { "Net Module over TCP", 2, "2.50", 16, true, "2002/0D fe,03,f0,60,00,03", "" },
        { "Net Module over TCP at 3.01", 2, "3.01", 16, true, "1C03/0D fe,03,f0,60,00,03", "" },
        { "Real-Time of a P4 below 2.01", 1, "1.50", 0, false, "0100/0D", "0130/25 05,02,00,00,00,04 0130/25" },
        { "Digital I/O at 3.01", 0, "3.01", 1, false, "",
            "05,01,00,00,00,02 05,02,00,00,00,04 2160/08 05,01,00,00,00,02" },
        { "TOU settings below 3.01", 2, "2.50", 10, false,
            "0700/18 0800/0F 0820/24 0844/2B 086E/2A 0898/2B 08C2/2A 08EC/2B 0916/2A 0940/2B 096A/2A 0994/2B "
            "09BE/2A 09E8/2B 0A12/2A 0A3C/2B 0A66/2A 0A90/2E 0ABD/2D",
            "" },
        { "TOU Holiday at 3.01", 2, "3.01", 11, false,
            "112F/03 1500/5D 155C/5C 15B8/5D 1614/5C 1670/5D 16CC/5C 1728/5D 1784/5C 17E0/5D 183C/5C F600/64 "
            "F664/32",
            "" },
        { "Max and Min of a P6 below 2.01", 3, "1.00", 5, false, "", "0460/19 0460/19" },
    };
    for (const ScheduleCase& c : cases) {
        SCOPED_TRACE(c.What);
        Create(c.Model, c.Page);
        // Over TCP the Net Module page adds a read addressed to fe, which is 254; over serial that
        // read must be missing.
        Connection.Network = c.Network;
        Form->FirmwareVersion = c.Firmware;
        ASSERT_TRUE(Form->QueuePageReads());
        EXPECT_EQ(Form->CommandQueue, Queued(c.PageReads));
        // Queued requests go before the cyclic ones, so the queue is emptied to let the exchanges
        // below show the rotation alone.
        Form->CommandQueue.clear();
        const QStringList cyclic = SentTo(5, c.Cyclic);
        QStringList sent;
        // A page without cyclic reads still gets one turn, which has to send nothing; with no turn
        // at all the comparison would prove nothing.
        for (int k = 0; k < std::max<int>(static_cast<int>(cyclic.size()), 1); ++k)
            sent += Exchange();
        EXPECT_EQ(sent, cyclic.isEmpty() ? QStringList { QString() } : cyclic);
    }
}

TEST_F(QuorvaPForm, ChangingPageRestartsTheRotationAndAStoppedConnectionQueuesNothing)
{
    Create(2, 3);
    Form->FirmwareVersion = "3.01";
    EXPECT_EQ(Exchange(), "05,03,35,00,00,50");
    EXPECT_EQ(Exchange(), "05,03,35,50,00,50");
    // Two reads have moved the rotation on to its third entry. Page 4 must not carry that position
    // over, or its first reads would be skipped.
    CurrentWindow->Page = 4;
    EXPECT_EQ(Exchange(), "05,03,35,F0,00,50") << "the new page starts at its reset entry";

    Connection.Running = false;
    EXPECT_FALSE(Form->QueuePageReads());
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
}

TEST_F(QuorvaPForm, TheClockWriteTakesOneTurnEvenOnASettingsPage)
{
    // The first write reads as seven registers from 0x2280 in 14 bytes: 07E8 is 2024, then month
    // 3, day 9, 0D for 13 hours, 2D for 45 minutes, 7 seconds and weekday 6. Below 3.01 the block
    // starts at 0x0184, and a P6 at 1.00 takes six registers in 12 bytes, without the weekday.
    struct Case {
        int Model;
        const char* Firmware;
        const char* Write;
    } cases[] = {
        // 2024-03-09 13:45:07 is a Saturday.
        { 2, "3.01", "05,10,22,80,00,07,0E,07,E8,00,03,00,09,00,0D,00,2D,00,07,00,06" },
        { 0, "2.50", "05,10,01,84,00,07,0E,07,E8,00,03,00,09,00,0D,00,2D,00,07,00,06" },
        { 2, "1.00", "05,10,01,84,00,07,0E,07,E8,00,03,00,09,00,0D,00,2D,00,07,00,06" },
        { 3, "1.00", "05,10,01,84,00,06,0C,07,E8,00,03,00,09,00,0D,00,2D,00,07" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Firmware);
        // Page 8 has no cyclic reads, so the clock write must find its own turn, and the exchange
        // after it shows that it is not sent twice.
        Create(c.Model, 8);
        Form->FirmwareVersion = c.Firmware;
        Form->ClockSyncPending = true;
        EXPECT_EQ(Exchange(), c.Write);
        EXPECT_FALSE(Form->ClockSyncPending);
        EXPECT_EQ(Exchange(), "") << "settings pages have no cyclic read";
    }
    // Without a device window the clock is set all the same.
    Create(2, 0);
    Form->FreeDeviceWindow();
    Form->FirmwareVersion = "3.01";
    Form->ClockSyncPending = true;
    EXPECT_TRUE(Exchange().startsWith("05,10,22,80"));
}

TEST_F(QuorvaPForm, AcknowledgedAddressWritesMoveTheDeviceAfterAPause)
{
    Create(2, 8);
    const std::uint32_t t0 = Time.TickCount();
    // An acknowledgement carries only a start and a count, so the form has to find the new address
    // in the request it sent last.
    Form->LastCommand = "05,10,01,01,00,01,02,00,09";
    Form->DeliverWriteAck(0x0101, 1);
    EXPECT_EQ(Form->DeviceAddress, 5) << "0x0101 is no General block write";
    EXPECT_EQ(Time.TickCount(), t0);
    EXPECT_EQ(CurrentWindow->WriteReplies, 1);

    // The General writes carry the new address as their second word.
    const std::pair<std::uint16_t, const char*> writes[] = {
        { 0x1000, "05,10,10,00,00,04,08,00,00,00,09,25,80,00,00" },
        { 0x0100,
            "05,10,01,00,00,0D,1A,00,00,00,09,25,80,00,00,00,00,00,00,0F,A0,03,E8,00,C8,00,05,00,00,00,3C,00,0F" },
    };
    for (const auto& [start, request] : writes) {
        Form->DeviceAddress = 5;
        // Cleared before each write so that the check below proves this write has set it.
        Form->CaptionRefreshPending = false;
        Form->LastCommand = request;
        const std::uint32_t t1 = Time.TickCount();
        Form->DeliverWriteAck(start, start == 0x1000 ? 4 : 13);
        EXPECT_EQ(Form->DeviceAddress, 9) << start;
        // The pause is measured on the fixture's clock, which is why exactly 2000 can be expected.
        EXPECT_EQ(Time.TickCount() - t1, 2000u);
        EXPECT_TRUE(Form->CaptionRefreshPending);
    }

    // A write without an address (the second port, the password) or with one outside 1..247
    // leaves the device where it is, after the same pause.
    for (const char* request : { "05,10,03,CD,00,01,02,25,80", "05,10,10,00,00,01,02,00,07",
             "05,10,10,00,00,04,08,00,00,00,F8,25,80,00,00", "05,10,10,00,00,04,08,00,00,00,00,25,80,00,00" }) {
        // In the last two requests the second word is F8, which is 248 and just past the range,
        // and 0, which is just below it. The first two carry one word only, so there is no second
        // word to take.
        Form->DeviceAddress = 5;
        Form->LastCommand = request;
        const std::uint32_t t1 = Time.TickCount();
        // The start register is cut out of the request text: for the first one, characters 6 to 10
        // are 03,CD, which becomes 0x03CD.
        Form->DeliverWriteAck(QString(request).mid(6, 5).remove(',').toUShort(nullptr, 16), 1);
        EXPECT_EQ(Form->DeviceAddress, 5) << request;
        EXPECT_EQ(Time.TickCount() - t1, 2000u);
    }
}

TEST_F(QuorvaPForm, AnAddressWriteMovesTheSimulatedMeterToo)
{
    Meter = TQuorvaPProfile::FromModelText("P5:3.01");
    Create(2, 8);
    // Both requests are queued before the move with 01 in front. The address is filled in when a
    // request is sent, so the first goes to 5 and the second already to 9.
    Form->CommandQueue = QStringList { "01,10,10,00,00,04,08,00,00,00,09,25,80,00,00", "01,03,10,00,00,2D" };
    EXPECT_EQ(Exchange(), "05,10,10,00,00,04,08,00,00,00,09,25,80,00,00");
    EXPECT_EQ(Form->DeviceAddress, 9);
    EXPECT_TRUE(Sim.HasUnit(9));
    EXPECT_EQ(Exchange(), "09,03,10,00,00,2D");
    EXPECT_EQ(Form->CommStatus, csNormal);
    EXPECT_EQ(Form->GeneralSettings.Address, "9");
}

// A reply of the discrete inputs reaches the window every time, but it is stored for the log only
// while a cycle is open and counter logging is on.
TEST_F(QuorvaPForm, DiscreteInputsAreLoggedOnlyInsideACycle)
{
    Create(1, 1);
    Form->MonitoringValues.DiStates = QList<bool>(4, false);
    Form->DeliverInputStatus(0, { true, false, true, true });
    EXPECT_EQ(Form->MonitoringValues.DiStates, QList<bool>(4, false)) << "no cycle";
    EXPECT_EQ(CurrentWindow->Inputs, 1);

    Form->MonitoringCycleOpen = true;
    Form->DeliverInputStatus(0, { true, false, true, true });
    EXPECT_EQ(Form->MonitoringValues.DiStates, QList<bool>(4, false)) << "DI counter logging off";

    Form->LogItems[liCounter] = true;
    Form->DeliverInputStatus(0, { true, false, true, true });
    EXPECT_EQ(Form->MonitoringValues.DiStates, (QList<bool> { true, false, true, true }));
    EXPECT_TRUE(Form->MonitoringPartFlags[5]);
    // The counter group needs both parts, input states and counters. Marking it complete now would
    // log counters that have not arrived.
    EXPECT_FALSE(Form->CycleGroupReceived[lgCounter]) << "the counters have not come yet";
    // Each counter takes two registers with the high word first, so 0 and 1 make 1.
    Form->DeliverRegisters(0x03A0, { 0, 1, 0, 2, 0, 3, 0, 4 });
    EXPECT_TRUE(Form->CycleGroupReceived[lgCounter]);
    EXPECT_EQ(Form->MonitoringValues.DiCounters, (QList<double> { 1, 2, 3, 4 }));
    // All three deliveries were shown, the two that were not logged included.
    EXPECT_EQ(CurrentWindow->Inputs, 3);
}

// The ratio fails in the middle of handling a valid reply. The failure must stay inside the form
// and cost only the pulse input group, not the counters, the display or the next request.
TEST_F(QuorvaPForm, APulseRatioThatIsNoNumberIsCountedAndTheReplyStillShown)
{
    Create(1, 1);
    Form->MonitoringCycleOpen = true;
    Form->LogItems[liCounter] = true;
    Form->LogItems[liPulseInput] = true;
    Form->PulseInputColumns[1].Ratio = "x";
    // A logging read of the cycle, then a page read.
    Form->PriorityQueue = QStringList { "01,03,03,A0,00,08" };
    Form->CommandQueue = QStringList { "01,03,01,00,00,0D" };
    Sim.SetHolding(5, 0x03A0, { 0, 4, 0, 5, 0, 6, 0, 7 });
    EXPECT_NO_THROW(Exchange());
    EXPECT_EQ(Form->ErrorCount, 1);
    EXPECT_EQ(Form->MonitoringValues.DiCounters, (QList<double> { 4, 5, 6, 7 })) << "stored before the failure";
    // Input 0 is worked out before the bad ratio of input 1 is met: 4 counts times a ratio of 1.
    EXPECT_DOUBLE_EQ(Form->MonitoringValues.PulseInput[0], 4.0);
    // The group stays open because its remaining inputs have no value for this cycle.
    EXPECT_FALSE(Form->CycleGroupReceived[lgPulseInput]);
    ASSERT_FALSE(CurrentWindow->Registers.isEmpty());
    EXPECT_EQ(CurrentWindow->Registers.last(), (std::pair<std::uint16_t, int> { 0x03A0, 8 })) << "still shown";
    EXPECT_EQ(Form->CommStatus, csNormal) << "the meter answered: nothing to repeat";
    EXPECT_EQ(Exchange(), "05,03,01,00,00,0D") << "polling goes on";
}

} // namespace
