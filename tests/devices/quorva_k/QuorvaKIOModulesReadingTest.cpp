// The I/O module reading pages against the simulated meter: inputs as states or counters, analog
// values, the relay module's temperatures and panel, and relays switched by their Control buttons.

#include "QuorvaKWindowFixture.h"

#include "MeterSim.h"
#include "frmQK_IOModules.h"
#include "glbMain.h"

#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Checks how the I/O reading pages turn coils, inputs, counters and analog registers into text and
// colour, and how a Control button switches a relay. Open sets the fitted modules before the
// session starts and returns the page. A test then changes the simulated meter and exchanges until
// the labels have text. Relay tests queue an answer, click, look at the queued commands and let
// Drain carry them out.
class QuorvaKIOModulesReading : public QuorvaKWindowFixture {
protected:
    // The node chooses between the two pages, which share one class.
    TFrameQK_IOModules* Open(const char* profile, const char* node, std::uint16_t presence)
    {
        CreateWindowed(1, QString::fromLatin1(profile));
        Sim.SetHolding(5, 0x1036, presence);
        Start();
        Select(Win()->TreeViewData, QString::fromLatin1(node));
        Drain();
        return qobject_cast<TFrameQK_IOModules*>(Win()->PageFrame);
    }
    static QColor TextColour(const QLabel* label) { return label->palette().color(QPalette::WindowText); }
};

TEST_F(QuorvaKIOModulesReading, InputsRelaysAndAnalogValues)
{
    TFrameQK_IOModules* page = Open("KD:A.01", "I/O Modules *1", 0x0055); // 11, 21, 31, relay module
    ASSERT_TRUE(page);
    Sim.SetDiscrete(5, 1, true); // module 11 DI 2
    // A counter is a 32-bit value in two registers, so DI 3 is 2 x 2 = 4 registers after DI 1.
    Sim.SetLong(5, 0x4349, 123456); // module 11 DI 1 counter
    Sim.SetLong(5, 0x4349 + 4, 7); // module 11 DI 3 counter
    Sim.SetCoil(5, 8, true);
    Sim.SetHolding(5, 0x4381 + 4, 4095);
    Sim.SetFloat(5, 0x4381 + 8, 12.5f);
    // Temperatures are signed hundredths: 0xFF38 is -200 and shows as -2.0. 0x7FFF stands for no
    // reading and shows as dashes.
    Sim.SetHolding(5, 0x9000, { 0xFF38, 0x7FFF, 2512, 0, 0 });
    TQuorvaKProfile::SetQemTCode(Sim, 5, "T1");
    // Queues a read of the module's identification so that the page sees the T1 code just set.
    Form->CommandQueue << "01,03,F0,09,00,2E";
    // Labels stay empty until their first reading, so text in them means that the block has
    // arrived.
    ASSERT_TRUE(ExchangeUntil([&] { return page->Temperature[0]->text() != "" && page->DI[0]->text() != ""; }, 40));
    ASSERT_TRUE(ExchangeUntil([&] { return page->Relays[4].State->text() != "" && page->AO[0]->text() != ""; }, 40));

    // Mask 0x0005: DI 1 and 3 count in blue, the others show their state.
    EXPECT_EQ(page->DI[0]->text(), "123456");
    EXPECT_EQ(TextColour(page->DI[0]), QColor(0, 0, 255));
    EXPECT_EQ(page->DI[2]->text(), "7");
    EXPECT_EQ(page->DI[1]->text(), "ON");
    EXPECT_EQ(TextColour(page->DI[1]), QColor(255, 0, 0));
    EXPECT_EQ(page->DI[3]->text(), "OFF");
    EXPECT_EQ(TextColour(page->DI[3]), QColor(0, 255, 0));
    EXPECT_EQ(page->AI[0]->text(), "4095");
    EXPECT_EQ(page->AO[0]->text(), "12.500 mA") << "range 1 of the simulated module";
    EXPECT_EQ(page->Temperature[0]->text(), "-2.0 " + DegreeCelsiusSign());
    EXPECT_EQ(page->Temperature[1]->text(), "---");
    EXPECT_FALSE(page->PanelMT_RO->isVisibleTo(page)) << "a T1 module has no relays";
    EXPECT_EQ(page->Relays[4].State->text(), "ON");

    // Relay 312 is off: the question asks to switch it on, the write and the re-read follow.
    Asked->Answer(PromptAnswer::Yes);
    page->Relays[3].Control->click();
    EXPECT_EQ(Asked->Asked().value(0).Text, "Are you sure you want to switch Relay 312 on?");
    // FF,00 switches a coil on and 00,00 switches it off. The read of 0x0A coils covers the eight
    // of the I/O modules and two of the relay module.
    EXPECT_EQ(Form->CommandQueue, (QStringList { "01,05,00,03,FF,00", "01,01,00,00,00,0A" }));
    Drain();
    EXPECT_TRUE(Sim.Coil(5, 3));
    EXPECT_EQ(page->Relays[3].State->text(), "ON");
    EXPECT_EQ(TextColour(page->Relays[3].State), QColor(255, 0, 0));

    // The relay module's relay 1 is on: No sends nothing, Yes switches it off.
    Asked->ClearAsked();
    Asked->Answer(PromptAnswer::No);
    // This button is in the hidden panel; click() needs a button to be enabled, not visible.
    page->Relays[4].Control->click();
    EXPECT_EQ(Asked->Asked().value(0).Text, "Are you sure you want to switch Relay 401 off?");
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
    Asked->Answer(PromptAnswer::Yes);
    page->Relays[4].Control->click();
    EXPECT_EQ(Form->CommandQueue.value(0), "01,05,00,08,00,00");
    Drain();
    EXPECT_FALSE(Sim.Coil(5, 8));
}

