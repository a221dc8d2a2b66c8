/*
 * Checks how register words become settings, ratios and texts, by feeding hand-built words to the
 * decoding functions without a window or a connection. Most words go through Decoder::Feed, which
 * wraps them in a TQuorvaKReply; DispatchQuorvaKReply then matches the start address and word
 * count to a row and lets that row's decoder write into the fields. The fields outlive the reply,
 * so within a test the order of the feeds matters: a later block may overwrite, reuse or
 * deliberately keep what an earlier one left. Identification, write acknowledgements and the
 * checked word reads are called directly.
 */
#include "MeterSim.h"
#include "QuorvaKProfile.h"
#include "glbQuorvaKDecode.h"
#include "glbQuorvaKReads.h"

#include "TestUtil.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Gives a view of the vector, not a copy, so the vector must outlive the use of the span. A
// temporary passed here lasts until the end of the full expression, which is enough for a direct
// call but not for a span kept in a variable.
std::span<const std::uint16_t> Span(const QVector<std::uint16_t>& words)
{
    return { words.constData(), static_cast<std::size_t>(words.size()) };
}

// Runs one reply through the dispatcher into the fields.
struct Decoder {
    // Kept from one Feed to the next, which is what lets tests check that a zero or a rejected
    // reply leaves earlier values alone.
    TQuorvaKFields Fields;
    bool Network = false;
    QString Firmware = "3.01";
    // Overwritten by each Feed from that call's own reply object, so this and ColumnNamesChanged
    // describe the last reply and do not accumulate.
    std::optional<QString> DevicePassword;
    bool ColumnNamesChanged = false;

    // Input kind, network flag and firmware are taken as they stand at the call, so a test sets
    // them before feeding. Only the outcome is returned; tests that need the error text call the
    // dispatcher themselves.
    TReplyOutcome Feed(std::uint16_t start, const QVector<std::uint16_t>& words)
    {
        TQuorvaKReply reply { start, Span(words), Fields, Firmware, Network };
        const TReplyDispatchResult result = DispatchQuorvaKReply(reply);
        // The reply is local to this call, so what it reports besides the fields has to be copied
        // out before it goes.
        DevicePassword = reply.DevicePassword;
        ColumnNamesChanged = reply.ColumnNamesChanged;
        return result.Outcome;
    }
};

// Builds the 29 registers from 0x1000 with just the transformer values filled in. PT1 takes two
// words, high first, and both PT values are in tenths: 4000 is shown as 400.0. The remaining
// settings are zero.
QVector<std::uint16_t> GeneralBlock(
    std::uint16_t pt1High, std::uint16_t pt1Low, std::uint16_t pt2, std::uint16_t ct1, std::uint16_t ct2)
{
    QVector<std::uint16_t> w(29, 0);
    w[5] = pt1High;
    w[6] = pt1Low;
    w[7] = pt2;
    w[8] = ct1;
    w[9] = ct2;
    return w;
}

