// The Ferix 600 device window with its pages, driven as a user drives it, against the simulated meter.

#include "Ferix600FormFixture.h"
#include "FormatSettings.h"
#include "LayoutCheckFixture.h"
#include "frmFR64_DataLog.h"
#include "frmFR64_DataLogSettings.h"
#include "frmFR64_RTMetering.h"
#include "frmFerix600.h"
#include "frmMonitorPara.h"
#include "frmPassword.h"
#include "glbMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

// Finds nodes by their text and many of the widgets by object name, so a renamed one fails at run
// time, not when compiling. Open comes first in a test, as Win, Find and Text all go through Form.
// The lookups start from the page shown at the moment of the call, so a widget pointer taken
// before a Select should not be used after it.
class Ferix600Window : public Ferix600FormFixture {
protected:
    // A meter of a model, its window built and its first pages shown, identification answered.
    void Open(int modelIndex, const QString& model)
    {
        Meter = TFerix600Profile::FromModelText(model);
        CreateWithWindow(modelIndex);
        // A failed ASSERT returns from Open alone; the calling test runs on, so the first failure
        // reported is the one that matters.
        ASSERT_TRUE(QTest::qWaitFor([this] { return Win() && Win()->PageFrame; }, 5000));
        Drain();
        // The identification rebuilt the window: wait for its pages again.
        ASSERT_TRUE(QTest::qWaitFor([this] { return Win() && Win()->PageFrame; }, 5000));
        Drain();
    }
    // Asked for anew at each use, because identification replaces the window and a kept pointer
    // would go stale. The cast is unchecked: it holds as long as the form created is a Ferix 600.
    // Gives null while there is no device window, but needs Form itself to be set.
    TFormFerix600* Win() const
    {
        return Form->DeviceWindow ? static_cast<TFormFerix600*>(Form->DeviceWindow) : nullptr;
    }
    // Walks the whole tree, children included, so a node is found at any depth.
    QStringList Nodes(QTreeWidget* tree) const
    {
        QStringList texts;
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            texts += (*it)->text(0);
        return texts;
    }
    // The match covers top-level items and the exact text, as no recursive flag is given. An
    // unknown text yields a null item, which leaves the tree without a current node. The closing
    // Drain serves the reads the new page has queued, so its values are in place on return.
    void Select(bool settings, const QString& text)
    {
        QTreeWidget* tree = settings ? Win()->TreeViewSettings : Win()->TreeViewData;
        Win()->PageControlIndex->setCurrentIndex(settings ? 1 : 0);
        tree->setCurrentItem(tree->findItems(text, Qt::MatchExactly).value(0));
        Drain();
    }
    // Searches below the page, never the page itself, and gives null for a missing window, page or
    // name. Callers that use the result directly rely on the widget being there.
    template <class T> T* Find(const char* name) const
    {
        return Win() && Win()->PageFrame ? Win()->PageFrame->findChild<T*>(QLatin1String(name)) : nullptr;
    }
    QString Text(const char* name) const
    {
        QLabel* label = Find<QLabel>(name);
        return label ? label->text() : QStringLiteral("<none>");
    }
    // A few turns of the page's cyclic reads.
    void Cycle(int turns)
    {
        for (int k = 0; k < turns; ++k)
            Exchange();
    }
    // Lives as long as the fixture, hence through the whole test: the expected texts are literals
    // such as "1234.56 kWh" and "2024-03-01 10:20:30", which must not depend on the machine's own
    // separators.
    FormatSettingsOverride Neutral { FormatSettings() };
};

