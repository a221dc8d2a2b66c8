/*
 * Checks that commands reach the meter just when they should: none from a stopped connection, none
 * left over from before a disconnect, and no preset that its registers cannot hold. The tests open
 * pages in the device window, switch Connection.Running and then call ForwardUpdatePageEnabling,
 * which carries the new state to the page. What a click would send is read from
 * Form->CommandQueue, and what was really sent from the simulator's request log. Prompts are
 * answered through Asked, set up before the click that raises them.
 */
#include "Ombrel850WindowFixture.h"

#include "frmDevicePage.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// With the connection stopped no page sends anything to the meter.
TEST_F(Ombrel850Window, EveryPageKeepsItsCommandsWhileStopped)
{
    CreateWindowed(0);
    Start();
    // A lower bound on the walk's result, so that a walk which reached hardly any pages does not
    // pass.
    EXPECT_GT(WalkPagesStopped(), 10);
}

// Every control that changes the meter goes grey while the connection is stopped, and comes back
// when it runs again, on the pages of both meter sizes.
TEST_F(Ombrel850Window, EveryCommandControlIsDisabledWhileStoppedAndBackWhenRunning)
{
    struct Page {
        bool Settings;
        const char* Path;
        QStringList Controls;
    };
    // The names are object names and the paths follow the trees, with " > " between the levels. A
    // name that is not on its page fails in the lookup below.
    const QList<Page> pages = {
        { false, "DI and RO", { "SpeedRO1" } },
        { false, "Energy", { "ButtonClearEnergy" } },
        { false, "Demand", { "ButtonClearDema" } },
        { false, "Alarm Log", { "ButtonClearAlarm" } },
        { false, "System Event Log", { "ButtonClearEvent" } },
        { false, "Device Information", { "ButtonCaliClock", "ButtonClearRunTime", "ButtonResetBetteryRunTime" } },
        { true, "Power Meter > General", { "ButtonSetBaseSettings", "ButtonChangePassword" } },
        { true, "Power Meter > User and CT", { "ButtonSetUserSettings", "ButtonResetInitiallization" } },
        { true, "Power Meter > DI, RO and Event", { "ButtonSetDIROSettings", "ButtonClearDI1" } },
        { true, "Power Meter > Alarm", { "ButtonSetAlarmSettings" } },
        { true, "Power Meter > Net Module", { "ButtonUpdate", "ButtonResetInitiallization" } },
        { true, "Power Meter > Net Module 2", { "ButtonUpdate" } },
        { true, "Power Meter > Data Log 1", { "ButtonUpdate" } },
        { true, "Power Meter > TOU", { "ButtonTOUSetting", "ButtonResetInitiallization" } },
        { true, "Power Meter > Ten Years Holiday", { "ButtonUpdateDevice" } },
    };
    for (int model : { 0, 2 }) {
        SCOPED_TRACE(model);
        CreateWindowed(model);
        Start();
        for (const Page& p : pages) {
            SCOPED_TRACE(p.Path);
            QTreeWidget* tree = p.Settings ? Win()->TreeViewSettings : Win()->TreeViewData;
            Win()->PageControlIndex->setCurrentIndex(p.Settings ? 1 : 0);
            // Set for each page, so that it is opened with the connection running and its commands
            // have a chance to be live.
            Connection.Running = true;
            Form->ForwardUpdatePageEnabling();
            Select(tree, QString::fromLatin1(p.Path));
            Drain();
            // Looks the control up on the current page at every call. A missing one is reported
            // but does not stop the test, so callers have to allow for null.
            const auto control = [this](const QString& name) {
                QWidget* w = Win()->PageFrame->findChild<QWidget*>(name);
                EXPECT_TRUE(w) << name.toStdString();
                return w;
            };
            // Remembers which controls were live, as a page may keep some of them grey even while
            // running. All must be grey when stopped, but only these have to come back.
            QStringList enabled;
            for (const QString& name : p.Controls)
                if (QWidget* w = control(name); w && w->isEnabled())
                    enabled += name;
            EXPECT_FALSE(enabled.isEmpty()) << "a running connection gives the page's commands";

            Connection.Running = false;
            Form->ForwardUpdatePageEnabling();
            for (const QString& name : p.Controls) {
                if (QWidget* w = control(name)) {
                    EXPECT_FALSE(w->isEnabled()) << name.toStdString();
                }
            }

            Connection.Running = true;
            Form->ForwardUpdatePageEnabling();
            for (const QString& name : enabled)
                EXPECT_TRUE(control(name)->isEnabled()) << name.toStdString();
        }
    }
}