TEST_F(QuorvaKIOModulesReading, OlderFirmwareAndTheSecondPage)
{
    TFrameQK_IOModules* page = Open("KD:3.10", "I/O Modules *1", 0x0001);
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->GroupQEMT->isVisibleTo(page));
    EXPECT_TRUE(page->Relays[0].State->isEnabled());
    EXPECT_FALSE(page->Relays[2].State->isEnabled()) << "module 31 is absent";
    Asked->Answer(PromptAnswer::Yes);
    page->Relays[0].Control->click();
    // Without the relay module the read-back asks for 8 coils instead of 10.
    EXPECT_EQ(Form->CommandQueue, (QStringList { "01,05,00,00,FF,00", "01,01,00,00,00,08" }));
    Drain();

    Select(Win()->TreeViewData, "I/O Modules *2");
    Drain();
    // Fetched again because PageFrame now holds the other page.
    auto* second = qobject_cast<TFrameQK_IOModules*>(Win()->PageFrame);
    ASSERT_TRUE(second);
    // Set after the settings were read, so the queued read from 0x109E is needed; its 0x28
    // registers reach 0x10C5 and include 0x10BB.
    Sim.SetHolding(5, 0x10BB, 2); // module 22 in V
    // Module 21 has its outputs at + 8; two floats of two registers each put module 22 at + 12.
    Sim.SetFloat(5, 0x4381 + 12, 12.5f);
    Form->CommandQueue << "01,03,10,9E,00,28";
    Drain();
    ASSERT_TRUE(ExchangeUntil([&] { return second->AO[0]->text() != ""; }, 40));
    EXPECT_EQ(second->AO[0]->text(), "12.500 V");
    // The first page uses coils 0 to 3, so coil 5 is the second relay here.
    Sim.SetCoil(5, 5, true);
    ASSERT_TRUE(ExchangeUntil([&] { return second->Relays[1].State->text() == "ON"; }, 40));
    EXPECT_EQ(second->Relays[1].Module, 12);
}

} // namespace
