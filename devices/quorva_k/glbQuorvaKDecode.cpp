/*
 * Turns the register replies of a Quorva K meter into typed fields and texts. Start register and
 * word count pick a row of the table near the end, and that row's function reads the words by
 * position and stores them in the reply, mostly in reply.Fields. Fields also carries state from
 * one reply to the next: the current input kind decides how the CT secondary is taken, the general
 * block supplies the ratios, and the alarm block formats with them. Current input kind, general
 * block, neutral CT and alarms therefore have to be decoded in that order.
 */
#include "glbQuorvaKDecode.h"

#include "FormatSettings.h"
#include "cstQuorvaK.h"
#include "glbFieldNone.h"
#include "glbMain.h"
#include "glbQuorvaKAlarms.h"
#include "glbQuorvaKCustomRead.h"
#include "glbQuorvaKDataLog.h"
#include "glbQuorvaKFormat.h"
#include "glbQuorvaKIOModules.h"
#include "glbQuorvaKMonitoring.h"
#include "glbQuorvaKNetModule.h"
#include "glbQuorvaKReads.h"
#include "glbQuorvaKTou.h"
#include "glbTransformerRatio.h"

#include <bit>
#include <cmath>
#include <exception>

namespace {

QString Decimal(std::uint16_t word)
{
    return QString::number(word);
}

// Baud rates above 65535 do not fit a register: the meter holds 11520 for 115200.
QString BaudText(std::uint16_t word)
{
    return word == 11520 ? QStringLiteral("115200") : Decimal(word);
}

} // namespace

// Flattens the DI types set by set, A then B then C. The result is indexed with the same k as
// QuorvaKPulseInputModule and PulseInputSettings, so this order has to stay that of the input ids
// 111-116, 211-214, 311-314, 121-126, 221-224, 321-324.
std::array<int, 28> TQuorvaKIOModuleSettings::DiTypesInInputOrder() const
{
    std::array<int, 28> types {};
    // Runs on across all sets and is not checked, so the DIType arrays together must not hold more
    // than 28 entries.
    std::size_t k = 0;
    for (const TQuorvaKIOModuleSet& set : Sets) {
        for (int t : set.A.DIType)
            types[k++] = t;
        for (int t : set.B.DIType)
            types[k++] = t;
        for (int t : set.C.DIType)
            types[k++] = t;
    }
    return types;
}

// ---- identification ----

TQuorvaKIdentification DecodeQuorvaKIdentification(std::span<const std::uint16_t> words)
{
    TQuorvaKIdentification id;
    // Each register carries two characters, high byte first: 0x4341 gives "CA". The nine words of
    // the identification reply make 18 characters.
    for (std::uint16_t word : words) {
        id.Text += QChar(word >> 8);
        id.Text += QChar(word & 0xFF);
    }
    // Fixed character positions: 0-3 device code, with the model code in its first two and the
    // variant digit in its fourth, and 8-11 firmware. A short text gives shorter or empty parts,
    // but at(3) needs the length check.
    id.DeviceCode = id.Text.left(4);
    id.ModelCode = id.Text.left(2);
    id.VariantDigit = id.Text.size() >= 4 ? id.Text.at(3) : QChar();
    id.RawFirmware = id.Text.mid(8, 4);
    id.DetectedModel = DetectQuorvaKModel(id.ModelCode, id.VariantDigit);
    id.Firmware = id.RawFirmware;
    // The letter form is applied only to a recognised model; otherwise Firmware stays equal to
    // RawFirmware, which keeps the digits as read in either case.
    if (id.DetectedModel != -1 && (id.ModelCode == "CR" || id.ModelCode == "CX"))
        id.Firmware = QuorvaKLetterFirmware(id.RawFirmware);
    return id;
}

