#include "QuorvaPPageFixture.h"

#include <QFrame>
#include <QPushButton>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Commands reach the meter only while the connection runs.
class QuorvaPCommands : public QuorvaPPageFixture { };

TEST_F(QuorvaPCommands, EveryPageKeepsItsCommandsWhileStopped)
{
    struct Case {
        int Model;
        const char* Firmware;
        const char* Path;
    };
    // Every page generation: the older map on a P3 and a P5, the newer one on a P5 (with the
    // relay mode from 3.12) and a P6.
    for (const Case& c : { Case { 0, "1.90", "Real-Time Metering" }, Case { 2, "2.10", "Energy > Real-Time" },
             Case { 2, "3.01", "Energy > Real-Time" }, Case { 1, "3.12", "Real-Time Metering" },
             Case { 3, "3.01", "Energy" } }) {
        SCOPED_TRACE(c.Firmware);
        Connection.Running = true; // the walk before stopped it
        OpenPage(c.Model, QString::fromLatin1(c.Firmware), QString::fromLatin1(c.Path), false);
        EXPECT_GT(WalkPagesStopped(), 3);
    }
}

TEST_F(QuorvaPCommands, AResetLeftInTheQueueAtDisconnectIsNotSentAtTheNextConnect)
{
    OpenPage(2, QStringLiteral("2.10"), QStringLiteral("Energy > Real-Time"), false);
    Form->CommandQueue.clear();
    const QString reset = QStringLiteral("01,10,01,0E,00,02,04,00,01,00,0A");
    Asked->Answer(PromptAnswer::Yes);
    Child<QPushButton>("ButtonClearEnergy")->click();
    ASSERT_EQ(Form->CommandQueue, QStringList { reset });

    // Disconnect, as the connection stops polling: the page's commands go grey.
    Connection.Running = false;
    Form->ForwardUpdatePageEnabling();
    Form->ResetRequestQueues();
    EXPECT_FALSE(Child<QPushButton>("ButtonClearEnergy")->isEnabled());
    EXPECT_FALSE(Child<QLabel>("LabelEp_imp")->isEnabled());
    // Stopped, the page asks nothing and queues nothing.
    Asked->Unexpected = [](const QString&) {};
    Child<QPushButton>("ButtonClearEnergy")->click();
    EXPECT_TRUE(Form->CommandQueue.isEmpty());

    Connection.Running = true;
    Form->ForwardUpdatePageEnabling();
    Form->QueueIdentifyAndPageReads();
    EXPECT_TRUE(Child<QPushButton>("ButtonClearEnergy")->isEnabled());
    EXPECT_TRUE(Child<QLabel>("LabelEp_imp")->isEnabled());
    Drain();
    for (const QString& sent : Sim.RequestLog())
        EXPECT_FALSE(sent.contains(QLatin1String("10,01,0E"))) << sent.toStdString();
}

// A reset button stands by the panel whose values it resets, in a maximised window too, not at the
// far edge of the page.
TEST_F(QuorvaPCommands, ResetButtonsStandByThePanelTheyActOn)
{
    struct Case {
        int Model;
        const char* Firmware;
        const char* Path;
        const char* Button;
        const char* Panel;
    };
    for (const Case& c : { Case { 1, "3.12", "Real-Time Metering", "ButtonResetDemand", "Panel173" },
             Case { 2, "3.01", "Energy > Real-Time", "ButtonClearEnergy", "Panel25" } }) {
        SCOPED_TRACE(c.Button);
        OpenPage(c.Model, QString::fromLatin1(c.Firmware), QString::fromLatin1(c.Path), false);
        QWidget* window = Win()->window();
        for (const QSize size : { QSize(1600, 1000), QSize(1280, 800) }) {
            window->resize(size);
            window->show();
            for (int k = 0; k < 3; ++k)
                QCoreApplication::processEvents();
            auto* button = Child<QPushButton>(c.Button);
            auto* panel = Child<QFrame>(c.Panel);
            ASSERT_TRUE(button && panel && button->isVisible());
            const QRect b(button->mapTo(window, QPoint()), button->size());
            const QRect p(panel->mapTo(window, QPoint()), panel->size());
            const int across = std::max({ 0, p.left() - b.right(), b.left() - p.right() });
            const int down = std::max({ 0, p.top() - b.bottom(), b.top() - p.bottom() });
            EXPECT_LE(std::max(across, down), 40) << size.width() << ": button at " << b.left() << "," << b.top()
                                                  << ", panel to " << p.right() << "," << p.bottom();
        }
    }
}

} // namespace
