// A Quorva K device with its real window on a network connection: the connection object polls the
// simulated meter over Modbus TCP on 127.0.0.1.

#include "Clock.h"
#include "ConnectionFixture.h"
#include "FormatSettings.h"
#include "MeterSim.h"
#include "Prompts.h"
#include "QuorvaKFamily.h"
#include "QuorvaKProfile.h"
#include "frmChangePassword.h"
#include "frmPModbus.h"
#include "frmPassword.h"
#include "frmQK_BaseSettings.h"
#include "frmQK_IOModules.h"
#include "frmQK_NetModuleSettings.h"
#include "frmQK_WTModule.h"
#include "frmQuorvaK.h"
#include "frmQuorvaKForm.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Here the connection object does the polling, so nothing is stepped by hand: a test changes the
// simulator or the window, then waits with qWaitFor, which keeps the event loop running. The time
// limits are ceilings; a wait ends as soon as its condition holds. A plain sleep in this thread
// would hold up the events the tests depend on.
class QuorvaKOverTcp : public ConnectedFormFixture<TFormQuorvaKForm, TFormQuorvaK> {
protected:
    QuorvaKOverTcp()
        : ConnectedFormFixture(dfQuorvaK, RegisterQuorvaKFamily, 4)
    {
    }
    // The default meter, at unit 5. Tests that need another firmware remove this unit and apply
    // their own profile before they open the connection, so that identification finds the new
    // meter from the start.
    void LoadMeter() override
    {
        TQuorvaKProfile meter = TQuorvaKProfile::FromModelText(QStringLiteral("KZ:1.01"));
        // Tenths of a volt: 100000 is 10000.0 V, a ratio of 100 to the 100 V secondary. The 99.995
        // V stored at 4002 below therefore shows as 9999.5 V.
        meter.Pt1Tenths = 100000; // PT 10000 V : 100 V
        meter.ApplyTo(Sim, 5);
        Sim.SetFloat(5, 0x4000, 50.0f);
        Sim.SetFloat(5, 0x4002, 99.995f);
    }
};

TEST_F(QuorvaKOverTcp, RealTimeValuesAndResetDemandThroughTheConnection)
{
    ASSERT_TRUE(Conn.ModbusTcp->Open());
    ASSERT_TRUE(Conn.StartPolling());
    ASSERT_TRUE(QTest::qWaitFor([this] { return Text("LabelVa_float") == "9999.5 V"; }, 15000))
        << Text("LabelVa_float").toStdString();
    EXPECT_EQ(Text("LabelF_float"), "50.00 Hz");
    EXPECT_EQ(Form->FirmwareVersion, "A.01");

    // On a network connection the meter's password comes first, then the question.
    EnterPassword("0000").Answer(PromptAnswer::Yes);
    auto* button = Find<QPushButton>("ButtonResetDemand");
    ASSERT_TRUE(button);
    // click() on a disabled button does nothing, so without this check a disabled button would
    // show up later as unanswered dialogs instead of as the real cause.
    ASSERT_TRUE(button->isEnabled());
    button->click();
    // Zero pending means that both prepared dialogs, password and question, came up during the
    // click.
    EXPECT_EQ(Asked.Pending(), 0);
    ASSERT_TRUE(QTest::qWaitFor([this] { return Sim.Holding(5, 0x100F) == 1; }, 10000));
    EXPECT_TRUE(Sim.RequestLog().contains("05,10,10,0F,00,01,02,00,01"));

    // StopPolling just asks for the stop; Running falls later, from the event loop, and the button
    // can be checked after that.
    ASSERT_TRUE(Conn.StopPolling());
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Conn.Running; }, 10000));
    EXPECT_FALSE(Find<QPushButton>("ButtonResetDemand")->isEnabled()) << "stopping disables the page's button";
}

