/*
 * Drives the settings pages in a real window against a simulated meter: a tree node is selected,
 * widgets are edited, a button is clicked, and the simulator's registers and the refreshed page
 * are compared with what was typed. The fixtures build on one another; the page-specific ones open
 * the General page first and move on from there. Form holds the command queue, Sim the registers
 * and Asked the scripted dialogs. Answers must be scripted before the click that raises the
 * question, and a queue must be examined before Drain() lets its requests run.
 */
#include "Ombrel850WindowFixture.h"

#include "frmDeviceSettingsPage.h"
#include "frmOmb850_AlarmSettings.h"
#include "frmOmb850_BaseSetting.h"
#include "frmOmb850_ChangePassword.h"
#include "frmOmb850_NetModuleSettings.h"
#include "frmOmb850_UserAndCTSettings.h"

#include <functional>
#include <tuple>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Base of the page fixtures below. Open() builds a window for a given model and firmware and
// leaves it on the General page; a test may call it repeatedly, so page pointers from an earlier
// call must not be kept.
class Ombrel850GeneralPage : public Ombrel850Window {
protected:
    // `meter` changes the simulated meter before the first read.
    void Open(int model, const char* firmware, bool network = false,
        const std::function<void(TOmbrel850Profile&)>& meter = {})
    {
        // Indexed by model without a check, so model must be 0 to 3. Models 0 and 1 share "HC";
        // the character passed after it is '2' for model 1 and '1' for the others.
        static const char* const Letters[4] = { "HC", "HC", "HS", "HS" };
        Connection.Network = network;
        CreateWindowed(model, Letters[model], model == 1 ? '2' : '1', firmware);
        // The changed profile is loaded into the simulator before Start(), so the first reading
        // already sees it. An empty function leaves the fixture's default meter as it is.
        if (meter) {
            meter(Meter);
            LoadMeter();
        }
        Start();
        Win()->PageControlIndex->setCurrentIndex(1);
        Select(Win()->TreeViewSettings, "Power Meter > General");
        Drain();
        // A failed ASSERT returns from Open() alone; the calling test carries on after it.
        ASSERT_EQ(PageClass(), "TFrameOmb850_BaseSetting");
    }
    // Looked up on each call because selecting a node changes PageFrame; null when the current
    // page is of another class.
    TFrameOmb850_BaseSetting* Page() const { return dynamic_cast<TFrameOmb850_BaseSetting*>(Win()->PageFrame); }
    // isVisibleTo() tells whether the widget would show if the page did, so the window need not be
    // on screen, and a hidden parent group counts as hidden. A null widget counts as not shown.
    bool Shown(QWidget* w) const { return w && w->isVisibleTo(Win()->PageFrame); }
    bool Shown(const char* name) const { return Shown(Win()->PageFrame->findChild<QWidget*>(QLatin1String(name))); }
    void Password(const QString& typed)
    {
        // The handler runs later, when the dialog opens, so it must be registered before the click
        // and keeps its own copy of the text.
        Asked->OnDialog([typed](QDialog& dialog) {
            dialog.findChild<QLineEdit*>(QStringLiteral("EditPasswordInput"))->setText(typed);
            dialog.accept();
        });
    }
    // The change-password dialog, filled in and confirmed.
    // With `told`, the dialog's message is answered.
    void ChangePassword(const QString& old, const QString& typed, const QString& repeat, bool told = false)
    {
        // OK is clicked instead of calling accept(), so whatever hangs on the button runs as it
        // would for a user. The texts are captured by value because the handler outlives this
        // statement.
        Asked->OnDialog([=](QDialog& dialog) {
            dialog.findChild<QLineEdit*>(QStringLiteral("EditOldPassword"))->setText(old);
            dialog.findChild<QLineEdit*>(QStringLiteral("EditNewPassword"))->setText(typed);
            dialog.findChild<QLineEdit*>(QStringLiteral("EditRepeatPassword"))->setText(repeat);
            dialog.findChild<QPushButton*>(QStringLiteral("ButtonOK"))->click();
        });
        // The answer is queued ahead of the click because the message comes up while the click is
        // still being handled.
        if (told)
            Asked->Answer(PromptAnswer::Ok);
        Page()->ButtonChangePassword->click();
    }
};

// Expected visibility of the rows that depend on firmware as well as model. The test derives the
// remaining expectations from Model, except the DI counters box, which needs Seals too.
struct RowsCase {
    int Model;
    const char* Firmware;
    bool Seals;
    bool NetModuleType;
};

