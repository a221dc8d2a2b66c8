// The I/O module settings pages, driven as a user does: choose, type, click "Update Device",
// and see what the simulated meter received and what the page shows after.

#include "QuorvaKWindowFixture.h"

#include "MeterSim.h"
#include "frmQK_IOModulesSettings.h"

#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Drives the I/O module settings pages through their widgets and compares the meter's registers
// and the page afterwards. Open prepares the meter, starts the session and walks the settings tree
// to the page; Type and Choose act as the user would. Prompt answers have to be queued before the
// click that raises the prompt. Drain then carries out the queued writes and read-backs, so
// registers are checked after it.
class QuorvaKIOModulesPage : public QuorvaKWindowFixture {
protected:
    // Register 0x1036 tells which modules are fitted and is set before Start, so that the first
    // reads already see it. The result is null if another page opened.
    TFrameQK_IOModulesSettings* Open(int model, const char* profile, const char* node, std::uint16_t presence = 0)
    {
        CreateWindowed(model, QString::fromLatin1(profile));
        Sim.SetHolding(5, 0x1036, presence);
        Start();
        Win()->PageControlIndex->setCurrentWidget(Win()->TabSheetParaSet);
        Select(Win()->TreeViewSettings, "Power Meter");
        Select(Win()->TreeViewSettings, QStringLiteral("Power Meter > ") + QString::fromLatin1(node));
        Drain();
        return qobject_cast<TFrameQK_IOModulesSettings*>(Win()->PageFrame);
    }
    static void Type(QLineEdit* e, const QString& text)
    {
        // With the old text selected, the first key typed replaces it instead of adding to it.
        e->selectAll();
        QTest::keyClicks(e, text);
    }
    // The item number is the button's position among the group's children, so it must be below
    // their count.
    static void Choose(TQKRadioGroup* group, int item) { group->findChildren<QRadioButton*>().at(item)->click(); }
};

TEST_F(QuorvaKIOModulesPage, SettingsReachTheMeterAndComeBack)
{
    TFrameQK_IOModulesSettings* page = Open(1, "KD:A.01", "I/O Modules *1");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->DiA[0]->ItemIndex(), 1) << "input 1 counts in the meter";
    EXPECT_EQ(page->RelayA.OnTime->text(), "500");
    EXPECT_EQ(page->Curves[0].Object->count(), 34);
    EXPECT_EQ(page->Curves[0].Object->currentText(), "Volts AN (V)");
    EXPECT_TRUE(page->GroupRelayModule->isVisibleTo(page));
    EXPECT_TRUE(page->RelayT.Momentary->isChecked());

    Choose(page->DiA[1], 1);
    Type(page->RelayA.OnTime, "750");
    page->RelayC.Momentary->click();
    Type(page->RelayT.OnTime, "2000");
    // The points a slope leaves unused are drawn grey (what the edit paints, not what it asks for).
    const QColor grey = page->palette().color(QPalette::Button);
    const QColor white = page->palette().color(QPalette::Base);
    // Samples a pixel near the right edge at half height, inside the frame and clear of the short
    // text at the left.
    const auto face = [](QLineEdit* e) { return e->grab().toImage().pixelColor(e->width() - 6, e->height() / 2); };
    // Slope index n uses the middle points 1 to n: none at 0, point 1 at 1, both at 2.
    for (int slope : { 0, 1, 2 }) {
        page->Curves[1].Slope->setCurrentIndex(slope);
        for (int point : { 1, 2 })
            for (QLineEdit* e : { page->Curves[1].Input[point], page->Curves[1].Output[point] })
                EXPECT_EQ(face(e), point <= slope ? white : grey)
                    << "slope " << slope << ", point " << point << " " << e->objectName().toStdString();
    }
    page->Curves[1].Slope->setCurrentIndex(1); // Dual Slope
    EXPECT_TRUE(page->Curves[1].Input[2]->isEnabled()) << "greyed, still editable";
    Type(page->Curves[1].Output[3], "16");

    // Queued first because the click asks its question before it returns.
    Asked->Answer(PromptAnswer::Yes);
    page->ButtonUpdate->click();
    EXPECT_EQ(Asked->Asked().value(0).Text, "Are you sure you want to send these parameters to the device?");
    Drain();
    // One bit per input: inputs 1 and 3 were already counting (0x0005), and choosing input 2 adds
    // 0x0002.
    EXPECT_EQ(Sim.Holding(5, 0x109E), 0x0007);
    EXPECT_EQ(Sim.Holding(5, 0x10A2), 750);
    EXPECT_EQ(Sim.Holding(5, 0x10AD), 1);
    EXPECT_EQ(Sim.Holding(5, 0x10C8), 2000);
    // Dual Slope is item 1 of the list but 2 in the register, which counts from 1.
    EXPECT_EQ(Sim.Holding(5, 0x10D9), 2);
    // Full scale is 4096 for 20 mA: 16 / 20 x 4096 = 3276.8, rounded to 3277.
    EXPECT_EQ(Sim.Holding(5, 0x10E1), 3277) << "16 mA at 4 ~ 20mA";
    // The page shows what the meter holds after the read-backs.
    EXPECT_EQ(page->DiA[1]->ItemIndex(), 1);
    // The rounded register comes back as 3277 x 20 / 4096 = 16.00098, so the page shows 16.001 and
    // not the 16 that was typed. This proves that the text is from the read-back.
    EXPECT_EQ(page->Curves[1].Output[3]->text(), "16.001");
    EXPECT_EQ(Form->MonitoringValues.DiCounterFlags.value(1), true);

    // A bad text sends nothing.
    Asked->ClearAsked();
    // Holds the register's value from before the bad input, for the comparison at the end.
    const int writes = Sim.Holding(5, 0x10A2);
    Type(page->RelayA.OnTime, "7x");
    // Two prompts follow: the usual question, answered Yes, and then the message about the bad
    // text. Saying Yes must still leave the queue empty.
    Asked->Answer(PromptAnswer::Yes).Answer(PromptAnswer::Ok);
    page->ButtonUpdate->click();
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
    EXPECT_EQ(Asked->Asked().value(1).Text, "QEM-IOA1 On Time: '7x' is not a valid number");
    EXPECT_EQ(Sim.Holding(5, 0x10A2), writes);
}

