// The Net Module pages and the Pulse Input page with the real device window on a simulated meter.

#include "DeviceHost.h"
#include "QuorvaPPageFixture.h"
#include "frmQP5_PulseInput.h"
#include "frmQPN_NetModule.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using QuorvaPModulePages = QuorvaPPageFixture;

// Restoring defaults is one register write followed by a re-read of the page, and both addresses
// depend on the firmware. The test therefore runs once at 3.01 and once at 3.00, the two sides of
// the border.
TEST_F(QuorvaPModulePages, RestoreToDefaultsReloadsThePageAndTheAddressModeGreysTheBoxes)
{
    OpenPage(1, "3.01", "Net Module");
    ASSERT_TRUE(qobject_cast<TFrameQPN_NetModuleSettings*>(Shown()));
    EXPECT_TRUE(Child<QRadioButton>("RadioManualIP")->isChecked());
    EXPECT_TRUE(Child<QLineEdit>("MaskEditIP")->isEnabled());
    EXPECT_EQ(Child<QLineEdit>("EditModbusPort")->text(), "502");
    // On a serial connection the MAC stays hidden.
    EXPECT_FALSE(Visible("LabelMACAddr"));
    EXPECT_FALSE(Visible("LabelMACAddrCaption"));

    // Emptied so that the exact comparison below sees nothing but what the click queues.
    Form->CommandQueue.clear();
    // The prompt is asked inside click(), so its answer has to be waiting beforehand.
    Asked->Answer(PromptAnswer::Yes);
    Child<QPushButton>("ButtonResetInitiallization")->click();
    EXPECT_EQ(Asked->Asked().last().Text,
        "Are you sure you want to restart QEM-Net module and restore all Net Module Settings to factory defaults?");
    // Function 10 (hex) writes the value 2 to the one register 1C02, then function 03 reads 0D =
    // 13 registers from 1C03. The write has to come first, or the page would reload the settings
    // from before the reset.
    EXPECT_EQ(Form->CommandQueue, (QStringList { "01,10,1C,02,00,01,02,00,02", "01,03,1C,03,00,0D" }));
    // The queue is compared before this call and the widgets after it, because the page changes
    // when the replies have been taken in.
    Drain();
    EXPECT_TRUE(Form->NetModuleSettings.MNet_AutoIP);
    EXPECT_TRUE(Child<QRadioButton>("RadioAutoIP")->isChecked());
    // Automatic addressing greys the address boxes, while the ports stay editable, as they do not
    // depend on the address mode.
    EXPECT_FALSE(Child<QLineEdit>("MaskEditDNS2")->isEnabled());
    EXPECT_TRUE(Child<QLineEdit>("EditWebPort")->isEnabled());

    // Just below "3.01" the older registers.
    OpenPage(1, "3.00", "Net Module");
    Form->CommandQueue.clear();
    Asked->Answer(PromptAnswer::Yes);
    Child<QPushButton>("ButtonResetInitiallization")->click();
    // The same value and the same 13 registers as above, but written at 0119 and read from 2002.
    EXPECT_EQ(Form->CommandQueue, (QStringList { "01,10,01,19,00,01,02,00,02", "01,03,20,02,00,0D" }));
}

TEST_F(QuorvaPModulePages, TheMacShowsOnANetworkConnection)
{
    OpenPage(1, "3.01", "Net Module", true, true);
    EXPECT_TRUE(Visible("LabelMACAddr"));
    EXPECT_TRUE(Visible("LabelMACAddrCaption"));
    EXPECT_EQ(Form->NetModuleSettings.MacAddressVisible, (std::array<bool, 2> { true, true }));
    // Visible labels alone would not show that a reply came in, so the text is checked as well.
    EXPECT_FALSE(Text("LabelMACAddrCaption").isEmpty()) << "read from the module at 254";
}