TEST_F(Ombrel850GeneralPage, RowsFollowModelAndFirmware)
{
    // For model 1 the two firmware rows differ: 2.05 has neither seals nor module type, 2.60 has
    // both. Model 0 at 2.10 has seals only.
    const RowsCase cases[] = {
        { 1, "2.05", false, false },
        { 0, "2.10", true, false },
        { 1, "2.60", true, true },
        { 2, "1.10", true, true },
    };
    for (const RowsCase& c : cases) {
        SCOPED_TRACE(c.Firmware);
        Open(c.Model, c.Firmware);
        TFrameOmb850_BaseSetting* page = Page();
        EXPECT_EQ(Shown(page->GroupSeals), c.Seals);
        EXPECT_EQ(Shown(page->ComboNetModuleType), c.NetModuleType);
        // Models 0 and 1 share the shorter lists and the single address; model 2 stands for the
        // other layout.
        const bool model01 = c.Model <= 1;
        EXPECT_EQ(page->ComboDevBaud1->itemText(page->ComboDevBaud1->count() - 1), model01 ? "38400" : "115200");
        EXPECT_EQ(page->ComboDOPulseUser[0]->count(), model01 ? 29 : 31);
        EXPECT_EQ(Shown(page->ComboDOPulseUser[2]), !model01);
        EXPECT_EQ(Shown(page->EditDevAddr2), !model01);
        EXPECT_EQ(Shown(page->UpDownDevAddr2), !model01);
        EXPECT_EQ(page->DI_Syn_Sourse->count(), model01 ? 8 : 18);
        // Shown for 2.10 and 2.60 only: 2.05 fails on the seals and model 2 on the model.
        EXPECT_EQ(Shown(page->CheckDICounters), model01 && c.Seals);
        EXPECT_EQ(Shown(page->CheckDeviceClock), !model01);
        EXPECT_EQ(page->EditEnergyPulseConst->toolTip(), model01 ? "Range: 500~20000" : "Range: 1~60000");
        // On a serial line the meter's password is on the page, masked.
        EXPECT_TRUE(Shown(page->EditPassword));
        EXPECT_FALSE(Shown(page->ButtonChangePassword));
        EXPECT_EQ(page->EditPassword->text(), "0000");
        EXPECT_EQ(page->EditPassword->echoMode(), QLineEdit::Password);
        // 5 is also the address under which these tests look registers up in the simulator.
        EXPECT_EQ(page->EditDevAddr->text(), "5");
        EXPECT_EQ(page->ComboDevBaud1->currentText(), "9600");
    }
}

// Each up-down of the page steps its edit and goes round at the ends of its range; the sub-interval's
// is usable with the rolling window demand only, as its edit is.
TEST_F(Ombrel850GeneralPage, UpDownsGoRoundAtTheEndsOfTheirRanges)
{
    Open(2, "3.10");
    TFrameOmb850_BaseSetting* page = Page();
    // Index 1 is the rolling window demand. Without it the sub-interval buttons are disabled and
    // would ignore the clicks below.
    page->ComboDemandAlgorithmic->setCurrentIndex(1);
    const struct {
        const char* Edit;
        const char* UpDown;
        int Min;
        int Max;
    } rows[] = { { "EditDevAddr", "UpDownDevAddr", 1, 247 }, { "EditDevAddr2", "UpDownDevAddr2", 1, 247 },
        { "EditDemandCycle", "UpDownDemandCycle", 1, 30 }, { "EditDemandSubCycle", "UpDownDemandSubCycle", 1, 30 },
        { "ECycleStartTime", "UpDownCycleStartTime", 1, 60 }, { "ECycleShowTime", "UpDownCycleShowTime", 5, 100 },
        { "EditBackLightTime", "UpDownBackLightTime", 0, 60 } };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.UpDown);
        auto* edit = page->findChild<QLineEdit*>(QLatin1String(row.Edit));
        // The two buttons of an up-down are found by its name plus "Up" or "Down", for example
        // UpDownDevAddrUp.
        auto* up = page->findChild<QToolButton*>(QLatin1String(row.UpDown) + "Up");
        auto* down = page->findChild<QToolButton*>(QLatin1String(row.UpDown) + "Down");
        ASSERT_TRUE(edit && up && down);
        EXPECT_TRUE(Shown(up));
        // Starting at the top covers both wraps in three clicks: for the device address 247 goes
        // up to 1, down to 247, then down to 246 as an ordinary step.
        edit->setText(QString::number(row.Max));
        QTest::mouseClick(up, Qt::LeftButton);
        EXPECT_EQ(edit->text(), QString::number(row.Min));
        QTest::mouseClick(down, Qt::LeftButton);
        EXPECT_EQ(edit->text(), QString::number(row.Max));
        QTest::mouseClick(down, Qt::LeftButton);
        EXPECT_EQ(edit->text(), QString::number(row.Max - 1));
    }
    EXPECT_TRUE(page->UpDownDemandSubCycle->isEnabled());
    page->ComboDemandAlgorithmic->setCurrentIndex(2);
    EXPECT_FALSE(page->UpDownDemandSubCycle->isEnabled());
    EXPECT_FALSE(page->EditDemandSubCycle->isEnabled());
    // When LOGRIFT_SHOT names a file, a picture of the page is saved there; unset or empty,
    // nothing is written.
    if (const QByteArray path = qgetenv("LOGRIFT_SHOT"); !path.isEmpty())
        page->grab().save(QString::fromLocal8Bit(path));
}