TEST_F(QuorvaKOverTcp, AddressChangeBelow301WithAPasswordChangeQueuedBehindIt)
{
    // The 2 s pauses after the acknowledgements pass on a manual clock.
    ManualClock time(QDateTime(QDate(2024, 3, 9), QTime(13, 45, 7)));
    // The scope puts the manual clock in place for the rest of the test, and it has to be there
    // before polling starts so that the pauses are measured on it from the outset.
    ClockScope scope(time);
    Sim.RemoveUnit(5);
    TQuorvaKProfile::FromModelText(QStringLiteral("K:2.50")).ApplyTo(Sim, 5);
    ASSERT_TRUE(Conn.ModbusTcp->Open());
    ASSERT_TRUE(Conn.StartPolling());
    // The password is waited for along with version and model: it comes from the meter, and both
    // the address change and the password change below are given 0000 to match it.
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return Form->FirmwareVersion == "2.50" && Form->ModelIndex == 0 && !Form->DevicePassword.isEmpty(); },
        15000));
    auto* window = static_cast<TFormQuorvaK*>(Form->DeviceWindow);
    // The window sets its first page up from a timer after it is shown. Choosing another page
    // before that timer has run could be undone by it, so the test waits until it is idle and a
    // page exists.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->TimerOnShow->isActive() && window->PageFrame; }, 5000));
    window->PageControlIndex->setCurrentWidget(window->TabSheetParaSet);
    window->TreeViewSettings->setCurrentItem(
        TFormDeviceUI::FindNodeByPath(window->TreeViewSettings, "Power Meter > General"));
    auto* page = qobject_cast<TFrameQK_BaseSettings*>(window->PageFrame);
    ASSERT_TRUE(page);
    // The page's reads have come back (the second port's block is the last).
    ASSERT_TRUE(QTest::qWaitFor([&] { return Find<QComboBox>("ComboDevBaud2")->currentText() == "9600"; }, 5000));
    EXPECT_EQ(Find<QLineEdit>("EditCT1")->text(), "200");

    // The new address, sent after the meter's password and the question.
    QLineEdit* address = Find<QLineEdit>("EditDevAddr");
    // Selecting the old text first makes the typed 9 replace it; otherwise it would be added to
    // the address already there.
    address->selectAll();
    QTest::keyClicks(address, "9");
    EnterPassword("0000").Answer(PromptAnswer::Yes);
    page->ButtonSetBaseSettings->click();
    // Queued right behind it: the password change, whose write at 1000 carries no address.
    Asked.OnDialog([](QDialog& dialog) {
        auto& d = static_cast<TFormChangePassword&>(dialog);
        d.EditOldPassword->setText("0000");
        d.EditNewPassword->setText("0345");
        d.EditRepeatPassword->setText("0345");
        d.ButtonOK->click();
    });
    page->ButtonChangePassword->click();
    EXPECT_EQ(Asked.Pending(), 0);

    // The simulator answers at unit 9 once the address write has reached it. 345 in register 1000
    // is the password as a number, while the device keeps the text 0345 with its leading zero.
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return Sim.HasUnit(9) && Sim.Holding(9, 0x1000) == 345 && Form->DevicePassword == "0345"; }, 15000))
        << Sim.RequestLog().join(' ').toStdString();
    EXPECT_EQ(Form->DeviceAddress, 9) << "the password write did not move the device back";
    EXPECT_TRUE(Form->Caption().endsWith("(Net,9)")) << Form->Caption().toStdString();
    const QStringList log = Sim.RequestLog();
    // One register at 1000 in two bytes: 0159 is 345.
    const int passwordWrite = log.indexOf("09,10,10,00,00,01,02,01,59");
    ASSERT_GE(passwordWrite, 0) << "sent to the new address";
    // The General block starts at 0FFF and has 1E = 30 registers in 3C = 60 bytes. Its third word,
    // register 1001, is the new address 9. Since the frame changes the address it is sent to, it
    // goes to unit 5 and whatever follows goes to 9. The prefix is matched because the remaining
    // settings do not matter here.
    const auto generalWrite = std::find_if(log.begin(), log.end(),
        [](const QString& r) { return r.startsWith("05,10,0F,FF,00,1E,3C,00,00,00,00,00,09"); });
    ASSERT_NE(generalWrite, log.end()) << "sent to the old address";
    EXPECT_LT(generalWrite - log.begin(), passwordWrite);
    // Polling goes on at the new address: back on the Real-Time Metering page.
    window->PageControlIndex->setCurrentWidget(window->TabSheetDataView);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Sim.RequestLog().contains("09,03,40,00,00,48"); }, 10000));
    // The log's length is a starting mark: at least four requests must follow it, and from the
    // mark on none may still go to unit 5.
    const int before = static_cast<int>(Sim.RequestLog().size());
    ASSERT_TRUE(QTest::qWaitFor([&] { return Sim.RequestLog().size() > before + 3; }, 10000));
    for (const QString& request : Sim.RequestLog().mid(before))
        EXPECT_TRUE(request.startsWith("09,")) << request.toStdString();
    EXPECT_EQ(Form->DeviceAddress, 9);
    EXPECT_EQ(Form->CommStatus, csNormal);
}