// Two ways of finding the model are covered. Codes such as CA or CB give it by their letters,
// while CP, CU, CR and CX need a matching variant digit: 1 to 4 give models 0 to 3, and 6 gives
// model 4 for CR and CX alone. A pair that fits neither gives -1.
TEST(QuorvaKIdentification, ModelsAndVariants)
{
    struct Case {
        const char* Code;
        char Variant;
        const char* Firmware;
        int Model;
        const char* DecodedFirmware;
    } cases[] = {
        { "CA", '0', "3.01", 0, "3.01" }, { "CD", '9', "3.01", 0, "3.01" }, { "CB", '0', "2.10", 1, "2.10" },
        { "CC", '0', "2.10", 1, "2.10" }, { "CG", '0', "3.50", 2, "3.50" }, { "CH", '0', "3.50", 2, "3.50" },
        { "CM", '0', "3.60", 3, "3.60" }, { "CN", '0', "3.60", 3, "3.60" }, { "CP", '1', "3.01", 0, "3.01" },
        { "CU", '2', "3.01", 1, "3.01" }, { "CR", '3', "1.01", 2, "A.01" }, { "CX", '4', "2.05", 3, "B.05" },
        { "CX", '6', "1.01", 4, "A.01" }, { "CR", '6', "1.01", 4, "A.01" }, { "CR", '2', "0.99", 1, "@.99" },
        { "CP", '6', "3.01", -1, "3.01" }, // only the letter codes make the Quorva KZ
        { "CU", '5', "3.01", -1, "3.01" }, { "CP", '0', "3.01", -1, "3.01" }, { "QP", '1', "3.01", -1, "3.01" },
        { "CR", '9', "1.01", -1, "1.01" }, // not of the family: no letter rule either
    };
    for (const Case& c : cases) {
        TQuorvaKProfile profile;
        profile.ModelCode = c.Code;
        profile.VariantDigit = QLatin1Char(c.Variant);
        profile.Firmware = c.Firmware;
        // The temporary word vector lives until this statement ends, so the result must own its
        // texts for the checks below.
        const TQuorvaKIdentification id = DecodeQuorvaKIdentification(Span(profile.IdentificationWords()));
        EXPECT_EQ(id.DetectedModel, c.Model) << c.Code << c.Variant;
        EXPECT_EQ(id.Firmware, QString(c.DecodedFirmware)) << c.Code << c.Variant;
        // The raw text keeps the digit even where the decoded firmware got a letter.
        EXPECT_EQ(id.RawFirmware, QString(c.Firmware));
        EXPECT_EQ(id.Text, profile.IdentificationText());
        EXPECT_EQ(id.Text.size(), 18);
        EXPECT_EQ(id.DeviceCode, profile.IdentificationText().left(4));
    }
}

TEST(QuorvaKIdentification, UnknownDeviceTextDropsControlCharacters)
{
    const QString text = QString("C") + QChar(0x01) + "Z" + QChar(0x7F) + "rest";
    // The text is cut to four characters before the control characters go: C, 0x01, Z, 0x7F leaves
    // CZ. Filtering first would have given CZre.
    EXPECT_EQ(QuorvaKUnknownDeviceText(text), "Unknown device type 'CZ'");
    EXPECT_EQ(QuorvaKUnknownDeviceText("QP-1HW013.01SN0042"), "Unknown device type 'QP-1'");
}

TEST(QuorvaKIdentification, FirmwareFlags)
{
    // The limit of 2.10 applies just when the second argument is true; with false, 2.09 is allowed
    // as well.
    EXPECT_TRUE(QuorvaKNetModule2UpdateAllowed("2.10", true));
    EXPECT_FALSE(QuorvaKNetModule2UpdateAllowed("2.09", true));
    EXPECT_TRUE(QuorvaKNetModule2UpdateAllowed("2.09", false));
    EXPECT_TRUE(QuorvaKSecondPortPresent("2.01"));
    EXPECT_FALSE(QuorvaKSecondPortPresent("2.00"));
}