TEST_F(Ombrel850GeneralPage, UpdateDeviceSendsWhatWasTypedAndReadsItBack)
{
    // One model from each layout, so the same edits are sent and read back through both. DO pulse
    // index 25 below exists in both lists, which have 29 and 31 entries.
    for (const auto& [model, firmware] : { std::pair { 0, "2.20" }, std::pair { 2, "1.10" } }) {
        SCOPED_TRACE(model);
        Open(model, firmware);
        TFrameOmb850_BaseSetting* page = Page();
        page->EditRatingU->setText("230");
        page->EditBackLightTime->setText("9");
        page->ComboDemandAlgorithmic->setCurrentIndex(1);
        EXPECT_TRUE(page->EditDemandSubCycle->isEnabled());
        page->EditDemandSubCycle->setText("3");
        page->ComboDOPulseUser[1]->setCurrentIndex(25);
        page->CheckRORelated->setChecked(true);

        // Declining comes first: nothing may be queued and the typed values must not enter
        // GeneralSettings. The edits stay in the widgets, so the Yes that follows sends these same
        // values.
        Asked->Answer(PromptAnswer::No);
        page->ButtonSetBaseSettings->click();
        EXPECT_TRUE(Form->CommandQueue.isEmpty());
        EXPECT_NE(Form->GeneralSettings.RatingU, "230") << "No keeps the fields";

        Asked->Answer(PromptAnswer::Yes);
        page->ButtonSetBaseSettings->click();
        Drain();
        EXPECT_EQ(Form->ErrorCount, 0);
        EXPECT_EQ(Sim.Holding(5, 0x0887), 230);
        EXPECT_EQ(Sim.Holding(5, 0x0831), 9);
        // The shift binds tighter than the &, so this takes bit 5 of the word alone; its other
        // bits are not compared.
        EXPECT_EQ(Sim.Holding(5, 0x08AF) >> 5 & 1, 1) << "RO Related";
        // The read-backs refresh the page from what the meter holds.
        page->EditRatingU->setText("1");
        // The register gets 240 while the edit says 1 and the last write was 230, so only a
        // read-back can make the edit show 240.
        Sim.SetHolding(5, 0x0887, { 240 });
        // Function 03 reads one register (00,01) at 0x0887, the rated voltage.
        Form->QueueRequests({ "01,03,08,87,00,01" });
        Drain();
        EXPECT_EQ(page->EditRatingU->text(), "240");
        EXPECT_EQ(page->ComboDOPulseUser[1]->currentIndex(), 25);
        EXPECT_TRUE(page->CheckRORelated->isChecked());
        // Two registers are delivered where the page's read is for one. If the page took the first
        // word regardless, the edit would show 250.
        Form->DeliverRegisters(0x0887, { 250, 0 });
        EXPECT_EQ(page->EditRatingU->text(), "240") << "another count leaves the page alone";
        page->ComboDemandAlgorithmic->setCurrentIndex(3);
        EXPECT_FALSE(page->EditDemandSubCycle->isEnabled());
    }
}

// A rate the meter holds that the list lacks is shown as it is, with no item chosen, and the
// untouched page's Update sends it back as it came.
TEST_F(Ombrel850GeneralPage, ABaudRateNotInTheListGoesBackAsItCame)
{
    // The list of models 0 and 1 ends at 38400, so 57600 has no item to select.
    Open(0, "2.20", false, [](TOmbrel850Profile& m) { m.Baudrate = 57600; });
    TFrameOmb850_BaseSetting* page = Page();
    EXPECT_EQ(page->ComboDevBaud1->currentIndex(), -1);
    EXPECT_EQ(page->ComboDevBaud1->placeholderText(), "57600");
    // Leftover requests are dropped so that the count below concerns this click alone.
    Form->CommandQueue.clear();
    Asked->Answer(PromptAnswer::Yes);
    page->ButtonSetBaseSettings->click();
    for (const AskedQuestion& q : Asked->Asked())
        EXPECT_NE(q.Caption, "Error") << q.Text.toStdString();
    // 57600 is 0xE100, so the unchanged rate shows up as the bytes E1,00 in one queued command.
    // The queue is inspected without Drain(), which would send it off.
    EXPECT_EQ(Form->CommandQueue.filter(QStringLiteral(",E1,00")).size(), 1)
        << Form->CommandQueue.join(' ').toStdString();
}

// What a person types outside a field's domain is refused by the field's caption, and nothing of
// the page reaches the meter: a fraction in a whole-number field is never rounded.
TEST_F(Ombrel850GeneralPage, ATypedValueOutsideItsFieldIsRefusedByItsCaptionAndNothingIsSent)
{
    Open(2, "1.10");
    TFrameOmb850_BaseSetting* page = Page();
    // Each case breaks a different check: 12.7 is not whole, 65536 is one past what a 16-bit
    // register holds, and -1 lies below the field's minimum of 5.
    const std::tuple<QLineEdit*, const char*, const char*> cases[] = {
        { page->EditEnergyPulseConst, "12.7", "Energy Pulse Const: '12.7' is not a whole number" },
        { page->EditRatingU, "65536", "Rated Voltage: '65536' is out of range (0~65535)" },
        { page->ECycleShowTime, "-1", "Auto-cycle Show Time: '-1' is out of range (5~100)" },
    };
    for (const auto& [edit, typed, message] : cases) {
        SCOPED_TRACE(typed);
        // Kept to restore the field at the end of the round; otherwise the next case would have
        // two bad fields and the error might name the wrong one.
        const QString before = edit->text();
        Form->CommandQueue.clear();
        Sim.ClearLog();
        edit->setText(QLatin1String(typed));
        Asked->ClearAsked();
        // Yes answers the confirmation and Ok closes the error box, which is why the error is the
        // last question recorded.
        Asked->Answer(PromptAnswer::Yes).Answer(PromptAnswer::Ok);
        page->ButtonSetBaseSettings->click();
        ASSERT_FALSE(Asked->Asked().isEmpty());
        EXPECT_EQ(Asked->Asked().last().Caption, "Error");
        EXPECT_EQ(Asked->Asked().last().Text, message);
        EXPECT_TRUE(Form->CommandQueue.isEmpty());
        // Drain() gives anything queued the chance to go out, so an empty list of writes means
        // more than an empty queue.
        Drain();
        // Requests are logged as comma-separated hex bytes, so characters 3 and 4 are the second
        // byte, the function code; 10 is the Modbus write of several registers. The log was
        // cleared above and holds this round only.
        for (const QString& sent : Sim.RequestLog())
            EXPECT_NE(sent.mid(3, 2), "10") << "a write reached the meter: " << sent.toStdString();
        edit->setText(before);
    }
}

