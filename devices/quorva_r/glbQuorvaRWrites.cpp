#include "glbQuorvaRWrites.h"

#include "glbQuorvaRDecode.h"

#include <functional>

namespace QuorvaR {

namespace {

using Words = QList<std::uint16_t>;

// The fields of one page turned into words, every conversion naming the field on the page.
class TWordSource {
public:
    explicit TWordSource(const TQuorvaRMeterState& state)
        : State(state)
        , S(state.Settings)
    {
    }

    std::uint16_t Number(const char* key, const QString& field, std::uint16_t max = 0xFFFF) const
    {
        return SettingsField::Word(S.Text(QLatin1String(key)), field, max);
    }
    std::uint16_t Number(const QString& key, const QString& field) const
    {
        return SettingsField::Word(S.Text(key), field);
    }
    std::uint16_t Index(const QString& key, const QString& field, int plus = 0) const
    {
        return static_cast<std::uint16_t>(SettingsField::Choice(S.Integer(key), field) + plus);
    }
    std::uint16_t Index(const char* key, const QString& field, int plus = 0) const
    {
        return Index(QLatin1String(key), field, plus);
    }
    std::uint16_t Flag(const QString& key) const { return S.Flag(key) ? 1 : 0; }
    // Hour, minute and second of a time value, milliseconds dropped.
    Words Time(const QString& key) const
    {
        const QTime t = TimeOfValue(S.DateTime(key));
        return { static_cast<std::uint16_t>(t.hour()), static_cast<std::uint16_t>(t.minute()),
            static_cast<std::uint16_t>(t.second()) };
    }
    Words Time(const char* key) const { return Time(QLatin1String(key)); }
    // Year, month and day of a date value.
    Words Date(const char* key, const QString& field) const
    {
        const QDate date = DateOfValue(S.DateTime(QLatin1String(key)));
        if (!date.isValid() || date.year() < 1 || date.year() > 9999)
            throw ESettingsFieldError(field, QStringLiteral("%1: not a valid date").arg(field));
        return { static_cast<std::uint16_t>(date.year()), static_cast<std::uint16_t>(date.month()),
            static_cast<std::uint16_t>(date.day()) };
    }

