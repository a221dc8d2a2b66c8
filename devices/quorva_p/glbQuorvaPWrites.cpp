/*
 * Turns the settings typed on a Quorva-P meter's pages into register requests. The domain
 * functions list what each field accepts for the given firmware and model, TTake converts fields
 * to words through those lists, and the request builders lay the words out as block writes, mostly
 * followed by the reads that fetch the result back. Firmware 3.01 is the dividing line between the
 * two register maps, so most builders choose addresses by it, or by a flag for the newer map. A
 * refused field throws before the builder returns, so the caller never gets part of a list. The
 * small functions towards the end build the command and preset writes, which take no page text.
 */
#include "glbQuorvaPWrites.h"

#include "glbFieldNone.h"
#include "glbMain.h"
#include "glbNetModule.h"
#include "glbQuorvaPDecode.h"
#include "glbRegisterWords.h"
#include "glbTouBlocks.h"
#include "glbTransformerRatio.h"

#include <algorithm>
#include <limits>

namespace QuorvaP {

namespace {

using FieldDomain::Decimal;
using FieldDomain::ListOf;
using FieldDomain::OneOf;
using FieldDomain::OrNotSet;
using FieldDomain::Whole;

// PT1 needs two registers, high word first. The largest PT1, 1000000.0 V, is 10000000 tenths or
// 0x00989680, so it goes out as 0x0098 and then 0x9680.
std::uint16_t High(std::uint32_t v)
{
    return static_cast<std::uint16_t>(v >> 16);
}

std::uint16_t Low(std::uint32_t v)
{
    return static_cast<std::uint16_t>(v & 0xFFFF);
}

// The layouts of the General page, which offer lists of different lengths.
enum class TLayout { Older13, Older20, QP6, Gen3 };

TLayout GeneralLayout(const QString& firmware, int modelIndex)
{
    if (FirmwareFrom(firmware, "3.01"))
        return TLayout::Gen3;
    if (FirmwareFrom(firmware, "2.01") || modelIndex == 2)
        return TLayout::Older20;
    return modelIndex == 3 ? TLayout::QP6 : TLayout::Older13;
}

QList<std::int64_t> Rates(bool with57600)
{
    QList<std::int64_t> rates { 1200, 2400, 4800, 9600, 19200, 38400 };
    if (with57600)
        rates << 57600;
    return rates;
}

TFieldDomain List(const char* caption, int items)
{
    return FieldDomain::List(QString::fromLatin1(caption), items);
}

TKeyedDomain K(const char* key, const TFieldDomain& domain)
{
    return { QString::fromLatin1(key), domain };
}

// The words of one builder, each taken through its field's domain.
class TTake {
public:
    explicit TTake(QList<TKeyedDomain> domains)
        : Domains(std::move(domains))
    {
    }
    // A key can be asked for only where the domain function listed it, so the firmware and model
    // conditions in a builder must match those of its domain function. Change them together.
    const TFieldDomain& Domain(const char* key) const { return SettingsField::DomainOf(Domains, QLatin1String(key)); }
    // A refused text leaves here as an ESettingsFieldError, which the request builders let through
    // to their caller; SentRatios is the one function here that catches it.
    std::int64_t Value(const char* key, const QString& text) const
    {
        // An empty list of rates is no choice; an empty number names what the field takes.
        return SettingsField::Take(Domain(key), text);
    }
    std::uint16_t Word(const char* key, const QString& text) const { return SettingsField::WordOf(Value(key, text)); }
    QList<std::uint16_t> Text(const char* key, const QString& text) const
    {
        return SettingsField::TakeText(Domain(key), text);
    }
    // List positions are checked against the domain just as typed text is, so an index outside the
    // list cannot slip into a request unnoticed.
    std::uint16_t Index(const char* key, int index) const
    {
        return SettingsField::WordOf(SettingsField::Take(Domain(key), static_cast<std::int64_t>(index)));
    }
    // A number made by one of the family's converters (set-points, delays); the converter's own
    // message is kept and named.
    template <class F> std::uint16_t Converted(const char* key, const QString& text, F convert) const
    {
        return SettingsField::WordOf(SettingsField::TakeConverted(Domain(key), text, convert));
    }

private:
    QList<TKeyedDomain> Domains;
};

// Gives a word with the one bit set, or 0 when off, so that several flags can be joined with OR.
// Flag(true, 4) is 0x0010.
std::uint16_t Flag(bool on, int bit)
{
    return static_cast<std::uint16_t>(on ? 1 << bit : 0);
}

QString Write(std::uint16_t start, const QList<std::uint16_t>& words)
{
    return RegisterWriteRequest(start, words);
}

QString Read(std::uint16_t start, std::uint16_t count)
{
    return RegisterReadRequest(start, count);
}

// The commands built with this differ only in their register; the word written is the same 0x000A.
// A block write that runs over a command register therefore has to avoid putting that word there.
QString CommandWrite(std::uint16_t reg)
{
    return Write(reg, { 0x000A });
}

} // namespace

QList<TKeyedDomain> GeneralDomains(const QString& firmware, int modelIndex, int currentInputType)
{
    const TLayout layout = GeneralLayout(firmware, modelIndex);
    // The layout's number indexes the two tables below, so the order of TLayout's members must
    // stay in step with them. QP6 is 2, which gives three voltage items and one current item.
    const int l = static_cast<int>(layout);
    static const int VoltageItems[4] = { 4, 5, 3, 5 };
    static const int CurrentItems[4] = { 3, 3, 1, 3 };
    // A CT secondary is 1 or 5 A; a millivolt or milliampere input counts as 1 A whatever the
    // register holds, and its page gives no range.
    const auto secondary = [&](const QString& caption) {
        return QuorvaPOneAmpereSecondary(firmware, currentInputType) ? OrNotSet(Whole(caption))
                                                                     : OrNotSet(OneOf(caption, { 1, 5 }));
    };
    // These fields exist in every layout. The steps below add the others by layout and model, and
    // GeneralRequests and QP6GeneralRequests take each field under matching conditions.
    QList<TKeyedDomain> d {
        K("Password", Whole(QStringLiteral("Password"), 0, 9999)),
        K("Address", Whole(QStringLiteral("Address"), 1, 247)),
        K("Baudrate",
            ListOf(QStringLiteral("Baud Rate"), Rates(layout == TLayout::Older20 || layout == TLayout::Gen3))),
        K("VoltageWiring", List("Voltage", VoltageItems[l])),
        K("CurrentWiring", List("Current", CurrentItems[l])),
        // Both in tenths of a volt: 50.0~1000000.0 and 50.0~400.0 V.
        K("PT1", OrNotSet(Decimal(QStringLiteral("PT1"), 10, 500, 10000000))),
        K("PT2", OrNotSet(Decimal(QStringLiteral("PT2"), 10, 500, 4000))),
        // "1~50000 or 5~50000" as the secondary is 1 or 5 A: either way 1~50000 is taken.
        K("CT1", OrNotSet(Whole(QStringLiteral("CT1"), 1, 50000))),
        K("CT2", secondary(QStringLiteral("CT2"))),
        K("PowerQCalculationMethod", List("VAR Calculation Method", 2)),
        K("BacklightTime", Whole(QStringLiteral("Turn On the Backlight"), 0, 120)),
    };
    // The P6 has no demand window below 3.01, and from 3.01 it is sent in the block the P6 lacks.
    if (layout == TLayout::Older13 || layout == TLayout::Older20 || (layout == TLayout::Gen3 && modelIndex != 3))
        d << K("DemandWndInterval", OrNotSet(Whole(QStringLiteral("Averaging Interval Window"), 1, 30)));
    // Older13 has no parity, because its block of 13 words ends before the parity register at
    // 0x0112.
    if (layout != TLayout::Older13)
        d << K("Parity", List("Parity", 4));
    if (layout == TLayout::Older20 || (layout == TLayout::Gen3 && modelIndex != 3))
        d << K("VARPF", List("VAR/PF  Convention", 2));
    if (layout != TLayout::Gen3)
        return FieldDomain::HeldLists(d);
    d << K("CT41", OrNotSet(Whole(QStringLiteral("CTN1"), 1, 50000))) << K("CT42", secondary(QStringLiteral("CTN2")))
      << K("INValueType", List("I N Value", 2)) << K("IaDirection", List("I L1 Direction", 2))
      << K("IbDirection", List("I L2 Direction", 2)) << K("IcDirection", List("I L3 Direction", 2))
      << K("EnergyReadingType", List("Energy Reading", 2));
    // These belong to the blocks at 0x1014, 0x1026 and 0x102A, which GeneralRequests writes for
    // every model but 3.
    if (modelIndex != 3)
        d << K("DemandType", List("Demand Type", 4))
          << K("DemandSubCycle", OrNotSet(Whole(QStringLiteral("Sub-Interval"), 1, 30)))
          // A second channel the meter reports as 0 (no address, no rate) goes back as it came.
          << K("Address2", OrNotSet(Whole(QStringLiteral("Communication Channel 2 Address"), 1, 247)))
          << K("Baudrate2",
                 OrNotSet(ListOf(
                     QStringLiteral("Communication Channel 2 Baud Rate"), QList<std::int64_t> { 0 } + Rates(true))))
          << K("Parity2", List("Communication Channel 2 Parity", 4))
          // 0~2 the items R, L, C; -1 the meter's none; above 2 a code of the meter's own, held.
          << K("WiringCheckLoadType", Whole(QStringLiteral("Expected Load Type"), -3, 0xFFFF))
          << K("WiringCheckPF", Decimal(QStringLiteral("Expected Power Factor"), 1000, -1000, 1000));
    // Only models 1 and 2 are sent the block at 0x1080 that these six fields fill. The rated
    // current is scaled by 1000, so 0.5 A is taken as 500 and 5 A as 5000.
    if (modelIndex == 1 || modelIndex == 2)
        d << K("RatedU", OrNotSet(Whole(QStringLiteral("Rated Voltage"), 50, 400)))
          << K("SAGLevel", OrNotSet(Whole(QStringLiteral("Voltage Sag Level Threshold"), 20, 100)))
          << K("VFailLevel", OrNotSet(Whole(QStringLiteral("Voltage Fail Threshold"), 20, 100)))
          // In thousandths of an ampere: 0.5~5 A.
          << K("RatedI", OrNotSet(Decimal(QStringLiteral("Rated Current"), 1000, 500, 5000)))
          << K("OverILevel", OrNotSet(Whole(QStringLiteral("Over-Current Level Threshold"), 50, 150)))
          << K("SAGHalfcycle", OrNotSet(Whole(QStringLiteral("Voltage Sag Half-cycle Threshold"), 4, 200)));
    return FieldDomain::HeldLists(d);
}

TFieldDomain AlarmSetpointDomain(const QString& caption, const QString& firmware, int item)
{
    // The chosen alarm item decides the range: an item with a signed set-point may go below zero,
    // within a signed 16-bit word, while the others use the decimal domain's default range.
    return AlarmSetpointForm(firmware, item).Signed
        ? Decimal(caption, 1, FieldDomain::SignedWordMin, FieldDomain::SignedWordMax)
        : Decimal(caption, 1);
}

// The alarm items are passed in because each set-point's range depends on the item picked beside
// it. The array holds DO1's item first and DO2's second, and the domains must be built again when
// either changes.
QList<TKeyedDomain> DigitalIODomains(const QString& firmware, int modelIndex, std::array<int, 2> alarmItems)
{
    const bool gen3 = FirmwareFrom(firmware, "3.01");
    const bool gen312 = FirmwareFrom(firmware, "3.12");
    const bool older20 = !gen3 && (FirmwareFrom(firmware, "2.01") || modelIndex == 2);
    // Error messages need the caption the user sees, which changes at 3.01: the same field is "DO1
    // Setpoint" before it and "Limit 1 Setpoint" from it on.
    const auto row = [gen3](int n, const char* column) {
        return gen3 ? QStringLiteral("Limit %1 %2").arg(n).arg(QLatin1String(column))
                    : QStringLiteral("DO%1 %2").arg(n).arg(QLatin1String(column));
    };
    QList<TKeyedDomain> d {
        K("DO1Type", List("DO1 Type", gen3 ? 5 : 2)),
        K("DO2Type", List("DO2 Type", gen3 ? 5 : 2)),
        K("DO1Output", List("DO1 Output", 5)),
        K("DO2Output", List("DO2 Output", 5)),
        // In ms as typed; before 3.12 it is sent in steps of 20 ms (integer division).
        K("DOPulseWidth", OrNotSet(Whole(QStringLiteral("Pulse Width"), 20, gen3 ? 3000 : 1000))),
        // The edit stands between "1 kWh/kvarh =" (or "1 Pulse =") and its unit in the DO pulse group:
        // pulses per kWh from 2.01, before it the energy of one pulse in 0.1 kWh.
        K("DOPulseConst",
            OrNotSet(Whole(QStringLiteral("DO Pulse Constant"), 1, FirmwareFrom(firmware, "2.01") ? 60000 : 6000))),
        // The register counts 300 ms: a delay between two steps is refused, not cut to the lower one.
        K("DOAlarmDelay", FieldDomain::Steps(QStringLiteral("Delay (ms)"), 300, 0, 255)),
    };
    // The keys come out as DO1AlarmItems, DO1AlarmOperator, DO1AlarmSetpoint and the same for DO2.
    // DigitalIORequests looks them up by these exact spellings.
    for (int n : { 1, 2 }) {
        const QString key = QStringLiteral("DO%1Alarm").arg(n);
        d << TKeyedDomain { key + QStringLiteral("Items"),
            FieldDomain::StrictList(row(n, "Alarm Channel"), gen3 ? 52 : 35, FieldDomain::AlarmChannelReason) }
          << TKeyedDomain { key + QStringLiteral("Operator"), FieldDomain::List(row(n, "Setting"), 2) }
          << TKeyedDomain { key + QStringLiteral("Setpoint"),
                 AlarmSetpointDomain(row(n, "Setpoint"), firmware, alarmItems[static_cast<std::size_t>(n - 1)]) };
    }
    if (gen3 || older20) {
        d << K("AlarmBacklight", List("Alarm Backlight", 2))
          << K("DIPulseConst", OrNotSet(Whole(QStringLiteral("DI Pulse Const"), 1, 65535)));
        // Each input type is held to one bit because DigitalIORequests packs the four into one
        // word; a wider value would spill into the next input's bit.
        for (int n = 1; n <= 4; ++n)
            d << TKeyedDomain { QStringLiteral("DI%1Type").arg(n),
                FieldDomain::InBits(FieldDomain::List(QStringLiteral("DI %1 Type").arg(n), 2), 1) };
    }
    // From 3.01 the second channel's rate and parity are checked by GeneralDomains and sent by
    // GeneralRequests, although the values still sit in OutputSettings.
    if (!gen3)
        d << K("Baudrate2", ListOf(QStringLiteral("Baud Rate"), Rates(older20)));
    if (older20)
        d << K("Parity2", List("Parity", 4));
    if (gen312)
        d << K("ROOutput", FieldDomain::ListFromOne(QStringLiteral("DO Control Output"), 2));
    return d;
}

QList<TKeyedDomain> NetModuleDomains(bool autoIP)
{
    // With automatic addressing the typed addresses get no domains, so whatever stands in those
    // fields is not checked; the port fields are checked either way.
    return (autoIP ? QList<TKeyedDomain>() : NetModuleAddressDomains()) + NetModulePortDomains();
}

QList<TKeyedDomain> NetModule2Domains(bool longPassword)
{
    return NetModuleTextDomains(QStringLiteral("MNet_"), longPassword)
        + QList<TKeyedDomain> { K("MNet_Language", List("Language", 2)),
              K("MNet_MailInterval", NetModuleMailIntervalDomain()) };
}

// Gives -1 for anything that is not a whole number from 1 to 247. " 12 " gives 12 because blanks
// are trimmed, while "0", "248", "abc" and an empty text all give -1.
int DeviceAddressOf(const QString& text)
{
    bool ok = false;
    const int address = text.trimmed().toInt(&ok);
    return ok && address >= 1 && address <= 247 ? address : -1;
}

// Works out the transformer ratios that the typed General fields stand for. The neutral CT can be
// typed only from 3.01, so before that the ratio already known from the meter is passed through.
TQuorvaPRatios SentRatios(const TQuorvaPFields& f, const QString& firmware, int modelIndex, const TQuorvaPRatios& meter)
{
    const QList<TKeyedDomain> d = GeneralDomains(firmware, modelIndex, f.CurrentInputType);
    // A field that the domain refuses becomes NaN instead of an exception, so one bad field spoils
    // its own ratio and the others are still worked out.
    const auto value = [&d](const char* key, const QString& text) {
        try {
            return static_cast<double>(SettingsField::Take(SettingsField::DomainOf(d, QLatin1String(key)), text));
        } catch (const ESettingsFieldError&) {
            return std::numeric_limits<double>::quiet_NaN();
        }
    };
    const TQuorvaPGeneralSettings& g = f.GeneralSettings;
    const bool oneAmpere = QuorvaPOneAmpereSecondary(firmware, f.CurrentInputType);
    TQuorvaPRatios r;
    // PT1 and PT2 both go out in tenths of a volt; in volts, as the meter's block is read.
    r.Pt = TransformerRatio::Of(value("PT1", g.PT1) / 10.0, value("PT2", g.PT2) / 10.0);
    // With a one-ampere input the typed CT2 is not even read, since the secondary counts as 1 A. A
    // CT1 of 200 is then taken against 1, not against the number in the field.
    r.Ct = TransformerRatio::Of(value("CT1", g.CT1), oneAmpere ? 1.0 : value("CT2", g.CT2));
    // The version test has to come first: CT41 and CT42 have no domain before 3.01, so they must
    // not be looked up there.
    r.NeutralCt = FirmwareFrom(firmware, "3.01") ? TransformerRatio::Of(
                      value("CT41", f.GeneralSettings3.CT41), oneAmpere ? 1.0 : value("CT42", f.GeneralSettings3.CT42))
                                                 : meter.NeutralCt;
    return r;
}

// Names the registers in which only some bits or values have a known meaning. The addresses follow
// from the layouts of the write builders, so a block that moves there has to move here too.
QList<TDeviceExchange::TRegisterBits> SettingsFieldBits(const QString& firmware, int modelIndex)
{
    using D = TDeviceExchange;
    if (!FirmwareFrom(firmware, "3.01"))
        return {
            { 0x010D, D::Reserved(), 5 }, // between the demand interval and the parity
            { 0x03D0, D::Reserved(0x000F) }, // DI types: one bit for each of four inputs
            { 0x0804, D::Reserved(TouBlocks::WeekendDays) }, // the weekend's days
            { 0x0807, D::FlagWord() }, // TOU enabled
            { 0x0AEA, D::FlagWord() }, // ten-year holidays enabled
        };
    QList<D::TRegisterBits> bits = {
        { 0x100F, D::Reserved(0x001F) }, // seals: five
        { 0x1900, D::Reserved(0x000F) }, // DI types
        { 0x1124, D::Reserved(TouBlocks::WeekendDays) }, // the weekend's days
        { 0x1127, D::FlagWord() }, // TOU enabled
        { 0x112F, D::FlagWord() }, // ten-year holidays enabled
    };
    // 0x1026 is the word GeneralRequests sends as 0 ahead of the second channel's address, and
    // 0x102A carries the wiring check switch. Model 3 is sent neither block.
    if (modelIndex != 3)
        bits += { { 0x1026, D::Reserved() }, { 0x102A, D::FlagWord() } }; // wiring check enabled (10 on)
    return bits;
}

// Converts the fields common to the layouts first, then branches on the firmware. The password
// comes from the write state, not from the page's fields.
QStringList GeneralRequests(const TQuorvaPFields& f, const TWriteState& s)
{
    const TQuorvaPGeneralSettings& g = f.GeneralSettings;
    const TQuorvaPGeneralSettings3& g3 = f.GeneralSettings3;
    const TTake t(GeneralDomains(s.Firmware, s.ModelIndex, s.CurrentInputType));
    const std::uint16_t password = t.Word("Password", s.Password);
    const std::uint16_t address = t.Word("Address", g.Address);
    const std::uint16_t baud = t.Word("Baudrate", g.Baudrate);
    const std::uint16_t vWiring = t.Index("VoltageWiring", g.VoltageWiring);
    const std::uint16_t iWiring = t.Index("CurrentWiring", g.CurrentWiring);
    // PT1 is kept in 32 bits because its upper limit of 10000000 tenths does not fit one register;
    // the other fields fit a single word.
    const auto pt1 = static_cast<std::uint32_t>(t.Value("PT1", g.PT1));
    const std::uint16_t pt2 = t.Word("PT2", g.PT2);
    const std::uint16_t ct1 = t.Word("CT1", g.CT1);
    const std::uint16_t ct2 = t.Word("CT2", g.CT2);
    const std::uint16_t qMethod = t.Index("PowerQCalculationMethod", g.PowerQCalculationMethod);
    const std::uint16_t backlight = t.Word("BacklightTime", g.BacklightTime);

    // The older map takes the whole page as one block from 0x0100. The demand window has no domain
    // in the QP6 layout, so this branch serves Older13 and Older20, and QP6GeneralRequests builds
    // the block for the other.
    if (!FirmwareFrom(s.Firmware, "3.01")) {
        const std::uint16_t demand = t.Word("DemandWndInterval", g.DemandWndInterval);
        QList<std::uint16_t> words { password, address, baud, vWiring, iWiring, High(pt1), Low(pt1), pt2, ct1, ct2,
            qMethod, backlight, demand };
        if (FirmwareFrom(s.Firmware, "2.01") || s.ModelIndex == 2) {
            // Five zeros fill 0x010D to 0x0111, so that parity lands on 0x0112 and the VAR/PF
            // convention on 0x0113. Several of these are command registers that act on 0x000A, so
            // they must get 0 here. The block is now 20 words, the 0x14 read back.
            words += { 0, 0, 0, 0, 0, t.Index("Parity", g.Parity), t.Index("VARPF", g.VARPF) };
            return { Write(0x0100, words), Read(0x0100, 0x14) };
        }
        return { Write(0x0100, words), Read(0x0100, 0x0D) };
    }

    const std::uint16_t parity = t.Index("Parity", g.Parity);
    // Sixteen words for 0x1004 to 0x1013, so the order is the register order. The seals share one
    // word at 0x100F, one bit each: channel 1 and the DI counters alone give 0x0009. The energy
    // reading comes from the write state's word.
    const QList<std::uint16_t> wiring { vWiring, iWiring, High(pt1), Low(pt1), pt2, ct1, ct2, t.Word("CT41", g3.CT41),
        t.Word("CT42", g3.CT42), t.Index("INValueType", g3.INValueType), qMethod,
        static_cast<std::uint16_t>(Flag(g3.SealsCommCh1, 0) | Flag(g3.SealsCommCh2, 1) | Flag(g3.SealsDeviceRunTime, 2)
            | Flag(g3.SealsDICounters, 3) | Flag(g3.SealsClockandTOU, 4)),
        t.Index("IaDirection", g3.IaDirection), t.Index("IbDirection", g3.IbDirection),
        t.Index("IcDirection", g3.IcDirection), t.Index("EnergyReadingType", s.EnergyWord) };
    // The page is split into several writes because 0x1018 to 0x1024 hold the reset commands. A
    // single block up to the backlight at 0x1025 would write over them.
    QStringList writes { Write(0x1000, { password, address, baud, parity }), Write(0x1004, wiring),
        Write(0x1025, { backlight }) };
    if (s.ModelIndex != 3) {
        // The meter's none (read as -1) goes back as 0, a code none of R, L, C stands for as it came:
        // the write of the other General fields must not stop at a list the user never saw filled.
        const auto load = t.Index("WiringCheckLoadType", g3.WiringCheckLoadType);
        // Codes 1 and 2 are held as -2 and -3 (they would read as items).
        const std::uint16_t loadChar = load == SettingsField::WordOf(-1) ? 0
            : load == SettingsField::WordOf(-2)                          ? 1
            : load == SettingsField::WordOf(-3)                          ? 2
            : load == 0                                                  ? 'R'
            : load == 1                                                  ? 'L'
            : load == 2                                                  ? 'C'
                                                                         : load;
        // The demand block ends at 0x1017, just short of the demand reset command at 0x1018. The
        // second channel fills 0x1026 to 0x1029 and the wiring check 0x102A to 0x102C. The load
        // type goes out as a character code, so item 0 is sent as 'R', which is 0x52.
        writes << Write(0x1014,
            { t.Index("DemandType", g3.DemandType), t.Word("DemandWndInterval", g.DemandWndInterval),
                t.Word("DemandSubCycle", g3.DemandSubCycle), t.Index("VARPF", g.VARPF) })
               << Write(0x1026,
                      { 0, t.Word("Address2", g3.Address2), t.Word("Baudrate2", f.OutputSettings.Baudrate2),
                          t.Index("Parity2", f.OutputSettings.Parity2) })
               << Write(0x102A, { g3.WiringCheckEnabled.Word, loadChar, t.Word("WiringCheckPF", g3.WiringCheckPF) });
    }
    if (s.ModelIndex == 1 || s.ModelIndex == 2)
        writes << Write(0x1080,
            { t.Word("RatedU", g3.RatedU), t.Word("SAGLevel", g3.SAGLevel), t.Word("VFailLevel", g3.VFailLevel),
                t.Word("RatedI", g3.RatedI), t.Word("OverILevel", g3.OverILevel),
                t.Word("SAGHalfcycle", g3.SAGHalfcycle) });
    // 0x2D words from 0x1000 reach 0x102C, the expected power factor, so one read covers every
    // block written above except the one at 0x1080.
    return writes << Read(0x1000, 0x2D) << Read(0x1080, 6);
}

QStringList QP6GeneralRequests(const TQuorvaPFields& f, const TWriteState& s)
{
    // The model is fixed at 3 for the domains whatever the write state says. The block stops at
    // 0x010B because this layout has no demand window.
    const TQuorvaPGeneralSettings& g = f.GeneralSettings;
    const TTake t(GeneralDomains(s.Firmware, 3, s.CurrentInputType));
    const auto pt1 = static_cast<std::uint32_t>(t.Value("PT1", g.PT1));
    const QList<std::uint16_t> words { t.Word("Password", s.Password), t.Word("Address", g.Address),
        t.Word("Baudrate", g.Baudrate), t.Index("VoltageWiring", g.VoltageWiring),
        t.Index("CurrentWiring", g.CurrentWiring), High(pt1), Low(pt1), t.Word("PT2", g.PT2), t.Word("CT1", g.CT1),
        t.Word("CT2", g.CT2), t.Index("PowerQCalculationMethod", g.PowerQCalculationMethod),
        t.Word("BacklightTime", g.BacklightTime) };
    const std::uint16_t parity = t.Index("Parity", g.Parity);
    // Parity is written on its own at 0x0112, which leaves 0x010C to 0x0111 untouched, among them
    // the command registers. The read of 0x13 words runs from 0x0100 up to and including the
    // parity.
    return { Write(0x0100, words), Write(0x0112, { parity }), Read(0x0100, 0x13) };
}

QStringList DigitalIORequests(const TQuorvaPFields& f, const TWriteState& s)
{
    const TQuorvaPOutputSettings& o = f.OutputSettings;
    const bool gen3 = FirmwareFrom(s.Firmware, "3.01");
    const bool gen312 = FirmwareFrom(s.Firmware, "3.12");
    const bool older20 = !gen3 && (FirmwareFrom(s.Firmware, "2.01") || s.ModelIndex == 2);
    // The alarm items go in unchecked because they only select the set-point ranges here; they are
    // checked themselves when they are taken below.
    const TTake t(DigitalIODomains(s.Firmware, s.ModelIndex, { o.DO1AlarmItems, o.DO2AlarmItems }));
    // From 3.12 the width is sent in milliseconds. Before that it is divided by 20 and the
    // remainder dropped: 100 goes out as 5, and 90 as 4, which is 80 ms. This also holds for 3.01
    // up to 3.12, where as much as 3000 may be typed.
    const std::uint16_t width = gen312 ? t.Word("DOPulseWidth", o.DOPulseWidth)
                                       : static_cast<std::uint16_t>(t.Value("DOPulseWidth", o.DOPulseWidth) / 20);
    // The word is the number of 300 ms steps, so 900 is sent as 3.
    const std::uint16_t delay = t.Word("DOAlarmDelay", o.DOAlarmDelay);
    const std::uint16_t items1 = t.Index("DO1AlarmItems", o.DO1AlarmItems);
    const std::uint16_t items2 = t.Index("DO2AlarmItems", o.DO2AlarmItems);
    // The set-point is parsed for the alarm item chosen beside it and in the meter's number
    // format, so the same text can give different words for different items.
    const std::uint16_t set1 = t.Converted("DO1AlarmSetpoint", o.DO1AlarmSetpoint,
        [&] { return ParseAlarmValue(s.Format, o.DO1AlarmItems, o.DO1AlarmSetpoint); });
    const std::uint16_t set2 = t.Converted("DO2AlarmSetpoint", o.DO2AlarmSetpoint,
        [&] { return ParseAlarmValue(s.Format, o.DO2AlarmItems, o.DO2AlarmSetpoint); });
    const std::uint16_t do1Type = t.Index("DO1Type", o.DO1Type);
    const std::uint16_t do2Type = t.Index("DO2Type", o.DO2Type);
    const std::uint16_t pulseConst = t.Word("DOPulseConst", o.DOPulseConst);
    const std::uint16_t do1Output = t.Index("DO1Output", o.DO1Output);
    const std::uint16_t do2Output = t.Index("DO2Output", o.DO2Output);
    const std::uint16_t op1 = t.Index("DO1AlarmOperator", o.DO1AlarmOperator);
    const std::uint16_t op2 = t.Index("DO2AlarmOperator", o.DO2AlarmOperator);
    // The input types only where the page offers them.
    const auto diTypes = [&] {
        // Input n goes to bit n - 1, so types 1, 0, 1, 0 give 0x0005. This is a lambda because the
        // DI keys have no domain in the oldest layout; it must be called only in the two branches
        // that have them.
        std::uint16_t bits = 0;
        for (int n = 1; n <= 4; ++n)
            bits |= static_cast<std::uint16_t>(
                t.Index(QStringLiteral("DI%1Type").arg(n).toLatin1().constData(), o.DIType(n - 1)) << (n - 1));
        return bits;
    };

    if (gen3) {
        // The writes step over two command registers: 0x1902 clears the DI counters and 0x1911
        // clears the alarm log. The read of 0x11 words ends at 0x1910, just before the second one.
        QStringList r { Write(0x1900, { diTypes(), t.Word("DIPulseConst", o.DIPulseConst) }),
            Write(0x1903, { do1Type, do2Type, pulseConst, width, do1Output, do2Output }),
            Write(0x1909, { delay, items1, op1, set1, items2, op2, set2, t.Index("AlarmBacklight", o.AlarmBacklight) }),
            Read(0x1900, 0x11) };
        if (gen312) {
            // The relay register counts its choices from 1 while the page's list counts from 0, so
            // the first item is sent as 1 and the second as 2.
            const auto relay = static_cast<std::uint16_t>(t.Index("ROOutput", f.GeneralSettings3.ROOutput) + 1);
            r << Write(0x1912, { relay }) << Read(0x1912, 1);
        }
        return r;
    }
    // Thirteen words fill 0x03C0 to 0x03CC, and the second channel's settings follow directly at
    // 0x03CD. Both older layouts share this block.
    const QString outputs = Write(0x03C0,
        { do1Type, do2Type, pulseConst, width, do1Output, do2Output, delay, items1, op1, set1, items2, op2, set2 });
    if (older20)
        return { outputs,
            Write(0x03CD,
                { t.Word("Baudrate2", o.Baudrate2), t.Index("Parity2", o.Parity2),
                    t.Index("AlarmBacklight", o.AlarmBacklight) }),
            Write(0x03D0, { diTypes(), t.Word("DIPulseConst", o.DIPulseConst) }), Read(0x03D0, 2), Read(0x03C0, 0x0D),
            Read(0x03CD, 3), Read(0x0100, 0x14) };
    // The oldest layout has only the baud rate after the outputs, so a read of 14 words covers
    // both writes.
    return { outputs, Write(0x03CD, { t.Word("Baudrate2", o.Baudrate2) }), Read(0x03C0, 0x0E) };
}

QStringList NetModuleRequests(const TQuorvaPNetModuleSettings& n, const QString& firmware)
{
    return NetModuleBlockRequests(FirmwareFrom(firmware, "3.01") ? 0x1C03 : 0x2002, TakeNetModuleSettings(n));
}

QStringList NetModule2Requests(const TQuorvaPNetModule2Settings& n, const QString& firmware)
{
    const bool gen3 = FirmwareFrom(firmware, "3.01");
    // Both maps place the four blocks at the same offsets from the base. Those offsets work only
    // if each text fills a fixed number of words, whatever its length; otherwise the fields behind
    // it would shift.
    const std::uint16_t base = gen3 ? 0x1D00 : 0x2100;
    const TTake t(NetModule2Domains(gen3));
    const auto text = [&t](const char* key, const QString& value) { return t.Text(key, value); };
    const QList<std::uint16_t> description = text("MNet_DeviceDescription", n.MNet_DeviceDescription);
    const std::uint16_t language = t.Index("MNet_Language", n.MNet_Language);
    const QList<std::uint16_t> block2 = QList<std::uint16_t> { language } + text("MNet_Password", n.MNet_Password);
    const QList<std::uint16_t> block3 = text("MNet_MailFrom", n.MNet_MailFrom) + text("MNet_MailTo1", n.MNet_MailTo1)
        + text("MNet_MailTo2", n.MNet_MailTo2) + text("MNet_MailTo3", n.MNet_MailTo3);
    const QList<std::uint16_t> mail = text("MNet_MailSubject", n.MNet_MailSubject)
        + text("MNet_MailServer", n.MNet_MailServer) + text("MNet_SMTPUserName", n.MNet_SMTPUserName)
        + text("MNet_SMTPUserPassword", n.MNet_SMTPUserPassword);
    const std::uint16_t interval = t.Word("MNet_MailInterval", n.MNet_MailInterval);
    std::uint16_t flags = 0;
    // Each entry pairs a member of the settings with its bit in the flags word, and the list
    // depends on the map. A new mail content belongs in that list, not here.
    for (const auto& [field, bit] : QuorvaPMailContents(gen3))
        flags |= Flag(n.*field, bit);
    const QList<std::uint16_t> block4 = mail + QList<std::uint16_t> { interval, flags };
    const auto at = [base](int offset) { return static_cast<std::uint16_t>(base + offset); };
    // The last block's read takes its length from the words just built, so it always matches the
    // write. The other three have fixed lengths, and each ends where the next begins: 0x0F + 7 is
    // 0x16, and 0x16 + 0x4B is 0x61.
    const auto size4 = static_cast<std::uint16_t>(block4.size());
    return { Write(base, description), Write(at(0x0F), block2), Write(at(0x16), block3), Write(at(0x61), block4),
        Read(base, 0x0F), Read(at(0x0F), 7), Read(at(0x16), 0x4B), Read(at(0x61), size4) };
}

QStringList NetModuleRestartRequests(const QString& firmware, bool defaults)
{
    const bool gen3 = FirmwareFrom(firmware, "3.01");
    // One register serves both actions: 1 is a plain restart, and 2 a restart with defaults.
    QStringList r { Write(gen3 ? 0x1C02 : 0x0119, { static_cast<std::uint16_t>(defaults ? 2 : 1) }) };
    // The defaults replace the settings the page shows, so the block that NetModuleRequests writes
    // is read again; after a plain restart there is nothing new to fetch.
    if (defaults)
        r << Read(gen3 ? 0x1C03 : 0x2002, 0x0D);
    return r;
}

QStringList PasswordRequests(std::uint16_t password, const QString& firmware, int modelIndex)
{
    if (FirmwareFrom(firmware, "3.01"))
        return { Write(0x1000, { password }), Read(0x1000, 0x2D) };
    // The read-back is the General block as the model and firmware hold it.
    std::uint16_t readBack = 0x13;
    // The lengths follow the blocks of the General builders: 0x14 where the block has parity and
    // VAR/PF, 0x0D for models 0 and 1, and 0x13 for model 3. The 2.01 test must come first, since
    // it applies to every model.
    if (FirmwareFrom(firmware, "2.01") || modelIndex == 2)
        readBack = 0x14;
    else if (modelIndex <= 1)
        readBack = 0x0D;
    return { Write(0x0100, { password }), Read(0x0100, readBack) };
}

QStringList DICounterClearRequests(bool newMap)
{
    return newMap ? QStringList { CommandWrite(0x1902), Read(0x2160, 8) }
                  : QStringList { CommandWrite(0x03D2), Read(0x03A0, 8) };
}

QString RelayWrite(int relay, bool on)
{
    // Relays are numbered from 1 and coils from 0, so relay 1 is coil 0. A relay of 0 would wrap
    // round to coil 0xFFFF, so callers must count from 1.
    return CoilWriteRequest(static_cast<std::uint16_t>(relay - 1), on);
}

QString DemandResetWrite()
{
    return CommandWrite(0x1018);
}

QString EnergyResetWrite(bool newMap)
{
    // Unlike the other resets, this one takes two words in a single write: 0x0001 at the address
    // given and 0x000A in the register after it.
    return Write(newMap ? 0x1019 : 0x010E, { 0x0001, 0x000A });
}

QString EnergyPresetWrite(std::uint16_t reg, std::uint32_t value)
{
    return LongWriteRequest(reg, value);
}

QString RealTimeEnergyPresetWrite(bool newMap, bool perPhase, int tag, std::uint32_t value)
{
    // The tag is the register offset within the chosen group. Tag 4 in the newer map's totals
    // gives 0x2084. The older map's totals start at 0, so there the tag is the register itself.
    const int base = newMap ? (perPhase ? 0x20B0 : 0x2080) : (perPhase ? 0x0160 : 0);
    return EnergyPresetWrite(static_cast<std::uint16_t>(base + tag), value);
}

QStringList TouEnergyPresetRequests(bool priorMonth, int tag, std::uint32_t value)
{
    // The two blocks adjoin, 0x32 registers each: 0x0200 + 0x32 is 0x0232. A tag too large for the
    // first would therefore preset a value in the prior month's block.
    const std::uint16_t block = priorMonth ? 0x0232 : 0x0200;
    return { EnergyPresetWrite(static_cast<std::uint16_t>(block + tag), value), Read(block, 0x32) };
}

QStringList TouDemandClearRequests(bool newMap, int tariff)
{
    // The tariff is added to the base, so tariff 1 clears through 0x1020 here and 0x0115 in the
    // older map. It must stay below 5: that would hit the max/min reset at 0x1024 or the network
    // module's restart at 0x0119. Only the older map queues a read-back.
    if (newMap)
        return { CommandWrite(static_cast<std::uint16_t>(0x101F + tariff)) };
    return { CommandWrite(static_cast<std::uint16_t>(0x0114 + tariff)), Read(0x0500, 0x78) };
}

QString MaxMinResetWrite(bool newMap)
{
    return CommandWrite(newMap ? 0x1024 : 0x010D);
}

QString AlarmLogClearWrite()
{
    return CommandWrite(0x1911);
}

QString PQEventLogClearWrite()
{
    return CommandWrite(0x1086);
}

QString DeviceRunTimeResetWrite(bool newMap)
{
    // The two maps order the run-time resets differently: the device's register is above the
    // load's in the newer map (0x101D, 0x101C) and below it in the older one (0x0110, 0x0111).
    return CommandWrite(newMap ? 0x101D : 0x0110);
}

QString LoadRunTimeResetWrite(bool newMap)
{
    return CommandWrite(newMap ? 0x101C : 0x0111);
}

QString TotalRunTimeResetWrite()
{
    return CommandWrite(0x101B);
}

// Tells which address the meter answers to once the request has been carried out, so that later
// requests can follow a changed address. Any request that does not write the address leaves the
// current one.
std::uint8_t AddressAfterWrite(const QString& request, std::uint8_t current)
{
    int address = -1;
    // These are the first blocks the General builders write: 12 words for QP6, 13 or 20 for the
    // older layouts, and 4 from 3.01. The address is word 1 in all of them. A password write has
    // one word and matches none, so a builder whose block length changes needs its entry here
    // changed too.
    for (const auto& [start, count] :
        { std::pair<std::uint16_t, std::uint16_t> { 0x0100, 12 }, { 0x0100, 13 }, { 0x0100, 20 }, { 0x1000, 4 } }) {
        address = RequestDataWord(request, start, count, 1);
        if (address >= 0)
            break;
    }
    // The range test also covers the -1 left when nothing matched, so a result outside 1 to 247
    // never replaces the current address.
    return address >= 1 && address <= 247 ? static_cast<std::uint8_t>(address) : current;
}

} // namespace QuorvaP
