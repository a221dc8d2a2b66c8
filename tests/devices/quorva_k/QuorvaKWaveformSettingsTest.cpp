// Waveform capture triggers (block 8001) and wireless temperature module settings (block 9200):
// decoding, the write builders, and the writes through the logic form into the simulated meter
// and back.

#include "QuorvaKFormFixture.h"

#include "glbQuorvaKDecode.h"
#include "glbQuorvaKWrites.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Fills the number fields with texts inside their ranges, so a test can change one field and know
// that a refusal comes from that one. Triggers, flags and sampling type keep their defaults.
TQuorvaKWaveformSettings SomeWaveform()
{
    TQuorvaKWaveformSettings w;
    w.RatedUWave = "220";
    w.RatedIWave = "5";
    w.VSagLevel = "90";
    w.VSagHalfcycle = "4";
    w.VSwellValue = "110";
    w.OverCurrentValue = "120";
    return w;
}

// The 14 triggers are spread over three words, two bits each, lowest bits first: entries 0-5 in
// the first word, 6-9 in the second and 10-13 in the third.
TEST(QuorvaKWaveformSettings, TriggerWordsAndRatedCurrent)
{
    TQuorvaKWaveformSettings w = SomeWaveform();
    w.DIWave.fill(3);
    w.RatedIWave = "2.5";
    std::array<std::uint16_t, 13> words = ConvertQuorvaKWaveformSettings(w);
    // Six triggers at 3 fill 12 bits, 0x0FFF; the other two words hold four triggers each and fill
    // 8 bits, 0x00FF.
    EXPECT_EQ(words[0], 0x0FFF);
    EXPECT_EQ(words[1], 0x00FF);
    EXPECT_EQ(words[2], 0x00FF);
    EXPECT_EQ(words[10], 2500);

    // Each trigger lands in its own place.
    w.DIWave.fill(0);
    w.DIWave[1] = 1; // DI 112, bits 2-3
    w.DIWave[9] = 2; // DI 214, bits 6-7
    w.DIWave[10] = 1; // DI 311, bits 0-1
    // 0.5004 x 1000 is 500.4, and the register takes the whole number 500.
    w.RatedIWave = "0.5004";
    words = ConvertQuorvaKWaveformSettings(w);
    EXPECT_EQ(words[0], 0x0004);
    EXPECT_EQ(words[1], 0x0080);
    EXPECT_EQ(words[2], 0x0001);
    EXPECT_EQ(words[10], 500);
    // 000D is the 13 registers from 8001 on and 1A the 26 bytes they take. 00DC is the rated
    // voltage of 220 and 01F4 the current of 500 thousandths.
    EXPECT_EQ(QuorvaKWaveformRequests(words)[0],
        "01,10,80,01,00,0D,1A,00,04,00,80,00,01,00,DC,00,00,00,5A,00,04,00,00,00,6E,00,00,01,F4,00,00,00,78");
    // The write is followed by a read of the same 13 registers, which brings back what the meter
    // really took.
    EXPECT_EQ(QuorvaKWaveformRequests(words)[1], "01,03,80,01,00,0D");
}

// The rated voltage goes up to 690 V with 3LL wiring only, else to 400 V (the page's "50~400 or
// 50~690(3LL)"); while the wiring is not known both are taken.
TEST(QuorvaKWaveformSettings, RatedVoltageAbove400OnlyWith3LL)
{
    TQuorvaKWaveformSettings w = SomeWaveform();
    // Wiring 3 is 3LL and -1 is not known. The voltages sit on both sides of each limit, 400/401
    // and 690/691.
    const struct {
        int Wiring;
        const char* Rated;
        bool Taken;
    } cases[] = { { 3, "690", true }, { 3, "691", false }, { -1, "690", true }, { 0, "400", true }, { 0, "401", false },
        { 0, "690", false }, { 1, "401", false }, { 2, "401", false }, { 4, "401", false } };
    for (const auto& c : cases) {
        w.RatedUWave = QString::fromLatin1(c.Rated);
        if (c.Taken)
            EXPECT_EQ(ConvertQuorvaKWaveformSettings(w, c.Wiring)[3], w.RatedUWave.toInt()) << c.Wiring << c.Rated;
        else
            EXPECT_THROW(ConvertQuorvaKWaveformSettings(w, c.Wiring), ESettingsFieldError) << c.Wiring << c.Rated;
    }
}