// Returns the index of the matching row, 0 to 4, or -1. The codes listed in a row decide alone,
// whatever the variant digit; "CP", "CU", "CR" and "CX" are shared between models and need the
// digit. "CU" with '3' gives 2, while "CP" with '6' gives -1.
int DetectQuorvaKModel(const QString& modelCode, QChar variantDigit)
{
    struct TModelRow {
        const char* Codes[2];
        char Variant;
    };
    // The position of a row is the model number returned, so rows must not be reordered. The last
    // row has no codes of its own and can be reached only through its variant digit, hence the
    // null check in the loop.
    static const TModelRow Rows[] = {
        { { "CA", "CD" }, '1' },
        { { "CB", "CC" }, '2' },
        { { "CG", "CH" }, '3' },
        { { "CM", "CN" }, '4' },
        { { nullptr, nullptr }, '6' },
    };
    const bool variantCode = modelCode == "CP" || modelCode == "CU" || modelCode == "CR" || modelCode == "CX";
    const bool letterCode = modelCode == "CR" || modelCode == "CX";
    // The bound has to match the number of rows above.
    for (int model = 0; model < 5; ++model) {
        const TModelRow& row = Rows[model];
        for (const char* code : row.Codes)
            if (code && modelCode == QLatin1String(code))
                return model;
        // The Quorva KZ is only made with the "CR" and "CX" codes.
        if (variantDigit == QLatin1Char(row.Variant) && (model == 4 ? letterCode : variantCode))
            return model;
    }
    return -1;
}

QString QuorvaKLetterFirmware(const QString& firmware)
{
    // text[0] below needs at least one character.
    if (firmware.isEmpty())
        return firmware;
    QString text = firmware;
    // Moves the character code up by 16, the distance from '1' to 'A'. The character is not
    // checked to be a digit, so the caller decides for which meters this applies.
    text[0] = QChar(static_cast<char16_t>(text.at(0).unicode() - u'1' + u'A'));
    return text;
}

QString QuorvaKUnknownDeviceText(const QString& identificationText)
{
    // The code is cut out before unprintable characters are dropped, so the four positions are
    // those of the raw text.
    const QString code = PrintableText(identificationText.left(4));
    return QString::fromLatin1(cstQuorvaK::UnknownDeviceType).replace(QLatin1String("%s"), code);
}

bool QuorvaKNetModule2UpdateAllowed(const QString& firmware, bool networkConnection)
{
    // From firmware 2.10 the update is allowed over every connection; below that, only when the
    // meter is not reached over the network.
    return FirmwareFrom(firmware, "2.10") || !networkConnection;
}

bool QuorvaKSecondPortPresent(const QString& firmware)
{
    return FirmwareFrom(firmware, "2.01");
}

void DecodeQuorvaKIdentificationBlock(TQuorvaKReply& reply)
{
    reply.Identification = DecodeQuorvaKIdentification(reply.Words);
}

void DecodeQuorvaKMacAddress(TQuorvaKReply& reply)
{
    // Three registers give twelve hex digits. Padding each to four digits keeps the pairs aligned:
    // 0x000A becomes "000A" and then "00" and "0A", where an unpadded "A" would shift all digits
    // after it.
    QString digits;
    for (int k = 0; k < 3; ++k)
        digits += QStringLiteral("%1").arg(reply.Word(k), 4, 16, QLatin1Char('0')).toUpper();
    QStringList pairs;
    for (int k = 0; k < digits.size(); k += 2)
        pairs += digits.mid(k, 2);
    TQuorvaKFields& f = reply.Fields;
    f.MacAddressText = pairs.join('-');
    f.MacLabelVisible = true;
    f.MacValueVisible = true;
}

void DecodeQuorvaKHardwareVariant(TQuorvaKReply& reply)
{
    // QuorvaKFormatInputs passes this on to FormatFrequency, where variant 3 means tenths of a
    // hertz instead of hundredths.
    reply.Fields.HardwareVariant = reply.Word(0);
}

void DecodeQuorvaKCurrentInputKind(TQuorvaKReply& reply)
{
    // Has to be known before the general and neutral CT blocks are decoded, since both test it to
    // choose the CT secondary. The second word of the reply is not used.
    reply.Fields.CurrentInputType = reply.Word(0);
}

// ---- General blocks ----

