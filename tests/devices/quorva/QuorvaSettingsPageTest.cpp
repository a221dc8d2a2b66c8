// The classic General and Alarm settings pages and the change-password dialog, with the real window.

#include "QuorvaFormFixture.h"
#include "frmQC_Settings.h"
#include "frmQuorva.h"
#include "glbQuorvaReads.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <string>

namespace {

// Runs the tests with the real TFormQuorva window in place of the fixture's stub. A test opens the
// window, picks a settings page, works its widgets by object name and then drains the queue, so
// that the simulator takes the writes and the page shows what was read back.
class QuorvaSettingsPage : public QuorvaFormFixture {
protected:
    // Model 1 identifies as AA, the others as AB. The meter fields and the connection kind are set
    // before Create, since the password widgets depend on the kind of connection.
    void Open(int model, bool network = false)
    {
        Meter.ModelCode = model == 1 ? "AA" : "AB";
        Meter.Password = 12;
        Meter.Address = 5;
        Connection.Network = network;
        Create(model, 0, DeviceWindowClassOf<TFormQuorva>());
        // The window builds its page from a timer, which needs the event loop, so the wait comes
        // before the drain. The second round lets the window settle again after the replies of the
        // first.
        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(
                QTest::qWaitFor([this] { return Win() && Win()->PageFrame && !Win()->TimerOnShow->isActive(); }));
            Drain();
        }
    }
    // Looked up afresh on each call rather than kept. It is null while no window is open or when
    // the window is of another class.
    TFormQuorva* Win() const { return dynamic_cast<TFormQuorva*>(Form->DeviceWindow); }
    // Searches only the page shown now, so ShowSettings has to come first. A missing widget is
    // recorded as a failure and returned as null.
    template <class T> T* Find(const char* name) const
    {
        T* found = Win() && Win()->PageFrame ? Win()->PageFrame->findChild<T*>(QLatin1String(name)) : nullptr;
        EXPECT_TRUE(found) << name;
        return found;
    }
    // Item 0 of the tree is General and item 1 is Alarm. The drain afterwards answers the reads
    // queued for the page, so its edits hold the meter's values.
    void ShowSettings(int top)
    {
        Win()->PageControlIndex->setCurrentIndex(1);
        Win()->TreeViewSettings->setCurrentItem(Win()->TreeViewSettings->topLevelItem(top));
        Drain();
    }
};