TEST(QuorvaKWaveformSettings, DecodingTheBlocks)
{
    TQuorvaKFields fields;
    // Entry i is register 8001 + i. The entry 1001 is therefore register 800B, the rated current,
    // and decodes to "1.001". The on flags hold different non-zero words, so a decoder that
    // accepts only 1 would fail.
    const std::uint16_t block[13] = { 0x0FFF, 0x00FF, 0x00FF, 230, 2, 85, 10, 1, 120, 1, 1001, 7, 130 };
    TQuorvaKReply reply(0x8001, block, fields, "A.01", false);
    EXPECT_EQ(DispatchQuorvaKReply(reply).Outcome, TReplyOutcome::Decoded);
    const TQuorvaKWaveformSettings& w = fields.WaveformSettings;
    for (int t : w.DIWave)
        EXPECT_EQ(t, 3);
    EXPECT_EQ(w.RatedUWave, "230");
    EXPECT_EQ(w.VSagEnabled.Word, 2); // any word but 0 is on, and kept
    EXPECT_EQ(w.VSagLevel, "85");
    EXPECT_EQ(w.VSagHalfcycle, "10");
    EXPECT_TRUE(w.VSwellEnabled.On());
    EXPECT_EQ(w.VSwellValue, "120");
    EXPECT_EQ(w.WaveSamplingType, 1);
    EXPECT_EQ(w.RatedIWave, "1.001");
    EXPECT_TRUE(w.OverCurrentEnabled.On());
    EXPECT_EQ(w.OverCurrentValue, "130");
    // The builder writes the meter's own on word.
    EXPECT_EQ(ConvertQuorvaKWaveformSettings(w)[4], 2);
    // Text and register must convert both ways without loss: 1001 becomes "1.001" and then 1001
    // again.
    EXPECT_EQ(ConvertQuorvaKWaveformSettings(w)[10], 1001);

    // The alarm temperature is a signed 16-bit value: 0xFFFB is 65531, and 65531 - 65536 = -5.
    const std::uint16_t module[3] = { 2, 3, 0xFFFB };
    TQuorvaKReply temp(0x9200, module, fields, "A.01", false);
    EXPECT_EQ(DispatchQuorvaKReply(temp).Outcome, TReplyOutcome::Decoded);
    EXPECT_EQ(fields.WirelessTempSettings.WTUpdateInterval, "2");
    EXPECT_EQ(fields.WirelessTempSettings.WTAlarmUpdateInterval, "3");
    EXPECT_EQ(fields.WirelessTempSettings.WTAlarmTemp, "-5");
    // The builder turns "-5" back into FF,FB, so a negative limit survives being read and written
    // again.
    EXPECT_EQ(QuorvaKWirelessTempRequests(ConvertQuorvaKWirelessTempSettings(fields.WirelessTempSettings))[0],
        "01,10,92,00,00,03,06,00,02,00,03,FF,FB");

    // Blocks of another length are not decoded.
    const std::uint16_t shortBlock[2] = { 1, 1 };
    TQuorvaKReply cut(0x9200, shortBlock, fields, "A.01", false);
    EXPECT_EQ(DispatchQuorvaKReply(cut).Outcome, TReplyOutcome::CountRejected);
}

class QuorvaKWaveformWrite : public QuorvaKFormFixture {
protected:
    // The firmware version is put on the form directly, which is possible only after Create() has
    // made it.
    void SetUp() override
    {
        QuorvaKFormFixture::SetUp();
        Meter = TQuorvaKProfile::ForModel(3, "3.01");
        Create(3, 32);
        Form->FirmwareVersion = "3.01";
    }
};