// A relay mode the meter holds that neither button stands for is shown as held, checks neither
// button, and goes back as it came when the user changes another field of the relay.
TEST_F(QuorvaKIOModulesPage, ARelayModeWithoutAButtonGoesBackAsItCame)
{
    // Done step by step instead of through Open, because the unusual mode has to be in the meter
    // before Start and Open has no place for it.
    CreateWindowed(1, QStringLiteral("KD:A.01"));
    Sim.SetHolding(5, 0x10A1, 5);
    Start();
    Win()->PageControlIndex->setCurrentWidget(Win()->TabSheetParaSet);
    Select(Win()->TreeViewSettings, "Power Meter");
    Select(Win()->TreeViewSettings, "Power Meter > I/O Modules *1");
    Drain();
    auto* page = qobject_cast<TFrameQK_IOModulesSettings*>(Win()->PageFrame);
    ASSERT_TRUE(page);
    // Checking either button would claim a mode the meter does not hold, and the next update could
    // then send it.
    EXPECT_FALSE(page->RelayA.Latch->isChecked());
    EXPECT_FALSE(page->RelayA.Momentary->isChecked());
    EXPECT_TRUE(static_cast<QGroupBox*>(page->RelayA.Latch->parentWidget())->title().contains("5"));

    Type(page->RelayA.OnTime, "750");
    Asked->Answer(PromptAnswer::Yes);
    page->ButtonUpdate->click();
    Drain();
    EXPECT_EQ(Sim.Holding(5, 0x10A2), 750);
    EXPECT_EQ(Sim.Holding(5, 0x10A1), 5) << "the meter's own mode";
    EXPECT_FALSE(page->RelayA.Momentary->isChecked());
}