    const TQuorvaRMeterState& State;
    const TQuorvaRSettings& S;
};

// A setpoint made by a family encoder, checked against its one register: unsigned, or signed for
// the quantities that may go below zero (written in two's complement).
std::uint16_t SetpointWord(const QString& field, const std::function<int()>& encode, bool mayBeNegative)
{
    int value = 0;
    try {
        value = encode();
    } catch (const ESettingsFieldError&) {
        throw;
    } catch (const EConvertError&) {
        throw ESettingsFieldError(field, QStringLiteral("%1: not a valid number").arg(field));
    }
    SettingsField::Checked(value, field, mayBeNegative ? -32768 : 0, 0xFFFF);
    return static_cast<std::uint16_t>(value & 0xFFFF);
}

QString Tr(const char* text)
{
    return QString::fromLatin1(text);
}

} // namespace

EInvalidDeviceAddress::EInvalidDeviceAddress()
    : ESettingsFieldError(QStringLiteral("Address"), QStringLiteral("Invalid device address"))
{
}

QString WriteRequest(std::uint16_t start, const QList<std::uint16_t>& words)
{
    return QStringLiteral("00") + RegisterWriteRequest(start, words).mid(2);
}

QString ReadRequest(std::uint16_t start, std::uint16_t count)
{
    return QStringLiteral("00") + RegisterReadRequest(start, count).mid(2);
}

QStringList GeneralSettingsRequests(const TQuorvaRMeterState& state, bool network, std::uint8_t& address)
{
    const TWordSource f(state);
    bool ok = false;
    const int newAddress = f.S.Text(QStringLiteral("Address")).trimmed().toInt(&ok);
    if (!ok || newAddress < 1 || newAddress > 247)
        throw EInvalidDeviceAddress();
    // Over the network the password changes only through its own dialog: the meter's is written back.
    const std::uint16_t password = network ? SettingsField::Word(state.DevicePassword, Tr("Password"), 9999)
                                           : f.Number("Password", Tr("Password"), 9999);
    const std::uint16_t baud = f.Number("Baudrate", Tr("Baud Rate"));
    const std::uint16_t vWire = f.Index("VoltageWiring", Tr("Voltage"));
    const std::uint16_t iWire = f.Index("CurrentWiring", Tr("Current"));
    const auto pt1 = static_cast<std::uint32_t>(
        SettingsField::Scaled(f.S.Text(QStringLiteral("PT1")), Tr("PT1"), 10, 0, 0xFFFFFFFFLL));
    const auto pt2
        = static_cast<std::uint16_t>(SettingsField::Scaled(f.S.Text(QStringLiteral("PT2")), Tr("PT2"), 10, 0, 0xFFFF));
    const std::uint16_t ct1 = f.Number("CT1", Tr("CT1"));
    const std::uint16_t backlight = f.Number("BacklightTime", Tr("Turn On the Backlight"));
    const std::uint16_t ia = f.Index("IaDirection", Tr("I A Direction"));
    const std::uint16_t ib = f.Index("IbDirection", Tr("I B Direction"));
    const std::uint16_t ic = f.Index("IcDirection", Tr("I C Direction"));
    address = static_cast<std::uint8_t>(newAddress);
    return {
        WriteRequest(0x1000,
            { password, static_cast<std::uint16_t>(newAddress), baud, vWire, iWire,
                static_cast<std::uint16_t>(pt1 >> 16), static_cast<std::uint16_t>(pt1 & 0xFFFF), pt2, ct1 }),
        WriteRequest(0x1012, { backlight }),
        WriteRequest(0x101A, { ia, ib, ic }),
        ReadRequest(0x1000, 19),
        ReadRequest(0x101A, 3),
    };
}

QStringList DigitalIOSettingsRequests(const TQuorvaRMeterState& state)
{
    const TWordSource f(state);
    const Words block = {
        f.Index("DOType", Tr("DO Type")),
        f.Index("DO1Output", Tr("DO1 Output")),
        f.Index("DO2Output", Tr("DO2 Output")),
        static_cast<std::uint16_t>(f.Number("DOPulseWidth", Tr("Pulse Width")) / 20),
        f.Number("DOPulseConst", Tr("1 Pulse =")),
        f.Index("RO1Output", Tr("RO1 Output Mode")),
        f.Number("RO1MomentaryOnTime", Tr("RO1 On Time")),
        f.Index("RO2Output", Tr("RO2 Output Mode")),
        f.Number("RO2MomentaryOnTime", Tr("RO2 On Time")),
    };
    const std::uint16_t roType = f.Index("ROType", Tr("RO Type"));
    return { WriteRequest(0x1009, block), WriteRequest(0x101E, { roType }), ReadRequest(0x1009, 22) };
}

QStringList DemandSettingsRequests(const TQuorvaRMeterState& state)
{
    const TWordSource f(state);
    const std::uint16_t period = f.Number("DemandPeriod", Tr("Averaging Interval Window"));
    const std::uint16_t method = f.Index("DemandCalculationMethod", Tr("Demand Type"));
    if (method > 3)
        SettingsField::Checked(method, Tr("Demand Type"), 0, 3);
    const std::uint16_t subperiod = f.Number("DemandSubperiod", Tr("Sub-Intervals"));
    const std::uint16_t select = f.Index("DISyncDemandSelect", Tr("Selection:"));
    const std::uint16_t condition = f.Index("DISyncDemandCondition", Tr("Condition:"), 1);
    return {
        WriteRequest(0x1013, { period }),
        WriteRequest(0x1018, { static_cast<std::uint16_t>(1u << method), subperiod }),
        WriteRequest(0x1040, { select, condition }),
        ReadRequest(0x1013, 7),
        ReadRequest(0x1040, 2),
    };
}

QStringList EnergySettingsRequests(const TQuorvaRMeterState& state)
{
    const TWordSource f(state);
    const std::uint16_t tou = f.Flag(QStringLiteral("EnabledTOU"));
    Words billing = { f.Index("TOUMonthlyBalanceMode", Tr("Monthly Billing Mode")),
        f.Number("TOUMonthlyBalanceAssignedDay", Tr("Monthly Billing Day")) };
    billing += f.Time("TOUMonthlyBalanceAssignedTime");
    billing += f.Index("EnergyFreezeMode", Tr("Energy Freeze Mode"));
    Words freeze = f.Time("EnergyFreezeAssignedTime");
    freeze += f.Index("TOUClearMode", Tr("TOU Registers Reset Mode"));
    Words clear = { f.Index("TOUClearAssignedMonth", Tr("TOU Registers Reset Month"), 1),
        f.Number("TOUClearAssignedDay", Tr("TOU Registers Reset Day")) };
    clear += f.Time("TOUClearAssignedTime");
    const Words modes
        = { f.Index("EnergyMode", Tr("Energy Type")), f.Index("PowerSCalculationMethod", Tr("VA Calculation Method")) };
    return {
        WriteRequest(0x1028, { tou }),
        WriteRequest(0x102B, billing),
        WriteRequest(0x1032, freeze),
        WriteRequest(0x1037, clear),
        WriteRequest(0x103E, modes),
        ReadRequest(0x1028, 20),
        ReadRequest(0x103E, 2),
    };
}

QStringList TouSettingsRequests(const TQuorvaRMeterState& state)
{
    const TWordSource f(state);
    QList<Words> seasons;
    for (int s = 1; s <= 4; ++s) {
        const QString p = QStringLiteral("TOUSeason%1").arg(s);
        const QString caption = QStringLiteral("Season %1 ").arg(s);
        Words w = { f.Flag(p + QStringLiteral("Enabled")),
            f.Index(p + QStringLiteral("FromMonth"), caption + QStringLiteral("From Month"), 1),
            f.Number(p + QStringLiteral("FromDay"), caption + QStringLiteral("From Day")) };
        w += f.Time(p + QStringLiteral("FromTime"));
        w += f.Index(p + QStringLiteral("ToMonth"), caption + QStringLiteral("To Month"), 1);
        w += f.Number(p + QStringLiteral("ToDay"), caption + QStringLiteral("To Day"));
        w += f.Time(p + QStringLiteral("ToTime"));
        for (int k = 1; k <= 8; ++k) {
            const QString sector = p + QStringLiteral("Sector%1").arg(k);
            w += f.Flag(sector + QStringLiteral("Enabled"));
            w += f.Time(sector + QStringLiteral("FromTime"));
            w += f.Time(sector + QStringLiteral("ToTime"));
            // A sector without a tariff is sent as 0xFFFF: the meter and the decoder read it as none.
            w += static_cast<std::uint16_t>(f.S.Integer(sector + QStringLiteral("Tariff")) & 0xFFFF);
        }
        seasons.append(w);
    }
    QStringList requests;
    for (int s = 0; s < 4; ++s)
        requests += WriteRequest(static_cast<std::uint16_t>(0x1086 + 75 * s), seasons.at(s));
    for (int s = 0; s < 4; ++s)
        requests += ReadRequest(static_cast<std::uint16_t>(0x1086 + 75 * s), s % 2 ? 76 : 75);
    return requests;
}

QStringList AlarmSettingsRequests(const TQuorvaRMeterState& state)
{
    const TWordSource f(state);
    static const char* const Masks[] = { "Enabled", "ToDO1", "ToDO2", "ToRO1", "ToRO2" };
    Words masks(6, 0);
    Words rules;
    for (int r = 1; r <= 16; ++r) {
        const QString rule = QStringLiteral("AlarmRule%1").arg(r);
        const QString caption = QStringLiteral("Alarm rule %1 ").arg(r);
        for (int m = 0; m < 5; ++m)
            if (f.S.Flag(rule + QLatin1String(Masks[m])))
                masks[m] = static_cast<std::uint16_t>(masks[m] | 1u << (r - 1));
        const int item = f.S.Integer(rule + QStringLiteral("Items"));
        const bool chosen = item >= 0 && item < AlarmParameterCount;
        const QString target = f.S.Text(rule + QStringLiteral("TargetValue"));
        // A rule without parameter is sent as 0xFFFF with setpoint 0, whatever its setpoint text.
        const std::uint16_t setpoint = chosen ? SetpointWord(
                                           caption + QStringLiteral("Setpoint"),
                                           [&] { return EncodeAlarmSetpoint(state.Ratios(), item, target); }, true)
                                              : 0;
        const QString delay = f.S.Text(rule + QStringLiteral("Delay"));
        rules += static_cast<std::uint16_t>(chosen ? item : 0xFFFF);
        rules += f.Index(rule + QStringLiteral("Operator"), caption + QStringLiteral("Condition"), 1);
        rules += setpoint;
        rules += SetpointWord(
            caption + QStringLiteral("Delay"), [&] { return EncodeAlarmDelay(delay); }, false);
        rules += f.Flag(rule + QStringLiteral("CaptureWaveform"));
    }
    for (int k = 0; k < 8; ++k)
        if (f.S.Flag(QStringLiteral("AlarmRule%1And%2").arg(2 * k + 1).arg(2 * k + 2)))
            masks[5] = static_cast<std::uint16_t>(masks[5] | 1u << k);
    std::uint16_t triggers = 0;
    for (int d = 0; d < 4; ++d)
        triggers = static_cast<std::uint16_t>(
            triggers | (f.S.Integer(QStringLiteral("DI%1TriggerWaveformCapture").arg(d + 1)) & 3) << (2 * d));
    return {
        WriteRequest(0x103D, { f.Flag(QStringLiteral("BacklightFlickerEnabled")) }),
        WriteRequest(0x1025, { triggers }),
        WriteRequest(0x14F0, rules),
        WriteRequest(0x101F, masks),
        WriteRequest(0x101D, { f.Flag(QStringLiteral("AlarmEnabled")) }),
        ReadRequest(0x101D, 8),
        ReadRequest(0x103D, 1),
        ReadRequest(0x14F0, 80),
        ReadRequest(0x1025, 1),
    };
}

QStringList VoltageEligibilitySettingsRequests(const TQuorvaRMeterState& state)
{
    const TWordSource f(state);
    static const char* const Limits[][2]
        = { { "UaEligibleUpperLimit", "V A High Limit" }, { "UaEligibleLowerLimit", "V A Low Limit" },
              { "UbEligibleUpperLimit", "V B High Limit" }, { "UbEligibleLowerLimit", "V B Low Limit" },
              { "UcEligibleUpperLimit", "V C High Limit" }, { "UcEligibleLowerLimit", "V C Low Limit" } };
    Words limits;
    for (const auto& limit : Limits) {
        const QString text = f.S.Text(QLatin1String(limit[0]));
        limits += SetpointWord(
            Tr(limit[1]), [&] { return EncodeVoltageSetpoint(state.Ratios(), text); }, false);
    }
    limits += f.Index("VoltageEligibilityClearMode", Tr("Reset Mode"));
    Words clear = f.Date("VoltageEligibilityClearAssignedDate", Tr("Reset Date"));
    clear += f.Time("VoltageEligibilityClearAssignedTime");
    clear += f.Index("VoltageEligibilityFreezeMode", Tr("Freeze Mode"));
    Words freeze = f.Date("VoltageEligibilityFreezeAssignedDate", Tr("Freeze Date"));
    freeze += f.Time("VoltageEligibilityFreezeAssignedTime");
    return {
        WriteRequest(0x32A8, limits),
        WriteRequest(0x32B0, clear),
        WriteRequest(0x32B8, freeze),
        ReadRequest(0x32A8, 22),
    };
}

QStringList OtherSettingsRequests(const TQuorvaRMeterState& state)
{
    const TWordSource f(state);
    const std::uint16_t mode = f.Index("MaxMinStatisticMode", Tr("Max and Min Recording Mode"));
    const std::uint16_t interval = f.Number("TrendRecordTimeInterval", Tr("Logging Data Interval"));
    return {
        WriteRequest(0x1015, { mode }),
        WriteRequest(0x1027, { interval }),
        ReadRequest(0x1015, 1),
        ReadRequest(0x1027, 2),
    };
}

QStringList PasswordRequests(std::uint16_t password)
{
    return { WriteRequest(0x1000, { password }), ReadRequest(0x1000, 19) };
}

int AddressCarriedBy(const QString& request)
{
    const QStringList f = request.split(QLatin1Char(','));
    if (f.size() < 7)
        return -1;
    bool ok = false;
    const int count = (f.at(4) + f.at(5)).toInt(&ok, 16);
    if (!ok || count < 2)
        return -1;
    return RequestDataWord(request, 0x1000, static_cast<std::uint16_t>(count), 1);
}

} // namespace QuorvaR