TEST_F(QuorvaKWaveformWrite, BothGroupsReachTheMeterAndReadBack)
{
    // A reference to the form's own fields: assigning a new value to it later empties the form,
    // not a copy.
    TQuorvaKWaveformSettings& w = Form->WaveformSettings;
    w = SomeWaveform();
    w.DIWave.fill(3);
    w.RatedIWave = "2.5";
    w.VSwellEnabled = TFlagWord(1);
    w.WaveSamplingType = 1;
    Form->WriteWaveformSettings();
    TQuorvaKWirelessTempSettings& t = Form->WirelessTempSettings;
    t.WTUpdateInterval = "2";
    t.WTAlarmUpdateInterval = "3";
    t.WTAlarmTemp = "60";
    Form->WriteWirelessTempSettings();
    // Each group queues two requests, its write and then the read-back, so the second group starts
    // at index 2.
    ASSERT_EQ(Form->CommandQueue.size(), 4);
    EXPECT_EQ(Form->CommandQueue[2], "01,10,92,00,00,03,06,00,02,00,03,00,3C");
    EXPECT_EQ(Form->CommandQueue[3], "01,03,92,00,00,03");

    // What the read-back brings replaces the fields.
    w = TQuorvaKWaveformSettings {};
    // With the fields emptied after queuing, the values checked below can come only from the
    // read-back. It also shows that the queued writes already carry their values.
    t = TQuorvaKWirelessTempSettings {};
    Drain();
    EXPECT_EQ(Sim.Holding(5, 0x8001), 0x0FFF);
    EXPECT_EQ(Sim.Holding(5, 0x8003), 0x00FF);
    EXPECT_EQ(Sim.Holding(5, 0x800B), 2500);
    EXPECT_EQ(Sim.Holding(5, 0x9202), 60);
    EXPECT_EQ(w.DIWave[13], 3);
    EXPECT_EQ(w.RatedIWave, "2.5");
    EXPECT_EQ(w.RatedUWave, "220");
    EXPECT_TRUE(w.VSwellEnabled.On());
    EXPECT_EQ(w.WaveSamplingType, 1);
    EXPECT_EQ(t.WTUpdateInterval, "2");
    EXPECT_EQ(t.WTAlarmUpdateInterval, "3");
    EXPECT_EQ(t.WTAlarmTemp, "60");
}

// A value is checked before anything is queued, so a refused field leaves neither a write nor its
// read-back behind, and the user gets one message naming the field.
TEST_F(QuorvaKWaveformWrite, AFieldThatCannotBeWrittenQueuesNothing)
{
    // Change alters the form after it has been filled with good values, Waveform tells which of
    // the two writers to call, and Text is the full message expected.
    struct Case {
        std::function<void(TFormQuorvaKForm&)> Change;
        bool Waveform;
        const char* Text;
    };
    const Case cases[] = {
        { [](TFormQuorvaKForm& f) { f.WaveformSettings.DIWave[7] = -1; }, true, "DI 212: no item is selected" },
        { [](TFormQuorvaKForm& f) { f.WaveformSettings.WaveSamplingType = -1; }, true,
            "Waveform Sampling Type: no item is selected" },
        { [](TFormQuorvaKForm& f) { f.WaveformSettings.RatedIWave = "5 A"; }, true,
            "Rated Current: '5 A' is not a valid number" },
        { [](TFormQuorvaKForm& f) { f.WaveformSettings.RatedIWave = "70"; }, true,
            "Rated Current: '70' is out of range (0.5~5)" },
        // The form's meter is wired 3LN: 400 V at most.
        { [](TFormQuorvaKForm& f) { f.WaveformSettings.RatedUWave = "401"; }, true,
            "Rated Voltage: '401' is out of range (50~400)" },
        { [](TFormQuorvaKForm& f) {
             // The wiring must change together with the voltage: under the default wiring of these
             // cases the message would name 400 as the limit.
             f.GeneralSettings.VoltageWiring = 3;
             f.WaveformSettings.RatedUWave = "691";
         },
            true, "Rated Voltage: '691' is out of range (50~690)" },
        { [](TFormQuorvaKForm& f) { f.WaveformSettings.VSagHalfcycle = "3"; }, true,
            "Voltage Sag Half-cycle Threshold: '3' is out of range (4~200)" },
        { [](TFormQuorvaKForm& f) { f.WirelessTempSettings.WTAlarmTemp = "126"; }, false,
            "Alarm Temperature: '126' is out of range (-32768~125)" },
        { [](TFormQuorvaKForm& f) { f.WirelessTempSettings.WTUpdateInterval = "6"; }, false,
            "Update Interval: '6' is out of range (1~5)" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        // All three groups are set again on each pass, because a case may have changed the wiring
        // or left a bad value behind.
        Form->WaveformSettings = SomeWaveform();
        Form->GeneralSettings.VoltageWiring = 0;
        Form->WirelessTempSettings = { "1", "1", "50" };
        c.Change(*Form);
        Asked->Answer(PromptAnswer::Ok);
        if (c.Waveform)
            Form->WriteWaveformSettings();
        else
            Form->WriteWirelessTempSettings();
        EXPECT_TRUE(Form->CommandQueue.isEmpty());
        ASSERT_EQ(Asked->Asked().size(), 1);
        EXPECT_EQ(Asked->Asked()[0].Caption, "Error");
        EXPECT_EQ(Asked->Asked()[0].Text, c.Text);
        // Without this the next pass would count the earlier message too and fail the size check.
        Asked->ClearAsked();
    }
}

} // namespace
