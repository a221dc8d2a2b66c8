// A Quorva K device with its real window on a network connection: the connection object polls the
// simulated meter over Modbus TCP on 127.0.0.1.

#include "Clock.h"
#include "FormatSettings.h"
#include "MeterSim.h"
#include "Prompts.h"
#include "QuorvaKFamily.h"
#include "QuorvaKProfile.h"
#include "SchedulerHost.h"
#include "frmChangePassword.h"
#include "frmPModbus.h"
#include "frmPassword.h"
#include "frmQK_BaseSettings.h"
#include "frmQuorvaK.h"
#include "frmQuorvaKForm.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The main window as the connection object sees it: every device window is refreshed.
class Host : public TSchedulerHost {
public:
    Host() { Install(this); }
    ~Host() override { Install(nullptr); }
    bool LoggingRunning() const override { return false; }
    bool NoWindowRefresh() const override { return false; }
    bool MultiwindowRefresh() const override { return true; }
    QWidget* ActiveDeviceForm() const override { return nullptr; }
    QString StatusText(int) const override { return {}; }
    void SetStatusText(int, const QString&) override { }
    void UpdateErrorSummary() override { }
};

class QuorvaKOverTcp : public ::testing::Test {
protected:
    void SetUp() override
    {
        Previous = RegisterQuorvaKFamily(); // the real model change: the window is rebuilt
        TQuorvaKProfile meter = TQuorvaKProfile::FromModelText(QStringLiteral("KZ:1.01"));
        meter.Pt1Tenths = 100000; // PT 10000 V : 100 V
        meter.ApplyTo(Sim, 5);
        Sim.SetFloat(5, 0x4000, 50.0f);
        Sim.SetFloat(5, 0x4002, 99.995f);
        ASSERT_TRUE(Sim.StartTcp());
        Conn.ConnectionName = QStringLiteral("Net");
        Conn.IsNetwork = true;
        Conn.ModbusTcp->SetPort(Sim.TcpPort());
        Conn.ModbusTcp->QueryInterval = 20;
        Conn.ModbusTcp->QueryTimeout = 1000;
        Conn.ModbusTcp->SetConnectTimeout(2000);
        Form = std::make_unique<TFormQuorvaKForm>(nullptr, 4, DeviceWindowClassOf<TFormQuorvaK>());
        Form->FormCreate();
        Form->DeviceAddress = 5;
        Conn.AttachDevice(Form.get());
    }

    void TearDown() override
    {
        if (Conn.Running) {
            Conn.StopPolling();
            EXPECT_TRUE(QTest::qWaitFor([this] { return !Conn.Running; }, 10000));
        }
        Conn.ModbusTcp->Close();
        Conn.DetachAllDevices();
        Form.reset();
        RegisterDeviceFamily(dfQuorvaK, Previous);
        TFormDeviceLogic::SetModelChangeHandler(nullptr);
    }

    template <class T> T* Find(const char* name) const
    {
        QWidget* page = Form->DeviceWindow ? static_cast<TFormQuorvaK*>(Form->DeviceWindow)->PageFrame : nullptr;
        return page ? page->findChild<T*>(QLatin1String(name)) : nullptr;
    }
    QString Text(const char* name) const
    {
        const QLabel* label = Find<QLabel>(name);
        return label ? label->text() : QStringLiteral("<no label>");
    }

    FormatSettingsOverride Neutral { FormatSettings() };
    ScriptedPrompts Asked;
    Host SchedulerHost;
    MeterSim Sim;
    TFormPModbus Conn;
    std::unique_ptr<TFormQuorvaKForm> Form;
    TDeviceFamilyCreator Previous;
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
    Asked
        .OnDialog([](QDialog& dialog) {
            auto& prompt = static_cast<TFormPassword&>(dialog);
            prompt.EditPasswordInput->setText(QStringLiteral("0000"));
            prompt.accept();
        })
        .Answer(PromptAnswer::Yes);
    auto* button = Find<QPushButton>("ButtonResetDemand");
    ASSERT_TRUE(button);
    ASSERT_TRUE(button->isEnabled());
    button->click();
    EXPECT_EQ(Asked.Pending(), 0);
    ASSERT_TRUE(QTest::qWaitFor([this] { return Sim.Holding(5, 0x100F) == 1; }, 10000));
    EXPECT_TRUE(Sim.RequestLog().contains("05,10,10,0F,00,01,02,00,01"));

    ASSERT_TRUE(Conn.StopPolling());
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Conn.Running; }, 10000));
    EXPECT_FALSE(Find<QPushButton>("ButtonResetDemand")->isEnabled()) << "stopping disables the page's button";
}

