// A Quorva K device with its real window on a network connection: the connection object polls the
// simulated meter over Modbus TCP on 127.0.0.1.

#include "FormatSettings.h"
#include "MeterSim.h"
#include "Prompts.h"
#include "QuorvaKFamily.h"
#include "QuorvaKProfile.h"
#include "SchedulerHost.h"
#include "frmPModbus.h"
#include "frmPassword.h"
#include "frmQuorvaK.h"
#include "frmQuorvaKForm.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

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

} // namespace
