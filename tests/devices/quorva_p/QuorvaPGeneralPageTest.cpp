// The General settings pages with the real device window, on a simulated meter: what each
// generation offers, the password edit or "Change Password", and the road from typing a value to
// the meter's register and back.

#include "IniFile.h"
#include "QuorvaPPageFixture.h"
#include "frmQP_BaseSettings.h"
#include "frmQP_OutputSettings.h"
#include "frmQuorvaP5.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

class QuorvaPGeneralPage : public QuorvaPPageFixture {
protected:
    void Open(int modelIndex, const QString& firmware, bool network = false)
    {
        OpenPage(modelIndex, firmware, QStringLiteral("General"), true, network);
        ASSERT_TRUE(Page());
    }
    TFrameQuorvaPGeneralPage* Page() const { return qobject_cast<TFrameQuorvaPGeneralPage*>(Win()->PageFrame); }
    bool Shown(const char* name) const { return Visible(name); }
};

TEST_F(QuorvaPGeneralPage, EachGenerationOffersItsItems)
{
    // A P5 at 2.00: three voltage wirings, one current wiring, six rates.
    Open(2, "2.00");
    EXPECT_STREQ(Page()->metaObject()->className(), "TFrameQP5_BaseSettings");
    EXPECT_EQ(Items("ComboVWire"), (QStringList { "3LN", "3LL", "2LL" }));
    EXPECT_EQ(Items("ComboIWire"), QStringList { "3CT" });
    EXPECT_EQ(Items("ComboDevBaud").size(), 6);
    EXPECT_TRUE(Shown("RadioGroupVARPF"));
    EXPECT_EQ(Child<QLabel>("LabelCT2Unit")->text(), "A");

    // A P6 at 2.01: every item, but neither the convention nor the demand group.
    Open(3, "2.01");
    EXPECT_STREQ(Page()->metaObject()->className(), "TFrameQP5_BaseSettings");
    EXPECT_EQ(Items("ComboVWire").size(), 5);
    EXPECT_EQ(Items("ComboIWire").size(), 3);
    EXPECT_EQ(Items("ComboDevBaud").size(), 7);
    EXPECT_FALSE(Shown("RadioGroupVARPF"));
    EXPECT_FALSE(Shown("GroupBox19"));

    // The older pages: their own wiring orders, no parity on the P3's.
    Open(0, "1.90");
    EXPECT_STREQ(Page()->metaObject()->className(), "TFrameQP_BaseSettings");
    EXPECT_EQ(Items("ComboVWire"), (QStringList { "3LN", "2LN", "2LL", "3LL" }));
    EXPECT_FALSE(Page()->findChild<QWidget*>("RadioGroupParity"));
    EXPECT_TRUE(Page()->findChild<QPushButton*>("ButtonSetBaseSettings"));
    Open(3, "1.90");
    EXPECT_STREQ(Page()->metaObject()->className(), "TFrameQP6_BaseSettings");
    EXPECT_EQ(Items("ComboIWire"), QStringList { "3CT" });
}