void DecodeQuorvaKGeneralBlock(TQuorvaKReply& reply)
{
    TQuorvaKFields& f = reply.Fields;
    TQuorvaKGeneralSettings& g = f.GeneralSettings;
    // PT1 is a two-register value in tenths, PT2 one register in tenths: raw 110000 is 11000.0 and
    // raw 1100 is 110.0.
    const double pt1 = reply.Long(5) / 10.0;

    f.PtSecondary = reply.Word(7) / 10.0;
    // MeterRatios takes the result of this reply even when no ratio can be computed, whereas
    // PtRatio holds the last known one, which is what QuorvaKFormatInputs hands to the formatting.
    f.MeterRatios.Pt = TransformerRatio::Of(pt1, f.PtSecondary);
    // The ratios shown keep their values where none can be computed.
    if (TransformerRatio::Known(f.MeterRatios.Pt))
        f.PtRatio = f.MeterRatios.Pt;

    // For the three sensor kinds the CT secondary is taken as 1.0, so word 9 does not enter the
    // ratio; for other inputs word 9 is the secondary itself. The cases must stay in step with
    // QuorvaKSensorInput, which the neutral CT block uses for the same choice.
    switch (f.CurrentInputType) {
    case 333:
        f.CtSecondary = 1.0;
        f.CurrentInputFlags[0] = true;
        break;
    case 100:
        f.CtSecondary = 1.0;
        f.CurrentInputFlags[1] = true;
        break;
    case 200:
        f.CtSecondary = 1.0;
        f.CurrentInputFlags = { false, false };
        break;
    default:
        f.CtSecondary = reply.Word(9);
        f.CurrentInputFlags = { false, false };
        break;
    }
    // Keeps word 9 as read, because CtSecondary no longer holds it when a sensor is connected.
    f.Ct2Raw = reply.Word(9);
    f.MeterRatios.Ct = TransformerRatio::Of(reply.Word(8), f.CtSecondary);
    if (TransformerRatio::Known(f.MeterRatios.Ct))
        f.CtRatio = f.MeterRatios.Ct;
    // The neutral input starts out with the values of the phase CTs, and DecodeQuorvaKNeutralCt
    // replaces them with its own. Decoding the general block again resets them, so the neutral
    // block has to follow it each time.
    f.NeutralCtRatio = f.CtRatio;
    f.MeterRatios.NeutralCt = f.MeterRatios.Ct;
    f.NeutralCtSecondary = f.CtSecondary;
    // The value 1 makes FormatEnergyOfKind show thousandths; other values show tenths. The same
    // word is kept for the settings as EnergyReadingType.
    f.EnergyResolution = reply.Word(25);
    f.LineToLineWiring = reply.Word(3) == 2 || reply.Word(3) == 3;

    // Padded to four digits, so that 7 reads "0007".
    g.Password = QStringLiteral("%1").arg(reply.Word(0), 4, 10, QLatin1Char('0'));
    // Must be taken before the shown password is cleared below, or a network connection would lose
    // it.
    reply.DevicePassword = g.Password;
    // On a network connection the password is asked for before every write, never shown.
    if (reply.NetworkConnection)
        g.Password.clear();
    g.Address = Decimal(reply.Word(1));
    g.Baudrate = BaudText(reply.Word(2));
    g.VoltageWiring = reply.Word(3);
    g.CurrentWiring = reply.Word(4);
    // A fresh meter's 0 where the range leaves 0 out is "not set", shown empty.
    g.PT1 = FieldNone::Text(reply.Long(5), QString::number(pt1, 'f', 1));
    g.PT2 = FieldNone::Text(reply.Word(7), QString::number(f.PtSecondary, 'f', 1));
    g.CT1 = FieldNone::Text(reply.Word(8));
    // A sensor's rating is a number whatever it is.
    const bool sensor = QuorvaKSensorInput(f.CurrentInputType);
    g.CT2 = sensor ? Decimal(reply.Word(9)) : FieldNone::Text(reply.Word(9));
    g.DOPulseConstP = FieldNone::Text(reply.Word(10));
    g.DOPulseConstQ = FieldNone::Text(reply.Word(11));
    g.BacklightTime = Decimal(reply.Word(12));
    g.DemandPeriod = FieldNone::Text(reply.Word(13));
    // The meter counts the methods from 1 and this field from 0, so 1 becomes 0. DemandAlgorithmic
    // keeps the number as read.
    g.DemandCalculationMethod = reply.Word(14) - 1;
    g.DemandAlgorithmic = reply.Word(14);
    g.IaDirection = reply.Word(18);
    g.IbDirection = reply.Word(19);
    g.IcDirection = reply.Word(20);
    g.VARPFConvention = reply.Word(21);
    g.EnergyMode = reply.Word(23);
    g.PowerQCalculationMethod = reply.Word(24);
    g.EnergyReadingType = reply.Word(25);
    g.ModuleSOEEnabled = reply.Word(27);
}