TEST_F(Ferix600Window, TreesByGroupFirmwareAndOption)
{
    struct Case {
        int Added;
        const char* Model;
        bool DataLog;
    };
    // One flag serves both trees: the Data Log node has to be in the readings and in the settings,
    // or in neither.
    for (const Case& c : { Case { 0, "622", false }, Case { 1, "641:1.50", false }, Case { 1, "642:2.01", false },
             Case { 1, "643:2.01:L", true } }) {
        SCOPED_TRACE(c.Model);
        Open(c.Added, QLatin1String(c.Model));
        const QStringList readings = Nodes(Win()->TreeViewData);
        EXPECT_EQ(readings.contains("Data Log"), c.DataLog);
        EXPECT_TRUE(readings.contains("Real-Time Metering"));
        EXPECT_TRUE(readings.contains("Device Information"));
        EXPECT_EQ(Nodes(Win()->TreeViewSettings).contains("Data Log"), c.DataLog);
        // From here until the next Open there is no form, so Win, Find and Text must not be called
        // in between.
        Form.reset();
    }
}

TEST_F(Ferix600Window, RealTimePageOf640ShowsCountersStatesAndInputs)
{
    Open(1, "643:2.20:L");
    Select(false, "Real-Time Metering");
    // Accepts the page either as a named child or as PageFrame itself, since Find does not look at
    // the frame it starts from.
    ASSERT_TRUE(
        Find<TFrameFR64_RTMetering>("FrameFR64_RTMetering") || qobject_cast<TFrameFR64_RTMetering*>(Win()->PageFrame));
    Cycle(7);
    EXPECT_EQ(Text("LabelVa"), "230.4 V");
    EXPECT_EQ(Text("LabelIa"), "5.125 A");
    EXPECT_EQ(Text("LabelPsum"), "1.18106 kW");
    EXPECT_EQ(Text("LabelAI1"), "7.250 mA") << "the meter's analog inputs measure current";
    EXPECT_EQ(Text("LabelAO1"), "12.500 mA");
    EXPECT_EQ(Text("LabelDI1"), "4321") << "DI 1 counts";
    // The clear button goes with counting: it stays for DI 1 and is hidden for DI 2, which has no
    // count to clear. isHidden tells whether the widget itself was hidden, whatever its parents
    // show.
    EXPECT_FALSE(Find<QToolButton>("SpeedClearDI1")->isHidden());
    EXPECT_EQ(Text("LabelDI2"), "ON") << "DI 2 is a state input";
    EXPECT_TRUE(Find<QToolButton>("SpeedClearDI2")->isHidden());
    EXPECT_EQ(Text("LabelRO1"), "ON");
    EXPECT_EQ(Text("LabelRO2"), "OFF");
    EXPECT_EQ(Text("LabelE_imp"), "1234.56 kWh");
    EXPECT_EQ(Text("LabelQ_exp"), "4.32 Ah");
    auto* list = Find<QTreeWidget>("ListViewMaxMin");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->topLevelItem(0)->text(1), "250.5 V");
    EXPECT_EQ(list->topLevelItem(0)->text(2), "2024-03-01 10:20:30");
    EXPECT_EQ(list->topLevelItem(2)->text(3), "0.10000 kW");

    // A preset: the label's number is offered; confirmed unchanged it is written in hundredths.
    QString offered;
    // The handler is set before the click because the dialog opens and closes within it; by the
    // time mouseClick returns, `offered` is filled and the write is queued.
    Asked->OnDialog([&offered](QDialog& dialog) {
        auto* edit = dialog.findChild<QLineEdit*>();
        offered = edit->text();
        dialog.accept();
    });
    // Emptied so that the comparison below sees nothing but the preset's own frame.
    Form->CommandQueue.clear();
    QTest::mouseClick(Find<QLabel>("LabelE_imp"), Qt::LeftButton);
    EXPECT_EQ(offered, "1234.56");
    // 1234.56 times 100 is 123456, or 0x0001E240, sent high word first as 00,01,E2,40. Before it
    // stand function 10, register 0x0300, two registers and four bytes.
    EXPECT_EQ(Form->CommandQueue, QStringList({ "01,10,03,00,00,02,04,00,01,E2,40" }));
    Asked->OnDialog([](QDialog& dialog) {
        dialog.findChild<QLineEdit*>()->setText("7");
        dialog.accept();
    });
    QTest::mouseClick(Find<QLabel>("LabelQ_exp"), Qt::LeftButton);
    // 7 becomes 700, or 0x02BC. The first preset is still queued, so this one is the last of two.
    EXPECT_EQ(Form->CommandQueue.last(), "01,10,03,0A,00,02,04,00,00,02,BC");
    // A value beyond 32 bits is refused with a message, nothing queued.
    Asked->OnDialog([](QDialog& dialog) {
        dialog.findChild<QLineEdit*>()->setText("99999999999");
        dialog.accept();
    });
    // Answers the refusal message that comes after the dialog is accepted.
    Asked->Answer(PromptAnswer::Ok);
    // 99999999999 is above 4294967295 even before it is scaled to hundredths, so it cannot fit the
    // register pair.
    QTest::mouseClick(Find<QLabel>("LabelE_total"), Qt::LeftButton);
    EXPECT_EQ(Form->CommandQueue.size(), 2);
    EXPECT_TRUE(Asked->Asked().last().Text.contains("out of range"));

    // A float that is not a number shows as an empty label.
    Sim.SetFloat(5, 0x0200, std::nanf(""));
    // The two presets were never sent; left in the queue, they would take up turns of the cycle
    // below and change the meter.
    Form->CommandQueue.clear();
    Cycle(7);
    EXPECT_EQ(Text("LabelVa"), "");

    // Stopping the connection disables the device actions.
    Connection.Running = false;
    // Changing the flag does not reach the widgets by itself in this test; this call applies it to
    // the page.
    Win()->UpdatePageEnabling();
    EXPECT_FALSE(Find<QPushButton>("ButtonClearEnergy")->isEnabled());
    // The number labels open the preset dialog on a click, so they are disabled along with the
    // buttons.
    EXPECT_FALSE(Find<QLabel>("LabelE_imp")->isEnabled());
}