TEST_F(Ombrel850GeneralPage, ChangePasswordOverTheNetwork)
{
    // The meter holds the number 42, which the program keeps as the four-digit text "0042"; that
    // is why "42" fails as the old password below.
    Open(2, "1.10", true, [](TOmbrel850Profile& m) { m.Password = 42; });
    TFrameOmb850_BaseSetting* page = Page();
    EXPECT_FALSE(Shown(page->EditPassword));
    EXPECT_TRUE(Shown(page->ButtonChangePassword));
    EXPECT_EQ(Form->DevicePassword, "0042");

    // Leading zeros belong to the password; -1 is no password; the two new entries must agree.
    ChangePassword("42", "7", "7", true);
    ChangePassword("0042", "-1", "-1", true);
    ChangePassword("0042", "7", "8", true);
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
    const QList<AskedQuestion>& asked = Asked->Asked();
    // The last six entries are read as three pairs, one per attempt, with the message second. With
    // exactly six entries the messages are at indexes 1, 3 and 5.
    ASSERT_GE(asked.size(), 6);
    EXPECT_EQ(asked[asked.size() - 5].Text, "Old password is incorrect");
    EXPECT_EQ(asked[asked.size() - 3].Caption, "Error");
    EXPECT_EQ(asked.last().Text, "The new password entered twice is inconsistent");

    // An address change waiting for its acknowledgement keeps its address.
    Form->PendingDeviceAddress = 9;
    // Set to true beforehand, so that the false expected after the change proves it was reset.
    Form->PasswordAccepted = true;
    ChangePassword("0042", "0777", "0777");
    // The write puts one register at 0x0805 with the bytes 03,09, which is 3 * 256 + 9 = 777:
    // "0777" is read as decimal, not as octal. The second request reads 15 registers from 0x0800,
    // which include 0x0805.
    EXPECT_EQ(Form->CommandQueue, QStringList({ "01,10,08,05,00,01,02,03,09", "01,03,08,00,00,0F" }));
    EXPECT_FALSE(Form->PasswordAccepted) << "the next write asks again";
    EXPECT_EQ(Form->PendingDeviceAddress, 9);
    Drain();
    EXPECT_EQ(Sim.Holding(5, 0x0805), 777);
    EXPECT_EQ(Form->DevicePassword, "0777");
    // The answer to the password write must not be taken for the answer to the address change: 9
    // stays pending and the meter is still spoken to at 5.
    EXPECT_EQ(Form->DeviceAddress, 5);

    // Update Device asks for the new password and writes back the meter's own.
    Password("0777");
    Asked->Answer(PromptAnswer::Yes);
    page->ButtonSetBaseSettings->click();
    // Updating the page writes the password register as well. It must carry the new 777, or the
    // update would undo the change.
    EXPECT_TRUE(Form->CommandQueue.contains("01,10,08,05,00,01,02,03,09"));
}

} // namespace

