/*
 * Opens the input, relay and pulse pages of the 850 and 860 windows against a simulated meter at
 * address 5 and checks what they show, ask and write. Each fixture's Open sets the input type
 * bits, bit 0 being DI1, in a callback given to OpenPage, and Page then casts the window's current
 * frame to the page's type. Values travel from simulator registers through exchanged or fed
 * replies to the labels; clicks travel the other way, through a prompt into Form->CommandQueue and
 * on to the simulator. Answers to prompts have to be placed in Asked before the click that raises
 * them, and queued commands need exchanges before the simulator's registers can show their effect.
 */
#include "Ombrel850WindowFixture.h"

#include "DeviceHost.h"
#include "frmOmb850_DIRO.h"
#include "frmOmb850_DIROSettings.h"
#include "frmOmb850_PulseInputSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

// Names the Active colour group outright, so the result does not depend on whether the test window
// happens to have the focus.
QColor TextColour(const QLabel* label)
{
    return label->palette().color(QPalette::Active, QPalette::WindowText);
}

// ---- DI and RO ----

class Ombrel850DIROPage : public Ombrel850Window {
protected:
    // The page of a meter whose counting inputs are `diTypes`; `names` name DI inputs for the log.
    void Open(int model, std::uint32_t diTypes, std::uint16_t relayTypes = 0,
        const QList<std::pair<int, QString>>& names = {})
    {
        // The callback writes to Form, so it has to run once the window exists. It also captures
        // Open's parameters by reference, so it must not be kept beyond this call.
        OpenPage(model, "DI and RO", false, [&] {
            Meter.DiTypes = diTypes;
            Meter.RelayTypes = relayTypes;
            // Inputs are numbered from 1 and DI_Name from 0: { 2, "Gas" } lands in DI_Name[1].
            for (const auto& [input, name] : names)
                Form->PulseInputSettings.DI_Name[static_cast<std::size_t>(input - 1)] = name;
        });
    }
    TFrameOmbrel850DIROPage* Page() const { return dynamic_cast<TFrameOmbrel850DIROPage*>(Win()->PageFrame); }
    // One round of the page's cyclic reads: relays, inputs, counters.
    QStringList Round()
    {
        // Collects the requests of three exchanges, one for each cyclic read. A command waiting in
        // the queue also needs an exchange, so a round with a command in it may not refresh all
        // three blocks.
        QStringList sent;
        for (int k = 0; k < 3; ++k)
            sent += Exchange();
        return sent;
    }
};

TEST_F(Ombrel850DIROPage, StateInputsShowOnOffAndCountersTheirCountAndReading)
{
    Open(0, 0x0002); // DI2 counts, DI3 is a state input
    ASSERT_EQ(PageClass(), "TFrameOmb850_DIRO");
    EXPECT_FALSE(Label("DI3Value")->isVisibleTo(Win()->PageFrame)) << "hidden by the DI settings read";
    EXPECT_TRUE(Label("DI2Value")->isVisibleTo(Win()->PageFrame));
    Sim.SetDiscrete(5, 2, true);
    // Each count takes two registers, high word first, from 0x3A00 + 2 x (input - 1). For DI2 that
    // is 0x3A02, and the words 1 and 0 make 1 x 65536 + 0 = 65536, which would come out as 1 with
    // the words swapped.
    Sim.SetHolding(5, 0x3A02, { 0x0001, 0x0000 });
    // The readings follow the eight counts, so DI2's is at 0x3A10 + 2. The words form the float
    // 0x41480000, which is 12.5.
    Sim.SetHolding(5, 0x3A12, { 0x4148, 0x0000 });
    Sim.SetHolding(5, 0x3A04, { 0x0000, 0x0009 }); // DI3's count: not shown
    // The three requests are Modbus functions 1, 2 and 3: four relays, eight inputs, then 0x20
    // registers that cover eight two-word counts and eight two-word readings in one reply.
    EXPECT_EQ(Round(), QStringList({ "05,01,00,00,00,04", "05,02,00,00,00,08", "05,03,3A,00,00,20" }));
    EXPECT_EQ(Text("LabelDI3"), "ON");
    EXPECT_EQ(TextColour(Label("LabelDI3")), QColor(255, 0, 0));
    EXPECT_EQ(Text("LabelDI2"), "65536");
    EXPECT_EQ(TextColour(Label("LabelDI2")), QColor(0, 0, 255));
    EXPECT_EQ(Text("DI2Value"), "12.50 m3");
    Sim.SetDiscrete(5, 2, false);
    Round();
    EXPECT_EQ(Text("LabelDI3"), "OFF");
    EXPECT_EQ(TextColour(Label("LabelDI3")), QColor(0, 255, 0));
    // A reading that is no number: the blank and the unit.
    Sim.SetFloat(5, 0x3A12, std::nanf(""));
    Round();
    EXPECT_EQ(Text("DI2Value"), " m3");
}

