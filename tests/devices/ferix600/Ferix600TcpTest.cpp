// A Ferix 640 with its real window on a network connection: the connection object polls the simulated
// meter over Modbus TCP on 127.0.0.1.

#include "Ferix600Family.h"
#include "Ferix600Profile.h"
#include "FormatSettings.h"
#include "MeterSim.h"
#include "Prompts.h"
#include "SchedulerHost.h"
#include "frmFerix600.h"
#include "frmFerix600Form.h"
#include "frmPModbus.h"
#include "frmPassword.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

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

class Ferix600OverTcp : public ::testing::Test {
protected:
    void SetUp() override
    {
        Previous = RegisterFerix600Family(); // the real model change: the window is rebuilt
        TFerix600Profile::FromModelText(QStringLiteral("642:2.01")).ApplyTo(Sim, 5);
        ASSERT_TRUE(Sim.StartTcp());
        Conn.ConnectionName = QStringLiteral("Net");
        Conn.IsNetwork = true;
        Conn.ModbusTcp->SetPort(Sim.TcpPort());
        Conn.ModbusTcp->QueryInterval = 20;
        Conn.ModbusTcp->QueryTimeout = 1000;
        Conn.ModbusTcp->SetConnectTimeout(2000);
        // Added as a 620: the meter identifies as a 640.
        Form = std::make_unique<TFormFerix600Form>(nullptr, 0, DeviceWindowClassOf<TFormFerix600>());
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
        RegisterDeviceFamily(dfFerix600, Previous);
        TFormDeviceLogic::SetModelChangeHandler(nullptr);
    }

    TFormFerix600* Win() const
    {
        return Form->DeviceWindow ? static_cast<TFormFerix600*>(Form->DeviceWindow) : nullptr;
    }
    template <class T> T* Find(const char* name) const
    {
        QWidget* page = Win() ? Win()->PageFrame : nullptr;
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
    std::unique_ptr<TFormFerix600Form> Form;
    TDeviceFamilyCreator Previous;
};

TEST_F(Ferix600OverTcp, ReadsThenChangesThePasswordBehindTheGate)
{
    ASSERT_TRUE(Conn.ModbusTcp->Open());
    ASSERT_TRUE(Conn.StartPolling());
    ASSERT_TRUE(QTest::qWaitFor([this] { return Text("LabelVa") == "230.4 V"; }, 15000))
        << Text("LabelVa").toStdString();
    EXPECT_EQ(Form->ModelIndex, 1);
    EXPECT_EQ(Form->DeviceTypeName, "Ferix 640");
    EXPECT_EQ(Form->DevicePassword, "1234");

    // The General page: on a network the password is changed in the dialog.
    Win()->PageControlIndex->setCurrentIndex(1);
    Win()->TreeViewSettings->setCurrentItem(Win()->TreeViewSettings->findItems("General", Qt::MatchExactly).value(0));
    auto* change = Find<QPushButton>("ButtonChangePassword");
    ASSERT_TRUE(change);
    ASSERT_FALSE(change->isHidden());
    ASSERT_TRUE(QTest::qWaitFor([this] { return Find<QLineEdit>("EditVMaxInput")->text() == "1000"; }, 10000));
    Asked.OnDialog([](QDialog& dialog) {
        dialog.findChild<QLineEdit*>("EditOldPassword")->setText("1234");
        dialog.findChild<QLineEdit*>("EditNewPassword")->setText("0042");
        dialog.findChild<QLineEdit*>("EditRepeatPassword")->setText("0042");
        dialog.findChild<QPushButton*>("ButtonOK")->click();
    });
    change->click();
    ASSERT_TRUE(QTest::qWaitFor([this] { return Form->DevicePassword == "0042"; }, 10000));
    EXPECT_EQ(Sim.Holding(5, 0x0100), 42);
    EXPECT_TRUE(Sim.RequestLog().contains("05,10,01,00,00,01,02,00,2A"));

    // The next write asks for the new password, and the old one no longer passes.
    Asked
        .OnDialog([](QDialog& dialog) {
            static_cast<TFormPassword&>(dialog).EditPasswordInput->setText(QStringLiteral("1234"));
            dialog.accept();
        })
        .Answer(PromptAnswer::Ok);
    Find<QPushButton>("ButtonUpdate")->click();
    EXPECT_EQ(Asked.Pending(), 0);
    EXPECT_TRUE(Asked.Asked().last().Text.contains("Password is wrong"));

    Find<QLineEdit>("EditVMaxInput")->setText("1100");
    Asked
        .OnDialog([](QDialog& dialog) {
            static_cast<TFormPassword&>(dialog).EditPasswordInput->setText(QStringLiteral("0042"));
            dialog.accept();
        })
        .Answer(PromptAnswer::Yes);
    Find<QPushButton>("ButtonUpdate")->click();
    EXPECT_EQ(Asked.Pending(), 0);
    ASSERT_TRUE(QTest::qWaitFor([this] { return Sim.Holding(5, 0x0107) == 1100; }, 10000));
    EXPECT_EQ(Sim.Holding(5, 0x0100), 42) << "the meter's password goes with the write";
}

} // namespace