namespace {

// Reaches the User and CT page by way of the General page, so Open() and its meter hook are reused
// unchanged. After OpenUsers() the page is fetched with Users().
class Ombrel850UserPage : public Ombrel850GeneralPage {
protected:
    void OpenUsers(int model, const char* firmware, const std::function<void(TOmbrel850Profile&)>& meter = {})
    {
        Open(model, firmware, false, meter);
        Select(Win()->TreeViewSettings, "Power Meter > User and CT");
        Drain();
        ASSERT_EQ(PageClass(), "TFrameOmb850_UserAndCTSettings");
    }
    TFrameOmb850_UserAndCTSettings* Users() const
    {
        return dynamic_cast<TFrameOmb850_UserAndCTSettings*>(Win()->PageFrame);
    }
    // Copies the whole list in order, so one comparison checks number, text and order of the
    // items; an empty combo gives an empty list.
    static QStringList Items(QComboBox* combo)
    {
        QStringList items;
        for (int k = 0; k < combo->count(); ++k)
            items += combo->itemText(k);
        return items;
    }
};

TEST_F(Ombrel850UserPage, CtTypeListsFollowTheMeter)
{
    // The meter's CT code chooses the list: 120 and 80 each have their own pair, while 7 matches
    // neither and leaves the visible combo empty. In the last two rows the group is hidden, by
    // firmware 1.00 and by model 1.
    const std::tuple<int, const char*, std::uint16_t, QStringList, bool> cases[] = {
        { 2, "1.10", 120, { "333mV", "RCT" }, true },
        { 2, "1.10", 80, { "80mA", "100mA" }, true },
        { 2, "1.10", 7, {}, true },
        { 2, "1.00", 120, {}, false },
        { 1, "2.60", 120, {}, false },
    };
    for (const auto& [model, firmware, code, items, shown] : cases) {
        SCOPED_TRACE(std::to_string(code) + " " + firmware);
        OpenUsers(model, firmware, [code](TOmbrel850Profile& m) { m.CtType = code; });
        TFrameOmb850_UserAndCTSettings* page = Users();
        EXPECT_EQ(Shown(page->GroupCTType), shown);
        if (!shown)
            continue;
        EXPECT_EQ(Items(page->ComboCTType), items);
        Asked->Answer(PromptAnswer::Yes);
        page->ButtonSetUserSettings->click();
        // The read-back of 0x080D is queued only along with a write of it, so its presence stands
        // for that write. Code 7 must cause neither.
        EXPECT_EQ(Form->CommandQueue.contains(QStringLiteral("01,03,08,0D,00,01")), !items.isEmpty())
            << "no CT type is written without one";
        Drain();
        // The meter ends with the code it started with in each visible case: 120 and 80 return
        // unchanged, and 7 is not overwritten.
        EXPECT_EQ(Sim.Holding(5, 0x080D), code);
    }
}

TEST_F(Ombrel850UserPage, NamesChannelsAndRestore)
{
    OpenUsers(2, "1.10");
    TFrameOmb850_UserAndCTSettings* page = Users();
    EXPECT_EQ(page->EditUserName[0]->text(), "Shop");
    EXPECT_EQ(page->ComboUserCh[1]->currentText(), "301/201") << "channel code 19";
    EXPECT_EQ(page->EditChCCT[17]->text(), "100");

    // Only letters and digits reach a name, six at most.
    page->EditUserName[3]->clear();
    QTest::keyClicks(page->EditUserName[3], "a b-c_d12345");
    EXPECT_EQ(page->EditUserName[3]->text(), "abcd12");
    page->ComboUserCh[3]->setCurrentIndex(20);
    EXPECT_EQ(page->ComboUserCh[3]->currentText(), "302/202");
    page->CheckEnableUser[3]->setChecked(true);
    page->RadioGroup3PhaseWiring->SetItemIndex(2);
    page->EditChCCT[4]->setText("250");
    Asked->Answer(PromptAnswer::Yes);
    page->ButtonSetUserSettings->click();
    Drain();
    EXPECT_EQ(Form->ErrorCount, 0);
    // The CT ratings take one register per channel from 0x0889, so array index 4 is at 0x0889 + 4.
    EXPECT_EQ(Sim.Holding(5, 0x0889 + 4), 250);
    // A user takes four registers, so the user at index 3 is 12 past the first channel word. The
    // low byte 0x14 is 20, the index chosen above; the high byte 01 goes with the ticked enable
    // box.
    EXPECT_EQ(Sim.Holding(5, 0x0842 + 12), 0x0114);
    // The combo offers the pair 302/202; with the wiring selected above the list names the channel
    // CH202.
    EXPECT_TRUE(Form->UserList.contains("abcd12 (CH202)")) << "the reading pages' list, wiring 2LN";

    // A partial user block leaves the page alone; restore shows the defaults once they are read back.
    page->EditUserName[0]->setText("Edited");
    // Were these 40 zeros applied, the name would turn blank. "Edited" differs from both the old
    // name and the blank default, so it shows that neither a partial block nor an early reset
    // touched the page.
    Form->DeliverRegisters(0x083F, QList<std::uint16_t>(40, 0));
    EXPECT_EQ(page->EditUserName[0]->text(), "Edited");
    Asked->Answer(PromptAnswer::No);
    page->ButtonResetInitiallization->click();
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
    Asked->Answer(PromptAnswer::Yes);
    page->ButtonResetInitiallization->click();
    EXPECT_EQ(Asked->Asked().last().Text, "Are you sure you want to restore User and CT Settings to factory defaults?");
    EXPECT_EQ(page->EditUserName[0]->text(), "Edited") << "not before the read-backs";
    Drain();
    EXPECT_EQ(page->EditUserName[0]->text(), "");
    EXPECT_EQ(page->EditChCCT[4]->text(), "5");
    EXPECT_EQ(page->ComboUserCh[3]->currentText(), "None");
}

} // namespace