TEST_F(Ombrel850DIROPage, PulseInputListHoldsTheNamedCountersInOrder)
{
    // 0x0012 has bits 1 and 4 set, so DI2 and DI5 count. DI3 gets a name as well, to show that a
    // name alone does not bring an input into the list.
    Open(0, 0x0012, 0, { { 2, "Gas" }, { 3, "Spare" }, { 5, "Water" } }); // DI3 is a state input
    Form->PulseInputColumns[4].Ratio = "0.5";
    Form->PulseInputColumns[4].Unit = "m3";
    Round();
    QTreeWidget* list = Page()->ListViewPulseInput;
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(0), "Gas");
    // The simulated counts are 100 times the input number: DI2 stands at 200 and DI5 at 500. Gas
    // has no ratio set here, so its count is shown unscaled.
    EXPECT_EQ(list->topLevelItem(0)->text(2), "200");
    EXPECT_EQ(list->topLevelItem(1)->text(0), "Water");
    EXPECT_EQ(list->topLevelItem(1)->text(2), "250") << "500 pulses x 0.5";
    EXPECT_EQ(list->topLevelItem(1)->text(3), "m3");
    EXPECT_EQ(list->topLevelItem(1)->foreground(2).color(), QColor(0, 0, 255));
    // A further round must refresh the list without adding the same two inputs again.
    Round();
    EXPECT_EQ(list->topLevelItemCount(), 2);
}

TEST_F(Ombrel850DIROPage, RelayControlAsksAndSwitchesOnceByFunctionFive)
{
    // 0x0005 has bits 0 and 2 set, which makes relays 1 and 3 alarm outputs. Only relays 2 and 4
    // can then be switched by hand.
    Open(0, 0, 0x0005);
    TFrameOmbrel850DIROPage* page = Page();
    EXPECT_FALSE(page->SpeedRO[0]->isEnabled()) << "an alarm output";
    EXPECT_TRUE(page->SpeedRO[1]->isEnabled());
    EXPECT_FALSE(page->SpeedRO[2]->isEnabled());
    EXPECT_TRUE(page->SpeedRO[3]->isEnabled());

    // No state read yet: the question is to switch on.
    Asked->Answer(PromptAnswer::No);
    page->SpeedRO[1]->click();
    ASSERT_EQ(Asked->Asked().size(), 1);
    EXPECT_EQ(Asked->Asked()[0].Caption, "Prompt");
    EXPECT_EQ(Asked->Asked()[0].Text, "Are you sure you want to switch Relay 2 on?");
    EXPECT_TRUE(Form->CommandQueue.isEmpty());

    Asked->Answer(PromptAnswer::Yes);
    page->SpeedRO[1]->click();
    // Function 5 on coil 1, which is Relay 2, with FF00 for on and 0000 for off. The queue holds
    // the command with address 01; it leaves with the meter's own address, 05, as the sent frame
    // below shows.
    EXPECT_EQ(Form->CommandQueue, QStringList { "01,05,00,01,FF,00" });
    // Clears the log of earlier requests, so the count below covers just the round that carries
    // the switch command.
    Sent.clear();
    Round();
    EXPECT_EQ(Sent.count("05,05,00,01,FF,00"), 1);
    // The relay read of the previous round may have come before the command, so one more round is
    // needed to be sure of the state after it.
    Round();
    EXPECT_EQ(Text("LabelRO2"), "ON");
    EXPECT_EQ(Text("LabelRO1"), "OFF");

    Asked->Answer(PromptAnswer::Yes);
    // The same button now asks for the opposite, because the relay has been read back as on.
    page->SpeedRO[1]->click();
    EXPECT_EQ(Asked->Asked().last().Text, "Are you sure you want to switch Relay 2 off?");
    EXPECT_EQ(Form->CommandQueue, QStringList { "01,05,00,01,00,00" });
}

