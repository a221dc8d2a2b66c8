// The X-series Alarm, TOU Schedules and Voltage Eligibility Ratio pages, the five eligibility
// reading pages and Send All Settings, against the simulated meter.

#include "FormatSettings.h"
#include "IniFile.h"
#include "MainWindowLink.h"
#include "QuorvaRFamily.h"
#include "QuorvaRFormFixture.h"
#include "TestUtil.h"
#include "cstQuorvaR.h"
#include "frmDevice.h"
#include "frmDeviceUI.h"
#include "frmPassword.h"
#include "frmQR_AlarmSettings.h"
#include "frmQuorvaR.h"
#include "glbQuorvaRReads.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <QTreeWidget>

namespace {

// Drives the settings and reading pages through their real controls and checks both ends: the
// requests in Form->CommandQueue and the registers that the simulated meter holds at address 5. A
// test usually opens a model, selects a page, drains the queue so the page shows the meter's
// values, edits controls, queues answers for the coming prompts, clicks and drains again. Queue
// checks have to come before Drain, which empties it, and register checks after it. The helpers
// here report a missing control by name, and list queued pages by the read-back that follows each
// page's writes.
class QuorvaRMorePages : public QuorvaRWindowFixture {
protected:
    // Every control these tests look for is there.
    template <class T> T* Find(const QString& name) const
    {
        T* found = QuorvaRWindowFixture::Find<T>(name);
        EXPECT_TRUE(found) << name.toStdString();
        return found;
    }
    QString Text(const QString& name) const
    {
        auto* l = Find<QLabel>(name);
        return l ? l->text() : QStringLiteral("<none>");
    }
    // The assertion leaves only this helper when the button is missing; the calling test records
    // the failure and runs on.
    void Click(const QString& name)
    {
        ASSERT_TRUE(Find<QPushButton>(name));
        QuorvaRWindowFixture::Click(name);
    }
    // Every Settings page read and decoded, as after reading each page or importing a file.
    void ReadAllSettings()
    {
        // All eight pages are read whatever the model, including those its tree does not offer, so
        // Form->Settings is filled before anything is sent from it.
        for (int page = 43; page <= 50; ++page)
            Form->CommandQueue += QuorvaR::PageReads(page);
        Drain();
    }
    // The pages whose writes are queued, by their read-backs, in queue order.
    QStringList QueuedPages() const
    {
        // Each entry is one whole request: function 03, start register, register count.
        // "10,86,00,4B" reads 75 registers from 0x1086. A page with several reads is listed by one
        // of them only, so Alarm, with four, counts once.
        static const std::pair<const char*, const char*> readBacks[]
            = { { "00,03,10,00,00,13", "General" }, { "00,03,10,09,00,16", "Digital I/O" },
                  { "00,03,10,13,00,07", "Demand" }, { "00,03,10,28,00,14", "Energy" },
                  { "00,03,10,86,00,4B", "TOU Schedules" }, { "00,03,10,1D,00,08", "Alarm" },
                  { "00,03,32,A8,00,16", "Voltage Eligibility Ratio" }, { "00,03,10,15,00,01", "Other" } };
        QStringList pages;
        // The outer loop walks the queue, so the result has queue order and not table order.
        // Requests that match no entry, such as the writes themselves, are passed over.
        for (const QString& request : Form->CommandQueue)
            for (const auto& [read, page] : readBacks)
                if (request == QLatin1String(read))
                    pages += QLatin1String(page);
        return pages;
    }
};

// ---- Alarm ----

TEST_F(QuorvaRMorePages, AlarmRulesThroughUpdateDevice)
{
    OpenAndIdentify(4);
    // Rule 7 as the meter reports a rule without a parameter: no item shows, and 0xFFFF goes back.
    Sim.SetHolding(5, 0x14F0 + 5 * 6, std::uint16_t { 0xFFFF });
    SelectSettings("Alarm");
    ASSERT_EQ(Page()->objectName(), "FrameQR_AlarmSettings");
    // Checked before Drain, while the reads still wait. The third covers the rules: 16 rules of 5
    // registers make 80, or 0x50, from 0x14F0, so rule n starts at 0x14F0 + 5 * (n - 1).
    EXPECT_EQ(Form->CommandQueue,
        QStringList({ "00,03,10,1D,00,08", "00,03,10,3D,00,01", "00,03,14,F0,00,50", "00,03,10,25,00,01" }));
    Drain();
    QComboBox* first = Find<QComboBox>("ComboAlarmVar1");
    // Item positions are the parameter codes sent to the meter, so an entry inserted or moved in
    // this list would change the meaning of every code after it. The texts below pin positions
    // along the list.
    ASSERT_EQ(first->count(), 247);
    EXPECT_EQ(first->itemText(0), "Frequency (Hz)");
    EXPECT_EQ(first->itemText(29), "Pwr Factor Total");
    EXPECT_EQ(first->itemText(32), "Load Type (Integer)");
    EXPECT_EQ(first->itemText(60), "21st Harmonic V A (%)");
    EXPECT_EQ(first->itemText(96), "23rd Harmonic V B (%)");
    EXPECT_EQ(first->itemText(246), "Pred. VA Total (kVA)");
    EXPECT_EQ(Find<QComboBox>("ComboAlarmCondition1")->itemText(0), "  >");

    struct Row {
        int Rule;
        int Item;
        int Condition;
        const char* Target;
        const char* Delay;
        // Sent: parameter, condition, setpoint, delay.
        std::uint16_t Words[4];
    };
    // The setpoint scale follows the parameter: 0.9 of item 29 becomes 900, 250 V of item 1
    // becomes 2500, and item 32 goes unscaled. Conditions are sent as index plus one. Delays are
    // typed in ms and sent in tens, so 2000 becomes 200. Without a parameter the setpoint text is
    // not parsed: "not read" raises no error and 0 is sent.
    const Row rows[] = {
        { 1, 29, 0, "0.9", "0", { 29, 1, 900, 0 } },
        { 2, 32, 1, "2", "10", { 32, 2, 2, 1 } },
        { 3, 241, 0, "2.5", "0", { 241, 1, 25, 0 } },
        { 4, 107, 0, "1.414", "0", { 107, 1, 1414, 0 } },
        { 5, 1, 0, "250 V", "2000", { 1, 1, 2500, 200 } },
        { 6, 1, 2, "200", "25", { 1, 3, 2000, 2 } }, // 2.5 tens of ms: to even
        { 7, -1, 0, "not read", "0", { 0xFFFF, 1, 0, 0 } },
    };
    for (const Row& r : rows) {
        const QString n = QString::number(r.Rule);
        Find<QComboBox>("ComboAlarmVar" + n)->setCurrentIndex(r.Item);
        Find<QComboBox>("ComboAlarmCondition" + n)->setCurrentIndex(r.Condition);
        Find<QLineEdit>("EditAlarmTarget" + n)->setText(r.Target);
        Find<QLineEdit>("EditAlarmDelay" + n)->setText(r.Delay);
    }
    Find<QCheckBox>("CheckEnabledAlarmCh5")->setChecked(true);
    Find<QCheckBox>("CheckEnabledAlarmOutputDO1_5")->setChecked(true);
    // The boxes stand for rule pairs 1 and 2, 3 and 4, up to 15 and 16. Only the fourth is ticked
    // and the others are explicitly cleared, so the register must come out as bit 3 alone, 0x08.
    for (int r = 1; r <= 15; r += 2)
        Find<QCheckBox>(QStringLiteral("CheckEnabledAlarm%1And%2").arg(r).arg(r + 1))->setChecked(r == 7);
    // The answer is queued before the click because the prompt is answered while the click is
    // still being handled.
    Asked->Answer(PromptAnswer::Yes);
    Click("ButtonSetAlarmSettings");
    EXPECT_EQ(Asked->Asked().last().Text, "Are you sure you want to send these parameters to the device?");
    Drain();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Rule);
        // Four of the rule's five words are compared; the fifth, its waveform capture flag, has no
        // column in the table.
        const QList<std::uint16_t> words = Block(0x14F0 + 5 * (r.Rule - 1), 4);
        EXPECT_EQ(words, QList<std::uint16_t>(std::begin(r.Words), std::end(r.Words)));
    }
    // Rule n uses bit n - 1 in both registers, so rule 5 is 0x10. Only that bit is tested, since
    // the other rules keep whatever the meter reported.
    EXPECT_TRUE(Sim.Holding(5, 0x101F) & 0x10) << "rule 5 enabled";
    EXPECT_TRUE(Sim.Holding(5, 0x1020) & 0x10) << "rule 5 to DO1";
    EXPECT_EQ(Sim.Holding(5, 0x1024), 0x08) << "pair 7 and 8 only";
    EXPECT_EQ(Find<QComboBox>("ComboAlarmVar7")->currentIndex(), -1) << "read back without a parameter";

    // A setpoint or delay that its register does not hold: named, and nothing of the page reaches
    // the meter. Powers and power factors are signed, the others are not: once a power factor of 40
    // went out as -25.536 and a voltage of -5 as 6548.6 V.
    struct Refused {
        int Item;
        const char* Target;
        const char* Delay;
        const char* Message;
    };
    // At ten steps per volt 7000 would need 70000, above the unsigned limit of 65535. At a
    // thousand steps per unit a power factor of 40 would need 40000, above the signed limit of
    // 32767.
    const Refused refused[] = {
        { 1, "7000", "0", "Alarm rule 16 Setpoint: '7000' does not fit the meter's register" },
        { 29, "40", "0", "Alarm rule 16 Setpoint: '40' does not fit the meter's register" },
        { 1, "-5", "0", "Alarm rule 16 Setpoint: '-5' does not fit the meter's register" },
        { 1, "230", "12.7", "Alarm rule 16 Delay: " },
        // Refused by the range its hint gives ("Range: 0~30000"), as in the other families.
        { 1, "230", "30001", "Alarm rule 16 Delay: '30001' is out of range (0~30000)" },
        // After the number only the parameter's own unit: "0.25 kV" went out as 0.25 V.
        { 1, "0.25 kV", "0", "Alarm rule 16 Setpoint: '0.25 kV' is not a number of V" },
        { 14, "5 kVA", "0", "Alarm rule 16 Setpoint: '5 kVA' is not a number of kW" },
        { 29, "0.9 x", "0", "Alarm rule 16 Setpoint: '0.9 x' is not a number" },
    };
    // Rule 16 is the last rule, so fifteen acceptable rules stand before the bad one. This copy
    // shows that its own registers stay as they were.
    const QList<std::uint16_t> before = Block(0x14F0 + 5 * 15, 4);
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.Target);
        Find<QComboBox>("ComboAlarmVar16")->setCurrentIndex(r.Item);
        Find<QLineEdit>("EditAlarmTarget16")->setText(r.Target);
        Find<QLineEdit>("EditAlarmDelay16")->setText(r.Delay);
        // Two answers are needed, as the confirmation comes first and the error box after it.
        Asked->Answer(PromptAnswer::Yes).Answer(PromptAnswer::Ok);
        // Clearing the log per case leaves only this attempt's traffic for the search for writes
        // below.
        Sim.ClearLog();
        Click("ButtonSetAlarmSettings");
        EXPECT_TRUE(Form->CommandQueue.isEmpty());
        EXPECT_TRUE(Asked->Asked().last().Text.startsWith(QLatin1String(r.Message)))
            << Asked->Asked().last().Text.toStdString();
        Drain();
        // In the comma-separated hex text, characters 3 and 4 are the function code. 10 writes
        // registers, so reads may still go out but no write may.
        for (const QString& sent : Sim.RequestLog())
            EXPECT_NE(sent.mid(3, 2), "10") << sent.toStdString();
        EXPECT_EQ(Block(0x14F0 + 5 * 15, 4), before);
    }
}