namespace {

class Ombrel850AlarmAndNetPages : public Ombrel850GeneralPage {
protected:
    // Opens the General page, moves to the node and returns the page as PageT. An ASSERT cannot be
    // used in a function that returns a value, so a wrong page is reported by EXPECT and comes
    // back as null; callers check it before use.
    template <class PageT> PageT* OpenPage(int model, const char* firmware, const char* node, bool network = false)
    {
        Open(model, firmware, network);
        Select(Win()->TreeViewSettings, QStringLiteral("Power Meter > ") + node);
        Drain();
        auto* page = dynamic_cast<PageT*>(Win()->PageFrame);
        EXPECT_TRUE(page) << PageClass().toStdString();
        return page;
    }
};

TEST_F(Ombrel850AlarmAndNetPages, AlarmChannelsShowEditSendAndReadBack)
{
    auto* page = OpenPage<TFrameOmb850_AlarmSettings>(2, "1.10", "Alarm");
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->CheckEnabledAlarm->isChecked());
    EXPECT_EQ(page->ComboAlarmOutputRO[0]->count(), 3) << "None, RO1, RO2 on model 2";
    EXPECT_EQ(page->ComboAlarmVar[0]->currentIndex(), 0);
    EXPECT_EQ(page->ComboAlarmVarDataType[0]->count(), 29);
    EXPECT_EQ(page->ComboAlarmVarDataType[0]->currentText(), Form->AlarmSettings.AlarmVarDataType[0]);
    EXPECT_EQ(page->EditAlarmTarget[0]->text(), "110 %");
    EXPECT_EQ(page->ComboAlarmCondition[1]->currentIndex(), -1);

    // Channel 3: Watt Total (Pred.) of the incoming demand, "<", -5 %, 100 ms, RO2.
    page->CheckEnabledAlarmCh[2]->setChecked(true);
    page->ComboAlarmVar[2]->setCurrentIndex(2);
    // setCurrentIndex() does not emit activated(), which Qt sends only for a user's choice. It is
    // emitted by hand so that the parameter list is rebuilt for the new category.
    emit page->ComboAlarmVar[2]->activated(2);
    EXPECT_EQ(page->ComboAlarmVarDataType[2]->count(), 30);
    EXPECT_EQ(page->ComboAlarmVarDataType[2]->currentIndex(), -1) << "another category: no parameter yet";
    page->ComboAlarmVarDataType[2]->setCurrentText("Watt Total (Pred.)");
    page->ComboAlarmCondition[2]->setCurrentIndex(2);
    page->EditAlarmTarget[2]->setText("-5 %");
    page->EditAlarmDelay[2]->setText("100");
    page->ComboAlarmOutputRO[2]->setCurrentIndex(2);
    Asked->Answer(PromptAnswer::Yes);
    page->ButtonSetAlarmSettings->click();
    Drain();
    EXPECT_EQ(Form->ErrorCount, 0);
    // Five registers per channel from 0x105B put the third at 0x1065. The words are parameter 144,
    // condition 3 (list index 2 plus one, as 0 means no choice), -5 as 0xFFFB in two's complement,
    // delay 100 and output 2.
    EXPECT_EQ(Sim.Words(5, SimBank::Holding, 0x1065, 5), QVector<std::uint16_t>({ 144, 3, 0xFFFB, 100, 2 }));
    // One bit per channel: 0x0005 is bits 0 and 2, the first channel that was already on and the
    // third just ticked.
    EXPECT_EQ(Sim.Holding(5, 0x082C), 0x0005);
    EXPECT_EQ(page->EditAlarmTarget[2]->text(), "-5 %") << "read back";

    // An enabled channel without a condition is refused in an error box, nothing queued.
    page->CheckEnabledAlarmCh[1]->setChecked(true);
    Asked->Answer(PromptAnswer::Yes).Answer(PromptAnswer::Ok);
    page->ButtonSetAlarmSettings->click();
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
    EXPECT_EQ(Asked->Asked().last().Caption, "Error");
    EXPECT_EQ(Asked->Asked().last().Text, "Alarm #2 Setting: no item is selected");
}

// A channel the meter keeps on with its condition at 0 (no choice) and an output past the relays
// goes back from the untouched page as the meter holds it; a channel the user switches on must
// have a condition chosen.
TEST_F(Ombrel850AlarmAndNetPages, AChannelTheMeterKeepsOnGoesBackAsItHoldsIt)
{
    auto* page = OpenPage<TFrameOmb850_AlarmSettings>(2, "1.10", "Alarm");
    ASSERT_TRUE(page);
    // Bit 1 switches the second channel on; the other switches keep their state.
    const std::uint16_t switches = Sim.Holding(5, 0x082C) | 0x0002;
    const QVector<std::uint16_t> channel1 = Sim.Words(5, SimBank::Holding, 0x105B, 5);
    // A copy of the first channel with condition 0 and output 7. The output list on model 2 has
    // three entries, so 7 cannot be an index in it.
    const QVector<std::uint16_t> held { channel1[0], 0, channel1[2], channel1[3], 7 };
    Sim.SetHolding(5, 0x082C, switches);
    Sim.SetHolding(5, 0x1060, held);
    // The first request covers 0x082C. The second reads 0x32 = 50 registers, ten channels of five.
    Form->CommandQueue += QStringList { "01,03,08,2B,00,02", "01,03,10,5B,00,32" };
    Drain();
    EXPECT_TRUE(page->CheckEnabledAlarmCh[1]->isChecked());
    EXPECT_EQ(page->ComboAlarmCondition[1]->currentIndex(), -1);
    EXPECT_EQ(page->ComboAlarmOutputRO[1]->currentIndex(), -1);
    EXPECT_EQ(page->ComboAlarmOutputRO[1]->placeholderText(), "7");
    Asked->Answer(PromptAnswer::Yes);
    page->ButtonSetAlarmSettings->click();
    Drain();
    // A single question means that only the confirmation came up, with no error box after it.
    EXPECT_EQ(Asked->Asked().size(), 1) << Asked->Asked().last().Text.toStdString();
    EXPECT_EQ(Sim.Words(5, SimBank::Holding, 0x1060, 5), held);
    EXPECT_EQ(Sim.Holding(5, 0x082C), switches);

    // Ticked by hand here, not read from the meter, so the missing condition is no longer
    // tolerated.
    page->CheckEnabledAlarmCh[2]->setChecked(true);
    Asked->ClearAsked();
    Asked->Answer(PromptAnswer::Yes).Answer(PromptAnswer::Ok);
    page->ButtonSetAlarmSettings->click();
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
    EXPECT_EQ(Asked->Asked().last().Text, "Alarm #3 Setting: no item is selected");
}