TEST_F(QuorvaKOverTcp, AddressChangeBelow301WithAPasswordChangeQueuedBehindIt)
{
    // The 2 s pauses after the acknowledgements pass on a manual clock.
    ManualClock time(QDateTime(QDate(2024, 3, 9), QTime(13, 45, 7)));
    ClockScope scope(time);
    Sim.RemoveUnit(5);
    TQuorvaKProfile::FromModelText(QStringLiteral("K:2.50")).ApplyTo(Sim, 5);
    ASSERT_TRUE(Conn.ModbusTcp->Open());
    ASSERT_TRUE(Conn.StartPolling());
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return Form->FirmwareVersion == "2.50" && Form->ModelIndex == 0 && !Form->DevicePassword.isEmpty(); },
        15000));
    auto* window = static_cast<TFormQuorvaK*>(Form->DeviceWindow);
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
    address->selectAll();
    QTest::keyClicks(address, "9");
    Asked
        .OnDialog([](QDialog& dialog) {
            static_cast<TFormPassword&>(dialog).EditPasswordInput->setText(QStringLiteral("0000"));
            dialog.accept();
        })
        .Answer(PromptAnswer::Yes);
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

    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return Sim.HasUnit(9) && Sim.Holding(9, 0x1000) == 345 && Form->DevicePassword == "0345"; }, 15000))
        << Sim.RequestLog().join(' ').toStdString();
    EXPECT_EQ(Form->DeviceAddress, 9) << "the password write did not move the device back";
    EXPECT_TRUE(Form->windowTitle().endsWith("(Net,9)")) << Form->windowTitle().toStdString();
    const QStringList log = Sim.RequestLog();
    const int passwordWrite = log.indexOf("09,10,10,00,00,01,02,01,59");
    ASSERT_GE(passwordWrite, 0) << "sent to the new address";
    const auto generalWrite = std::find_if(log.begin(), log.end(),
        [](const QString& r) { return r.startsWith("05,10,0F,FF,00,1E,3C,00,00,00,00,00,09"); });
    ASSERT_NE(generalWrite, log.end()) << "sent to the old address";
    EXPECT_LT(generalWrite - log.begin(), passwordWrite);
    // Polling goes on at the new address: back on the Real-Time Metering page.
    window->PageControlIndex->setCurrentWidget(window->TabSheetDataView);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Sim.RequestLog().contains("09,03,40,00,00,48"); }, 10000));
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
    Sim.SetLong(5, 0x4048, 123456);
    window->TreeViewData->setCurrentItem(TFormDeviceUI::FindNodeByPath(window->TreeViewData, "Energy > Real-Time"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return Text("LabelEp_pos") == "12345.6 kWh"; }, 10000))
        << Text("LabelEp_pos").toStdString();

    // The meter's password on the network connection, then the value typed over the offered one.
    Asked
        .OnDialog([](QDialog& dialog) {
            static_cast<TFormPassword&>(dialog).EditPasswordInput->setText(QStringLiteral("0000"));
            dialog.accept();
        })
        .OnDialog([](QDialog& dialog) {
            auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("Edit"));
            EXPECT_EQ(edit->text(), "12345.6");
            edit->setText(QStringLiteral("1234.5"));
            dialog.accept();
        });
    QLabel* value = Find<QLabel>("LabelEp_pos");
    value->window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(value->window()));
    QTest::mouseClick(value, Qt::LeftButton);
    EXPECT_EQ(Asked.Pending(), 0);
    ASSERT_TRUE(QTest::qWaitFor([this] { return Text("LabelEp_pos") == "1234.5 kWh"; }, 10000));
    EXPECT_TRUE(Sim.RequestLog().contains("05,10,40,48,00,02,04,00,00,30,39"));
    EXPECT_EQ(Sim.Long(5, 0x4048), 12345u);
}

} // namespace

TEST_F(QuorvaKOverTcp, MailBlocksBelow210GoOutWithTheVendorFunction)
{
    Sim.RemoveUnit(5);
    TQuorvaKProfile::FromModelText(QStringLiteral("KD:2.09")).ApplyTo(Sim, 5);
    ASSERT_TRUE(Conn.ModbusTcp->Open());
    ASSERT_TRUE(Conn.StartPolling());
    ASSERT_TRUE(QTest::qWaitFor([this] { return Form->FirmwareVersion == "2.09"; }, 15000));
    // What Send All does on a network connection: the page's button is not offered below "2.10".
    Form->NetModule2Settings.DeviceDescription = QStringLiteral("Over TCP");
    Form->NetModule2Settings.MailInterval = QStringLiteral("5");
    Asked.Answer(PromptAnswer::No);
    Form->WriteNetModuleSettings2();
    ASSERT_TRUE(QTest::qWaitFor([this] { return Sim.Text(5, 0x0200, 15) == "Over TCP"; }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([this] { return Sim.Holding(5, 0x029E) == 5; }, 10000));
    const QStringList log = Sim.RequestLog();
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const QString& r) { return r.startsWith("05,B0,02,61,00,3F"); }))
        << log.filter(",B0,").join(" | ").left(600).toStdString();
}