// A user ticks the waveform box of the rule beside it: each box stands in its rule's row.
TEST_F(QuorvaRMorePages, EachWaveformTriggerBoxStandsInItsRulesRow)
{
    OpenAndIdentify(4);
    SelectSettings("Alarm");
    Drain();
    QWidget* page = Page();
    ASSERT_TRUE(page);
    for (int r = 1; r <= 16; ++r) {
        auto* wave = page->findChild<QWidget*>(QStringLiteral("CheckEnabledAlarmWave%1").arg(r));
        auto* rule = page->findChild<QWidget*>(QStringLiteral("ComboAlarmVar%1").arg(r));
        ASSERT_TRUE(wave && rule) << r;
        // Both controls are mapped to page coordinates, since positions relative to different
        // parents could not be compared. The box's centre has to fall within the height of the
        // rule's combo box; its horizontal place does not matter.
        const int centre = wave->mapTo(page, wave->rect().center()).y();
        const QRect row(rule->mapTo(page, QPoint(0, 0)), rule->size());
        EXPECT_TRUE(centre >= row.top() && centre <= row.bottom()) << "rule " << r;
    }
}

TEST_F(QuorvaRMorePages, TheR5AlarmPageHidesItsWaveformPanelsAndStillSendsTheirFields)
{
    OpenAndIdentify(2);
    SelectSettings("Alarm");
    Drain();
    auto* page = dynamic_cast<TFrameQR_AlarmSettings*>(Page());
    ASSERT_TRUE(page);
    // isVisibleTo asks whether the control would show if the page did, so the result does not
    // depend on the test window being on screen.
    EXPECT_FALSE(page->PanelAlarmSetWave1->isVisibleTo(page));
    EXPECT_FALSE(page->PanelAlarmSetWave2->isVisibleTo(page));
    EXPECT_FALSE(page->findChild<QWidget*>("CheckEnabledAlarmWave16")->isVisibleTo(page));
    // Only the second input gets a non-zero value. Each input takes two bits, so 3 moves up by two
    // and the register is sent as 0x000C.
    for (std::size_t d = 0; d < 4; ++d)
        Form->Settings.Alarm.DITriggerWaveformCapture[d] = d == 1 ? 3 : 0;
    Form->Settings.Alarm.Rules[0].CaptureWaveform = TFlagWord(1);
    // Copies the edited settings into the controls, hidden ones included. The click then collects
    // the page again, so the values reach the meter only if the hidden controls carry them.
    page->LoadSettings();
    Asked->Answer(PromptAnswer::Yes);
    Click("ButtonSetAlarmSettings");
    EXPECT_EQ(Form->CommandQueue.value(1), "00,10,10,25,00,01,02,00,0C");
    Drain();
    // 0x14F4 is the fifth word of rule 1, which starts at 0x14F0.
    EXPECT_EQ(Sim.Holding(5, 0x14F4), 1) << "rule 1 captures its waveform";
}