TEST_F(Ombrel850DIROPage, EighteenInputPageTakesOnlyItsOwnCounterBlock)
{
    Open(2, 0x20000); // DI18 counts
    ASSERT_EQ(PageClass(), "TFrameOmb860_DIRO");
    EXPECT_FALSE(Win()->PageFrame->findChild<QPushButton*>("SpeedRO3"));
    Round();
    EXPECT_EQ(Text("LabelDI18"), "1800");
    EXPECT_EQ(Text("DI18Value"), "450.00 m3");
    // The fed reply starts at 0x3A00, where this model's counters start too, so the address alone
    // cannot tell a foreign block from the page's own.
    Feed(0x3A00, QVector<std::uint16_t>(32, 7));
    EXPECT_EQ(Text("LabelDI18"), "1800") << "a 32-register reply is not this page's";
}

// ---- DI, RO and Event settings ----

class Ombrel850DIROSettingsPage : public Ombrel850Window {
protected:
    void Open(int model, std::uint32_t diTypes)
    {
        OpenPage(model, "Power Meter > DI, RO and Event", true, [&] { Meter.DiTypes = diTypes; });
    }
    TFrameOmbrel850DIROSettingsPage* Page() const
    {
        return dynamic_cast<TFrameOmbrel850DIROSettingsPage*>(Win()->PageFrame);
    }
};

TEST_F(Ombrel850DIROSettingsPage, StateInputsAreGreyedUntilCounterIsChosen)
{
    Open(0, 0x0001);
    ASSERT_EQ(PageClass(), "TFrameOmb850_DIROandEventAlarmSettings");
    TFrameOmbrel850DIROSettingsPage* page = Page();
    EXPECT_TRUE(page->EditDIPulse[0]->isEnabled());
    EXPECT_FALSE(page->EditDIPulse[1]->isEnabled());
    EXPECT_FALSE(page->EditDIdimension[1]->isEnabled());
    EXPECT_FALSE(page->ComboBoDIUnits[1]->isEnabled());
    EXPECT_EQ(page->EditDIdimension[0]->text(), "2.50");
    EXPECT_EQ(page->ComboBoDIUnits[0]->currentText(), "m3");
    page->ComboDIType[1]->setCurrentIndex(1);
    // In Qt, setCurrentIndex does not emit activated, which is kept for a choice made by the user.
    // The signal is therefore raised by hand to act out that choice.
    emit page->ComboDIType[1]->activated(1);
    EXPECT_TRUE(page->EditDIPulse[1]->isEnabled()) << "at once, before anything is written";
    // The event block reloads the fields and leaves the enabling alone.
    Feed(0x082D, { 0x0003, 0x0004, 0, 30 });
    EXPECT_TRUE(page->EditDIPulse[1]->isEnabled());
    EXPECT_EQ(page->EditROOutPutTime->text(), "30");
    EXPECT_TRUE(page->CheckEnabledEventAlarmCh[1]->isChecked());
    EXPECT_EQ(page->CBEventAlarmOutputRO[1]->currentText(), "Relay 2");
    // The output list offers one entry for each relay: four on this model, two on the 18-input
    // one.
    EXPECT_EQ(page->CBEventAlarmOutputRO[0]->count(), 4);
}