void DecodeQuorvaKPort1Protocol(TQuorvaKReply& reply)
{
    // The reply starts at 0x0FFD, so word 1 is register 0x0FFE and word 2 is 0x0FFF. The latter is
    // the same register DecodeQuorvaKPort1Parity receives when it is read alone.
    reply.Fields.GeneralSettings.Protocol = reply.Word(1);
    reply.Fields.GeneralSettings.Parity1 = reply.Word(2);
}

void DecodeQuorvaKPort1Parity(TQuorvaKReply& reply)
{
    reply.Fields.GeneralSettings.Parity1 = reply.Word(0);
}

void DecodeQuorvaKReadingFlag(TQuorvaKReply& reply)
{
    TQuorvaKFields& f = reply.Fields;
    // Tells FormatQuorvaKFloat whether float readings are already primary values or still have to
    // be multiplied by the transformer ratios.
    f.PrimaryReadings = reply.Word(0) == 1;
    f.GeneralSettings.RTReadingFlag = reply.Word(0);
    // A one-word reply carries no seals, so the seal fields keep their earlier values.
    if (reply.Count() == 3) {
        // One bit for each seal, from bit 0: 0x12 sets SealsCommCh2 and SealsClockandTOU and
        // clears the other three.
        const std::uint16_t seals = reply.Word(1);
        TQuorvaKGeneralSettings& g = f.GeneralSettings;
        g.SealsCommCh1 = seals & 0x01;
        g.SealsCommCh2 = seals & 0x02;
        g.SealsDeviceRunTime = seals & 0x04;
        g.SealsDICounters = seals & 0x08;
        g.SealsClockandTOU = seals & 0x10;
    }
}

void DecodeQuorvaKDemandSubCycle(TQuorvaKReply& reply)
{
    reply.Fields.GeneralSettings.DemandSubCycle = FieldNone::Text(reply.Word(0));
}

void DecodeQuorvaKNeutralCt(TQuorvaKReply& reply)
{
    TQuorvaKFields& f = reply.Fields;
    // Same rule as for the phase CTs: a sensor counts as secondary 1.0, though word 1 is still
    // shown in CT42 below.
    f.NeutralCtSecondary = QuorvaKSensorInput(f.CurrentInputType) ? 1.0 : reply.Word(1);
    f.MeterRatios.NeutralCt = TransformerRatio::Of(reply.Word(0), f.NeutralCtSecondary);
    // Without a computable ratio NeutralCtRatio stays as it was, which after a general block is
    // the ratio of the phase CTs.
    if (TransformerRatio::Known(f.MeterRatios.NeutralCt))
        f.NeutralCtRatio = f.MeterRatios.NeutralCt;
    f.GeneralSettings.CT41 = FieldNone::Text(reply.Word(0));
    f.GeneralSettings.CT42
        = QuorvaKSensorInput(f.CurrentInputType) ? Decimal(reply.Word(1)) : FieldNone::Text(reply.Word(1));
    f.GeneralSettings.INValueType = reply.Word(5);
}

void DecodeQuorvaKLoad(TQuorvaKReply& reply)
{
    reply.Fields.GeneralSettings.RatedLoadWatt = FieldNone::Text(reply.Word(0));
    reply.Fields.GeneralSettings.LoadPercentage = reply.Word(1);
}

void DecodeQuorvaKModulePresence(TQuorvaKReply& reply)
{
    const std::uint16_t presence = reply.Word(8); // register 1036
    // Bit b of the word becomes ModulePresent[b], so 0x0005 marks modules 0 and 2. The module
    // numbers returned by QuorvaKPulseInputModule and QuorvaKAnalogInputModule index the same
    // array and must agree with these bits.
    for (int b = 0; b < 8; ++b)
        reply.Fields.ModulePresent[static_cast<std::size_t>(b)] = (presence >> b & 1) != 0;
    // The log column names depend on which modules are present, so the flag is raised on each
    // reply, without comparing old and new bits.
    reply.ColumnNamesChanged = true;
}