// ---- TOU Schedules ----

TEST_F(QuorvaRMorePages, ASeasonIsSentWithItsMonthsAndTimesAndDayZeroSendsNoSeason)
{
    OpenAndIdentify(4);
    // Season 2 section 8 as the meter reports a section without tariff: it goes back as it came.
    Sim.SetHolding(5, 0x10D1 + 19 + 7, std::uint16_t { 0xFFFF });
    SelectSettings("TOU Schedules");
    ASSERT_EQ(Page()->objectName(), "FrameQR_TimeEnergyZone");
    // One read for each season. A season takes 75 registers, 11 for its own dates and times and 8
    // for each of 8 sections, so season 2 starts at 0x1086 + 75 = 0x10D1.
    EXPECT_EQ(Form->CommandQueue.size(), 4);
    Drain();
    // All four seasons get valid days, because one bad day in any of them holds back the whole
    // page. Day 28 exists in every month.
    for (int s = 1; s <= 4; ++s) {
        Find<QLineEdit>(QStringLiteral("EditTimeEnergyZone%1Begin_D").arg(s))->setText("1");
        Find<QLineEdit>(QStringLiteral("EditTimeEnergyZone%1End_D").arg(s))->setText("28");
    }
    Find<QCheckBox>("CheckEnabledTimeEnergyZone2")->setChecked(true);
    Find<QComboBox>("ComboTimeEnergyZone2Begin_M")->setCurrentText("Mar");
    Find<QTimeEdit>("TimePickerTimeEnergyZone2Begin")->setTime(QTime(0, 0, 0));
    Find<QComboBox>("ComboTimeEnergyZone2End_M")->setCurrentText("Oct");
    Find<QLineEdit>("EditTimeEnergyZone2End_D")->setText("31");
    Find<QTimeEdit>("TimePickerTimeEnergyZone2End")->setTime(QTime(23, 59, 59));
    Find<QCheckBox>("CheckEnabledTimeEnergyZone2Per1")->setChecked(true);
    Find<QTimeEdit>("TimePickerTimeEnergyZone2Per1Begin")->setTime(QTime(8, 30, 0));
    Find<QTimeEdit>("TimePickerTimeEnergyZone2Per1End")->setTime(QTime(17, 0, 0));
    Find<QComboBox>("ComboTimeEnergyZone2Per1Charge")->setCurrentText("Normal");
    // No tariff selected must go out as 0xFFFF, the value the meter reported, and not as a tariff
    // number.
    Find<QComboBox>("ComboTimeEnergyZone2Per2Charge")->setCurrentIndex(-1);
    Asked->Answer(PromptAnswer::Yes);
    Click("ButtonSetTimeEnergyZone");
    Drain();
    // The words are enabled, then month, day, hour, minute and second of the begin, then the same
    // five of the end. The begin day 1 comes from the loop above.
    EXPECT_EQ(Block(0x10D1, 11), QList<std::uint16_t>({ 1, 3, 1, 0, 0, 0, 10, 31, 23, 59, 59 }));
    // Section 1 follows the 11 season words: enabled, begin time, end time and tariff, where
    // "Normal" is sent as 3.
    EXPECT_EQ(Block(0x10D1 + 11, 8), QList<std::uint16_t>({ 1, 8, 30, 0, 17, 0, 0, 3 }));
    // 11 season words and 8 of the first section make 19, so offset 19 + 7 is the tariff word of
    // the section after it.
    EXPECT_EQ(Sim.Holding(5, 0x10D1 + 19 + 7), 0xFFFF) << "a section without tariff";
    EXPECT_EQ(Find<QComboBox>("ComboTimeEnergyZone2End_M")->currentText(), "Oct") << "read back";

    // The fault is in the last season, so an empty queue shows that the three valid ones were held
    // back as well.
    Find<QLineEdit>("EditTimeEnergyZone4End_D")->setText("0");
    Asked->Answer(PromptAnswer::Yes).Answer(PromptAnswer::Ok);
    Click("ButtonSetTimeEnergyZone");
    EXPECT_TRUE(Form->CommandQueue.isEmpty()) << "no season queued";
}

