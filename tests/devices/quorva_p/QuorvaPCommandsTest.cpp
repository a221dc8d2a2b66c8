#include "QuorvaPPageFixture.h"

#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Commands reach the meter only while the connection runs.
class QuorvaPCommands : public QuorvaPPageFixture { };

TEST_F(QuorvaPCommands, EveryPageKeepsItsCommandsWhileStopped)
{
    for (const auto& [model, firmware] :
        { std::pair { 2, "2.10" }, std::pair { 2, "3.01" }, std::pair { 0, "3.01" } }) {
        SCOPED_TRACE(firmware);
        Connection.Running = true; // the walk before stopped it
        OpenPage(model, QString::fromLatin1(firmware), QStringLiteral("Energy > Real-Time"), false);
        EXPECT_GT(WalkPagesStopped(), 5);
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
    // Stopped, the page asks nothing and queues nothing, and whatever was queued meanwhile is
    // dropped at the next Connect.
    Asked->Unexpected = [](const QString&) {};
    Child<QPushButton>("ButtonClearEnergy")->click();
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
    Form->CommandQueue << reset;

    Connection.Running = true;
    Form->ForwardUpdatePageEnabling();
    Form->QueueIdentifyAndPageReads();
    EXPECT_TRUE(Child<QPushButton>("ButtonClearEnergy")->isEnabled());
    EXPECT_TRUE(Child<QLabel>("LabelEp_imp")->isEnabled());
    Drain();
    for (const QString& sent : Sim.RequestLog())
        EXPECT_FALSE(sent.contains(QLatin1String("10,01,0E"))) << sent.toStdString();
}

} // namespace