TEST_F(Ferix600Window, RealTimePageOf640Below201HidesChargeAndMaxMin)
{
    Open(1, "641:1.50");
    Select(false, "Real-Time Metering");
    EXPECT_TRUE(Find<QWidget>("PanelCharge")->isHidden());
    // The panels are checked before any cyclic read: the identified model and version decide what
    // is hidden, not the values that come in later.
    EXPECT_TRUE(Find<QWidget>("PanelMaxMin")->isHidden());
    EXPECT_TRUE(Find<QToolButton>("SpeedClearDI1")->isHidden());
    EXPECT_TRUE(Find<QLabel>("LabelAI1")->isHidden());
    Cycle(5);
    EXPECT_EQ(Text("LabelDI1"), "OFF") << "below 2.01 both inputs are state inputs";
}

TEST_F(Ferix600Window, RealTimePageOf620WithRelaysAndInputs)
{
    Open(0, "623");
    Select(false, "Real-Time Metering");
    Cycle(5);
    EXPECT_EQ(Text("LabelVa"), "230.4 V");
    EXPECT_EQ(Text("LabelAO"), "3.200 V") << "AO type 1 of a 620 is the voltage output";
    EXPECT_EQ(Text("LabelPsum"), "1.18106 kW");
    EXPECT_EQ(Text("LabelEp_total"), "12345.67 kWh");
    EXPECT_EQ(Text("LabelDI1"), "OFF");
    EXPECT_EQ(Text("LabelDI2"), "ON");
    EXPECT_EQ(Text("LabelRO1"), "ON");

    // Relay 1 is on: the question is about switching it off, and the coil write follows a Yes.
    Form->CommandQueue.clear();
    // The answer is lined up before the click, as the question is asked and settled inside it.
    Asked->Answer(PromptAnswer::Yes);
    Find<QToolButton>("SpeedRO1")->click();
    EXPECT_EQ(Asked->Asked().last().Text, "Are you sure you want to switch Relay 1 off?");
    // Function 05 writes a single coil: coil 0 is relay 1, and the value 0000 switches it off.
    EXPECT_EQ(Form->CommandQueue, QStringList({ "01,05,00,00,00,00" }));
    Asked->Answer(PromptAnswer::No);
    Find<QToolButton>("SpeedRO2")->click();
    EXPECT_EQ(Asked->Asked().last().Text, "Are you sure you want to switch Relay 2 on?");
    // Still the one frame from relay 1: a No adds nothing to the queue.
    EXPECT_EQ(Form->CommandQueue.size(), 1);
    Drain();
    // The queued frame alone changes nothing in the meter; the coil falls once Drain has delivered
    // it.
    EXPECT_FALSE(Sim.Coil(5, 0));
}