// ---- Voltage eligibility settings ----

TEST_F(QuorvaRMorePages, EligibilityLimitsDatesAndTheFreezeAction)
{
    Meter.Pt1Tenths = 100000; // 10000 V
    Meter.Pt2Tenths = 1000; // 100 V: PT ratio 100
    OpenAndIdentify(4);
    // The meter has no assigned dates.
    Sim.SetHolding(5, 0x32B0, { 0, 0, 0 });
    Sim.SetHolding(5, 0x32B8, { 0, 0, 0 });
    SelectSettings("Voltage Eligibility Ratio");
    ASSERT_EQ(Page()->objectName(), "FrameQR_VEligibilitySettings");
    EXPECT_EQ(Form->CommandQueue, QStringList({ "00,03,32,A8,00,16" }));
    Drain();
    EXPECT_EQ(Find<QDateEdit>("DatePickerVEligibilityClearMode1")->date(), QDate(2000, 1, 1));
    EXPECT_EQ(Find<QDateEdit>("DatePickerVEligibilityFreezeMode1")->date(), QDate(2000, 1, 1));
    QTemporaryDir dir;
    const QString file = dir.filePath("r7.pmt");
    Form->ExportSettingsFile(file, false);
    // The empty default makes a missing key fail the comparison, so the test also proves that the
    // key was written.
    EXPECT_EQ(IniFile(file).ReadString("Quorva-R", "VoltageEligibilityClearAssignedDate", ""), "2000-01-01");
    EXPECT_EQ(IniFile(file).ReadString("Quorva-R", "VoltageEligibilityFreezeAssignedDate", ""), "2000-01-01");

    Find<QLineEdit>("EditVaLimitAbove")->setText("11000 V");
    Find<QLineEdit>("EditVbLimitAbove")->setText("11000");
    Find<QRadioButton>("RadioButtonVEligibilityClearMode1")->setChecked(true);
    Find<QDateEdit>("DatePickerVEligibilityClearMode1")->setDate(QDate(2024, 6, 30));
    Find<QTimeEdit>("TimePickerVEligibilityClearMode1")->setTime(QTime(23, 0, 0));
    Asked->Answer(PromptAnswer::Yes);
    Click("ButtonSetVEligibilitySettings");
    Drain();
    // Limits are typed in primary volts and held in tenths of secondary volts: 11000 / 100 = 110.0
    // V, stored as 1100.
    EXPECT_EQ(Sim.Holding(5, 0x32A8), 1100);
    EXPECT_EQ(Sim.Holding(5, 0x32AA), 1100) << "the unit typed changes nothing";
    // Mode 1 is the assigned date; the six registers from 0x32B0 hold that date and time.
    EXPECT_EQ(Block(0x32AE, 1), QList<std::uint16_t>({ 1 }));
    EXPECT_EQ(Block(0x32B0, 6), QList<std::uint16_t>({ 2024, 6, 30, 23, 0, 0 }));
    EXPECT_TRUE(Find<QLineEdit>("EditVaLimitAbove")->text().startsWith("11000")) << "read back in primary volts";

    // Freezing sends its action even with "Assign" chosen; the read-back shows "At Once".
    Find<QRadioButton>("RadioButtonVEligibilityFreezeMode1")->setChecked(true);
    Asked->Answer(PromptAnswer::Yes);
    Click("ButtonVEligibilityFreeze");
    EXPECT_EQ(Asked->Asked().last().Text, "Are you sure you want to start freezing Voltage Eligibility Ratio?");
    // The write covers two registers from 0x32B6: mode 0, then action 1. Mode 0 replaces the
    // choice made on the page, and the page's read-back follows so that the controls show it.
    EXPECT_EQ(Form->CommandQueue, QStringList({ "00,10,32,B6,00,02,04,00,00,00,01", "00,03,32,A8,00,16" }));
    Drain();
    EXPECT_TRUE(Find<QRadioButton>("RadioButtonVEligibilityFreezeMode0")->isChecked());
    // The action register returns to 0 once the meter has acted, so the 1 just written is not
    // expected back.
    EXPECT_EQ(Sim.Holding(5, 0x32B7), 0) << "the meter ran its action";
    EXPECT_EQ(Sim.Holding(5, 0x3316), Sim.Holding(5, 0x32CE)) << "frozen";

    // The refusal is tried first: the question must appear, yet nothing may be queued.
    Asked->Answer(PromptAnswer::No);
    Click("ButtonVEligibilityClear");
    EXPECT_EQ(Asked->Asked().last().Text, "Are you sure you want to reset all Voltage Eligibility Ratio registers?");
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
    Asked->Answer(PromptAnswer::Yes);
    Click("ButtonVEligibilityClear");
    // Same shape as the freeze, at the mode and action registers of the clear, 0x32AE and 0x32AF.
    EXPECT_EQ(Form->CommandQueue, QStringList({ "00,10,32,AE,00,02,04,00,00,00,01", "00,03,32,A8,00,16" }));
    Drain();
    EXPECT_EQ(Sim.Holding(5, 0x32CE), 0) << "the counters were reset";
    EXPECT_TRUE(Find<QRadioButton>("RadioButtonVEligibilityClearMode0")->isChecked());
}