TEST_F(QuorvaSettingsPage, GeneralPageShowsTheMeterAndSendsTheEdits)
{
    Open(1);
    ShowSettings(0);
    ASSERT_EQ(Win()->PageIndex, Quorva::pgGeneral);
    EXPECT_EQ(Find<QLineEdit>("EditPT1")->text(), "400");
    EXPECT_EQ(Find<QComboBox>("ComboBaudrate")->currentText(), "9600");
    EXPECT_EQ(Find<QLineEdit>("EditDemandWnd")->text(), "15");
    // isVisibleTo asks whether the widget would show if the page did, so the answer does not
    // depend on the window being on screen. Off a network the password is edited in place; on one
    // the button replaces it.
    EXPECT_TRUE(Find<QLineEdit>("EditPassword")->isVisibleTo(Win()->PageFrame));
    EXPECT_FALSE(Find<QPushButton>("ButtonChangePassword")->isVisibleTo(Win()->PageFrame));
    EXPECT_EQ(Find<QLineEdit>("EditPassword")->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(Find<QRadioButton>("GroupRO1Latch")->isChecked());

    Find<QLineEdit>("EditPT1")->setText("100000");
    Find<QLineEdit>("EditPulseWidth")->setText("1000");
    // The answer has to be lined up before the click, because the confirmation is asked while the
    // click is being handled.
    Asked->Answer(PromptAnswer::Yes);
    Find<QPushButton>("ButtonSetBaseSettings")->click();
    EXPECT_EQ(Asked->Asked().last().Text, "Are you sure you want to send these parameters to the device?");
    // Model 1 sends two pairs: the General block with its read-back, and the demand window with
    // its own.
    ASSERT_EQ(Form->CommandQueue.size(), 4);
    EXPECT_TRUE(Form->CommandQueue[0].contains(",00,01,86,A0,"));
    Drain();
    EXPECT_EQ(Sim.Long(5, 0x0105), 100000u);
    // The register counts steps of 20 ms: 1000 / 20 is 50.
    EXPECT_EQ(Sim.Holding(5, 0x010C), 50);
    EXPECT_EQ(Find<QLineEdit>("EditPulseWidth")->text(), "1000") << "read back into the page";
}

// The arrows beside the address, backlight and averaging window edits step within the meter's range
// and stop at its ends, as a click on them does.
TEST_F(QuorvaSettingsPage, UpDownsStepTheirEditsWithinRange)
{
    Open(1);
    ShowSettings(0);
    struct Case {
        const char* Edit;
        const char* UpDown;
        const char* Before;
        const char* Arrow;
        const char* After;
    };
    // The ranges are 1 to 247 for the address, 0 to 120 for the backlight and 1 to 30 for the
    // window. The first row shows an ordinary step; the others push against an end and must stay
    // there.
    const Case cases[] = {
        { "EditAddress", "UpDownAddress", "246", "Up", "247" },
        { "EditAddress", "UpDownAddress", "247", "Up", "247" },
        { "EditAddress", "UpDownAddress", "1", "Down", "1" },
        { "EditBacklight", "UpDownBacklight", "120", "Up", "120" },
        { "EditBacklight", "UpDownBacklight", "0", "Down", "0" },
        { "EditDemandWnd", "UpDownDemandWnd", "30", "Up", "30" },
        { "EditDemandWnd", "UpDownDemandWnd", "1", "Down", "1" },
    };
    for (const Case& c : cases) {
        auto* edit = Find<QLineEdit>(c.Edit);
        // An arrow's object name is its UpDown's name with the direction added, such as
        // "UpDownAddressUp".
        auto* arrow = Find<QToolButton>((std::string(c.UpDown) + c.Arrow).c_str());
        ASSERT_TRUE(edit && arrow);
        edit->setText(QLatin1String(c.Before));
        QTest::mouseClick(arrow, Qt::LeftButton);
        EXPECT_EQ(edit->text(), c.After) << c.UpDown << " " << c.Before << " " << c.Arrow;
    }
}

TEST_F(QuorvaSettingsPage, QuorvaHasNoAlarmPageNorDemandGroup)
{
    Open(0);
    // Only General is listed on this model. The demand group still exists on the page, so Find
    // succeeds, but it is hidden.
    EXPECT_EQ(Win()->TreeViewSettings->topLevelItemCount(), 1);
    ShowSettings(0);
    EXPECT_FALSE(Find<QGroupBox>("GroupDemand")->isVisibleTo(Win()->PageFrame));
}

TEST_F(QuorvaSettingsPage, AlarmPageItemsDelayAndFrames)
{
    Open(1);
    ShowSettings(1);
    ASSERT_EQ(Win()->PageIndex, Quorva::pgAlarm);
    auto* channel = Find<QComboBox>("ComboChannel1");
    // One entry for each alarm item from 0 to 34, in the same order, so the list index is the item
    // number sent to the meter.
    ASSERT_EQ(channel->count(), 35);
    EXPECT_EQ(channel->itemText(0), "Frequency (Hz)");
    EXPECT_EQ(channel->itemText(26), "Pwr Factor A");
    EXPECT_EQ(channel->itemText(30), "Unbalance V (%)");
    EXPECT_EQ(Find<QComboBox>("ComboDelay")->count(), 256);
    // Each delay item stands for 300 more than the one before: item 2 shows 600 and item 3 shows
    // 900.
    EXPECT_EQ(Find<QComboBox>("ComboDelay")->currentText(), "600") << "delay item 2 of the meter";
    EXPECT_EQ(Find<QLineEdit>("EditSetpoint1")->text(), "250.0");

    Find<QComboBox>("ComboDelay")->setCurrentIndex(3);
    EXPECT_EQ(Find<QComboBox>("ComboDelay")->currentText(), "900");
    Find<QComboBox>("ComboChannel2")->setCurrentIndex(26);
    Find<QLineEdit>("EditSetpoint2")->setText("-0.5");
    Find<QCheckBox>("CheckEnable2")->setChecked(true);
    Asked->Answer(PromptAnswer::Yes);
    Find<QPushButton>("ButtonSetAlarmSettings")->click();
    // Two write frames and one read of the whole alarm block.
    ASSERT_EQ(Form->CommandQueue.size(), 3);
    Drain();
    EXPECT_EQ(Sim.Holding(5, 0x0331), 3);
    // A rule takes three registers: item, operator, set point. The second rule starts at 0x0337,
    // so its set point is at 0x0339; -0.5 is stored as -500, or 0xFE0C.
    EXPECT_EQ(Sim.Holding(5, 0x0337 + 2), 0xFE0C);
    EXPECT_EQ(Find<QLineEdit>("EditSetpoint2")->text(), "-0.500");
}

TEST_F(QuorvaSettingsPage, ChangePasswordOnANetworkConnection)
{
    Open(0, true);
    ShowSettings(0);
    EXPECT_FALSE(Find<QLineEdit>("EditPassword")->isVisibleTo(Win()->PageFrame));
    ASSERT_TRUE(Find<QPushButton>("ButtonChangePassword")->isVisibleTo(Win()->PageFrame));
    ASSERT_EQ(Form->DevicePassword, "0012");

    // Only arms the handler that fills in the dialog and presses OK; the dialog opens with the
    // click that follows, so this must be called first.
    const auto change = [this](const char* old, const char* now, const char* confirm) {
        Asked->OnDialog([=](QDialog& dialog) {
            auto& d = static_cast<TFormQCChangePassword&>(dialog);
            d.EditOldPassword->setText(QString::fromLatin1(old));
            d.EditNewPassword->setText(QString::fromLatin1(now));
            d.EditRepeatPassword->setText(QString::fromLatin1(confirm));
            d.ButtonOK->click();
        });
    };
    // The old password is compared with DevicePassword, "0012" here. This wrong one and the
    // mismatched pair after it must both end without a queued write.
    change("0000", "0034", "0034");
    Asked->Answer(PromptAnswer::Ok);
    Find<QPushButton>("ButtonChangePassword")->click();
    EXPECT_EQ(Asked->Asked().last().Text, "Old password is incorrect");
    change("0012", "0034", "0035");
    Asked->Answer(PromptAnswer::Ok);
    Find<QPushButton>("ButtonChangePassword")->click();
    EXPECT_EQ(Asked->Asked().last().Text, "The new password entered twice is inconsistent");
    EXPECT_TRUE(Form->CommandQueue.isEmpty());

    // Set to true beforehand so that the reset by a successful change can be seen.
    Form->PasswordAccepted = true;
    change("0012", "0034", "0034");
    Find<QPushButton>("ButtonChangePassword")->click();
    // 34 is 0x22. Only the password register is written, which leaves the address beside it alone,
    // and the 19-register read after it renews DevicePassword.
    EXPECT_EQ(Form->CommandQueue, QStringList({ "01,10,01,00,00,01,02,00,22", "01,03,01,00,00,13" }));
    EXPECT_FALSE(Form->PasswordAccepted) << "the next write asks again";
    Drain();
    EXPECT_EQ(Sim.Holding(5, 0x0100), 34);
    EXPECT_EQ(Form->DevicePassword, "0034");
    EXPECT_EQ(Form->DeviceAddress, 5);

    // Before the General block arrives there is nothing to compare with: an empty old password
    // must not pass.
    Form->DevicePassword.clear();
    Form->PasswordAccepted = true;
    change("", "0056", "0056");
    Asked->Answer(PromptAnswer::Ok);
    Find<QPushButton>("ButtonChangePassword")->click();
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
    // A refused change leaves the acceptance as it was; only a queued one takes it back.
    EXPECT_TRUE(Form->PasswordAccepted);
}

} // namespace