TEST_F(Ombrel850AlarmAndNetPages, NetModuleLinesFollowModelFirmwareAndConnection)
{
    // The last four columns are the network connection and the expected Wi-Fi group, second
    // address and MAC caption. The network row stands last, so the request looked for there cannot
    // be left from an earlier row.
    const std::tuple<int, const char*, bool, bool, bool, bool> cases[] = {
        { 0, "2.20", false, false, false, false },
        { 1, "2.60", false, true, false, false },
        { 2, "1.10", false, true, true, false },
        { 2, "1.10", true, true, true, true },
    };
    for (const auto& [model, firmware, network, wifi, address2, mac] : cases) {
        SCOPED_TRACE(std::string(firmware) + (network ? " network" : ""));
        auto* page = OpenPage<TFrameOmb850_NetModuleSettings>(model, firmware, "Net Module", network);
        ASSERT_TRUE(page);
        EXPECT_EQ(Shown(page->GroupBoxWiFi), wifi);
        EXPECT_EQ(Shown(page->LabelIPAddr2), address2);
        EXPECT_EQ(Shown(page->LabelMACAddrCaption), mac);
        EXPECT_EQ(Sent.join(' ').contains("fe,03,f0,60", Qt::CaseInsensitive), network);
        if (mac) {
            EXPECT_EQ(page->LabelMACAddrCaption->text(), "00-1A-2B-3C-4D-5E");
        }
        // displayText() includes the blanks of the input mask, so each octet is padded to three
        // places.
        EXPECT_EQ(page->MaskEditIP->displayText(), "192.168.  1.  5");
        EXPECT_EQ(page->EditModbusPort->text(), "502");
    }
}

TEST_F(Ombrel850AlarmAndNetPages, NetModuleUpdateRestartAndRestore)
{
    auto* page = OpenPage<TFrameOmb850_NetModuleSettings>(0, "2.20", "Net Module");
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->MaskEditIP->isEnabled());
    page->MaskEditIP->setText("10.  0.  0.  9");
    // The field accepts 300 as three digits; the octet's range is checked only when Update is
    // clicked.
    page->MaskEditGateway->setText("10.0.0.300");
    Asked->Answer(PromptAnswer::Yes).Answer(PromptAnswer::Ok);
    page->ButtonUpdate->click();
    EXPECT_TRUE(Form->CommandQueue.isEmpty()) << "an octet of 300 is refused";
    EXPECT_EQ(Asked->Asked().last().Text, "Default Gateway: '300' is out of range (0~255)");

    page->MaskEditGateway->setText("10.0.0.1");
    // Two questions follow: Yes to the update, then No to restarting the module. The values are
    // written either way.
    Asked->Answer(PromptAnswer::Yes).Answer(PromptAnswer::No);
    page->ButtonUpdate->click();
    EXPECT_EQ(Asked->Asked().last().Text, "Are you sure you want to restart QEM-Net module?");
    Drain();
    EXPECT_EQ(
        Sim.Words(5, SimBank::Holding, 0x0103, 6), QVector<std::uint16_t>({ 0x0A00, 9, 0xFFFF, 0xFF00, 0x0A00, 1 }));
    // 0x00FF receives the module command: it stays 0 without a restart, and the tests find 1 after
    // a restart and 2 after a restore.
    EXPECT_EQ(Sim.Holding(5, 0x00FF), 0) << "No: no restart";
    EXPECT_EQ(page->MaskEditGateway->displayText(), " 10.  0.  0.  1") << "read back";

    // Automatic addressing locks the address field but not the port. The choice is never sent, so
    // the read-back after the restore has to clear it again.
    page->RadioAutoIP->setChecked(true);
    EXPECT_FALSE(page->MaskEditIP->isEnabled());
    EXPECT_TRUE(page->EditModbusPort->isEnabled());
    Asked->Answer(PromptAnswer::Yes);
    page->ButtonResetInitiallization->click();
    EXPECT_EQ(Asked->Asked().last().Text,
        "Are you sure you want to restart QEM-Net module and restore all Net Module Settings to factory defaults?");
    Drain();
    EXPECT_EQ(Sim.Holding(5, 0x00FF), 2);
    EXPECT_FALSE(page->RadioAutoIP->isChecked()) << "the read-back shows the meter's mode";
}