// ---- Voltage eligibility readings ----

TEST_F(QuorvaRMorePages, EligibilityReadingsOfTheR5AndR7)
{
    // These two models offer no eligibility branch at all, so the tree must not contain the node.
    for (int model : { 1, 3 }) {
        OpenAndIdentify(model);
        EXPECT_FALSE(TFormDeviceUI::FindNodeByPath(Win()->TreeViewData, "Voltage Eligibility Ratio")) << model;
    }
    struct Case {
        const char* Node;
        const char* Frame;
        std::initializer_list<std::pair<const char*, const char*>> Labels;
    };
    // Daily run times have no day count and may reach "24:00:00". The longer periods always show
    // one, even "0 Days". A full ratio reads "100 %" without decimals, while others keep seven.
    const Case cases[] = {
        { "Daily", "FrameQR_DayVEligibility",
            { { "LabelDayVRunTime", "10:00:00" }, { "LabelDayVaETime", "09:59:59" },
                { "LabelDayVaERatio", "99.9722222 %" }, { "LabelDayVERatio", "99.9722219 %" },
                { "LabelYesterDayVRunTime", "24:00:00" }, { "LabelYesterDayVERecTime", "2024-03-08 23:59:59" } } },
        { "Monthly", "FrameQR_MonthVEligibility",
            { { "LabelMonthVRunTime", "1 Days 01:00:00" }, { "LabelMonthVaERatio", "100 %" },
                { "LabelUltimoVERecTime", "2024-02-29 23:59:59" } } },
        { "Yearly", "FrameQR_YearVEligibility",
            { { "LabelYearVRunTime", "10 Days 00:00:00" }, { "LabelLastYearVERecTime", "2023-12-31 23:59:59" } } },
        { "Cumulative", "FrameQR_SumVEligibility", { { "LabelSumVRunTime", "20 Days 00:00:00" } } },
        { "Frozen", "FrameQR_VEligibilityFreeze",
            { { "LabelDayVRunTime_frz", "01:00:00" }, { "LabelSumVRunTime_frz", "0 Days 04:00:00" },
                { "LabelYearVaERatio_frz", "93.0000000 %" } } },
    };
    for (int model : { 2, 4 }) {
        OpenAndIdentify(model);
        for (const Case& c : cases) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(model).arg(c.Node).toStdString());
            SelectReading(QStringLiteral("Voltage Eligibility Ratio > ") + c.Node);
            ASSERT_EQ(Page()->objectName(), c.Frame);
            for (const auto& [label, text] : c.Labels)
                EXPECT_EQ(Text(label), QString()) << "empty until the first reply: " << label;
            // The page's cyclic reads, round twice (the frozen stamp rebuilds its page once).
            for (int k = 0; k < 20; ++k)
                Exchange();
            // Labels are looked up by name again after the exchanges; pointers kept from before
            // would be stale once the frozen page had been rebuilt.
            for (const auto& [label, text] : c.Labels)
                EXPECT_EQ(Text(label), QString::fromLatin1(text)) << label;
        }
        // The reply adds the freeze time to the node's text, so the path to this node changes
        // while the page is in use.
        EXPECT_TRUE(TFormDeviceUI::FindNodeByPath(
            Win()->TreeViewData, "Voltage Eligibility Ratio > Frozen(2024-03-09 00:00:00)"));
    }
}

