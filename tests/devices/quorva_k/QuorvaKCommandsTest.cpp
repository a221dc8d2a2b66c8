// Commands reach the meter only while the connection runs.

#include "QuorvaKWindowFixture.h"

#include "frmQK_Energy.h"

#include <QPushButton>
#include <gtest/gtest.h>

namespace {

class QuorvaKCommands : public QuorvaKWindowFixture { };

TEST_F(QuorvaKCommands, EveryPageKeepsItsCommandsWhileStopped)
{
    // The Quorva KZ on the newest firmware shows every page of the family: data logs, TOU and waveforms.
    CreateWindowed(4, QStringLiteral("KZ:A.01"));
    Start();
    EXPECT_GT(WalkPagesStopped(), 20);
}

TEST_F(QuorvaKCommands, AResetConfirmedThenDisconnectIsNotSentAtTheNextConnect)
{
    CreateWindowed(0, QStringLiteral("K:3.01"));
    Start();
    Select(Win()->TreeViewData, QStringLiteral("Energy > Real-Time"));
    Drain();
    auto* energy = qobject_cast<TFrameQK_Energy*>(Win()->PageFrame);
    ASSERT_TRUE(energy);
    Form->CommandQueue.clear();
    Asked->Answer(PromptAnswer::Yes);
    energy->ButtonClearEnergy->click();
    ASSERT_EQ(Form->CommandQueue, QStringList { "01,10,10,16,00,01,02,00,01" });

    // Disconnect, as the connection stops polling: the queue is dropped and the commands go grey.
    Connection.Running = false;
    Form->ResetRequestQueues();
    Form->ForwardUpdatePageEnabling();
    EXPECT_FALSE(energy->ButtonClearEnergy->isEnabled());
    EXPECT_FALSE(Label("LabelEp_pos")->isEnabled());

    // Connect: the page's reads go out, the reset does not.
    Connection.Running = true;
    Form->ForwardUpdatePageEnabling();
    EXPECT_TRUE(energy->ButtonClearEnergy->isEnabled());
    Sent.clear();
    Form->QueueIdentifyAndPageReads();
    Drain();
    EXPECT_FALSE(Sent.isEmpty());
    for (const QString& sent : Sent)
        EXPECT_FALSE(sent.contains(QLatin1String("10,10,16"))) << sent.toStdString();
}

} // namespace