// Opens the page at two firmwares to compare the offered boxes and text limits, then checks the
// layout of the full set, and last sends an edited page to the meter and looks at what comes back.
TEST_F(QuorvaPModulePages, SecondPageFollowsTheFirmwareAndSends)
{
    OpenPage(2, "2.10", "Net Module 2");
    ASSERT_TRUE(qobject_cast<TFrameQPN_NetModuleSettings2*>(Shown()));
    int shown = 0;
    // isVisibleTo() asks whether a box is hidden within the page, so the count does not depend on
    // the page itself being on screen.
    for (QCheckBox* box : Shown()->findChildren<QCheckBox*>())
        shown += box->isVisibleTo(Shown());
    EXPECT_EQ(shown, 6);
    EXPECT_EQ(Child<QLineEdit>("EditSMTPUserPassword")->toolTip(), "At most 12 chars (ASCII)");
    EXPECT_EQ(Child<QLineEdit>("EditPassword")->maxLength(), 12);
    EXPECT_EQ(Child<QLineEdit>("EditPassword")->echoMode(), QLineEdit::Password);

    OpenPage(2, "A.01", "Net Module 2");
    shown = 0;
    for (QCheckBox* box : Shown()->findChildren<QCheckBox*>())
        shown += box->isVisibleTo(Shown());
    EXPECT_EQ(shown, 11);
    EXPECT_EQ(Child<QLineEdit>("EditSMTPUserPassword")->toolTip(), "At most 32 chars (ASCII)");
    // The eleven boxes in their rows and columns as the user sees them: a box shares its row's top
    // and its column's left edge, rows run down, columns run right; row 3 leaves its third place empty.
    const std::pair<const char*, QPoint> places[]
        = { { "CheckRealTimeMetering", { 0, 0 } }, { "CheckEnergy", { 1, 0 } }, { "CheckHarmonics", { 2, 0 } },
              { "CheckMaxandMin", { 0, 1 } }, { "CheckSequence", { 1, 1 } }, { "CheckAlarmRecord", { 2, 1 } },
              { "CheckSOERecord", { 0, 2 } }, { "CheckPQRecord", { 1, 2 } }, { "CheckSOEEvent", { 0, 3 } },
              { "CheckAlarmEvent", { 1, 3 } }, { "CheckPQEvent", { 2, 3 } } };
    Shown()->grab(); // lays the page out
    // Each box is compared with each box in both orders. CheckEnergy at (1,0) and CheckSequence at
    // (1,1), for example, must share their left edge and must differ in their top.
    for (const auto& [name, place] : places)
        for (const auto& [other, otherPlace] : places) {
            const QRect a = Child<QCheckBox>(name)->geometry();
            const QRect b = Child<QCheckBox>(other)->geometry();
            EXPECT_EQ(a.left() == b.left(), place.x() == otherPlace.x()) << name << " / " << other;
            EXPECT_EQ(a.top() == b.top(), place.y() == otherPlace.y()) << name << " / " << other;
            // Checked for the smaller column alone; the mirrored pair arrives in another turn of
            // the loops.
            if (place.x() < otherPlace.x()) {
                EXPECT_LT(a.left(), b.left()) << name << " / " << other;
            }
            if (place.y() < otherPlace.y()) {
                EXPECT_LT(a.top(), b.top()) << name << " / " << other;
            }
        }
    EXPECT_EQ(Child<QLineEdit>("EditDeviceDescription")->text(), "Quorva-P");

    Child<QLineEdit>("EditDeviceDescription")->setText("Feeder 7");
    Child<QLineEdit>("EditMailInterval")->setText("60");
    // Answers are used up in order: Yes for the question before sending, No for a later one. The
    // new text reaches the meter all the same.
    Asked->Answer(PromptAnswer::Yes).Answer(PromptAnswer::No);
    Child<QPushButton>("ButtonSetNetModuleSettings")->click();
    Drain();
    EXPECT_EQ(Sim.Text(5, 0x1D00, 15), "Feeder 7");
    EXPECT_EQ(Child<QLineEdit>("EditDeviceDescription")->text(), "Feeder 7") << "reloaded from the read-back";
}

// The edits take 40 characters where the description and the sender hold 30, and any character:
// what the registers cannot hold is refused by its caption, and nothing of the page is written.
TEST_F(QuorvaPModulePages, SecondPageRefusesTextsItsRegistersCannotHold)
{
    OpenPage(2, "A.01", "Net Module 2");
    // Picks the requests whose second field, the function code, is 10 (hex), the write of
    // registers. Reads carry 03 there and are passed over.
    const auto writes = [this] {
        QStringList w;
        for (const QString& request : Sim.RequestLog())
            if (request.section(QLatin1Char(','), 1, 1) == QLatin1String("10"))
                w += request;
        return w;
    };
    auto* description = Child<QLineEdit>("EditDeviceDescription");
    // Typed key by key, each with its character (a euro sign has no key of its own).
    const auto type = [description](const QString& text) {
        // Each round starts from an empty edit, since the keys would otherwise add to the text of
        // the round before.
        description->clear();
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, description, Qt::Key_unknown, QString(c), Qt::NoModifier);
    };
    // The first text is one character over the limit. The second has just 8 characters, so its
    // refusal can come from the euro sign alone.
    const std::pair<QString, const char*> refused[] = {
        { QString(31, QLatin1Char('x')), "Device Description: the text has 31 characters; the meter takes at most 30" },
        { QStringLiteral("Feeder €"), "Device Description: the character '€' cannot be sent to the meter" },
    };
    for (const auto& [typed, refusal] : refused) {
        type(typed);
        // Proves that the edit itself let the whole text in, so the refusal below comes from the
        // send and not from the typing.
        ASSERT_EQ(description->text(), typed);
        // Log and prompts are cleared in each round, so that the checks below see this click and
        // not the one before.
        Sim.ClearLog();
        Asked->ClearAsked();
        Asked->Answer(PromptAnswer::Yes).Answer(PromptAnswer::Ok);
        Child<QPushButton>("ButtonSetNetModuleSettings")->click();
        Drain();
        ASSERT_FALSE(Asked->Asked().isEmpty());
        EXPECT_EQ(Asked->Asked().last().Text, QString::fromUtf8(refusal));
        // An empty list means that no field was written, not even one whose text would have
        // fitted.
        EXPECT_EQ(writes(), QStringList());
        EXPECT_EQ(Sim.Text(5, 0x1D00, 15), "Quorva-P");
    }
    // Thirty characters fit.
    type(QString(30, QLatin1Char('y')));
    // The limit comes from the 15 registers at 1D00 with two characters in each.
    Asked->Answer(PromptAnswer::Yes).Answer(PromptAnswer::No);
    Child<QPushButton>("ButtonSetNetModuleSettings")->click();
    Drain();
    EXPECT_EQ(Sim.Text(5, 0x1D00, 15), QString(30, QLatin1Char('y')));
}