TEST_F(QuorvaKIOModulesPage, NumericFirmwareHasNoRelayModuleOrAngles)
{
    TFrameQK_IOModulesSettings* page = Open(1, "KD:3.01", "I/O Modules *1");
    ASSERT_TRUE(page);
    // Four fewer than the 34 choices offered for KD:A.01.
    EXPECT_EQ(page->Curves[0].Object->count(), 30);
    EXPECT_FALSE(page->GroupRelayModule->isVisibleTo(page));
    EXPECT_TRUE(page->GroupCurves->isVisibleTo(page));
}

TEST_F(QuorvaKIOModulesPage, ModuleTypesByModel)
{
    // Modules 11 and 31 are fitted.
    for (const auto& [model, profile, function] : { std::tuple { 1, "KD:A.01", 0x6A }, { 0, "K:3.01", 0xB0 } }) {
        SCOPED_TRACE(profile);
        // Presence 0x0011 has bit 0 for module 11 and bit 4 for module 31.
        TFrameQK_IOModulesSettings* page = Open(model, profile, "I/O Modules *1", 0x0011);
        ASSERT_TRUE(page);
        EXPECT_TRUE(page->ComboIOM1_Type->isEnabled());
        EXPECT_EQ(page->ComboIOM1_Type->currentText(), "QEM-IOA1");
        EXPECT_EQ(page->ComboIOM3_Type->currentText(), "QEM-IOC1");
        EXPECT_EQ(page->LabelIOM3_AIFlag->text(), "0");
        Sim.SetHolding(5, 0xF202, 0x4331); // "C1": the analog inputs flag 1
        // Asks for the three module-type registers again so that the page learns of the changed
        // code.
        Form->CommandQueue << "01,03,F2,00,00,03";
        Drain();
        ASSERT_EQ(page->LabelIOM3_AIFlag->text(), "1");

        QList<int> functions;
        // Records the function code of each write to the type registers, as the register contents
        // alone would not show which function carried them.
        const int hook
            = Sim.AddWriteHook(SimBank::Holding, 0xF200, 3, [&](const SimWrite& w) { functions << w.Function; });
        page->ComboIOM1_Type->setCurrentIndex(1);
        page->ComboIOM3_Type->setCurrentIndex(1);
        Asked->Answer(PromptAnswer::Yes);
        page->ButtonModuleType->click();
        Drain();
        // The hook refers to the list declared in this pass of the loop, so it must go before that
        // list does.
        Sim.RemoveWriteHook(hook);
        // Two modules changed, so two writes are expected, both with the function this model uses.
        EXPECT_EQ(functions, (QList<int> { function, function }));
        EXPECT_EQ(Sim.Holding(5, 0xF200), 0x4430); // "D0"
        // The letter is the chosen type and the digit is the analog input flag: "C1" becomes "F1",
        // so changing the type keeps the flag. Module 11 had no flag and gets "D0".
        EXPECT_EQ(Sim.Holding(5, 0xF202), 0x4631); // "F1"
        EXPECT_EQ(page->ComboIOM3_Type->currentText(), "QEM-IOC2") << "read back";
        // Starts the next model with an empty prompt record.
        Asked->ClearAsked();
    }
}

TEST_F(QuorvaKIOModulesPage, SecondSetAndAbsentModules)
{
    TFrameQK_IOModulesSettings* page = Open(1, "KD:1.20", "I/O Modules *2");
    ASSERT_TRUE(page);
    // The second page does not create these widgets, so the pointers themselves are null, unlike
    // the hidden curves group.
    EXPECT_FALSE(page->ComboIOM1_Type) << "the module-type panel is on the first page only";
    EXPECT_FALSE(page->GroupRelayModule);
    EXPECT_FALSE(page->ComboAOType->isEnabled()) << "no analog ranges below 1.40";
    EXPECT_FALSE(page->GroupCurves->isVisibleTo(page));
    Type(page->EditPulseB, "25");
    Asked->Answer(PromptAnswer::Yes);
    page->ButtonUpdate->click();
    Drain();
    // The second set repeats the first 0x12 registers higher: 0x10A4 + 0x12 = 0x10B6.
    EXPECT_EQ(Sim.Holding(5, 0x10B6), 25);
    EXPECT_EQ(Sim.Holding(5, 0x10A4), 1) << "the first set is untouched";
}

} // namespace