TEST(QuorvaKGeneral, RatiosFromTheGeneralBlock)
{
    Decoder d;
    // PT is 4000 / 1000 = 4 and CT is 200 / 5 = 40. No neutral block has been fed, so the neutral
    // ratio follows the CT ratio.
    ASSERT_EQ(d.Feed(0x1000, GeneralBlock(0, 4000, 1000, 200, 5)), TReplyOutcome::Decoded);
    EXPECT_EQ(d.Fields.GeneralSettings.PT1, "400.0");
    EXPECT_EQ(d.Fields.GeneralSettings.PT2, "100.0");
    EXPECT_DOUBLE_EQ(d.Fields.PtRatio, 4.0);
    EXPECT_DOUBLE_EQ(d.Fields.CtRatio, 40.0);
    EXPECT_DOUBLE_EQ(d.Fields.NeutralCtRatio, 40.0);
    EXPECT_DOUBLE_EQ(d.Fields.CtSecondary, 5.0);
    EXPECT_EQ(d.Fields.Ct2Raw, 5);

    // Sensor inputs take the secondary as 1: kind 333 sets the first flag, kind 200 clears both.
    Decoder mv;
    // The input kind must be in place before the block is decoded, because it decides the divisor:
    // 200 / 1 = 200 here instead of 200 / 5 = 40.
    mv.Fields.CurrentInputType = 333;
    mv.Feed(0x1000, GeneralBlock(0, 4000, 1000, 200, 5));
    EXPECT_DOUBLE_EQ(mv.Fields.CtRatio, 200.0);
    EXPECT_TRUE(mv.Fields.CurrentInputFlags[0]);
    // The same decoder is reused on purpose: the first flag is still set from kind 333, so this
    // step shows that kind 100 adds the second flag without touching the first.
    mv.Fields.CurrentInputType = 100;
    mv.Feed(0x1000, GeneralBlock(0, 4000, 1000, 200, 5));
    EXPECT_TRUE(mv.Fields.CurrentInputFlags[0]) << "kind 100 keeps the first flag";
    EXPECT_TRUE(mv.Fields.CurrentInputFlags[1]);
    mv.Fields.CurrentInputType = 200;
    mv.Feed(0x1000, GeneralBlock(0, 4000, 1000, 200, 5));
    EXPECT_DOUBLE_EQ(mv.Fields.CtRatio, 200.0);
    EXPECT_FALSE(mv.Fields.CurrentInputFlags[0]);
    EXPECT_FALSE(mv.Fields.CurrentInputFlags[1]);
}

TEST(QuorvaKGeneral, ZeroSecondariesKeepThePreviousRatios)
{
    Decoder d;
    d.Feed(0x1000, GeneralBlock(0, 4000, 1000, 200, 5));
    // Dividing by these zeros would be meaningless, so both ratios stay at 4 and 40, although the
    // new PT1 is still taken over as a setting.
    d.Feed(0x1000, GeneralBlock(0, 8000, 0, 300, 0));
    EXPECT_DOUBLE_EQ(d.Fields.PtRatio, 4.0);
    EXPECT_DOUBLE_EQ(d.Fields.CtRatio, 40.0);
    // The meter's 0 is "not set": shown empty, sent back as 0.
    EXPECT_EQ(d.Fields.GeneralSettings.PT2, "");
    EXPECT_EQ(d.Fields.GeneralSettings.PT1, "800.0");

    // PT1 is a signed 32-bit value, high word first.
    d.Feed(0x1000, GeneralBlock(0x0001, 0x0000, 1000, 200, 5));
    // 0x00010000 is 65536 tenths, which shows that the high word counts.
    EXPECT_EQ(d.Fields.GeneralSettings.PT1, "6553.6");
    // 0xFFFFFFF6 is -10 as a signed value, hence -1.0.
    d.Feed(0x1000, GeneralBlock(0xFFFF, 0xFFF6, 1000, 200, 5));
    EXPECT_EQ(d.Fields.GeneralSettings.PT1, "-1.0");
}

