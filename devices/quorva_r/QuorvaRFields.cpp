#include "QuorvaRFields.h"

#include "glbMain.h"

#include <QDate>

#include <algorithm>
#include <cmath>

namespace {

QList<TQuorvaRFieldKey> BuildKeys()
{
    QList<TQuorvaRFieldKey> keys;
    const auto add = [&keys](TQuorvaRFieldGroup group, TQuorvaRFieldKind kind, const QString& key) {
        keys.append({ key, kind, group });
    };
    const auto addAll
        = [&add](TQuorvaRFieldGroup group, TQuorvaRFieldKind kind, std::initializer_list<const char*> names) {
              for (const char* name : names)
                  add(group, kind, QString::fromLatin1(name));
          };
    // General.
    addAll(qgGeneral, qfText, { "Password", "Address", "Baudrate" });
    addAll(qgGeneral, qfInteger, { "VoltageWiring", "CurrentWiring" });
    addAll(qgGeneral, qfText, { "PT1", "PT2", "CT1" });
    addAll(qgGeneral, qfInteger, { "IaDirection", "IbDirection", "IcDirection" });
    addAll(qgGeneral, qfText, { "BacklightTime" });
    // Digital I/O.
    addAll(qgDigitalIO, qfInteger, { "DOType", "DO1Output", "DO2Output" });
    addAll(qgDigitalIO, qfText, { "DOPulseWidth", "DOPulseConst" });
    addAll(qgDigitalIO, qfInteger, { "ROType", "RO1Output" });
    addAll(qgDigitalIO, qfText, { "RO1MomentaryOnTime" });
    addAll(qgDigitalIO, qfInteger, { "RO2Output" });
    addAll(qgDigitalIO, qfText, { "RO2MomentaryOnTime" });
    // Demand.
    addAll(qgDemand, qfText, { "DemandPeriod", "DemandSubperiod" });
    addAll(qgDemand, qfInteger, { "DemandCalculationMethod", "DISyncDemandSelect", "DISyncDemandCondition" });
    // Energy.
    addAll(qgEnergy, qfInteger, { "EnergyMode", "PowerSCalculationMethod", "EnergyFreezeMode" });
    addAll(qgEnergy, qfTime, { "EnergyFreezeAssignedTime" });
    addAll(qgEnergy, qfBoolean, { "EnabledTOU" });
    addAll(qgEnergy, qfInteger, { "TOUMonthlyBalanceMode" });
    addAll(qgEnergy, qfText, { "TOUMonthlyBalanceAssignedDay" });
    addAll(qgEnergy, qfTime, { "TOUMonthlyBalanceAssignedTime" });
    addAll(qgEnergy, qfInteger, { "TOUClearMode", "TOUClearAssignedMonth" });
    addAll(qgEnergy, qfText, { "TOUClearAssignedDay" });
    addAll(qgEnergy, qfTime, { "TOUClearAssignedTime" });
    // TOU seasons: seven fields, then eight sectors of four.
    for (int s = 1; s <= 4; ++s) {
        const QString season = QStringLiteral("TOUSeason%1").arg(s);
        add(qgTou, qfBoolean, season + QStringLiteral("Enabled"));
        add(qgTou, qfInteger, season + QStringLiteral("FromMonth"));
        add(qgTou, qfText, season + QStringLiteral("FromDay"));
        add(qgTou, qfTime, season + QStringLiteral("FromTime"));
        add(qgTou, qfInteger, season + QStringLiteral("ToMonth"));
        add(qgTou, qfText, season + QStringLiteral("ToDay"));
        add(qgTou, qfTime, season + QStringLiteral("ToTime"));
        for (int k = 1; k <= 8; ++k) {
            const QString sector = season + QStringLiteral("Sector%1").arg(k);
            add(qgTou, qfBoolean, sector + QStringLiteral("Enabled"));
            add(qgTou, qfTime, sector + QStringLiteral("FromTime"));
            add(qgTou, qfTime, sector + QStringLiteral("ToTime"));
            add(qgTou, qfInteger, sector + QStringLiteral("Tariff"));
        }
    }
    // Alarm: two switches, sixteen rules of ten, eight pair links, four waveform triggers.
    addAll(qgAlarm, qfBoolean, { "AlarmEnabled", "BacklightFlickerEnabled" });
    for (int r = 1; r <= 16; ++r) {
        const QString rule = QStringLiteral("AlarmRule%1").arg(r);
        add(qgAlarm, qfBoolean, rule + QStringLiteral("Enabled"));
        add(qgAlarm, qfInteger, rule + QStringLiteral("Items"));
        add(qgAlarm, qfInteger, rule + QStringLiteral("Operator"));
        add(qgAlarm, qfText, rule + QStringLiteral("TargetValue"));
        add(qgAlarm, qfText, rule + QStringLiteral("Delay"));
        for (const char* output : { "ToDO1", "ToDO2", "ToRO1", "ToRO2", "CaptureWaveform" })
            add(qgAlarm, qfBoolean, rule + QLatin1String(output));
    }
    for (int r = 1; r <= 15; r += 2)
        add(qgAlarm, qfBoolean, QStringLiteral("AlarmRule%1And%2").arg(r).arg(r + 1));
    for (int d = 1; d <= 4; ++d)
        add(qgAlarm, qfInteger, QStringLiteral("DI%1TriggerWaveformCapture").arg(d));
    // Voltage eligibility.
    addAll(qgVoltageEligibility, qfText,
        { "UaEligibleUpperLimit", "UaEligibleLowerLimit", "UbEligibleUpperLimit", "UbEligibleLowerLimit",
            "UcEligibleUpperLimit", "UcEligibleLowerLimit" });
    addAll(qgVoltageEligibility, qfInteger, { "VoltageEligibilityClearMode" });
    addAll(qgVoltageEligibility, qfDate, { "VoltageEligibilityClearAssignedDate" });
    addAll(qgVoltageEligibility, qfTime, { "VoltageEligibilityClearAssignedTime" });
    addAll(qgVoltageEligibility, qfInteger, { "VoltageEligibilityFreezeMode" });
    addAll(qgVoltageEligibility, qfDate, { "VoltageEligibilityFreezeAssignedDate" });
    addAll(qgVoltageEligibility, qfTime, { "VoltageEligibilityFreezeAssignedTime" });
    // Other.
    addAll(qgOther, qfInteger, { "MaxMinStatisticMode" });
    addAll(qgOther, qfText, { "TrendRecordTimeInterval" });
    return keys;
}

const QHash<QString, int>& KeyIndex()
{
    static const QHash<QString, int> index = [] {
        QHash<QString, int> map;
        const QList<TQuorvaRFieldKey>& keys = QuorvaRFieldKeys();
        for (int i = 0; i < keys.size(); ++i)
            map.insert(keys.at(i).Key.toLower(), i);
        return map;
    }();
    return index;
}

QVariant EmptyValue(TQuorvaRFieldKind kind)
{
    switch (kind) {
    case qfText:
        return QString();
    case qfInteger:
        return 0;
    case qfBoolean:
        return false;
    case qfTime:
    case qfDate:
        return 0.0;
    }
    return QVariant();
}

[[noreturn]] void EncodeError()
{
    throw ETimeDateEncodeError("Invalid argument to time/date encode");
}

} // namespace

