// A classic meter on a real connection: the connection object polls the simulated meter over a
// pseudo-terminal (Modbus RTU) or over Modbus TCP on 127.0.0.1; and the factory's device types 13-14.

#include "DeviceHost.h"
#include "FormatSettings.h"
#include "MeterSim.h"
#include "Prompts.h"
#include "QuorvaFamily.h"
#include "QuorvaProfile.h"
#include "QuorvaSOnLineFixture.h"
#include "frmPModbus.h"
#include "frmPassword.h"
#include "frmQC_Settings.h"
#include "frmQuorva.h"
#include "frmQuorvaForm.h"

#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

namespace {

// Runs the device form against a simulated meter through a live connection and checks what the
// polled data does to the form, its window and the password prompts. The bool parameter picks the
// transport: false is Modbus RTU over a pseudo-terminal, true is Modbus TCP. Both tests open the
// transport, start polling, then wait in the event loop until the form shows the reported model,
// since replies arrive asynchronously. The form starts as model 0 and becomes model 1, so window
// pointers are taken only after that wait.
class QuorvaOnConnection : public QuorvaSOnLineFixture<::testing::TestWithParam<bool>> {
protected:
    QuorvaOnConnection()
        : QuorvaSOnLineFixture({ .Model = 0, .TypeIndex = 13, .TypeName = "Quorva", .Password = 12 })
    {
    }
    bool Network() const override { return GetParam(); }
};

TEST_P(QuorvaOnConnection, QuorvaReportingAQuorvaSBecomesOneAndShowsScaledValues)
{
    ASSERT_TRUE(Network() ? Conn.ModbusTcp->Open() : Conn.ModbusRtu->Open());
    ASSERT_TRUE(Conn.StartPolling());
    // Waiting on the label text covers the whole path from poll to scaled display, so the checks
    // below need no waits of their own.
    ASSERT_TRUE(QTest::qWaitFor([this] { return Text("LabelVa") == "23050 V"; }, 15000))
        << Text("LabelVa").toStdString();
    EXPECT_EQ(Form->ModelIndex, 1);
    EXPECT_EQ(Form->DeviceTypeName, "Quorva-S");
    EXPECT_DOUBLE_EQ(Form->CtSecondary, 1.0);
    EXPECT_EQ(Text("LabelIa"), "4950 A") << "CT 1000 A : 1 A";
    QStringList nodes;
    auto* window = static_cast<TFormQuorva*>(Form->DeviceWindow);
    // The iterator also visits nested nodes, so the names are found at any depth.
    for (QTreeWidgetItemIterator it(window->TreeViewData); *it; ++it)
        nodes += (*it)->text(0);
    EXPECT_TRUE(nodes.contains("Voltage Spectrum"));
    EXPECT_TRUE(nodes.contains("Alarm Log"));
    EXPECT_EQ(window->TreeViewSettings->topLevelItemCount(), 2);
}

// The meter's password guards writes on network connections only.
using QuorvaPasswordOnNetwork = QuorvaOnConnection;

TEST_P(QuorvaPasswordOnNetwork, GeneralPagePasswordGateAndChangePassword)
{
    ASSERT_TRUE(Conn.ModbusTcp->Open());
    ASSERT_TRUE(Conn.StartPolling());
    // The password is held as four-digit text: the fixture's number 12 arrives as "0012".
    ASSERT_TRUE(QTest::qWaitFor([this] { return Form->ModelIndex == 1 && Form->DevicePassword == "0012"; }, 15000));
    auto* window = static_cast<TFormQuorva*>(Form->DeviceWindow);
    // The rebuilt window selects its first pages once its start timer has run.
    ASSERT_TRUE(QTest::qWaitFor([window] { return !window->TimerOnShow->isActive() && window->PageFrame; }, 5000));
    window->PageControlIndex->setCurrentIndex(1);
    window->TreeViewSettings->setCurrentItem(window->TreeViewSettings->topLevelItem(0));
    auto* page = qobject_cast<TFrameQC_BaseSettings*>(window->PageFrame);
    ASSERT_TRUE(page);
    // isVisibleTo(page) tests the field's own hidden state, whether or not the window is on
    // screen.
    EXPECT_FALSE(page->EditPassword->isVisibleTo(page));
    ASSERT_TRUE(QTest::qWaitFor([page] { return page->EditPT1->text() == "10000"; }, 10000));

    // A wrong password sends nothing.
    EnterPassword("9999");
    // Answers are queued before the click because the prompts run inside it; zero pending
    // afterwards proves both were used.
    Asked.Answer(PromptAnswer::Ok); // the wrong-password message
    page->ButtonSetBaseSettings->click();
    EXPECT_EQ(Asked.Pending(), 0);
    for (const QString& queued : Form->CommandQueue)
        EXPECT_FALSE(queued.startsWith("01,10")) << queued.toStdString();

    // 0012 to 0034: the word 34 at 0x0100, its read-back, and the next write asks again.
    Asked.OnDialog([](QDialog& dialog) {
        auto& d = static_cast<TFormQCChangePassword&>(dialog);
        d.EditOldPassword->setText(QStringLiteral("0012"));
        d.EditNewPassword->setText(QStringLiteral("0034"));
        d.EditRepeatPassword->setText(QStringLiteral("0034"));
        d.ButtonOK->click();
    });
    page->ButtonChangePassword->click();
    ASSERT_TRUE(QTest::qWaitFor([this] { return Form->DevicePassword == "0034"; }, 10000));
    EXPECT_EQ(Sim.Holding(5, 0x0100), 34);
    // Address 05, function 10 (write multiple registers), start 0100, count 0001, 02 data bytes,
    // value 0022 hex = 34.
    EXPECT_TRUE(Sim.RequestLog().contains("05,10,01,00,00,01,02,00,22"));
    EXPECT_EQ(Form->DeviceAddress, 5);
    EnterPassword("0034");
    Asked.Answer(PromptAnswer::No);
    // A rebuilt page would leave the pointer stale, so the test stops here before clicking through
    // it.
    ASSERT_EQ(window->PageFrame, page) << "still on the General page";
    page->ButtonSetBaseSettings->click();
    EXPECT_EQ(Asked.Pending(), 0) << "asked for the new password, then the question";
}

// The alias gives these tests their own suite name, so they can run with TCP alone.
INSTANTIATE_TEST_SUITE_P(Tcp, QuorvaPasswordOnNetwork, ::testing::Values(true));
INSTANTIATE_TEST_SUITE_P(Transport, QuorvaOnConnection, ::testing::Values(false, true),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Tcp" : "Pty"; });

} // namespace