TEST(QuorvaKGeneral, SettingsFieldsOfTheGeneralBlock)
{
    QVector<std::uint16_t> w(29, 0);
    // The position in this list is the register's offset from 0x1000. The password 12 is padded to
    // four digits, and 11520 stands for 115200, which would not fit into 16 bits. Distinct values
    // such as 4 at index 27 make a shifted index show up as a wrong field.
    const std::uint16_t values[29] = { 12, 7, 11520, 3, 2, 0, 4000, 1000, 200, 5, 1000, 2000, 60, 15, 2, 0, 0, 0, 1, 0,
        1, 1, 0, 1, 1, 2, 0, 4, 0 };
    std::copy(std::begin(values), std::end(values), w.begin());

    Decoder serial;
    serial.Feed(0x1000, w);
    // A reference, so it shows the decoder's current settings rather than a snapshot.
    const TQuorvaKGeneralSettings& g = serial.Fields.GeneralSettings;
    EXPECT_EQ(g.Password, "0012");
    EXPECT_EQ(serial.DevicePassword, QString("0012"));
    EXPECT_EQ(g.Address, "7");
    EXPECT_EQ(g.Baudrate, "115200");
    EXPECT_EQ(g.VoltageWiring, 3);
    EXPECT_TRUE(serial.Fields.LineToLineWiring);
    EXPECT_EQ(g.CurrentWiring, 2);
    EXPECT_EQ(g.CT1, "200");
    EXPECT_EQ(g.CT2, "5");
    EXPECT_EQ(g.DOPulseConstP, "1000");
    EXPECT_EQ(g.DOPulseConstQ, "2000");
    EXPECT_EQ(g.BacklightTime, "60");
    EXPECT_EQ(g.DemandPeriod, "15");
    EXPECT_EQ(g.DemandCalculationMethod, 1);
    EXPECT_EQ(g.DemandAlgorithmic, 2);
    EXPECT_EQ(g.IaDirection, 1);
    EXPECT_EQ(g.IbDirection, 0);
    EXPECT_EQ(g.IcDirection, 1);
    EXPECT_EQ(g.VARPFConvention, 1);
    EXPECT_EQ(g.EnergyMode, 1);
    EXPECT_EQ(g.PowerQCalculationMethod, 1);
    EXPECT_EQ(g.EnergyReadingType, 2);
    // The energy reading type is also kept as the resolution that energy formatting works with.
    EXPECT_EQ(serial.Fields.EnergyResolution, 2);
    EXPECT_EQ(g.ModuleSOEEnabled, 4);

    // On a network connection the page never shows the password; the device still knows it.
    Decoder network;
    network.Network = true;
    network.Feed(0x1000, w);
    EXPECT_EQ(network.Fields.GeneralSettings.Password, "");
    EXPECT_EQ(network.DevicePassword, QString("0012"));
}

TEST(QuorvaKGeneral, SmallerGeneralBlocks)
{
    Decoder d;
    // Three registers from 0x0FFD: the protocol is the second, the parity the third, at 0x0FFF.
    // The next feed starts at that same register and replaces just the parity.
    d.Feed(0x0FFD, { 9, 1, 3 });
    EXPECT_EQ(d.Fields.GeneralSettings.Protocol, 1);
    EXPECT_EQ(d.Fields.GeneralSettings.Parity1, 3);
    d.Feed(0x0FFF, { 2 });
    EXPECT_EQ(d.Fields.GeneralSettings.Parity1, 2);
    d.Feed(0x1030, { 1 });
    EXPECT_EQ(d.Fields.GeneralSettings.Parity2, 1);
    d.Feed(0x1038, { 4 });
    EXPECT_EQ(d.Fields.GeneralSettings.Protocol2, 4);

    // 0x0012 has bits 1 and 4 set, and accordingly two of the five seals come out on. The first
    // word is the reading flag, which also switches PrimaryReadings.
    EXPECT_EQ(d.Feed(0x101D, { 1, 0x0012, 9 }), TReplyOutcome::Decoded);
    const TQuorvaKGeneralSettings& g = d.Fields.GeneralSettings;
    EXPECT_TRUE(d.Fields.PrimaryReadings);
    EXPECT_EQ(g.RTReadingFlag, 1);
    EXPECT_FALSE(g.SealsCommCh1);
    EXPECT_TRUE(g.SealsCommCh2);
    EXPECT_FALSE(g.SealsDeviceRunTime);
    EXPECT_FALSE(g.SealsDICounters);
    EXPECT_TRUE(g.SealsClockandTOU);
    d.Feed(0x101D, { 0 });
    EXPECT_FALSE(d.Fields.PrimaryReadings);
    EXPECT_TRUE(g.SealsCommCh2) << "the one-register read leaves the seals";
    // One and three words are accepted here, two are not. The first word is 1, so PrimaryReadings
    // would turn true if anything were decoded before the count is checked.
    EXPECT_EQ(d.Feed(0x101D, { 1, 0 }), TReplyOutcome::CountRejected);
    EXPECT_FALSE(d.Fields.PrimaryReadings);

    // 11520 again means 115200, while 9600 in the four-word read below is taken literally.
    d.Feed(0x102F, { 11520 });
    EXPECT_EQ(g.Baudrate2, "115200");
    d.Feed(0x102F, { 9600, 2, 17, 0 });
    EXPECT_EQ(g.Baudrate2, "9600");
    EXPECT_EQ(g.Parity2, 2);
    EXPECT_EQ(g.Address2, "17");
    d.Feed(0x1020, { 5 });
    EXPECT_EQ(g.DemandSubCycle, "5");
    d.Feed(0x102C, { 1200, 1 });
    EXPECT_EQ(g.RatedLoadWatt, "1200");
    EXPECT_EQ(g.LoadPercentage, 1);
    d.Feed(0x1680, { 1, 2, 5, 12, 28, 1 });
    EXPECT_TRUE(g.BidiEnergyEnabled.On());
    EXPECT_EQ(g.BidiEnergyEnergy1, 2);
    EXPECT_EQ(g.BidiEnergyEnergy2, 5);
    EXPECT_EQ(g.BidiEnergyEnergy3, 12);
    EXPECT_EQ(g.BidiEnergySwitching, 28);
    EXPECT_EQ(g.BidiEnergyDirection, 1);
}