TEST_F(QuorvaKOverTcp, EnergyPresetThroughTheConnection)
{
    ASSERT_TRUE(Conn.ModbusTcp->Open());
    ASSERT_TRUE(Conn.StartPolling());
    ASSERT_TRUE(QTest::qWaitFor([this] { return Form->FirmwareVersion == "A.01"; }, 15000));
    auto* window = static_cast<TFormQuorvaK*>(Form->DeviceWindow);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->TimerOnShow->isActive() && window->PageFrame; }, 5000));
    // A 32-bit count of tenths of a kWh: 123456 shows as 12345.6 kWh.
    Sim.SetLong(5, 0x4048, 123456);
    window->TreeViewData->setCurrentItem(TFormDeviceUI::FindNodeByPath(window->TreeViewData, "Energy > Real-Time"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return Text("LabelEp_pos") == "12345.6 kWh"; }, 10000))
        << Text("LabelEp_pos").toStdString();

    // The meter's password on the network connection, then the value typed over the offered one.
    EnterPassword("0000").OnDialog([](QDialog& dialog) {
        auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("Edit"));
        EXPECT_EQ(edit->text(), "12345.6");
        edit->setText(QStringLiteral("1234.5"));
        dialog.accept();
    });
    QLabel* value = Find<QLabel>("LabelEp_pos");
    value->window()->show();
    // The value is a label clicked with the mouse, not a button, so its window is shown and
    // exposed before the click is sent.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(value->window()));
    QTest::mouseClick(value, Qt::LeftButton);
    EXPECT_EQ(Asked.Pending(), 0);
    ASSERT_TRUE(QTest::qWaitFor([this] { return Text("LabelEp_pos") == "1234.5 kWh"; }, 10000));
    // 1234.5 kWh goes out as 12345 tenths, which is 3039 in hexadecimal, over two registers with
    // the high word first.
    EXPECT_TRUE(Sim.RequestLog().contains("05,10,40,48,00,02,04,00,00,30,39"));
    EXPECT_EQ(Sim.Long(5, 0x4048), 12345u);
}

TEST_F(QuorvaKOverTcp, RelaySwitchedFromTheIOModulesPage)
{
    Sim.SetHolding(5, 0x1036, 0x0011); // modules 11 and 31
    ASSERT_TRUE(Conn.ModbusTcp->Open());
    ASSERT_TRUE(Conn.StartPolling());
    ASSERT_TRUE(QTest::qWaitFor([this] { return Form->FirmwareVersion == "A.01" && Form->DeviceWindow; }, 15000));
    auto* window = static_cast<TFormQuorvaK*>(Form->DeviceWindow);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->TimerOnShow->isActive() && window->PageFrame; }, 5000));
    window->TreeViewData->setCurrentItem(TFormDeviceUI::FindNodeByPath(window->TreeViewData, "I/O Modules *1"));
    ASSERT_TRUE(qobject_cast<TFrameQK_IOModules*>(window->PageFrame));
    // OFF must be on the page before the click, so that ON further down can come from nothing but
    // the switching.
    ASSERT_TRUE(QTest::qWaitFor([this] { return Text("LabelM31_RO2") == "OFF"; }, 10000));

    EnterPassword("0000").Answer(PromptAnswer::Yes);
    auto* control = Find<QPushButton>("SpeedM31_RO2");
    ASSERT_TRUE(control && control->isEnabled());
    control->click();
    EXPECT_EQ(Asked.Pending(), 0);
    ASSERT_TRUE(QTest::qWaitFor([this] { return Text("LabelM31_RO2") == "ON"; }, 10000));
    EXPECT_TRUE(Sim.Coil(5, 3));
    const QStringList log = Sim.RequestLog();
    // Function 05 writes one coil: number 3, with FF00 for on. The read is looked for after this
    // position, because the page's earlier polling sends the same request and would satisfy a
    // search of the whole log.
    const int write = log.indexOf("05,05,00,03,FF,00");
    ASSERT_GE(write, 0);
    EXPECT_TRUE(log.mid(write + 1).contains("05,01,00,00,00,0A")) << "ten coils read again from A.01";
    EXPECT_EQ(Find<QLabel>("LabelM31_RO2")->palette().color(QPalette::WindowText), QColor(255, 0, 0));
}