TEST_F(Ombrel850AlarmAndNetPages, NetModule2ByModel)
{
    auto* page = OpenPage<TFrameOmb850_NetModuleSettings2>(2, "1.10", "Net Module 2");
    ASSERT_TRUE(page);
    EXPECT_FALSE(Shown(page->GroupMail));
    EXPECT_FALSE(Shown(page->ComboLanguage));
    EXPECT_EQ(page->EditDeviceDescription->text(), "Meter room");
    // The edit takes 40 characters, the meter 30: more is refused by the field's caption.
    page->EditDeviceDescription->setText(QString(40, 'x'));
    Asked->Answer(PromptAnswer::Yes).Answer(PromptAnswer::Ok);
    page->ButtonUpdate->click();
    Drain();
    EXPECT_EQ(Asked->Asked().last().Text, "Device Description: the text has 40 characters; the meter takes at most 30");
    page->EditDeviceDescription->setText(QString(30, 'x'));
    Asked->Answer(PromptAnswer::Yes);
    page->ButtonUpdate->click();
    Drain();
    EXPECT_EQ(page->EditDeviceDescription->text(), QString(30, 'x')) << "read back from the meter";

    // Opening another model replaces the page, so the pointer is assigned anew and checked again
    // before use.
    page = OpenPage<TFrameOmb850_NetModuleSettings2>(0, "2.10", "Net Module 2");
    ASSERT_TRUE(page);
    EXPECT_TRUE(Shown(page->GroupMail));
    EXPECT_FALSE(Shown(page->CheckMail[7])) << "TOU Current Month";
    EXPECT_EQ(page->EditSMTPUserPassword->toolTip(), "At most 12 chars (ASCII)");
    EXPECT_EQ(page->EditPassword->echoMode(), QLineEdit::Password);
    page->ComboLanguage->setCurrentIndex(1);
    page->EditMailInterval->setText("60");
    page->CheckMail[1]->setChecked(true);
    // The first Yes confirms the update and the second the restart, which the value 1 in 0x00FF
    // then confirms.
    Asked->Answer(PromptAnswer::Yes).Answer(PromptAnswer::Yes);
    page->ButtonUpdate->click();
    Drain();
    EXPECT_EQ(Sim.Holding(5, 0x00FF), 1) << "restarted";
    EXPECT_EQ(Sim.Holding(5, 0x029F), 0x4000);
    EXPECT_EQ(page->ComboLanguage->currentIndex(), 1);
    EXPECT_EQ(page->EditMailInterval->text(), "60");
}

// The headings of the user grid and the relay grid sit right above their first row, whatever room
// the group is given beside a taller neighbour; the room left over stays below the rows.
class Ombrel850GridHeadings : public Ombrel850Window { };

TEST_F(Ombrel850GridHeadings, SitRightAboveTheirFirstRow)
{
    // Path is the tree node, Group and FirstRow are object names, and Heading is the label's full
    // text, line break included.
    struct Case {
        const char* Path;
        const char* Group;
        const char* Heading;
        const char* FirstRow;
    };
    for (const Case& c : { Case { "Power Meter > User and CT", "GroupUsers", "User\nName", "EditUserName1" },
             Case { "Power Meter > DI, RO and Event", "GroupRO", "RO Type", "ComboBoRO1Type" },
             Case { "Power Meter > DI, RO and Event", "GroupEventAlarm", "Enable", "CheckEnabledEventAlarmCh1" } }) {
        SCOPED_TRACE(c.Path);
        OpenPage(1, QLatin1String(c.Path), true);
        QWidget* window = Win()->window();
        // The layout must really run for positions to mean anything, so the window is made large,
        // shown and given its events before measuring.
        window->resize(1600, 1000);
        window->show();
        QCoreApplication::processEvents();
        auto* group = Win()->PageFrame->findChild<QWidget*>(QLatin1String(c.Group));
        ASSERT_TRUE(group);
        QLabel* heading = nullptr;
        for (QLabel* label : group->findChildren<QLabel*>())
            if (label->text() == QLatin1String(c.Heading))
                heading = label;
        auto* first = group->findChild<QWidget*>(QLatin1String(c.FirstRow));
        ASSERT_TRUE(heading && first);
        const int lines = int(heading->text().count('\n')) + 1;
        // The height of the text itself, not of the label, which a layout may stretch:
        // "User\nName" has one line break, so two line spacings.
        const int need = lines * heading->fontMetrics().lineSpacing();
        // Distance from the end of the heading's text to the top of the first row, both in the
        // group's coordinates. With the heading at 20, two lines of 15 and the row at 60 it is 60
        // - 50 = 10, within the 16 allowed; a label stretched to 200 would give 170.
        const int gap = first->mapTo(group, QPoint()).y() - heading->mapTo(group, QPoint(0, need)).y();
        EXPECT_LE(gap, 16) << "heading " << heading->height() << " px tall for " << need;
        // Destroys the window before the next case builds its own; the group, heading and row
        // pointers are invalid from here on.
        Form.reset();
    }
}

} // namespace