void DecodeQuorvaKAlarmBlock(TQuorvaKReply& reply)
{
    // The size equals the word count of the 0x1046 row; the two have to change together.
    std::array<std::uint16_t, 88> words {};
    for (int w = 0; w < 88; ++w)
        words[static_cast<std::size_t>(w)] = reply.Word(w);
    // The set-points are formatted with the ratios known now; a later ratio change keeps them.
    DecodeQuorvaKAlarmWords(reply.Fields.AlarmSettings, QuorvaKFormatInputs(reply.Fields, reply.Firmware), words);
}

void DecodeQuorvaKPort2(TQuorvaKReply& reply)
{
    TQuorvaKGeneralSettings& g = reply.Fields.GeneralSettings;
    g.Baudrate2 = BaudText(reply.Word(0));
    // The one-word form brings the baud rate alone, and parity and address then keep their values.
    // In the four-word form word 1 is register 0x1030, which DecodeQuorvaKPort2Parity handles when
    // read alone.
    if (reply.Count() == 4) {
        g.Parity2 = reply.Word(1);
        // A second channel the meter reports without an address (0) is "not set", shown empty.
        g.Address2 = FieldNone::Text(reply.Word(2));
    }
}

void DecodeQuorvaKPort2Parity(TQuorvaKReply& reply)
{
    reply.Fields.GeneralSettings.Parity2 = reply.Word(0);
}

void DecodeQuorvaKPort2Protocol(TQuorvaKReply& reply)
{
    reply.Fields.GeneralSettings.Protocol2 = reply.Word(0);
}

void DecodeQuorvaKBidiEnergy(TQuorvaKReply& reply)
{
    TQuorvaKGeneralSettings& g = reply.Fields.GeneralSettings;
    g.BidiEnergyEnabled = TFlagWord(reply.Word(0));
    g.BidiEnergyEnergy1 = reply.Word(1);
    g.BidiEnergyEnergy2 = reply.Word(2);
    g.BidiEnergyEnergy3 = reply.Word(3);
    g.BidiEnergySwitching = reply.Word(4);
    g.BidiEnergyDirection = reply.Word(5);
}

void DecodeQuorvaKWaveformSettings(TQuorvaKReply& reply)
{
    TQuorvaKWaveformSettings& w = reply.Fields.WaveformSettings;
    // Each trigger takes two bits. Triggers 0-5 lie in word 0, 6-9 in word 1 and those from 10 on
    // in word 2, each word filled from its lowest bits. Trigger 7 is place 1 of word 1, bits 2-3,
    // so a word of 0x0008 gives it the value 2.
    for (int k = 0; k < QuorvaKWaveTriggerCount; ++k) {
        const int word = k < 6 ? 0 : (k < 10 ? 1 : 2);
        const int place = k < 6 ? k : (k < 10 ? k - 6 : k - 10);
        w.DIWave[static_cast<std::size_t>(k)] = reply.Word(word) >> (2 * place) & 3;
    }
    w.RatedUWave = FieldNone::Text(reply.Word(3));
    w.VSagEnabled = TFlagWord(reply.Word(4));
    w.VSagLevel = FieldNone::Text(reply.Word(5));
    w.VSagHalfcycle = FieldNone::Text(reply.Word(6));
    w.VSwellEnabled = TFlagWord(reply.Word(7));
    w.VSwellValue = FieldNone::Text(reply.Word(8));
    w.WaveSamplingType = reply.Word(9);
    // Held in thousandths, so 5000 is shown as 5, while 0 still counts as not set.
    w.RatedIWave = FieldNone::Text(reply.Word(10), FloatToStr(reply.Word(10) / 1000.0));
    w.OverCurrentEnabled = TFlagWord(reply.Word(11));
    w.OverCurrentValue = FieldNone::Text(reply.Word(12));
}

void DecodeQuorvaKWirelessTempSettings(TQuorvaKReply& reply)
{
    TQuorvaKWirelessTempSettings& t = reply.Fields.WirelessTempSettings;
    t.WTUpdateInterval = FieldNone::Text(reply.Word(0));
    t.WTAlarmUpdateInterval = FieldNone::Text(reply.Word(1));
    // Signed, unlike the two intervals: 0xFFF6 is -10. Zero is a real temperature here and is
    // shown as a number.
    t.WTAlarmTemp = QString::number(static_cast<std::int16_t>(reply.Word(2)));
}