TEST_F(QuorvaPGeneralPage, PasswordEditOnSerialChangePasswordOnTheNetwork)
{
    Open(2, "3.01");
    EXPECT_STREQ(Page()->metaObject()->className(), "TFrameQP9_BaseSettings");
    EXPECT_TRUE(Shown("EditPassword"));
    EXPECT_TRUE(Shown("LabelPassword"));
    EXPECT_FALSE(Shown("ButtonChangePassword"));
    EXPECT_EQ(Child<QLineEdit>("EditPassword")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(Child<QLineEdit>("EditPassword")->text(), "0012");

    Open(2, "3.01", true);
    EXPECT_FALSE(Shown("EditPassword"));
    EXPECT_FALSE(Shown("LabelPassword"));
    EXPECT_TRUE(Shown("ButtonChangePassword"));
    EXPECT_EQ(Child<QLineEdit>("EditPassword")->text(), "") << "never read on a network";

    // A device without a connection counts as serial.
    Form->SetConnection(nullptr);
    Win()->LoadSettingsToPage();
    Win()->TreeViewSettings->setCurrentItem(nullptr);
    Win()->TreeViewSettings->setCurrentItem(TFormDeviceUI::FindNodeByPath(Win()->TreeViewSettings, "General"));
    EXPECT_TRUE(Shown("EditPassword"));
    EXPECT_FALSE(Shown("ButtonChangePassword"));
    Form->SetConnection(&Connection);
}

TEST_F(QuorvaPGeneralPage, CurrentInputTypeAndHalfCycles)
{
    InputType = 668;
    Open(2, "3.01");
    EXPECT_EQ(Child<QLabel>("LabelCT2Unit")->text(), "mA");
    EXPECT_FALSE(Child<QLineEdit>("EditCT2")->isReadOnly());
    EXPECT_EQ(Child<QLineEdit>("EditCT42")->toolTip(), "Equivalent to 1 A");
    InputType = 333;
    Open(2, "3.01");
    EXPECT_EQ(Child<QLabel>("LabelCT42Unit")->text(), "mV");
    EXPECT_TRUE(Child<QLineEdit>("EditCT2")->isReadOnly());

    // The over-current half-cycles follow the sag's as they are typed.
    auto* sag = Child<QLineEdit>("EditSAGHalfcycle");
    sag->clear();
    QTest::keyClicks(sag, "37");
    EXPECT_EQ(Child<QLineEdit>("EditOverIHalfcycle")->text(), "37");
}

TEST_F(QuorvaPGeneralPage, HiddenGroupsAreStoredAsNumbers)
{
    // A P6 from "3.01" hides the demand group: an empty interval goes out as 15.
    Open(3, "3.01");
    EXPECT_FALSE(Shown("GroupBoxDemand"));
    Child<QLineEdit>("EditDemandCycle")->clear();
    Child<QLineEdit>("EditRatedU")->setText("x");
    Page()->StoreSettings();
    EXPECT_EQ(Form->GeneralSettings.DemandWndInterval, "15");
    EXPECT_EQ(Form->GeneralSettings3.RatedU, "400");
    // A P5 shows it: the empty text stays as it was typed.
    Open(2, "3.01");
    Child<QLineEdit>("EditDemandCycle")->clear();
    Page()->StoreSettings();
    EXPECT_EQ(Form->GeneralSettings.DemandWndInterval, "");
}

// A rate the meter holds that the older page's list lacks is shown as it is, with no item chosen,
// and the untouched page's Update sends it back as it came.
TEST_F(QuorvaPGeneralPage, ARateTheOlderListLacksGoesBackAsItCame)
{
    Open(0, "1.90");
    Form->GeneralSettings.Baudrate = "57600";
    Win()->LoadSettingsToPage();
    auto* baud = Child<QComboBox>("ComboDevBaud");
    EXPECT_EQ(baud->currentIndex(), -1);
    EXPECT_EQ(baud->placeholderText(), "57600");
    Form->CommandQueue.clear();
    Asked->Answer(PromptAnswer::Yes);
    Child<QPushButton>("ButtonSetBaseSettings")->click();
    EXPECT_EQ(Form->GeneralSettings.Baudrate, "57600");
    ASSERT_EQ(Asked->Asked().size(), 1) << Asked->Asked().last().Text.toStdString();
    EXPECT_EQ(Form->CommandQueue.filter(QStringLiteral(",E1,00")).size(), 1)
        << Form->CommandQueue.join(' ').toStdString();
}

TEST_F(QuorvaPGeneralPage, TypedValuesReachTheMeterAndComeBack)
{
    Open(2, "3.01");
    Form->CommandQueue.clear();
    auto* ct1 = Child<QLineEdit>("EditCT1");
    ct1->clear();
    QTest::keyClicks(ct1, "400");
    auto* light = Child<QLineEdit>("EditLightTime");
    light->clear();
    QTest::keyClicks(light, "30");
    // No leaves everything as it was typed and nothing queued.
    Asked->Answer(PromptAnswer::No);
    Child<QPushButton>("ButtonSetBaseSetting")->click();
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
    EXPECT_EQ(Form->GeneralSettings.CT1, "200");

    Asked->Answer(PromptAnswer::Yes);
    Child<QPushButton>("ButtonSetBaseSetting")->click();
    Drain();
    EXPECT_EQ(Sim.Holding(5, 0x1009), 400);
    EXPECT_EQ(Sim.Holding(5, 0x1025), 30);
    EXPECT_EQ(Sim.Holding(5, 0x1000), 12) << "the password as it was";
    // The read-back reloads the page from what the meter holds.
    Sim.SetHolding(5, 0x1009, static_cast<std::uint16_t>(500));
    Form->CommandQueue += "01,03,10,00,00,2D";
    Drain();
    EXPECT_EQ(ct1->text(), "500");
    EXPECT_EQ(Form->DeviceAddress, 5);
}

// Update Device with a value outside the range the page hints: refused naming the field and
// nothing reaches the meter. The CT secondaries take 1 or 5 A, but whatever the register holds on a
// milliampere input ("Equivalent to 1 A"), in the write and in the device's own file alike.
TEST_F(QuorvaPGeneralPage, UpdateDeviceKeepsToTheRangesThePageHints)
{
    struct TCase {
        int Model;
        const char* Firmware;
        int InputType;
        const char* Edit;
        const char* Typed;
        const char* Refusal; // nullptr: taken, and the register below holds it
        int Register = 0;
        std::uint16_t Word = 0;
    };
    const TCase cases[] = {
        { 2, "3.01", 0, "EditCT2", "2", "CT2: '2' is not an item of the list" },
        { 2, "3.01", 0, "EditCT42", "200", "CTN2: '200' is not an item of the list" },
        { 2, "3.01", 668, "EditCT2", "200", nullptr, 0x100A, 200 },
        { 2, "3.01", 668, "EditCT42", "200", nullptr, 0x100C, 200 },
        // A fresh meter's 0 is shown empty; a 0 typed is refused.
        { 2, "3.01", 0, "EditPT1", "0", "PT1: '0' is out of range" },
        { 2, "3.01", 0, "EditRatedI", "5.001", "Rated Current: '5.001' is out of range" },
        { 0, "1.90", 0, "EditDemandTime", "31", "Averaging Interval Window: '31' is out of range" },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Edit) + " " + c.Typed + " on input type " + std::to_string(c.InputType));
        InputType = c.InputType;
        Open(c.Model, c.Firmware);
        Form->CommandQueue.clear();
        int writes = 0;
        const int hook = Sim.AddWriteHook(SimBank::Holding, 0, 0x10000, [&writes](const SimWrite&) { ++writes; });
        auto* edit = Child<QLineEdit>(c.Edit);
        edit->clear();
        QTest::keyClicks(edit, QLatin1String(c.Typed));
        Asked->Answer(PromptAnswer::Yes);
        if (c.Refusal)
            Asked->Answer(PromptAnswer::Ok);
        auto* send = Page()->findChild<QPushButton*>("ButtonSetBaseSetting");
        if (!send)
            send = Child<QPushButton>("ButtonSetBaseSettings");
        send->click();
        Drain();
        Sim.RemoveWriteHook(hook);
        if (c.Refusal) {
            EXPECT_EQ(writes, 0);
            EXPECT_EQ(Asked->Asked().size(), 2);
            EXPECT_TRUE(Asked->Asked().last().Text.startsWith(QLatin1String(c.Refusal)))
                << Asked->Asked().last().Text.toStdString();
            continue;
        }
        EXPECT_EQ(Sim.Holding(5, c.Register), c.Word);
        QTemporaryDir dir;
        const QString file = dir.filePath("ma.pmt");
        Asked->ClearAsked();
        Form->ExportSettingsFile(file, true);
        EXPECT_TRUE(Asked->Asked().isEmpty()) << Asked->Asked().first().Text.toStdString();
        EXPECT_TRUE(Form->ImportSettingsFile(file));
    }
    InputType = 0;
}