const QList<TQuorvaRFieldKey>& QuorvaRFieldKeys()
{
    static const QList<TQuorvaRFieldKey> keys = BuildKeys();
    return keys;
}

double EncodeTimeValue(int hour, int minute, int second)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        EncodeError();
    return (hour * 3600 + minute * 60 + second) / 86400.0;
}

double EncodeDateValue(int year, int month, int day)
{
    const QDate date(year, month, day);
    if (year < 1 || year > 9999 || !date.isValid())
        EncodeError();
    return static_cast<double>(QDate(1899, 12, 30).daysTo(date));
}

QTime TimeOfValue(double value)
{
    if (!std::isfinite(value))
        return QTime(0, 0);
    const double fraction = value - std::floor(value);
    const int seconds = std::clamp(static_cast<int>(std::floor(fraction * 86400.0 + 1e-6)), 0, 86399);
    return QTime(0, 0).addSecs(seconds);
}

QDate DateOfValue(double value)
{
    if (!std::isfinite(value) || std::abs(value) > 3e6)
        return QDate();
    return QDate(1899, 12, 30).addDays(static_cast<qint64>(std::floor(value)));
}

TQuorvaRSettings::TQuorvaRSettings()
{
    const QList<TQuorvaRFieldKey>& keys = QuorvaRFieldKeys();
    Values.reserve(static_cast<std::size_t>(keys.size()));
    for (const TQuorvaRFieldKey& key : keys)
        Values.push_back(EmptyValue(key.Kind));
}

QVariant* TQuorvaRSettings::Slot(const QString& key)
{
    const auto it = KeyIndex().constFind(key.toLower());
    return it == KeyIndex().constEnd() ? nullptr : &Values[static_cast<std::size_t>(*it)];
}

const QVariant* TQuorvaRSettings::Slot(const QString& key) const
{
    const auto it = KeyIndex().constFind(key.toLower());
    return it == KeyIndex().constEnd() ? nullptr : &Values[static_cast<std::size_t>(*it)];
}

bool TQuorvaRSettings::Has(const QString& key) const
{
    return Slot(key) != nullptr;
}

QString TQuorvaRSettings::Text(const QString& key) const
{
    const QVariant* v = Slot(key);
    return v ? v->toString() : QString();
}

int TQuorvaRSettings::Integer(const QString& key) const
{
    const QVariant* v = Slot(key);
    return v ? v->toInt() : 0;
}

bool TQuorvaRSettings::Flag(const QString& key) const
{
    const QVariant* v = Slot(key);
    return v && v->toBool();
}

double TQuorvaRSettings::DateTime(const QString& key) const
{
    const QVariant* v = Slot(key);
    return v ? v->toDouble() : 0.0;
}

void TQuorvaRSettings::SetText(const QString& key, const QString& value)
{
    if (QVariant* v = Slot(key))
        *v = value;
}

void TQuorvaRSettings::SetInteger(const QString& key, int value)
{
    if (QVariant* v = Slot(key))
        *v = value;
}

void TQuorvaRSettings::SetFlag(const QString& key, bool value)
{
    if (QVariant* v = Slot(key))
        *v = value;
}

void TQuorvaRSettings::SetDateTime(const QString& key, double value)
{
    if (QVariant* v = Slot(key))
        *v = value;
}
