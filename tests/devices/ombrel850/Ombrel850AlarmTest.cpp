/*
 * Takes the ten alarm channels of the Ombrel 850 from register words to settings and back, without
 * opening a window. Page reads fill Form->AlarmSettings with names and texts and AlarmItemIndex
 * with the raw item numbers; WriteAlarmSettings turns the settings into words again and queues
 * them with their read-backs. Tests that talk to the simulated meter create the form, identify the
 * meter and then drain the queue, while the refusals are judged by the queue alone. Feed hands a
 * block of words to the form without a request.
 */
#include "Ombrel850FormFixture.h"

#include "glbOmbrel850Names.h"
#include "glbOmbrel850Writes.h"

#include <gtest/gtest.h>

namespace {

using Ombrel850::MonitorParameterName;

class Ombrel850Alarm : public Ombrel850FormFixture {
protected:
    static constexpr int AlarmPage = 13;

    // Channel n (1-10) set as a page would store it.
    void SetChannel(int n, bool enabled, int category, const QString& item, int condition, const char* target,
        const char* delay, int output)
    {
        // Stores the texts unchecked, so a test can plant values that the write has to refuse.
        // Channel numbers start at 1 and the arrays at 0, so n must be at least 1.
        TOmbrel850AlarmSettings& a = Form->AlarmSettings;
        const auto k = static_cast<std::size_t>(n - 1);
        a.EnabledAlarmCh[k] = enabled;
        a.AlarmVar[k] = category;
        a.AlarmVarDataType[k] = item;
        a.AlarmCondition[k] = condition;
        a.AlarmTarget[k] = QString::fromLatin1(target);
        a.AlarmDelay[k] = QString::fromLatin1(delay);
        a.AlarmOutputRO[k] = output;
    }