TEST_F(Ferix600Window, DeviceInformationOf620)
{
    Open(0, "621");
    Select(false, "Device Information");
    EXPECT_EQ(Text("LabelDevType"), "GA-0 (Ferix 621)");
    EXPECT_EQ(Text("LabelSoftVersion"), "1.10");
    EXPECT_EQ(Text("LabelAOType"), "0 ~ 5V");
    EXPECT_TRUE(Find<QWidget>("Panel116")->isHidden());
    // This model shows neither the clock panel nor Panel116, although both widgets exist on the
    // page and are merely hidden.
    EXPECT_TRUE(Find<QWidget>("PanelClock")->isHidden());
}

TEST_F(Ferix600Window, GeneralPageOf640RefusesThenSendsAndShowsAnOverLimitReply)
{
    Open(1, "643:2.20:L");
    Select(true, "General");
    auto* constant = Find<QLineEdit>("EditRO2DOPulseConst");
    // Fatal, since the pointer is used on the next line and again for both edits below.
    ASSERT_TRUE(constant);
    EXPECT_EQ(constant->text(), "1000");
    EXPECT_FALSE(Find<QLineEdit>("EditPassword")->isHidden()) << "serial: the password is a setting";
    EXPECT_EQ(Find<QLineEdit>("EditPassword")->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(Find<QPushButton>("ButtonChangePassword")->isHidden());

    Form->CommandQueue.clear();
    constant->setText("70000");
    // Answers are taken in the order given: Yes to the question about updating, then Ok to the
    // message that refuses the value.
    Asked->Answer(PromptAnswer::Yes).Answer(PromptAnswer::Ok);
    Find<QPushButton>("ButtonUpdate")->click();
    // One bad field holds back the whole page, not just the block it belongs to.
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
    EXPECT_EQ(Asked->Asked().last().Text, "RO2 Pulse Constant: '70000' is out of range (1~60000)");

    constant->setText("2000");
    Asked->Answer(PromptAnswer::Yes);
    Find<QPushButton>("ButtonUpdate")->click();
    // Fatal because the next line indexes into the queue.
    ASSERT_EQ(Form->CommandQueue.size(), 9);
    // Six registers from 0x012A, twelve bytes. The sixth word is 07D0, the 2000 just typed; the
    // third, 03E8, is a 1000 that the edit leaves alone.
    EXPECT_EQ(Form->CommandQueue[5], "01,10,01,2A,00,06,0C,00,01,00,50,03,E8,00,00,00,50,07,D0");

    // The meter refuses the first write as over its limits.
    Sim.AddFault({ SimFault::Exception, 4, 50, 5, 0x10, 0x0100, 1 });
    // A single Exchange sends just the first of the nine queued writes, the one the fault is set
    // for. The Ok has to be waiting by then, because the message appears while the reply is
    // handled.
    Asked->Answer(PromptAnswer::Ok);
    Exchange();
    EXPECT_EQ(Asked->Asked().last().Text, "Parameters are over limit. Writing failed.");
    EXPECT_EQ(Asked->Asked().last().Caption, "Confirm");
}

TEST_F(Ferix600Window, NetworkGateAndPasswordChange)
{
    // Set before Open, so that the window and its page are built for a network connection from the
    // start.
    Connection.Network = true;
    Open(1, "642:2.01");
    Select(true, "General");
    EXPECT_TRUE(Find<QLineEdit>("EditPassword")->isHidden());
    EXPECT_FALSE(Find<QPushButton>("ButtonChangePassword")->isHidden());
    EXPECT_EQ(Form->Password, "") << "on a network the password is not kept as a setting";

    // A wrong old password sends nothing.
    Form->CommandQueue.clear();
    // Arms the next dialog and opens nothing itself; the button click after each call does that.
    // The texts are captured by value because the handler runs after this lambda has returned. It
    // presses the dialog's OK button instead of calling accept(), so the dialog's own checks are
    // run.
    const auto change = [this](const QString& oldText, const QString& newText, const QString& repeat) {
        Asked->OnDialog([=](QDialog& dialog) {
            dialog.findChild<QLineEdit*>("EditOldPassword")->setText(oldText);
            dialog.findChild<QLineEdit*>("EditNewPassword")->setText(newText);
            dialog.findChild<QLineEdit*>("EditRepeatPassword")->setText(repeat);
            dialog.findChild<QPushButton*>("ButtonOK")->click();
        });
    };
    change("234", "0042", "0042");
    Asked->Answer(PromptAnswer::Ok);
    Find<QPushButton>("ButtonChangePassword")->click();
    EXPECT_EQ(Asked->Asked().last().Text, "Old password is incorrect");
    change("1234", "12a4", "12a4"); // not a number
    Asked->Answer(PromptAnswer::Ok);
    Find<QPushButton>("ButtonChangePassword")->click();
    // Covers both refusals, the wrong old password and the new one with a letter in it, since the
    // queue is not cleared between them.
    EXPECT_TRUE(Form->CommandQueue.isEmpty()) << Form->CommandQueue.join(" ").toStdString();
    change("1234", "0042", "0042");
    // Set to true first, so that the false expected after the change can only come from the
    // change.
    Form->PasswordAccepted = true;
    Find<QPushButton>("ButtonChangePassword")->click();
    // "0042" goes out as the number 42, 0x002A, in the one register 0x0100. The second frame reads
    // back 0x22, or 34, registers from the same address.
    EXPECT_EQ(Form->CommandQueue, QStringList({ "01,10,01,00,00,01,02,00,2A", "01,03,01,00,00,22" }));
    EXPECT_FALSE(Form->PasswordAccepted) << "the next write asks for the new password";
    Drain();
    EXPECT_EQ(Sim.Holding(5, 0x0100), 42);
    // The text keeps its leading zeros, while the register holds plain 42.
    EXPECT_EQ(Form->DevicePassword, "0042");
    EXPECT_EQ(Form->DeviceAddress, 5);

    // The gate: the Update button asks for the meter's password first.
    Asked->OnDialog([](QDialog& dialog) {
        static_cast<TFormPassword&>(dialog).EditPasswordInput->setText("0042");
        dialog.accept();
    });
    // Answers the update question; the password dialog is dealt with by the handler above.
    // Pending() at 0 afterwards shows that the prepared answers were used up.
    Asked->Answer(PromptAnswer::Yes);
    Find<QPushButton>("ButtonUpdate")->click();
    EXPECT_EQ(Asked->Pending(), 0);
    ASSERT_FALSE(Form->CommandQueue.isEmpty());
    // Nine registers, or 0x12 bytes, from 0x0100, the first of them the password 42 as 00,2A.
    EXPECT_TRUE(Form->CommandQueue[0].startsWith("01,10,01,00,00,09,12,00,2A")) << "the meter's password is sent";
}

// A set point whose alarm has no parameter, or an analog output's limit without one, holds no field:
// an untouched General Update sends the meter's own float back there, on both groups (the
// builder's 0 goes only where the meter holds 0).
TEST_F(Ferix600Window, ASetPointWithoutAnAlarmParameterGoesBackAsTheMeterHoldsIt)
{
    struct TCase {
        int Model;
        const char* Text;
        int Parameter; // the parameter's register, holding `None`
        std::uint16_t None;
        int SetPoint; // the set point's (or limit's) two registers
    };
    // The value that means "no parameter" differs by row: 0 for the two alarm set points, 3 for
    // the analog output's limit.
    for (const TCase& c : { TCase { 1, "643:2.20:L", 0x0115, 0, 0x0118 }, TCase { 0, "621", 0x010B, 0, 0x010F },
             TCase { 0, "621", 0x0109, 3, 0x0113 } }) {
        SCOPED_TRACE(c.Text);
        Open(c.Model, QString::fromLatin1(c.Text));
        // The registers are changed before the General page is selected, because it is that page's
        // reads that bring them into the form.
        Sim.SetHolding(5, c.Parameter, c.None);
        // Taken high word first this is 201 plus the smallest step a float has there, about
        // 0.000015. Sent back through a rounded text such as "201", the low word would return as
        // 0, so the 1 proves that the float comes back bit for bit.
        Sim.SetHolding(5, c.SetPoint, QVector<std::uint16_t> { 0x4349, 0x0001 });
        Select(true, "General");
        QList<SimWrite> writes;
        // Records writes that touch the set point. Without it the test would also pass if the
        // update sent nothing, as the registers would simply be unchanged.
        const int hook
            = Sim.AddWriteHook(SimBank::Holding, c.SetPoint, 2, [&writes](const SimWrite& w) { writes.append(w); });
        Form->PasswordAccepted = true;
        Asked->Answer(PromptAnswer::Yes);
        QTest::mouseClick(Find<QPushButton>("ButtonUpdate"), Qt::LeftButton);
        Drain();
        // The hook holds a reference to `writes`, which ends with this round of the loop, so it
        // has to go first.
        Sim.RemoveWriteHook(hook);
        EXPECT_FALSE(writes.isEmpty()) << "the block with the set point was not written";
        EXPECT_EQ(Sim.Holding(5, c.SetPoint), 0x4349);
        EXPECT_EQ(Sim.Holding(5, c.SetPoint + 1), 0x0001);
    }
}

TEST_F(Ferix600Window, DataLogSettingsOfferTheTwoItems)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // The home directory and the log path below both point into a temporary directory that is
    // deleted when the test ends.
    qputenv("LOGRIFT_HOME", home.path().toUtf8());
    Open(1, "643:2.20:L");
    Form->DeviceTypeIndex = 16;
    Form->DeviceTypeName = "Ferix 640";
    Form->LogFilePath = home.path();
    TMonitorParaHost host;
    host.FirstOverloadedConnection = [] { return QString(); };
    TFormMonitorPara dialog(nullptr, { Form.get() }, host);
    dialog.show();
    ASSERT_EQ(dialog.RowCount(), 1);
    // The item boxes are examined with the meter's row ticked, as they apply to the chosen meters.
    dialog.ListViewMeters->topLevelItem(0)->setCheckState(0, Qt::Checked);
    for (int item = 0; item < TFormMonitorPara::ItemCount; ++item) {
        const bool offered = item == TFormMonitorPara::itBase || item == TFormMonitorPara::itRTEnergy;
        EXPECT_EQ(dialog.ItemBoxes[item]->isEnabled(), offered) << item;
    }
    dialog.ItemBoxes[TFormMonitorPara::itBase]->click();
    dialog.ItemBoxes[TFormMonitorPara::itRTEnergy]->click();
    dialog.ButtonOkClick();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(Form->LoggingEnabled);
    // The two boxes map to two log items, itBase to real-time values and itRTEnergy to energy, and
    // the count below expects one monitoring command for each.
    EXPECT_TRUE(Form->LogItems[liRealTime]);
    EXPECT_TRUE(Form->LogItems[liEnergy]);
    EXPECT_EQ(Form->MonitoringCommandCount(), 2);
    qunsetenv("LOGRIFT_HOME");
}