// A command confirmed, then Disconnect before it went out: the next Connect sends nothing of it.
TEST_F(Ombrel850Window, ACommandLeftInTheQueueAtDisconnectIsNotSentAtTheNextConnect)
{
    OpenPage(0, QStringLiteral("Demand"));
    // A lookup, not a kept pointer, because the button is asked for again after the reconnect has
    // queued a new identification.
    const auto clear = [this] { return Win()->PageFrame->findChild<QPushButton*>(QStringLiteral("ButtonClearDema")); };
    ASSERT_TRUE(clear());
    Form->CommandQueue.clear();
    Asked->Answer(PromptAnswer::Yes);
    clear()->click();
    const QString reset = QStringLiteral("01,10,08,37,00,01,02,00,02");
    // Proves that the command really was waiting; otherwise its absence from the log at the end
    // would mean nothing.
    ASSERT_EQ(Form->CommandQueue, QStringList { reset });

    // Disconnect, as the connection stops polling.
    Connection.Running = false;
    Form->ForwardUpdatePageEnabling();
    // This is the step that drops the waiting command; greying the button does not touch the
    // queue.
    Form->ResetRequestQueues();
    EXPECT_FALSE(clear()->isEnabled());

    Connection.Running = true;
    Form->ForwardUpdatePageEnabling();
    Form->QueueIdentifyAndPageReads();
    EXPECT_TRUE(clear()->isEnabled());
    Drain();
    // The text searched for leaves out the leading address byte, so the reset is found whichever
    // address it was sent to.
    for (const QString& sent : Sim.RequestLog())
        EXPECT_FALSE(sent.contains(QLatin1String("10,08,37"), Qt::CaseInsensitive)) << sent.toStdString();
}

// An energy preset beyond its register pair is refused by the value's caption, never cut to 32 bits.
TEST_F(Ombrel850Window, APresetBeyondItsRegisterIsRefusedByItsCaption)
{
    OpenPage(0, QStringLiteral("Energy"));
    auto* total = Win()->PageFrame->findChild<TDeviceClickLabel*>(QStringLiteral("RTEpin_S"));
    ASSERT_TRUE(total);
    for (const char* typed : { "99999999999 kWh", "12.5 kWh" }) {
        SCOPED_TRACE(typed);
        Form->CommandQueue.clear();
        // Forgets earlier prompts, so that last() below can only be one from this round.
        Asked->ClearAsked();
        Asked->OnDialog([typed](QDialog& dialog) {
            dialog.findChild<QLineEdit*>()->setText(QLatin1String(typed));
            dialog.accept();
        });
        // Of the two inputs just the oversized one starts with 9. It alone is given an Ok, since
        // an answer prepared for the accepted value would never be used.
        const bool refused = QLatin1String(typed).startsWith(QLatin1String("9"));
        if (refused)
            Asked->Answer(PromptAnswer::Ok);
        QTest::mouseClick(total, Qt::LeftButton);
        if (refused) {
            EXPECT_EQ(Asked->Asked().last().Text,
                QStringLiteral("Real Time Ep: '%1' does not fit the meter's register").arg(QLatin1String(typed)));
            EXPECT_TRUE(Form->CommandQueue.isEmpty());
        } else {
            ASSERT_EQ(Form->CommandQueue.size(), 1);
            // The accepted value goes out in tenths: 12.5 becomes 125, or 0x7D, in the low byte of
            // the register pair.
            EXPECT_TRUE(Form->CommandQueue[0].endsWith(",00,00,00,7D")) << Form->CommandQueue[0].toStdString();
        }
    }
}

} // namespace