TEST(QuorvaKGeneral, NeutralCtRatio)
{
    const QVector<std::uint16_t> neutral { 100, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0 };
    Decoder d;
    d.Feed(0x1000, GeneralBlock(0, 4000, 1000, 200, 5));
    d.Feed(0x1022, neutral);
    EXPECT_DOUBLE_EQ(d.Fields.NeutralCtRatio, 100.0);
    EXPECT_DOUBLE_EQ(d.Fields.CtRatio, 40.0);
    EXPECT_EQ(d.Fields.GeneralSettings.CT41, "100");
    EXPECT_EQ(d.Fields.GeneralSettings.CT42, "1");
    EXPECT_EQ(d.Fields.GeneralSettings.INValueType, 1);
    // The next General block makes it a copy of the CT ratio again until 1022 follows.
    d.Feed(0x1000, GeneralBlock(0, 4000, 1000, 200, 5));
    EXPECT_DOUBLE_EQ(d.Fields.NeutralCtRatio, 40.0);

    Decoder sensor;
    sensor.Fields.CurrentInputType = 200;
    // A sensor input takes the secondary as 1 whatever the register holds, so 100 / 0 becomes 100
    // / 1.
    sensor.Feed(0x1022, { 100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 });
    EXPECT_DOUBLE_EQ(sensor.Fields.NeutralCtRatio, 100.0);

    Decoder zero;
    // Without a sensor kind the zero is not replaced, and the initial ratio of 1 stays.
    zero.Feed(0x1022, { 100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 });
    EXPECT_DOUBLE_EQ(zero.Fields.NeutralCtRatio, 1.0) << "a zero secondary keeps the ratio";
}

TEST(QuorvaKGeneral, ModulePresenceNamesTheLogColumns)
{
    Decoder d;
    // Every input gets a name first, so an empty column name below can come only from the module
    // and input type rules.
    for (std::size_t k = 0; k < 28; ++k)
        d.Fields.PulseInputSettings[k].Name = QStringLiteral("DI%1").arg(k);
    for (std::size_t k = 0; k < 4; ++k)
        d.Fields.AnalogInputSettings[k].Name = QStringLiteral("AI%1").arg(k);
    TQuorvaKIOModuleSettings& io = d.Fields.IOModuleSettings;
    // Input 0 of module 21 and the inputs of the second set are counting too, but their modules
    // will be absent. They prove that the type alone does not give a column its name.
    io.Sets[0].A.DIType[0] = io.Sets[0].A.DIType[5] = io.Sets[0].B.DIType[0] = io.Sets[0].C.DIType[3] = 1;
    io.Sets[1].A.DIType[0] = io.Sets[1].C.DIType[3] = 1;

    QVector<std::uint16_t> presence(10, 0);
    // Bits 0 and 4 match entries 0 and 4 of ModulePresent.
    presence[8] = 0x0011; // modules 11 and 31
    ASSERT_EQ(d.Feed(0x102E, presence), TReplyOutcome::Decoded);
    EXPECT_TRUE(d.ColumnNamesChanged);
    const std::array<bool, 8> present { true, false, false, false, true, false, false, false };
    EXPECT_EQ(d.Fields.ModulePresent, present);

    const std::array<QString, 28> pulse = QuorvaKPulseColumnNames(d.Fields);
    for (std::size_t k = 0; k < 28; ++k) {
        // Counting inputs of present modules keep their names: 111, 116 and 314.
        const bool named = k == 0 || k == 5 || k == 13;
        EXPECT_EQ(pulse[k], named ? d.Fields.PulseInputSettings[k].Name : QString()) << "input " << k;
    }
    const std::array<QString, 4> analog = QuorvaKAnalogColumnNames(d.Fields);
    EXPECT_EQ(analog, (std::array<QString, 4> { "AI0", "AI1", "", "" }));
}