TEST_F(Ferix600Window, DataLogSettingsPage)
{
    Open(1, "643:2.20:L");
    Select(true, "Data Log");
    auto* page = qobject_cast<TFrameFR64_DataLogSettings*>(Win()->PageFrame);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->ListBoxLoggingDest->count(), 2); // the meter's Voltage and E_imp
    EXPECT_TRUE(page->CheckDataLogEnabled->isChecked());
    EXPECT_EQ(page->DatePickerStartTime->date(), QDate(2024, 3, 5));
    EXPECT_TRUE(page->ButtonUpdate->isEnabled());

    // The space figures for no channel and for all 13; Add keeps one entry per channel.
    page->ButtonDeleteAll->click();
    // The integer division comes first: 65536 / 12 is 5461, times 63 is 344043. Multiplying first
    // would give 344064.
    EXPECT_EQ(page->LabelMaxRecords->text(), QString::number(65536 / 12 * 63));
    EXPECT_EQ(page->LabelRegistersUsed->text(), "0");
    EXPECT_EQ(page->LabelRegistersRemaining->text(), "26");
    EXPECT_FALSE(page->ButtonDelete->isEnabled());
    page->ListBoxLoggingSoure->clearSelection();
    page->ListBoxLoggingSoure->item(0)->setSelected(true);
    page->ButtonAdd->click();
    // The second click adds the same channel again and must leave the list at one entry.
    page->ButtonAdd->click();
    ASSERT_EQ(page->ListBoxLoggingDest->count(), 1);
    EXPECT_EQ(page->ListBoxLoggingDest->item(0)->text(), "0200: Voltage");
    page->ListBoxLoggingSoure->selectAll();
    page->ButtonAdd->click();
    // The selection includes Voltage, which is already listed; 14 entries here would mean that it
    // was added twice.
    EXPECT_EQ(page->ListBoxLoggingDest->count(), 13);
    // With all channels 65536 / 60 is 1092, times 63 is 68796. The 13 channels take two registers
    // each, which uses up the 26.
    EXPECT_EQ(page->LabelMaxRecords->text(), QString::number(65536 / 60 * 63));
    EXPECT_EQ(page->LabelRegistersUsed->text(), "26");
    EXPECT_EQ(page->LabelRegistersRemaining->text(), "0");

    // The modes enable their pickers.
    page->ComboLoggingMode->setCurrentIndex(2);
    EXPECT_FALSE(page->DatePickerStartTime->isEnabled());
    EXPECT_TRUE(page->TimePickerScheduling->isEnabled());

    // Update Device: the clear question; No sends nothing and the meter keeps its set-up.
    Form->PasswordAccepted = true;
    // The first answer confirms the update, the second declines the question about clearing the
    // log.
    Asked->Answer(PromptAnswer::Yes).Answer(PromptAnswer::No);
    page->ButtonUpdate->click();
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
    // Still the registers of the original two channels, 2 times 2; after the accepted write below
    // it is 13 times 2, or 26.
    EXPECT_EQ(Sim.Holding(5, 0x050A), 4);
    // Yes: the 37-register write and its read-back fill the page again.
    Asked->Answer(PromptAnswer::Yes).Answer(PromptAnswer::Yes);
    page->ButtonUpdate->click();
    EXPECT_EQ(Form->CommandQueue.size(), 2);
    Drain();
    EXPECT_EQ(Sim.Holding(5, 0x050A), 26);
    // The index chosen in ComboLoggingMode above, stored as it is.
    EXPECT_EQ(Sim.Holding(5, 0x0501), 2);
    EXPECT_EQ(Log->Last, 0); // a new set-up clears the log
    EXPECT_EQ(page->ListBoxLoggingDest->count(), 13);

    // Enabled alone: its word only, no clear question.
    Log->Last = 10;
    page->CheckDataLogEnabled->setChecked(false);
    // One answer is enough: with the channels and mode unchanged since the last write there is no
    // second question, and Pending() at 0 below confirms it.
    Asked->Answer(PromptAnswer::Yes);
    page->ButtonUpdate->click();
    // One register, 0x0500, is set to 0, yet the read-back covers the whole block of 0x25, or 37,
    // registers.
    EXPECT_EQ(Form->CommandQueue, (QStringList { "01,10,05,00,00,01,02,00,00", "01,03,05,00,00,25" }));
    Drain();
    EXPECT_EQ(Sim.Holding(5, 0x0500), 0);
    EXPECT_EQ(Log->Last, 10);
    EXPECT_EQ(Asked->Pending(), 0);

    // A meter that never had a start date shows 2000-01-01, and storing keeps it.
    Form->LogStartDate = 0;
    page->LoadSettings();
    EXPECT_EQ(page->DatePickerStartTime->date(), QDate(2000, 1, 1));
    page->StoreSettings();
    // 36526 is 2000-01-01 counted in days from 1899-12-30, so storing puts the date on show in
    // place of the 0.
    EXPECT_EQ(Form->LogStartDate, 36526);
}