TEST_F(QuorvaPGeneralPage, ExportTakesThePageImportShowsItAndSendAllShowsARefusedPage)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("p4.pmt");
    Open(1, "3.01");
    Child<QLineEdit>("EditCT1")->setText("123");
    Form->ExportSettingsFile(file, true);
    EXPECT_EQ(IniFile(file).ReadString("Quorva-P5", "CT1", ""), "123") << "the page on show is stored first";

    Form->GeneralSettings.CT1 = "7";
    Win()->LoadSettingsToPage();
    ASSERT_TRUE(Form->ImportSettingsFile(file));
    EXPECT_EQ(Child<QLineEdit>("EditCT1")->text(), "123") << "the import reloads the page on show";

    // Send All with a pulse constant that is no number: the Digital I/O page comes up with the
    // message, and nothing of the run is queued.
    Form->OutputSettings.DOPulseConst = "many";
    Form->CommandQueue.clear();
    Asked->Answer(PromptAnswer::Ok);
    Form->SendAllSettings();
    EXPECT_TRUE(qobject_cast<TFrameQuorvaPOutputPage*>(Win()->PageFrame));
    EXPECT_TRUE(Win()->LabelSheetPath->text().endsWith("Digital I/O"));
    EXPECT_EQ(Asked->Asked().last().Text, "DO Pulse Constant: 'many' is not a valid number");
    EXPECT_TRUE(Form->CommandQueue.isEmpty()) << "not even the General writes that built before it";
}