    // Five registers a channel, in the order item, condition, set point, delay, output. Channel 3
    // starts at 0x105B + 10, or 0x1065.
    QVector<std::uint16_t> Channel(int n) const { return Sim.Words(5, SimBank::Holding, 0x105B + 5 * (n - 1), 5); }
};

TEST_F(Ombrel850Alarm, PageReadsDecodeTheMetersChannels)
{
    Create(2, AlarmPage);
    Identify();
    Form->QueuePageReads();
    Drain();
    // A reference, so the checks further down see what later Feed calls change.
    const TOmbrel850AlarmSettings& a = Form->AlarmSettings;
    EXPECT_TRUE(a.AlarmEnabled.On());
    EXPECT_TRUE(a.EnabledAlarmCh[0]);
    EXPECT_FALSE(a.EnabledAlarmCh[1]);
    EXPECT_EQ(Form->AlarmItemIndex[0], 9);
    EXPECT_EQ(a.AlarmVar[0], 0);
    EXPECT_EQ(a.AlarmVarDataType[0], MonitorParameterName(2, 9, false));
    // Guards the comparison above, which two empty names would also satisfy.
    EXPECT_FALSE(a.AlarmVarDataType[0].isEmpty());
    EXPECT_EQ(a.AlarmCondition[0], 0);
    EXPECT_EQ(a.AlarmTarget[0], "110 %");
    EXPECT_EQ(a.AlarmDelay[0], "500");
    EXPECT_EQ(a.AlarmOutputRO[0], 1);
    EXPECT_EQ(a.AlarmCondition[1], -1) << "condition code 0 is no choice";

    // Set-points: power factor and frequency carry no " %"; a demand item does; another count is ignored.
    QVector<std::uint16_t> words(50, 0);
    const std::pair<std::uint16_t, const char*> cases[] = { { 16, "85" }, { 9, "85 %" }, { 200, "85 %" } };
    for (const auto& [index, text] : cases) {
        // Word 0 is channel 1's item and word 2 its set point, so the same 85 is shown with or
        // without the percent sign according to the item.
        words[0] = index;
        words[2] = 85;
        Feed(0x105B, words);
        EXPECT_EQ(a.AlarmTarget[0], text) << index;
    }
    EXPECT_EQ(a.AlarmVar[0], 3) << "Demand(User)";
    // One word short for the channel block, one too many for the enable block. Had they been
    // accepted, the item would now be 1 and the alarm off; the 200 and On below show that both
    // were dropped.
    Feed(0x105B, QVector<std::uint16_t>(49, 1));
    Feed(0x082B, { 0, 0, 0 });
    EXPECT_EQ(Form->AlarmItemIndex[0], 200);
    EXPECT_TRUE(a.AlarmEnabled.On());
}

TEST_F(Ombrel850Alarm, WriteReachesTheMeterAndReadsBack)
{
    Meter = TOmbrel850Profile::ForModel(2, "1.10");
    Create(2, AlarmPage);
    Identify();
    const QString frequency = MonitorParameterName(2, 0, false);
    Form->AlarmSettings.AlarmEnabled = TFlagWord(1);
    SetChannel(1, true, 0, frequency, 0, "50", "0", 0);
    SetChannel(3, true, 2, "Watt Total (Pred.)", 2, "-5 %", "100", 2);
    SetChannel(10, true, 0, frequency, 1, "49", "30000", 1);
    SetChannel(2, false, 0, QString(), -1, "0", "0", 0);
    Form->WriteAlarmSettings();
    ASSERT_EQ(Form->CommandQueue.size(), 4);
    // Follows the channel block. The second word has a bit for each enabled channel: 1, 3 and 10
    // give 1 + 4 + 512, or 0x0205.
    EXPECT_EQ(Form->CommandQueue[1], "01,10,08,2B,00,02,04,00,01,02,05");
    EXPECT_EQ(Form->CommandQueue.mid(2), QStringList({ "01,03,08,2B,00,02", "01,03,10,5B,00,32" }));
    Drain();
    EXPECT_EQ(Form->ErrorCount, 0);
    // The condition goes out one higher than its index, 2 as 3, which leaves 0 for no choice. The
    // set point "-5 %" loses its sign text and becomes the signed word 0xFFFB.
    EXPECT_EQ(Channel(3), QVector<std::uint16_t>({ 144, 3, 0xFFFB, 100, 2 }));
    EXPECT_EQ(Channel(2), QVector<std::uint16_t>({ 0, 0, 0, 0, 0 })) << "a channel that is off: no choice";
    EXPECT_EQ(Sim.Words(5, SimBank::Holding, 0x082B, 2), QVector<std::uint16_t>({ 1, 0x0205 }));
    const TOmbrel850AlarmSettings& a = Form->AlarmSettings;
    EXPECT_EQ(a.AlarmTarget[2], "-5 %") << "read back";
    EXPECT_EQ(a.AlarmVarDataType[2], "Watt Total (Pred.)");
    EXPECT_EQ(a.AlarmCondition[1], -1);
    EXPECT_EQ(Form->AlarmItemIndex[2], 144);
}

TEST_F(Ombrel850Alarm, RefusalsQueueNothing)
{
    struct Case {
        int Model;
        int Condition;
        const char* Item; // empty: frequency
        const char* Target;
        const char* Delay;
        int Output;
        const char* Field; // the caption the refusal names
    };
    // A condition below the -1 of no choice, an unknown item, outputs outside a word, a fraction,
    // a set point above the signed limit of 32767, a delay above 65535 and an empty delay.
    const Case cases[] = {
        { 2, -2, "", "50", "0", 0, "Alarm #4 Setting" },
        { 2, 0, "No such item", "50", "0", 0, "Alarm #4 Alarm Channel" },
        { 2, 0, "", "50", "0", -1, "Alarm #4 Output" },
        { 0, 0, "", "50", "0", 65536, "Alarm #4 Output" },
        { 2, 0, "", "1.5 %", "0", 0, "Alarm #4 Setpoint" },
        { 2, 0, "", "40000", "0", 0, "Alarm #4 Setpoint" },
        { 2, 0, "", "50", "70000", 0, "Alarm #4 Delay" },
        { 2, 0, "", "50", "", 0, "Alarm #4 Delay" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Item) + " " + c.Target + " " + c.Delay);
        Create(c.Model, AlarmPage);
        QStringList items;
        ASSERT_TRUE(Ombrel850::FillAlarmVariableList(c.Model, 0, items));
        const QString item = *c.Item ? QString::fromLatin1(c.Item) : items.value(0);
        // All ten channels get acceptable values first, so the fault planted in channel 4 is the
        // one thing left to refuse.
        for (int n = 1; n <= 10; ++n)
            SetChannel(n, false, 0, item, 0, "0", "0", 0);
        SetChannel(4, true, 0, item, c.Condition, c.Target, c.Delay, c.Output);
        try {
            Form->WriteAlarmSettings();
            ADD_FAILURE() << "not refused";
        } catch (const ESettingsFieldError& e) {
            // The colon is part of the match, so the caption must be complete and not merely begin
            // alike.
            EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QLatin1String(c.Field) + ": ")) << e.what();
        }
        // Channels 1 to 3 are in order and still nothing is queued: a refusal leaves no partial
        // write behind.
        EXPECT_TRUE(Form->CommandQueue.isEmpty());
    }
    // Model 0 names no power quantity of a user: the item reads empty, and written back while the
    // channel is off it goes out as index 0.
    Create(0, AlarmPage);
    int unnamed = 0;
    // Looks for the first item number without a name; the bound is tested first, so the lookup
    // stays within the table.
    while (unnamed < Ombrel850::MonitorParameterCount && !MonitorParameterName(0, unnamed, false).isEmpty())
        ++unnamed;
    ASSERT_LT(unnamed, Ombrel850::MonitorParameterCount);
    QVector<std::uint16_t> words(50, 0);
    // Word 15 is the first word of channel 4, three channels of five words in.
    words[15] = static_cast<std::uint16_t>(unnamed);
    Feed(0x105B, words);
    EXPECT_TRUE(Form->AlarmSettings.AlarmVarDataType[3].isEmpty());
    Form->WriteAlarmSettings();
    // 0x32 registers make 0x64 bytes. Three channels of ten zero bytes come first, then channel
    // 4's item and condition, both 0.
    EXPECT_TRUE(Form->CommandQueue[0].startsWith(
        "01,10,10,5B,00,32,64," + QString("00,00,00,00,00,00,00,00,00,00,").repeated(3) + "00,00,00,00"));
}

} // namespace