TEST(QuorvaKReplies, IdentificationRelatedBlocks)
{
    Decoder d;
    // Three words give six bytes, high byte first: 0x34AB becomes 34-AB.
    EXPECT_EQ(d.Feed(0xF060, { 0x0012, 0x34AB, 0xCDEF }), TReplyOutcome::Decoded);
    EXPECT_EQ(d.Fields.MacAddressText, "00-12-34-AB-CD-EF");
    EXPECT_TRUE(d.Fields.MacLabelVisible);
    EXPECT_TRUE(d.Fields.MacValueVisible);
    d.Feed(0xF112, { 3 });
    EXPECT_EQ(d.Fields.HardwareVariant, 3);
    // The first word differs from the stored 3, so a decoder running despite the wrong count would
    // be noticed.
    EXPECT_EQ(d.Feed(0xF112, { 4, 0, 0 }), TReplyOutcome::CountRejected);
    EXPECT_EQ(d.Fields.HardwareVariant, 3);
    d.Feed(0xF1F0, { 333, 7 });
    EXPECT_EQ(d.Fields.CurrentInputType, 333);
}

TEST(QuorvaKReplies, EveryRowAcceptsOnlyItsCounts)
{
    Decoder d;
    // Walks the real table, so a new row is covered without a change here. Its decoder must accept
    // all-zero words of every listed length, and one word more than its first count must not be
    // another accepted count.
    for (const TQuorvaKReplyRow& row : QuorvaKReplyTable()) {
        for (int count : row.Counts) {
            // A zero is an unfilled place in the row's list of counts, not a reply length to try.
            if (count == 0)
                continue;
            EXPECT_EQ(d.Feed(row.Start, QVector<std::uint16_t>(count, 0)), TReplyOutcome::Decoded)
                << std::hex << row.Start << " " << row.Decodes;
        }
        EXPECT_EQ(d.Feed(row.Start, QVector<std::uint16_t>(row.Counts[0] + 1, 0)), TReplyOutcome::CountRejected);
    }
    // An unknown start gives NoCase, a known one with a wrong length CountRejected; the caller can
    // tell the two apart.
    EXPECT_EQ(d.Feed(0x1040, QVector<std::uint16_t>(6, 0)), TReplyOutcome::NoCase);
    EXPECT_EQ(d.Feed(0xF000, {}), TReplyOutcome::CountRejected);
}

TEST(QuorvaKReplies, DecodingFailureIsCaughtAndReported)
{
    // A decoder that reads past the words it was given, and one that meets a value it cannot use.
    const TQuorvaKReplyRow rows[] = {
        { 0x1000, { 3 }, DecodeQuorvaKGeneralBlock, "General block with too few words" },
        { 0x2000, { 1 }, [](TQuorvaKReply&) { throw EQuorvaKDecodeError("not a number"); }, "bad value" },
    };
    TQuorvaKFields fields;
    QVector<std::uint16_t> words { 1, 2, 3 };
    TQuorvaKReply reply { 0x1000, Span(words), fields, "3.01", false };
    // The test's own rows replace the standard table. The first lets three words through to a
    // decoder that needs more, so the failure comes from its checked read and not from the count
    // check.
    TReplyDispatchResult result = DispatchQuorvaKReply(reply, rows);
    EXPECT_EQ(result.Outcome, TReplyOutcome::DecodeFailed);
    EXPECT_TRUE(result.Error.contains("missing")) << result.Error.toStdString();

    QVector<std::uint16_t> one { 1 };
    TQuorvaKReply bad { 0x2000, Span(one), fields, "3.01", false };
    result = DispatchQuorvaKReply(bad, rows);
    EXPECT_EQ(result.Outcome, TReplyOutcome::DecodeFailed);
    EXPECT_EQ(result.Error, "not a number");
}