TEST_F(QuorvaPGeneralPage, NewerPageHidesTheGroupsTheModelLacksAndReloadsOnItsOwnBlocks)
{
    struct TCase {
        int Model;
        QStringList Hidden;
        QStringList Shown;
    };
    const TCase cases[] = {
        { 0, { "CheckClockandTOU", "GroupBoxRatedValue", "GroupBoxVoltageSag", "GroupBoxOverCurrent" },
            { "GroupBoxDemand", "CheckDICounters" } },
        { 1, { "CheckClockandTOU" }, { "GroupBoxRatedValue", "GroupBoxWiringCheck" } },
        { 2, {}, { "CheckClockandTOU", "GroupBoxVoltageFail", "RadioGroupVARPF" } },
        { 3, { "RadioGroupVARPF", "CheckDICounters", "GroupBoxDemand", "GroupBoxCommCh2", "GroupBoxWiringCheck" },
            { "CheckCommCh1", "GroupBoxOther" } },
    };
    for (const TCase& c : cases) {
        Open(c.Model, "3.01");
        for (const QString& name : c.Hidden)
            EXPECT_FALSE(Shown(name.toLatin1().constData())) << c.Model << " " << name.toStdString();
        for (const QString& name : c.Shown)
            EXPECT_TRUE(Shown(name.toLatin1().constData())) << c.Model << " " << name.toStdString();
    }

    // The older P3 page takes its 13 registers only; another count of 0x0100 leaves it alone.
    Open(0, "1.90");
    auto* ct1 = Child<QLineEdit>("EditCT1");
    ct1->setText("typed");
    Form->GeneralSettings.CT1 = "300";
    Win()->HandleRegisterReply(0x0100, QList<std::uint16_t>(20, 0));
    EXPECT_EQ(ct1->text(), "typed");
    Form->CommandQueue += "01,03,01,00,00,0D";
    Drain();
    EXPECT_EQ(ct1->text(), "200") << "reloaded from the meter";
}

} // namespace
