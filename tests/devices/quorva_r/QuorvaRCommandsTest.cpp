// Commands reach an X-series meter only while its connection runs, as a person meets it: over a
// real serial connection to the simulated meter, through the device window's trees and buttons.

#include "ConnectionFixture.h"
#include "FormatSettings.h"
#include "Prompts.h"
#include "QuorvaRFamily.h"
#include "QuorvaRFormFixture.h"
#include "QuorvaRProfile.h"
#include "frmDevicePage.h"
#include "frmDeviceUI.h"
#include "frmPModbus.h"
#include "frmQuorvaR.h"
#include "frmQuorvaRForm.h"

#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

#include <memory>

namespace {

class QuorvaRCommands : public ::testing::Test {
protected:
    void Open(int model)
    {
        TQuorvaRProfile::FromModelText(QStringLiteral("R7")).ApplyTo(Sim, 7);
        // A serial line: no password is asked before a command.
        ASSERT_TRUE(ConnectToSim(Conn, Sim, false));
        Form = std::make_unique<TFormQuorvaRForm>(nullptr, model, QuorvaRWindowClass());
        Form->FormCreate();
        Form->DeviceAddress = 7;
        Conn.AttachDevice(Form.get());
        Connect();
        ASSERT_TRUE(QTest::qWaitFor([this] { return Win() && !Win()->TimerOnShow->isActive() && PageOnShow(*Form); }));
    }
    void Connect()
    {
        ASSERT_TRUE(Conn.ModbusRtu->Open());
        ASSERT_TRUE(Conn.StartPolling());
    }
    void TearDown() override
    {
        Disconnect(Conn);
        Form.reset();
    }
    TFormQuorvaR* Win() const { return Form ? dynamic_cast<TFormQuorvaR*>(Form->DeviceFrame) : nullptr; }
    void Select(QTreeWidget* tree, const QString& path)
    {
        Win()->PageControlIndex->setCurrentIndex(tree == Win()->TreeViewData ? 0 : 1);
        QTreeWidgetItem* node = TFormDeviceUI::FindNodeByPath(tree, path);
        ASSERT_TRUE(node) << path.toStdString();
        tree->setCurrentItem(node);
    }
    QPushButton* Button(const char* name) const
    {
        return PageOnShow(*Form) ? PageOnShow(*Form)->findChild<QPushButton*>(QLatin1String(name)) : nullptr;
    }
    bool Written(const char* registerFields) const
    {
        for (const QString& sent : Sim.RequestLog())
            if (sent.mid(3).startsWith(QStringLiteral("10,") + QLatin1String(registerFields)))
                return true;
        return false;
    }

    FormatSettingsOverride Neutral { FormatSettings() };
    RefreshingSchedulerHost Scheduler;
    ScriptedPrompts Asked;
    MeterSim Sim;
    TFormPModbus Conn;
    std::unique_ptr<TFormQuorvaRForm> Form;
};

class QuorvaRCommandWalk : public QuorvaRCommands, public ::testing::WithParamInterface<int> { };

// With the connection stopped, every page of both trees: no command control is enabled, and every
// button still enabled asks nothing to confirm and queues no write.
TEST_P(QuorvaRCommandWalk, EveryPageKeepsItsCommandsWhileStopped)
{
    Open(GetParam());
    Conn.StopPolling();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Conn.Running; }));
    // File dialogs and the like are cancelled; a confirmation would be a fault, checked below.
    Asked.Unexpected = [](const QString&) {};
    int commands = 0;
    for (QTreeWidget* tree : { Win()->TreeViewData, Win()->TreeViewSettings }) {
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            const QString path = TFormDeviceUI::NodePath(*it);
            SCOPED_TRACE(path.toStdString());
            Select(tree, path);
            QWidget* page = PageOnShow(*Form);
            if (!page)
                continue;
            for (QWidget* control : page->findChildren<QWidget*>())
                if (TFrameDevicePage::IsCommandControl(control)) {
                    ++commands;
                    EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
                }
            for (QPushButton* button : page->findChildren<QPushButton*>()) {
                if (!button->isEnabled() || !button->isVisibleTo(page))
                    continue;
                Asked.ClearAsked();
                button->click();
                for (const AskedQuestion& q : Asked.Asked())
                    EXPECT_NE(q.Caption, QStringLiteral("Confirm"))
                        << button->objectName().toStdString() << ": " << q.Text.toStdString();
                if (PageOnShow(*Form) != page)
                    break;
            }
            for (const QString& queued : Form->CommandQueue)
                EXPECT_EQ(queued.mid(3, 2), QStringLiteral("03")) << "a write queued while stopped";
        }
    }
    // The resets, clears, presets and Update Device buttons of the model's pages were all seen.
    EXPECT_GT(commands, 20);
}

INSTANTIATE_TEST_SUITE_P(Models, QuorvaRCommandWalk, ::testing::Values(2, 4));

TEST_F(QuorvaRCommands, AResetConfirmedThenDisconnectedIsNotSentAtTheNextConnect)
{
    Open(4);
    Select(Win()->TreeViewData, QStringLiteral("Demand"));
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return Button("ButtonClearDemandPeak") && Button("ButtonClearDemandPeak")->isEnabled(); }));
    Asked.Answer(PromptAnswer::Yes);
    Button("ButtonClearDemandPeak")->click();
    ASSERT_EQ(Asked.Asked().size(), 1);
    // The user disconnects before the queued reset had its turn.
    Conn.StopPolling();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Conn.Running; }));
    EXPECT_FALSE(Button("ButtonClearDemandPeak")->isEnabled());
    EXPECT_FALSE(Written("10,17")) << "sent before the stop took effect: the test lost its race";

    Sim.ClearLog();
    Connect();
    ASSERT_TRUE(QTest::qWaitFor([this] { return Button("ButtonClearDemandPeak")->isEnabled(); }));
    // Polls enough for any queued command to go out.
    ASSERT_TRUE(QTest::qWaitFor([this] { return Sim.RequestLog().size() > 10; }));
    EXPECT_FALSE(Written("10,17")) << "the peak demand reset the user confirmed while connected went out later";
}

} // namespace