TEST_F(QuorvaKOverTcp, WirelessSensorsConnectedFromTheMemoAndModuleSettingsSent)
{
    Sim.SetHolding(5, 0x1036, std::uint16_t { 0x0080 }); // the wireless temperature module is fitted
    ASSERT_TRUE(Conn.ModbusTcp->Open());
    ASSERT_TRUE(Conn.StartPolling());
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return Form->FirmwareVersion == "A.01" && !Form->DevicePassword.isEmpty(); }, 15000));
    auto* window = static_cast<TFormQuorvaK*>(Form->DeviceWindow);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->TimerOnShow->isActive() && window->PageFrame; }, 5000));
    window->TreeViewData->setCurrentItem(TFormDeviceUI::FindNodeByPath(window->TreeViewData, "Wireless Temperature"));
    auto* page = qobject_cast<TFrameQK_WTModule*>(window->PageFrame);
    ASSERT_TRUE(page);
    // Both conditions are needed: the button enabled, and the second row of the sensor list filled
    // from the meter. Typing earlier would race with the page's first reads.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return page->ButtonConnect->isEnabled()
                && page->ListViewWTModule->topLevelItem(1)->text(1) == "00-12-4B-00-0A-0B-0C-02";
        },
        10000));

    // Two sensors typed into the memo, connected after one password and one question.
    QPlainTextEdit* memo = page->MemoMACAddressOfSensors;
    memo->setFocus();
    QTest::keyClicks(memo, "00-12-4B-00-0A-0B-0C-01");
    QTest::keyClick(memo, Qt::Key_Return);
    // The second address is typed with colons and in lower case on purpose: both spellings must
    // end up as the same bytes in the frame.
    QTest::keyClicks(memo, "00:12:4b:00:0a:0b:0c:02");
    const auto password = [](QDialog& dialog) {
        static_cast<TFormPassword&>(dialog).EditPasswordInput->setText(QStringLiteral("0000"));
        dialog.accept();
    };
    Asked.OnDialog(password).Answer(PromptAnswer::Yes);
    page->ButtonConnect->click();
    EXPECT_EQ(Asked.Pending(), 0);
    // The second sensor's write is the later one. The emptied memo and the button enabled again
    // show that the page has finished the whole run, not just sent the frames.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Five registers from 9400 in 0A = 10 bytes: the eight bytes of the sensor's address,
            // then a word of 1.
            return Sim.RequestLog().contains("05,10,94,00,00,05,0A,00,12,4B,00,0A,0B,0C,02,00,01")
                && memo->toPlainText().isEmpty() && page->ButtonConnect->isEnabled();
        },
        10000))
        << Sim.RequestLog().join(' ').toStdString();
    EXPECT_TRUE(Sim.RequestLog().contains("05,10,94,00,00,05,0A,00,12,4B,00,0A,0B,0C,01,00,01"));
    // Two dialogs in total for two sensors: the password and question cover the list, not each
    // line.
    EXPECT_EQ(Asked.Asked().size(), 2);
    EXPECT_EQ(Text("LabelNetworkingStatus"), "Connected");

    // The module settings, typed and sent.
    for (auto [edit, text] : { std::pair { page->EditUpdateInterval, "2" }, { page->EditAlarmUpdateInterval, "3" },
             { page->EditAlarmTemp, "60" } }) {
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    Asked.OnDialog(password).Answer(PromptAnswer::Yes);
    page->ButtonSetWTModuleSettings->click();
    EXPECT_EQ(Asked.Pending(), 0);
    // 9202 is the last of the three registers written, so once it holds 60 (3C) the whole block
    // has arrived.
    ASSERT_TRUE(QTest::qWaitFor([this] { return Sim.Holding(5, 0x9202) == 60; }, 10000));
    EXPECT_TRUE(Sim.RequestLog().contains("05,10,92,00,00,03,06,00,02,00,03,00,3C"));
}

} // namespace