// ---- Send All Settings ----

TEST_F(QuorvaRMorePages, SendAllSendsThePagesOfEachModelInTreeOrder)
{
    const QStringList all = { "General", "Digital I/O", "Demand", "Energy", "TOU Schedules", "Alarm",
        "Voltage Eligibility Ratio", "Other" };
    // Model 1 ends after TOU Schedules, model 2 lacks that page, model 3 lacks both it and the
    // eligibility page, and model 4 has all eight.
    const std::pair<int, QStringList> models[] = {
        { 1, all.mid(0, 5) },
        { 2, { "General", "Digital I/O", "Demand", "Energy", "Alarm", "Voltage Eligibility Ratio", "Other" } },
        { 3, { "General", "Digital I/O", "Demand", "Energy", "Alarm", "Other" } },
        { 4, all },
    };
    for (const auto& [model, pages] : models) {
        SCOPED_TRACE(model);
        OpenAndIdentify(model);
        // A rule without parameter and a section without tariff, as the meter keeps them: sent back as they are.
        Sim.SetHolding(5, 0x14F0 + 5 * 8, 0xFFFF);
        Sim.SetHolding(5, 0x1086 + 11 + 7, 0xFFFF);
        ReadAllSettings();
        // The number of prompts is compared with the count before the send, because the list keeps
        // growing over the models.
        const auto asked = Asked->Asked().size();
        TDeviceFormRef::Of(Form.get()).SendAllSettings();
        EXPECT_EQ(Asked->Asked().size(), asked) << "nothing asked on a serial line";
        EXPECT_EQ(QueuedPages(), pages);
        Drain();
        EXPECT_TRUE(Form->CommandQueue.isEmpty());
        // The General page carries the device address, so sending it must leave the form talking
        // to address 5.
        EXPECT_EQ(Form->DeviceAddress, 5);
        EXPECT_EQ(Sim.Holding(5, 0x14F0 + 5 * 8), 0xFFFF);
        EXPECT_EQ(Sim.Holding(5, 0x1086 + 11 + 7), 0xFFFF);
    }
}