// Before any read the record grid has its ten columns and thirty rows (the heading row and 29
// empty ones), the record number and time under their headings, and the checker of the page walk
// finds nothing on the page.
TEST_F(Ferix600Window, DataLogGridBeforeAReadHasTenColumnsAndThirtyRows)
{
    Open(1, "643:2.20:L");
    Select(false, "Data Log");
    auto* page = qobject_cast<TFrameFR64_DataLog*>(Win()->PageFrame);
    ASSERT_TRUE(page);
    Cycle(2);
    QWidget* window = Win()->window();
    // The checker judges a page that has been laid out, so the window gets a real size, is shown
    // and is left to settle before the check.
    window->resize(1600, 1000);
    window->show();
    Settle();
    LayoutChecker checker(QStringLiteral("Ferix 643 Data Log before a read"), false);
    checker.Check(page->StringGridDataLog);
    EXPECT_TRUE(checker.Faults.isEmpty()) << checker.Faults.join('\n').toStdString();
    EXPECT_EQ(page->StringGridDataLog->horizontalHeader()->count(), 10);
    // The vertical header counts the 29 data rows; the heading row is the horizontal header, hence
    // the 1 added.
    EXPECT_EQ(page->StringGridDataLog->verticalHeader()->count() + 1, 30);
    EXPECT_EQ(page->Model->headerData(0, Qt::Horizontal).toString(), "Record Number");
    EXPECT_EQ(page->Model->headerData(1, Qt::Horizontal).toString(), "Time");
}