TEST_F(QuorvaKOverTcp, MailBlocksBelow210GoOutWithTheVendorFunction)
{
    // Unit 5 is cleared of the KZ before the KD takes its place, and both steps come before the
    // connection opens, so the device identifies itself as 2.09.
    Sim.RemoveUnit(5);
    TQuorvaKProfile::FromModelText(QStringLiteral("KD:2.09")).ApplyTo(Sim, 5);
    ASSERT_TRUE(Conn.ModbusTcp->Open());
    ASSERT_TRUE(Conn.StartPolling());
    ASSERT_TRUE(QTest::qWaitFor([this] { return Form->FirmwareVersion == "2.09"; }, 15000));
    // What Send All does on a network connection: the page's button is not offered below "2.10".
    Form->NetModule2Settings.DeviceDescription = QStringLiteral("Over TCP");
    Form->NetModule2Settings.MailInterval = QStringLiteral("5");
    // A No stands ready for a question the call may raise; the description and the mail interval
    // are expected in the meter all the same.
    Asked.Answer(PromptAnswer::No);
    Form->WriteNetModuleSettings2();
    ASSERT_TRUE(QTest::qWaitFor([this] { return Sim.Text(5, 0x0200, 15) == "Over TCP"; }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([this] { return Sim.Holding(5, 0x029E) == 5; }, 10000));
    const QStringList log = Sim.RequestLog();
    // Function B0 with start 0261 and 3F = 63 registers reaches 029F, so the interval at 029E lies
    // inside this block.
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const QString& r) { return r.startsWith("05,B0,02,61,00,3F"); }))
        << log.filter(",B0,").join(" | ").left(600).toStdString();
}