TEST_F(Ombrel850DIROSettingsPage, UpdateDeviceWritesTheEighteenInputBlock)
{
    Open(2, 0);
    ASSERT_EQ(PageClass(), "TFrameOmb860_DIROandEventAlarmSettings");
    TFrameOmbrel850DIROSettingsPage* page = Page();
    EXPECT_EQ(page->CBEventAlarmOutputRO[0]->count(), 2);
    EXPECT_FALSE(Win()->PageFrame->findChild<QComboBox*>("ComboBoRO3Type"));
    page->ComboDIType[17]->setCurrentIndex(1);
    page->EditDIdimension[17]->setText("2.5");
    // No unit chosen (a word the list has no item for): the meter's word goes back as it came.
    const std::uint16_t unit = Sim.Holding(5, 0x08DF + 17);
    page->ComboBoDIUnits[17]->setCurrentIndex(-1);
    Asked->Answer(PromptAnswer::Yes);
    page->ButtonSetDIROSettings->click();
    // The click only queues the writes. They have to be sent, and the settings read back, before
    // the registers and the reformatted field can be checked.
    Drain();
    // The type bits run on over two registers. DI18 is bit 17, which is bit 1 of the second
    // register, so 0x0002.
    EXPECT_EQ(Sim.Holding(5, 0x08BA), 0x0002) << "DI18's type bit";
    // The dimension is stored in hundredths, one register for each input: 2.5 becomes 250 at
    // offset 17 for DI18.
    EXPECT_EQ(Sim.Holding(5, 0x08CD + 17), 250);
    EXPECT_EQ(Sim.Holding(5, 0x08DF + 17), unit);
    EXPECT_EQ(page->EditDIdimension[17]->text(), "2.50") << "read back";
    EXPECT_TRUE(page->EditDIPulse[17]->isEnabled());

    // A value its register cannot hold is told and nothing is written.
    page->EditDIPulse[0]->setText("65536");
    // Two prompts follow one click: the question whether to write, then the error. 65536 is one
    // above what a 16-bit register can hold.
    Asked->Answer(PromptAnswer::Yes).Answer(PromptAnswer::Ok);
    page->ButtonSetDIROSettings->click();
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
    EXPECT_EQ(Asked->Asked().last().Caption, "Error");
}

TEST_F(Ombrel850DIROSettingsPage, ClearButtonsWriteTheInputsBitWithoutReadBack)
{
    Open(2, 0);
    TFrameOmbrel850DIROSettingsPage* page = Page();
    Asked->Answer(PromptAnswer::Yes);
    page->ButtonClearDI[16]->click();
    EXPECT_EQ(Asked->Asked().last().Text, "Are you sure you want to reset DI 17 Counter?");
    // The reset bits start at 0x0838 with 16 inputs a register. DI17 is bit 16, so it becomes bit
    // 0 of 0x0839 and the data is 0001; DI9 is bit 8 of 0x0838, data 0100. The frame is function
    // 0x10 with one register and two data bytes.
    EXPECT_EQ(Form->CommandQueue, QStringList { "01,10,08,39,00,01,02,00,01" });
    Asked->Answer(PromptAnswer::Yes);
    page->ButtonClearDI[8]->click();
    EXPECT_EQ(Form->CommandQueue.last(), "01,10,08,38,00,01,02,01,00");
    Asked->Answer(PromptAnswer::No);
    page->ButtonClearDI[0]->click();
    EXPECT_EQ(Form->CommandQueue.size(), 2);
    Drain();
    EXPECT_EQ(Sim.Words(5, SimBank::Holding, 0x3A20, 2), QVector<std::uint16_t>({ 0, 0 })) << "DI17's counter";
    EXPECT_EQ(Sim.Words(5, SimBank::Holding, 0x3A10, 2), QVector<std::uint16_t>({ 0, 0 })) << "DI9's counter";
    // DI1's reset was answered No, so its count of 100 must survive while the two others are zero.
    EXPECT_EQ(Sim.Words(5, SimBank::Holding, 0x3A00, 2), QVector<std::uint16_t>({ 0, 100 }));

    Connection.Running = false;
    // Resetting and writing both need a running connection, so this pass has to grey both kinds of
    // button.
    Form->ForwardUpdatePageEnabling();
    EXPECT_FALSE(page->ButtonClearDI[0]->isEnabled());
    EXPECT_FALSE(page->ButtonSetDIROSettings->isEnabled());
}

// ---- Pulse Input ----

