// The requests the pages' buttons queue (resets, clears, presets, relays, clocks, password writes),
// byte for byte as the meter takes them, so that a builder that moves a register, a count or a value
// shows here by name; and the words the pages show unpacked, at the edges of what a reply can hold.

#include "glbMain.h"
#include "glbQuorvaPFormat.h"
#include "glbQuorvaPReads.h"
#include "glbQuorvaPWrites.h"

#include "RequestCases.h"

using namespace QuorvaP;

// Each row pairs a list of requests with the frames expected for it, written as hex bytes without
// a checksum. A frame opens with the meter address 01 and a Modbus function: 10 writes registers
// (start, register count, byte count, data), 03 reads them (start, count) and 05 sets one coil,
// with FF00 for on and 0000 for off.
TEST(QuorvaPPageRequests, ByteForByte)
{
    // The password write goes to 0x1000 for "3.01" and to 0x0100 for "2.00", followed by a read of
    // the same block; for "2.00" the read length depends on the model: 0x0D, 0x14 or 0x13
    // registers for models 0, 2 and 3. 32-bit values take two registers, high word first, so -200
    // cast to unsigned travels as FF,FF,FF,38. The second argument of a TOU energy preset is added
    // to the block start unscaled: 0x0200 + 10 is 0x020A, and 0x0232 + 48 is 0x0262.
    ExpectRequests({
        { PasswordRequests(9999, "3.01", 0), { "01,10,10,00,00,01,02,27,0F", "01,03,10,00,00,2D" } },
        { PasswordRequests(7, "2.00", 0), { "01,10,01,00,00,01,02,00,07", "01,03,01,00,00,0D" } },
        { PasswordRequests(7, "2.00", 2), { "01,10,01,00,00,01,02,00,07", "01,03,01,00,00,14" } },
        { PasswordRequests(7, "2.00", 3), { "01,10,01,00,00,01,02,00,07", "01,03,01,00,00,13" } },
        { DICounterClearRequests(true), { "01,10,19,02,00,01,02,00,0A", "01,03,21,60,00,08" } },
        { DICounterClearRequests(false), { "01,10,03,D2,00,01,02,00,0A", "01,03,03,A0,00,08" } },
        { { RelayWrite(1, true), RelayWrite(2, false) }, { "01,05,00,00,FF,00", "01,05,00,01,00,00" } },
        { { DemandResetWrite() }, { "01,10,10,18,00,01,02,00,0A" } },
        { { EnergyResetWrite(true), EnergyResetWrite(false) },
            { "01,10,10,19,00,02,04,00,01,00,0A", "01,10,01,0E,00,02,04,00,01,00,0A" } },
        { { EnergyPresetWrite(0x015E, 4294967295u), EnergyPresetWrite(0x3802, static_cast<std::uint32_t>(-200)) },
            { "01,10,01,5E,00,02,04,FF,FF,FF,FF", "01,10,38,02,00,02,04,FF,FF,FF,38" } },
        { { RealTimeEnergyPresetWrite(true, false, 4, 1234567), RealTimeEnergyPresetWrite(true, true, 2, 1),
              RealTimeEnergyPresetWrite(false, false, 0x0158, 1), RealTimeEnergyPresetWrite(false, true, 6, 1) },
            { "01,10,20,84,00,02,04,00,12,D6,87", "01,10,20,B2,00,02,04,00,00,00,01",
                "01,10,01,58,00,02,04,00,00,00,01", "01,10,01,66,00,02,04,00,00,00,01" } },
        { TouEnergyPresetRequests(false, 10, 5), { "01,10,02,0A,00,02,04,00,00,00,05", "01,03,02,00,00,32" } },
        { TouEnergyPresetRequests(true, 48, 5), { "01,10,02,62,00,02,04,00,00,00,05", "01,03,02,32,00,32" } },
        { TouDemandClearRequests(false, 0), { "01,10,01,14,00,01,02,00,0A", "01,03,05,00,00,78" } },
        { TouDemandClearRequests(false, 4), { "01,10,01,18,00,01,02,00,0A", "01,03,05,00,00,78" } },
        { TouDemandClearRequests(true, 0) + TouDemandClearRequests(true, 4),
            { "01,10,10,1F,00,01,02,00,0A", "01,10,10,23,00,01,02,00,0A" } },
        { { MaxMinResetWrite(true), MaxMinResetWrite(false) },
            { "01,10,10,24,00,01,02,00,0A", "01,10,01,0D,00,01,02,00,0A" } },
        { { AlarmLogClearWrite(), PQEventLogClearWrite() },
            { "01,10,19,11,00,01,02,00,0A", "01,10,10,86,00,01,02,00,0A" } },
        { { DeviceRunTimeResetWrite(false), LoadRunTimeResetWrite(false), DeviceRunTimeResetWrite(true),
              LoadRunTimeResetWrite(true), TotalRunTimeResetWrite() },
            { "01,10,01,10,00,01,02,00,0A", "01,10,01,11,00,01,02,00,0A", "01,10,10,1D,00,01,02,00,0A",
                "01,10,10,1C,00,01,02,00,0A", "01,10,10,1B,00,01,02,00,0A" } },
        // The custom clock of each map, with and without the weekday; Sunday is 0.
        { { QuorvaPClockWriteAt(0x2280, PickedDate, PickedTime, true),
              QuorvaPClockWriteAt(0x0184, PickedDate, PickedTime, false),
              QuorvaPClockWriteAt(0x0184, QDate(2024, 3, 10), QTime(0, 0), true) },
            { "01,10,22,80,00,07,0E,07,E8,00,03,00,05,00,0E,00,07,00,09,00,02",
                "01,10,01,84,00,06,0C,07,E8,00,03,00,05,00,0E,00,07,00,09",
                "01,10,01,84,00,07,0E,07,E8,00,03,00,0A,00,00,00,00,00,00,00,00" } },
        // The computer's time: a P6 below "2.01" takes no weekday, a P5 does.
        { { QuorvaPClockWrite(QDateTime(PickedDate, PickedTime), "2.00", 3),
              QuorvaPClockWrite(QDateTime(PickedDate, PickedTime), "2.00", 2) },
            { "01,10,01,84,00,06,0C,07,E8,00,03,00,05,00,0E,00,07,00,09",
                "01,10,01,84,00,07,0E,07,E8,00,03,00,05,00,0E,00,07,00,09,00,02" } },
    });
}