namespace {

// Two meters behind a gateway where nothing answers unit 254 (the Net Module's MAC address read).
class QuorvaKPairBehindAGateway : public ConnectedFormFixture<TFormQuorvaKForm, TFormQuorvaK> {
protected:
    QuorvaKPairBehindAGateway()
        : ConnectedFormFixture(dfQuorvaK, RegisterQuorvaKFamily, 0)
    {
    }
    void LoadMeter() override
    {
        for (int unit : { 7, 8 })
            TQuorvaKProfile::FromModelText(QStringLiteral("K:3.01")).ApplyTo(Sim, unit);
    }
    void PrepareForm() override { Form->DeviceAddress = 7; }
    // The base class sets up the connection and the first form, so it runs first; the second form
    // is then attached to the same connection and shares its turns with the first.
    void SetUp() override
    {
        ConnectedFormFixture::SetUp();
        Other = std::make_unique<TFormQuorvaKForm>(nullptr, 0, DeviceWindowClassOf<TFormQuorvaK>());
        Other->FormCreate();
        Other->DeviceAddress = 8;
        Conn.AttachDevice(Other.get());
    }
    // The connection was given a bare pointer to the second form, so the base class takes the
    // connection down before that form is destroyed.
    void TearDown() override
    {
        ConnectedFormFixture::TearDown();
        Other.reset();
    }
    static TFormQuorvaK* WindowOf(TFormQuorvaKForm& form) { return static_cast<TFormQuorvaK*>(form.DeviceWindow); }
    // A settings page of `form`'s window, chosen as a user clicks it.
    template <class Page> static Page* ShowSetting(TFormQuorvaKForm& form, const char* node)
    {
        TFormQuorvaK* window = WindowOf(form);
        window->PageControlIndex->setCurrentWidget(window->TabSheetParaSet);
        window->TreeViewSettings->setCurrentItem(TFormDeviceUI::FindNodeByPath(
            window->TreeViewSettings, QStringLiteral("Power Meter > ") + QLatin1String(node)));
        return qobject_cast<Page*>(window->PageFrame);
    }
    int RequestsTo(const char* unit) const
    {
        // One copy of the log supplies both iterators; begin and end taken from two separate calls
        // could belong to different lists.
        const QStringList log = Sim.RequestLog();
        return static_cast<int>(std::count_if(
            log.cbegin(), log.cend(), [unit](const QString& r) { return r.startsWith(QLatin1String(unit)); }));
    }
    std::unique_ptr<TFormQuorvaKForm> Other;
};

// The MAC read at 254 goes unanswered: it is repeated by the retry rules (the link reset before each
// repeat), given up and counted, and both meters keep their turns all along; a confirmed General
// Update on each goes out.
TEST_F(QuorvaKPairBehindAGateway, AReadNobodyAnswersLeavesNoDeviceWithoutTurns)
{
    // Four unanswered tries at 300 ms keep the test short. The larger log limit matters because
    // the counts below need the early requests to be still in the log.
    Conn.ModbusTcp->QueryTimeout = 300;
    Sim.SetLogLimit(20000);
    // The simulator answers at 254 as a meter does; behind this gateway nothing does.
    SimFault nobody;
    nobody.Kind = SimFault::NoReply;
    nobody.Unit = 254;
    nobody.Times = -1;
    Sim.AddFault(nobody);
    ASSERT_TRUE(Conn.ModbusTcp->Open());
    ASSERT_TRUE(Conn.StartPolling());
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return Form->FirmwareVersion == "3.01" && Other->FirmwareVersion == "3.01"; }, 15000));
    for (TFormQuorvaKForm* form : { Form.get(), Other.get() })
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !WindowOf(*form)->TimerOnShow->isActive() && WindowOf(*form)->PageFrame; }, 5000));
    // Taken before the Net Module page opens, so that the connections counted later are those made
    // by the retries.
    const int accepted = Sim.TcpConnectionsAccepted();
    ASSERT_TRUE(ShowSetting<TFrameQK_NetModuleSettings>(*Form, "Net Module"));
    // FE is unit 254; three registers from F060 hold the six bytes of the MAC address.
    const QString macRead = QStringLiteral("FE,03,F0,60,00,03");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Sim.RequestLog().count(macRead) >= 4; }, 20000))
        << Sim.RequestLog().filter(macRead).size();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Form->LostCount >= 1; }, 10000));
    // Four tries are one first attempt and three repeats, and a new connection before each repeat
    // gives at least three more.
    EXPECT_GE(Sim.TcpConnectionsAccepted(), accepted + 3) << "the link reset before each repeat";

    // Its neighbour was asked all along and still is, span after span.
    for (int span = 0; span < 4; ++span) {
        // The count starts afresh in every span, so one burst of requests early on cannot satisfy
        // the later spans.
        const int eight = RequestsTo("08,");
        EXPECT_TRUE(QTest::qWaitFor([&] { return RequestsTo("08,") > eight; }, 5000)) << "span " << span;
    }

    for (TFormQuorvaKForm* form : { Form.get(), Other.get() }) {
        ShowSetting<TFrameQuorvaKGeneralPage>(*form, "General");
        TFrameQuorvaKGeneralPage* page = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return (page = qobject_cast<TFrameQuorvaKGeneralPage*>(WindowOf(*form)->PageFrame)) != nullptr; },
            5000));
        // The address is padded to two decimal digits, giving 07,10, and 08,10,. The log is in
        // hexadecimal, so this matches for addresses up to 9 alone.
        const QString unit = QStringLiteral("%1,10,").arg(form->DeviceAddress, 2, 10, QLatin1Char('0'));
        // The update sends what the fields hold, so the page's own read must have filled them
        // before the button is pressed.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !page->findChild<QLineEdit*>("EditCT1")->text().isEmpty(); }, 10000));
        EnterPassword("0000").Answer(PromptAnswer::Yes);
        page->ButtonSetBaseSettings->click();
        EXPECT_EQ(Asked.Pending(), 0);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                const QStringList log = Sim.RequestLog();
                return std::any_of(log.begin(), log.end(), [&](const QString& r) { return r.startsWith(unit); });
            },
            15000))
            << unit.toStdString() << " never written";
    }
    // Checked after both windows have moved on to General, when no MAC read should be half way
    // through its tries: a fifth request, for example, would leave a remainder of 1.
    EXPECT_EQ(Sim.RequestLog().count(macRead) % 4, 0) << "each MAC read tried four times, then given up";
}

} // namespace