class RunningHost : public TDeviceHost {
public:
    // Registers itself as the host for as long as it lives. The destructor puts nullptr back, so
    // that nothing is left pointing at a destroyed host when the next test starts.
    RunningHost() { Install(this); }
    ~RunningHost() override { Install(nullptr); }
    QMdiArea* DeviceArea() override { return nullptr; }
    bool LoggingRunning() const override { return Running; }
    void UpdateErrorSummary() override { }
    TDeviceTotals DeviceTotals() const override { return {}; }
    bool Running = false;
};

class Ombrel850PulseInputPage : public Ombrel850Window {
protected:
    void Open(int model, std::uint32_t diTypes)
    {
        OpenPage(model, "Pulse Input", true, [&] { Meter.DiTypes = diTypes; });
    }
    TFrameOmbrel850PulseInputPage* Page() const
    {
        return dynamic_cast<TFrameOmbrel850PulseInputPage*>(Win()->PageFrame);
    }
    QLineEdit* Edit(const QString& name) const { return Win()->PageFrame->findChild<QLineEdit*>(name); }
    // Being a member, it is installed before the test body runs, so a test can set Running ahead
    // of Open. It is destroyed before the Ombrel850Window base is.
    RunningHost Host;
};

TEST_F(Ombrel850PulseInputPage, ApplyCleansTheNamesKeepsRatiosAndLeavesStateInputsUnused)
{
    Open(0, 0x0001);
    ASSERT_EQ(PageClass(), "TFrameOmb850_PulseInputSettings");
    EXPECT_EQ(Text("LabelDI1"), "Counter");
    EXPECT_EQ(Text("LabelDI2"), "State");
    EXPECT_FALSE(Edit("EditDI2")->isEnabled());
    EXPECT_FALSE(Edit("EditDI2_Ratio")->isEnabled());
    EXPECT_TRUE(Edit("EditDI1")->isEnabled());
    EXPECT_EQ(Edit("EditDI1_Ratio")->text(), "1");

    // The colon, the comma and the point are dropped from a name while letters, digits and blanks
    // stay, so "1.5" turns into "15".
    Edit("EditDI1")->setText("Gas: main, 1.5");
    Edit("EditDI1_Ratio")->setText("0");
    Edit("EditDI2")->setText("Spare");
    // DI3 is a state input too, as only bit 0 is set. Its ratio is stored all the same, so it is
    // not lost while the input does not count.
    Edit("EditDI3_Ratio")->setText("0.25");
    Page()->ButtonUpdate->click();
    EXPECT_EQ(Edit("EditDI1")->text(), "Gas main 15");
    EXPECT_EQ(Edit("EditDI1_Ratio")->text(), "1") << "a ratio of 0 counts as 1";
    EXPECT_EQ(Form->PulseInputColumns[0].Name, "Gas main 15");
    EXPECT_EQ(Form->PulseInputColumns[1].Name, "") << "a state input's column is unused";
    EXPECT_EQ(Form->PulseInputSettings.DI_Name[1], "Spare");
    EXPECT_EQ(Form->PulseInputColumns[2].Ratio, "0.25");

    // A ratio that is no number: told, and nothing is stored.
    Edit("EditDI1")->setText("Oil");
    // The bad ratio is in the last input and the new name in the first. DI1 keeping its old name
    // shows that every field is checked before the first one is stored.
    Edit("EditDI8_Ratio")->setText("x");
    Asked->Answer(PromptAnswer::Ok);
    Page()->ButtonUpdate->click();
    EXPECT_EQ(Asked->Asked().last().Caption, "Error");
    EXPECT_EQ(Form->PulseInputSettings.DI_Name[0], "Gas main 15");
}

TEST_F(Ombrel850PulseInputPage, ReadOnlyWhileLoggingRunsAtItsCreation)
{
    // Has to come before Open, because the page asks the host about logging while it is being
    // created.
    Host.Running = true;
    Open(2, 0);
    ASSERT_EQ(PageClass(), "TFrameOmb860_PulseInputSettings");
    EXPECT_TRUE(Edit("EditDI18"));
    EXPECT_FALSE(Edit("EditDI18")->isEnabled());
    EXPECT_FALSE(Page()->ButtonUpdate->isEnabled());
    EXPECT_FALSE(Page()->ButtonAdvanced->isEnabled());
}

} // namespace