std::array<QString, 28> QuorvaKPulseColumnNames(const TQuorvaKFields& fields)
{
    // types, the module lookup and PulseInputSettings are all indexed by the input number k, 0 to
    // 27.
    const std::array<int, 28> types = fields.IOModuleSettings.DiTypesInInputOrder();
    std::array<QString, 28> names;
    for (std::size_t k = 0; k < names.size(); ++k)
        if (types[k] != 0
            && fields.ModulePresent[static_cast<std::size_t>(QuorvaKPulseInputModule(static_cast<int>(k)))])
            names[k] = fields.PulseInputSettings[k].Name;
    return names;
}

std::array<QString, 4> QuorvaKAnalogColumnNames(const TQuorvaKFields& fields)
{
    std::array<QString, 4> names;
    for (std::size_t k = 0; k < names.size(); ++k)
        if (fields.ModulePresent[static_cast<std::size_t>(QuorvaKAnalogInputModule(static_cast<int>(k)))])
            names[k] = fields.AnalogInputSettings[k].Name;
    return names;
}

// ---- dispatcher ----

std::span<const TQuorvaKReplyRow> QuorvaKReplyTable()
{
    // A row holds the start register, the accepted word counts, the decoder and a description.
    // Decoders read fixed positions, so the counts listed must cover the highest word they use;
    // those with two counts, such as 0x102F, branch on reply.Count(). Decoders shared by several
    // rows receive only the reply and have to tell the block from it. Some neighbours overlap by
    // one register: daily schedule 1 has 43 words from 0x7844 and ends on 0x786E, where schedule 2
    // begins. The array is static because the returned span only points to it.
    static const TQuorvaKReplyRow Rows[] = {
        { 0x0102, { 13 }, DecodeQuorvaKNetModule, "Net Module settings" },
        { 0x0200, { 15 }, DecodeQuorvaKNetModuleDescription, "Net Module 2 device description" },
        { 0x020F, { 7 }, DecodeQuorvaKNetModuleLanguage, "Net Module 2 language and password" },
        { 0x0216, { 75 }, DecodeQuorvaKNetModuleMailTo, "Net Module 2 mail sender and recipients" },
        { 0x0261, { 63, 73 }, DecodeQuorvaKNetModuleMail, "Net Module 2 mail subject, server and contents" },
        { 0x0400, { 20 }, DecodeQuorvaKBACnetModule, "BACnet module settings" },
        { 0x0FFD, { 3 }, DecodeQuorvaKPort1Protocol, "port 1 parity and protocol" },
        { 0x0FFF, { 1 }, DecodeQuorvaKPort1Parity, "port 1 parity" },
        { 0x1000, { 29 }, DecodeQuorvaKGeneralBlock, "General block and PT and CT ratios" },
        { 0x101D, { 1, 3 }, DecodeQuorvaKReadingFlag, "real-time reading flag and seals" },
        { 0x1020, { 1 }, DecodeQuorvaKDemandSubCycle, "demand sub-cycle" },
        { 0x1022, { 11 }, DecodeQuorvaKNeutralCt, "neutral current input and ratio" },
        { 0x102C, { 2 }, DecodeQuorvaKLoad, "load percentage and rated load" },
        { 0x102E, { 10 }, DecodeQuorvaKModulePresence, "I/O module presence" },
        { 0x102F, { 1, 4 }, DecodeQuorvaKPort2, "port 2 baud rate, parity and address" },
        { 0x1030, { 1 }, DecodeQuorvaKPort2Parity, "port 2 parity" },
        { 0x1038, { 1 }, DecodeQuorvaKPort2Protocol, "port 2 protocol" },
        { 0x1046, { 88 }, DecodeQuorvaKAlarmBlock, "alarm settings" },
        { 0x109E, { 40 }, DecodeQuorvaKIOModules, "I/O modules 11, 21, 31, 12, 22, 32 settings" },
        { 0x10C6, { 3 }, DecodeQuorvaKRelayModule, "relay module settings" },
        { 0x10D0, { 36 }, DecodeQuorvaKAoCurves, "analog output settings" },
        { 0x1100, { 2 }, DecodeQuorvaKDataLogHeader, "data-log settings, first part" },
        { 0x1102, { 117 }, DecodeQuorvaKDataLogItems, "data log 1 item set" },
        { 0x11B2, { 8 }, DecodeQuorvaKDataLogMode, "data log 1 sizes and schedule" },
        { 0x11C0, { 2 }, DecodeQuorvaKDataLogHeader, "data log 2 settings, first part" },
        { 0x11C2, { 117 }, DecodeQuorvaKDataLogItems, "data log 2 item set" },
        { 0x1272, { 8 }, DecodeQuorvaKDataLogMode, "data log 2 sizes and schedule" },
        { 0x1280, { 2 }, DecodeQuorvaKDataLogHeader, "data log 3 settings, first part" },
        { 0x1282, { 117 }, DecodeQuorvaKDataLogItems, "data log 3 item set" },
        { 0x1332, { 8 }, DecodeQuorvaKDataLogMode, "data log 3 sizes and schedule" },
        { 0x1500, { 2 }, DecodeQuorvaKDataLogHeader, "data log 4 settings, first part" },
        { 0x1502, { 117 }, DecodeQuorvaKDataLogItems, "data log 4 item set" },
        { 0x15B2, { 8 }, DecodeQuorvaKDataLogMode, "data log 4 sizes and schedule" },
        { 0x1680, { 6 }, DecodeQuorvaKBidiEnergy, "bi-directional energy settings" },
        { 0x4000, { 72 }, DecodeQuorvaKMonRealTime, "monitoring: real-time metering and demand powers" },
        { 0x4048, { 18 }, DecodeQuorvaKMonEnergyTotals, "monitoring: energy totals" },
        { 0x405A, { 8 }, DecodeQuorvaKMonThd, "monitoring: THD" },
        { 0x4062, { 102 }, DecodeQuorvaKMonVoltageHarmonics, "monitoring: voltage harmonics 2-31" },
        { 0x40C8, { 99 }, DecodeQuorvaKMonCurrentHarmonics, "monitoring: current harmonics 2-31" },
        { 0x42A0, { 9 }, DecodeQuorvaKPhaseAngles, "phase angles" },
        { 0x4349, { 56 }, DecodeQuorvaKMonCounters, "monitoring: DI counters" },
        { 0x4381, { 24 }, DecodeQuorvaKMonAnalogInputs, "monitoring: analog inputs" },
        { 0x4500, { 96 }, DecodeQuorvaKMonVoltageHarmonics32, "monitoring: voltage harmonics 32-63" },
        { 0x4560, { 96 }, DecodeQuorvaKMonCurrentHarmonics32, "monitoring: current harmonics 32-63" },
        { 0x4600, { 6 }, DecodeQuorvaKMonDemandCurrents, "monitoring: demand currents" },
        { 0x4620, { 30 }, DecodeQuorvaKMonEnergyPhases, "monitoring: energy per phase" },
        { 0x6B00, { 33 }, DecodeQuorvaKCustomRead, "custom read list" },
        { 0x7200, { 52 }, DecodeQuorvaKMonTouEnergy, "monitoring: current-month TOU energy" },
        { 0x7700, { 24 }, DecodeQuorvaKTouDst, "daylight saving time" },
        { 0x7800, { 15 }, DecodeQuorvaKTouGeneral, "TOU basic parameters" },
        { 0x7820, { 36 }, DecodeQuorvaKTouSeasons, "TOU seasons" },
        { 0x7844, { 43 }, DecodeQuorvaKTouSchedule, "daily schedule 1" },
        { 0x786E, { 42 }, DecodeQuorvaKTouSchedule, "daily schedule 2" },
        { 0x7898, { 43 }, DecodeQuorvaKTouSchedule, "daily schedule 3" },
        { 0x78C2, { 42 }, DecodeQuorvaKTouSchedule, "daily schedule 4" },
        { 0x78EC, { 43 }, DecodeQuorvaKTouSchedule, "daily schedule 5" },
        { 0x7916, { 42 }, DecodeQuorvaKTouSchedule, "daily schedule 6" },
        { 0x7940, { 43 }, DecodeQuorvaKTouSchedule, "daily schedule 7" },
        { 0x796A, { 42 }, DecodeQuorvaKTouSchedule, "daily schedule 8" },
        { 0x7994, { 43 }, DecodeQuorvaKTouSchedule, "daily schedule 9" },
        { 0x79BE, { 42 }, DecodeQuorvaKTouSchedule, "daily schedule 10" },
        { 0x79E8, { 43 }, DecodeQuorvaKTouSchedule, "daily schedule 11" },
        { 0x7A12, { 42 }, DecodeQuorvaKTouSchedule, "daily schedule 12" },
        { 0x7A3C, { 43 }, DecodeQuorvaKTouSchedule, "daily schedule 13" },
        { 0x7A66, { 42 }, DecodeQuorvaKTouSchedule, "daily schedule 14" },
        { 0x7A90, { 46 }, DecodeQuorvaKTouHolidays, "official holidays 1-15" },
        { 0x7ABD, { 45 }, DecodeQuorvaKTouHolidays, "official holidays 16-30" },
        { 0x7AEA, { 3 }, DecodeQuorvaKHolidayHeader, "ten-year holiday enable, start and end year" },
        { 0x7B00, { 93 }, DecodeQuorvaKHolidayYear, "ten-year holidays, year 0" },
        { 0x7B5C, { 92 }, DecodeQuorvaKHolidayYear, "ten-year holidays, year 1" },
        { 0x7BB8, { 93 }, DecodeQuorvaKHolidayYear, "ten-year holidays, year 2" },
        { 0x7C14, { 92 }, DecodeQuorvaKHolidayYear, "ten-year holidays, year 3" },
        { 0x7C70, { 93 }, DecodeQuorvaKHolidayYear, "ten-year holidays, year 4" },
        { 0x7CCC, { 92 }, DecodeQuorvaKHolidayYear, "ten-year holidays, year 5" },
        { 0x7D28, { 93 }, DecodeQuorvaKHolidayYear, "ten-year holidays, year 6" },
        { 0x7D84, { 92 }, DecodeQuorvaKHolidayYear, "ten-year holidays, year 7" },
        { 0x7DE0, { 93 }, DecodeQuorvaKHolidayYear, "ten-year holidays, year 8" },
        { 0x7E3C, { 92 }, DecodeQuorvaKHolidayYear, "ten-year holidays, year 9" },
        { 0x7F00, { 97 }, DecodeQuorvaKTouWeekends, "TOU weekend alternative and season week schedules" },
        { 0x8001, { 13 }, DecodeQuorvaKWaveformSettings, "waveform capture settings" },
        { 0x9200, { 3 }, DecodeQuorvaKWirelessTempSettings, "wireless temperature module settings" },
        { 0xF000, { 9 }, DecodeQuorvaKIdentificationBlock, "identification" },
        { 0xF060, { 3 }, DecodeQuorvaKMacAddress, "network module MAC address" },
        { 0xF112, { 1 }, DecodeQuorvaKHardwareVariant, "hardware variant" },
        { 0xF1F0, { 2 }, DecodeQuorvaKCurrentInputKind, "current input kind" },
        { 0xF700, { 100 }, DecodeQuorvaKHolidayCodeDates, "holiday-code dates and codes" },
        { 0xF764, { 50 }, DecodeQuorvaKHolidayCodeScheds, "holiday-code schedules" },
    };
    return Rows;
}

TQuorvaKWriteAck QuorvaKWriteAckAction(std::uint16_t startRegister, int count)
{
    // The device address is register 0x1001, word 1 of the general block. A write from 0x0FFF
    // reaches it in the 30-word form, which ends at 0x101C, but not when parity alone is written,
    // so the count is tested there. For the other two start registers the count is not looked at.
    if (startRegister == 0x0FFE || startRegister == 0x1000 || (startRegister == 0x0FFF && count == 30))
        return TQuorvaKWriteAck::AddressChanged;
    switch (startRegister) {
    case 0x1039:
        return TQuorvaKWriteAck::HolidayPrepared;
    case 0x800E:
        return TQuorvaKWriteAck::WaveformCleared;
    case 0x800F:
        return TQuorvaKWriteAck::EventLogCleared;
    default:
        return TQuorvaKWriteAck::None;
    }
}