TEST(QuorvaKReplies, CheckedReadsOfTheWords)
{
    TQuorvaKFields fields;
    // Three pairs, high word first: the float 1.0, a NaN, and 0xFFFFFFFE, which is -2 signed.
    const QVector<std::uint16_t> words { 0x3F80, 0x0000, 0x7FC0, 0x0000, 0xFFFF, 0xFFFE };
    const TQuorvaKReply reply { 0x4000, Span(words), fields, "3.01", false };
    EXPECT_DOUBLE_EQ(reply.FiniteFloat(0), 1.0);
    EXPECT_TRUE(std::isnan(reply.Float(2)));
    EXPECT_THROW(reply.FiniteFloat(2), EQuorvaKDecodeError);
    EXPECT_EQ(reply.Long(4), -2);
    EXPECT_EQ(reply.ULong(4), 0xFFFFFFFEu);
    EXPECT_THROW(reply.ULong(5), EQuorvaKDecodeError) << "the low word is beyond the reply";
    // The limit itself is still allowed; one more or a negative count throws.
    EXPECT_EQ(reply.CheckedCount(10, 10), 10);
    EXPECT_THROW(reply.CheckedCount(11, 10), EQuorvaKDecodeError);
    EXPECT_THROW(reply.CheckedCount(-1, 10), EQuorvaKDecodeError);
}

// The action depends on the range written, not just its start: 30 registers from 0x0FFF reach over
// 0x1000 to 0x101C and count as an address change, while 0x0FFF alone does not.
TEST(QuorvaKReplies, WriteAcknowledgementActions)
{
    struct Case {
        std::uint16_t Start;
        int Count;
        TQuorvaKWriteAck Action;
    } cases[] = {
        { 0x0FFE, 1, TQuorvaKWriteAck::AddressChanged },
        { 0x1000, 1, TQuorvaKWriteAck::AddressChanged },
        { 0x1000, 29, TQuorvaKWriteAck::AddressChanged },
        { 0x0FFF, 30, TQuorvaKWriteAck::AddressChanged },
        { 0x0FFF, 1, TQuorvaKWriteAck::None },
        { 0x1039, 1, TQuorvaKWriteAck::HolidayPrepared },
        { 0x800E, 1, TQuorvaKWriteAck::WaveformCleared },
        { 0x800F, 1, TQuorvaKWriteAck::EventLogCleared },
        { 0x109E, 2, TQuorvaKWriteAck::None },
    };
    for (const Case& c : cases)
        EXPECT_EQ(QuorvaKWriteAckAction(c.Start, c.Count), c.Action) << std::hex << c.Start << " " << c.Count;
}

TEST(QuorvaKProfileBlocks, GeneralBlockOfTheProfileGivesTheRatios)
{
    // Ties the profile's registers to the decoder: the block it produces must give the same ratios
    // as the hand-built one.
    const TQuorvaKProfile profile = TQuorvaKProfile::ForModel(1, "3.01");
    TQuorvaKFields fields;
    const QVector<std::uint16_t> general = profile.Block(0x1000, 29);
    TQuorvaKReply reply { 0x1000, Span(general), fields, "3.01", false };
    DispatchQuorvaKReply(reply);
    EXPECT_DOUBLE_EQ(fields.PtRatio, 4.0);
    EXPECT_DOUBLE_EQ(fields.CtRatio, 40.0);
}

} // namespace