TEST_F(QuorvaRMorePages, SendAllStopsAtAFailingPageAndAtABadAddress)
{
    OpenAndIdentify(4);
    ReadAllSettings();
    // The array counts from zero, so this is season 3. TOU Schedules is the fifth page, and the
    // four valid pages before it must be dropped too.
    Form->Settings.Tou[2].FromDay = "32";
    Asked->Answer(PromptAnswer::Ok);
    EXPECT_FALSE(Form->SendAllSettingsPages());
    EXPECT_EQ(QueuedPages(), QStringList()) << "nothing of the run, the pages before it included";
    EXPECT_EQ(Asked->Asked().last().Caption, "Error");
    ASSERT_TRUE(Page());
    EXPECT_EQ(Page()->objectName(), "FrameQR_TimeEnergyZone") << "the failing page on show";
    EXPECT_EQ(Win()->TreeViewSettings->currentItem()->text(0), "TOU Schedules");
    EXPECT_EQ(Find<QLineEdit>("EditTimeEnergyZone3Begin_D")->text(), "32");
    // QueuedPages recognises only its eight read-backs; clearing removes anything else before the
    // next case.
    Form->CommandQueue.clear();

    // The first fault is repaired so that the address is the only one left. Modbus device
    // addresses end at 247, which makes 248 the first invalid value.
    Form->Settings.Tou[2].FromDay = "1";
    Form->Settings.General.Address = "248";
    const auto asked = Asked->Asked().size();
    Asked->Answer(PromptAnswer::Ok);
    EXPECT_FALSE(Form->SendAllSettingsPages());
    ASSERT_EQ(Asked->Asked().size(), asked + 1) << "shown once";
    // The box names the field its text does not name; half a configuration is none.
    EXPECT_EQ(Asked->Asked().last().Text, "Invalid device address\nAddress");
    EXPECT_EQ(QueuedPages(), QStringList());
    Form->CommandQueue.clear();

    // A device attached to no connection sends nothing.
    Form->Settings.General.Address = "5";
    TDeviceConnection* connection = Form->Connection;
    Form->Connection = nullptr;
    Asked->Answer(PromptAnswer::Ok);
    EXPECT_FALSE(Form->SendAllSettingsPages());
    // Put back before the checks, so the form has its connection again for whatever runs after
    // this case.
    Form->Connection = connection;
    EXPECT_EQ(Asked->Asked().last().Text, "The device is attached to no connection. No settings were sent.");
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
}