TEST_F(Ferix600Window, DataLogPageStartFieldAndClear)
{
    Open(1, "643:2.20:L");
    Select(false, "Data Log");
    auto* page = qobject_cast<TFrameFR64_DataLog*>(Win()->PageFrame);
    ASSERT_TRUE(page);
    Cycle(2); // the status block
    // Fatal because the conversions below all count from this time.
    ASSERT_EQ(page->LabelFirstRecordTime->text(), "2024-03-05 10:30:00");
    EXPECT_EQ(page->LabelUsedRecords->text(), "1000");

    // From a record to its time and, one hour later at 5 minutes a record, back to record 13.
    Form->LoggingInterval = "5";
    page->ComboReadRecordsCount->setCurrentIndex(1);
    page->EditStartRecordNum->setText("7");
    // Switching the choice converts what was typed: record 7 lies six intervals after the first,
    // so 10:30 plus 30 minutes gives 11:00.
    page->ComboReadRecordsCount->setCurrentIndex(3);
    EXPECT_TRUE(page->EditStartRecordNum->isHidden());
    EXPECT_EQ(QDateTime(page->DatePickerStartTime->date(), page->TimePickerStartTime->time()),
        QDateTime(QDate(2024, 3, 5), QTime(11, 0)));
    page->TimePickerStartTime->setTime(QTime(11, 30));
    page->ComboReadRecordsCount->setCurrentIndex(1);
    EXPECT_FALSE(page->EditStartRecordNum->isHidden());
    // 11:30 is 60 minutes after the first record; 60 / 5 is 12 intervals, and counting from 1
    // makes that record 13.
    EXPECT_EQ(page->EditStartRecordNum->text(), "13");

    // Clear Data Log after the password gate and "Confirm".
    Form->PasswordAccepted = true;
    Asked->Answer(PromptAnswer::Yes);
    page->ButtonClearDataLog->click();
    Drain();
    EXPECT_EQ(Log->Last, 0);
    // The page learns of the cleared log from its next status read, so the label is checked after
    // two more turns.
    Cycle(2);
    EXPECT_EQ(page->LabelUsedRecords->text(), "0");
}

} // namespace