// A device host that reports running data logging. It installs itself when constructed and passes
// nullptr to Install() when destroyed, so the scope of the variable is the time during which pages
// see logging as running.
class LoggingHost : public TDeviceHost {
public:
    LoggingHost() { Install(this); }
    ~LoggingHost() override { Install(nullptr); }
    QMdiArea* DeviceArea() override { return &Area; }
    bool LoggingRunning() const override { return true; }
    void UpdateErrorSummary() override { }
    TDeviceTotals DeviceTotals() const override { return {}; }
    QMdiArea Area;
};

TEST_F(QuorvaPModulePages, PulseInputsAreCleanedCheckedAndLockedForStateInputs)
{
    OpenPage(2, "3.01", "Pulse Input");
    ASSERT_TRUE(qobject_cast<TFrameQP5_PulseInputSettings*>(Shown()));
    // DI word 0x0005: DI 1 and DI 3 count, DI 2 and DI 4 are states with their rows locked.
    EXPECT_EQ(Text("LabelDI1"), "Counter");
    EXPECT_EQ(Text("LabelDI2"), "State");
    EXPECT_TRUE(Child<QLineEdit>("EditDI3")->isEnabled());
    EXPECT_FALSE(Child<QLineEdit>("EditDI2")->isEnabled());
    EXPECT_FALSE(Child<QComboBox>("ComboBoxDI4_Unit")->isEnabled());
    // A 16-register block is not the DI block.
    Win()->HandleRegisterReply(0x1900, QList<std::uint16_t>(16, 0));
    // Taken as the DI word, a zero would have turned DI 3 into a state input.
    EXPECT_EQ(Text("LabelDI3"), "Counter");

    // The colon and the asterisk are dropped and the outer blanks trimmed, which leaves "Gas
    // meter" with its inner blank. The ratio 0 typed next is stored as 1.
    Child<QLineEdit>("EditDI1")->setText("  Gas: *meter ");
    Child<QLineEdit>("EditDI1_Ratio")->setText("0");
    Child<QLineEdit>("EditDI3_Ratio")->setText("2.5");
    Child<QPushButton>("ButtonUpdate")->click();
    EXPECT_EQ(Form->PulseInputSettings.Name[0], "Gas meter");
    EXPECT_EQ(Child<QLineEdit>("EditDI1")->text(), "Gas meter");
    EXPECT_DOUBLE_EQ(Form->PulseInputSettings.Ratio[0], 1.0);
    EXPECT_EQ(Child<QLineEdit>("EditDI1_Ratio")->text(), "1");
    // The log columns take over the cleaned name and the ratio from the same update.
    EXPECT_EQ(Form->PulseInputColumns[0].Name, "Gas meter");
    EXPECT_EQ(Form->PulseInputColumns[2].Ratio, "2.5");

    // A ratio that is no number stores nothing, not even the names before it.
    Child<QLineEdit>("EditDI1")->setText("Water");
    // DI 4 is a locked state input, yet its ratio is checked too. setText() also works on a
    // disabled edit.
    Child<QLineEdit>("EditDI4_Ratio")->setText("many");
    Asked->Answer(PromptAnswer::Ok);
    Child<QPushButton>("ButtonUpdate")->click();
    EXPECT_EQ(Asked->Asked().last().Text, "DI4_Ratio: 'many' is not a valid number");
    EXPECT_EQ(Form->PulseInputSettings.Name[0], "Gas meter");

    // While data logging runs the page is read-only.
    LoggingHost logging;
    // Going to another page and back shows the page anew with logging running; selecting the item
    // that is already current would change nothing.
    Win()->TreeViewSettings->setCurrentItem(TFormDeviceUI::FindNodeByPath(Win()->TreeViewSettings, "General"));
    Win()->TreeViewSettings->setCurrentItem(TFormDeviceUI::FindNodeByPath(Win()->TreeViewSettings, "Pulse Input"));
    // DI 1 is a counter, so its row is locked here by the logging and not by the kind of input.
    EXPECT_FALSE(Child<QLineEdit>("EditDI1")->isEnabled());
    EXPECT_FALSE(Child<QPushButton>("ButtonUpdate")->isEnabled());
    EXPECT_FALSE(Child<QPushButton>("ButtonAdvanced")->isEnabled());
}

} // namespace