TEST_F(QuorvaRMorePages, SendAllOverTheNetworkAsksThePasswordOnce)
{
    PasswordOnce link;
    Connection.Network = true;
    OpenAndIdentify(4);
    ReadAllSettings();
    const auto asked = Asked->Asked().size();
    // The handler runs when the password dialog opens, and fills in and accepts it as a user
    // would. It has to be installed before the send.
    Asked->OnDialog([](QDialog& dialog) {
        dialog.findChild<QLineEdit*>("EditPasswordInput")->setText("1234");
        dialog.accept();
    });
    EXPECT_TRUE(Form->SendAllSettingsPages());
    EXPECT_EQ(Asked->Asked().size(), asked + 1) << "one password question for all the pages";
    EXPECT_EQ(QueuedPages().size(), 8);
    // The first write goes to 0x1000 with 9 registers, 0x12 = 18 bytes, and its first word is
    // 0x04D2, which is 1234 in decimal.
    EXPECT_TRUE(Form->CommandQueue.first().startsWith("00,10,10,00,00,09,12,04,D2,")) << "the meter's password";
    Form->CommandQueue.clear();

    // A refused password sends nothing.
    Form->PasswordAccepted = false;
    Asked->OnDialog([](QDialog& dialog) { dialog.reject(); });
    EXPECT_FALSE(Form->SendAllSettingsPages());
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
}

} // namespace