// Stamps are packed two fields to a word, high byte first: 0x1803 and 0x050E hold year 24, month
// 3, day 5 and hour 14, so the date and the time share the middle word. An all-zero stamp is still
// printed, with month and day 00.
TEST(QuorvaPPageWords, TextsAtTheEdges)
{
    const QString celsius = DegreeCelsiusSign();
    // Some rows join several calls into one string: alarm channels 0, 52 and -1, just outside 1 to
    // 51, must together give nothing. SoeInputText tests the bit of the given number, so 0x000A is
    // ON for bit 1 and OFF for bit 0. A weekday of 7 is past Saturday and drops the suffix.
    // Temperatures are signed tenths: 0xFFF1 is -15, shown as -1.5.
    const std::pair<QString, QString> cases[] = {
        { StampDateText(0x1803, 0x050E), "2024-03-05" },
        { StampTimeText(0x050E, 0x0709), "14:07:09" },
        { StampDateText(0, 0) + QLatin1Char(' ') + StampTimeText(0, 0), "2000-00-00 00:00:00" },
        { AlarmChannelText(1), "Frequency" },
        { AlarmChannelText(51), "Reverse Phase Sequence" },
        { AlarmChannelText(0) + AlarmChannelText(52) + AlarmChannelText(-1), "" },
        // The state is the low byte, the limit the high byte.
        { AlarmStateText(0x0300) + AlarmLimitText(0x0300), "In4" },
        { AlarmStateText(0x0001) + AlarmLimitText(0x0001), "Out1" },
        { SoeInputText(0x000A, 1) + SoeInputText(0x000A, 0) + SoeInputText(0x8000, 3), "ONOFFOFF" },
        { ClockText({ 2024, 3, 5, 14, 7, 9, 2 }), "2024-03-05 14:07:09, TUE" },
        { ClockText({ 24, 12, 31, 0, 0, 0, 0 }), "24-12-31 00:00:00, SUN" },
        { ClockText({ 2024, 3, 5, 14, 7, 9, 7 }), "2024-03-05 14:07:09" },
        { OldClockText({ 2024, 3, 5, 9, 7, 5 }), "2024-03-05 9:07:05" },
        { CurrentTariffText(3), "Normal" },
        { CurrentTariffText(4), "" },
        { SystemFrequencyText(1) + SystemFrequencyText(0) + SystemFrequencyText(2), "60 Hz50 Hz50 Hz" },
        { RunTimeText(-5, 1), "-0.5 Hours" },
        { RunTimeText(123456, 2), "1234.56 Hours" },
        { TemperatureText(0xFFF1), QStringLiteral("-1.5 ") + celsius },
        { TemperatureText(253), QStringLiteral("25.3 ") + celsius },
    };
    // The expected text is added to the failure message because one assertion serves the whole
    // table.
    for (const auto& [shown, expected] : cases)
        EXPECT_EQ(shown, expected) << expected.toStdString();
}

TEST(QuorvaPPageWords, IdentificationAndModule)
{
    // "FE0" and a control character, "H100", "S200", "240305".
    const TQuorvaPIdentificationTexts id
        = IdentificationTextsOf({ 0x4645, 0x3001, 0x4831, 0x3030, 0x5332, 0x3030, 0x3234, 0x3033, 0x3035 });
    // Each register holds two characters, high byte first: words 0-1 are the device type, 2-3 the
    // hardware, 4-5 the software and 6-8 the date. The trailing 0x01 of word 1 must not reach the
    // text.
    EXPECT_EQ(id.DeviceType, "FE0");
    EXPECT_EQ(id.Hardware, "H100");
    EXPECT_EQ(id.Software, "S200");
    EXPECT_EQ(id.ReleaseDate, "2024-03-05");
    EXPECT_EQ(id.Model, "Quorva-P5");
    // An empty reply must give empty texts and a model of "Unknown", without reading past the
    // list.
    const TQuorvaPIdentificationTexts none = IdentificationTextsOf({});
    EXPECT_EQ(none.DeviceType + none.Hardware + none.Software, "");
    EXPECT_EQ(none.Model, "Unknown");

    // The four words spell P2100201: two characters of type, then three digits for each version.
    // The third word therefore holds the last hardware digit and the first software digit.
    const TQuorvaPModule profi = ModuleOf({ 0x5032, 0x3130, 0x3032, 0x3031 });
    EXPECT_TRUE(profi.Known);
    EXPECT_EQ(profi.Type, "P2 (QEM-Profi)");
    EXPECT_EQ(profi.Hardware, "1.00");
    EXPECT_EQ(profi.Software, "2.01");
    // A well-formed reply with the type code X1 is not a known module, and neither is an empty
    // one.
    EXPECT_FALSE(ModuleOf({ 0x5831, 0x3030, 0x3130, 0x3032 }).Known);
    EXPECT_FALSE(ModuleOf({}).Known);
}
