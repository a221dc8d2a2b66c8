#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QTime>
#include <QVariant>

#include "glbMain.h"

#include <vector>

// The X-series settings fields: one value per key of the family's device-settings file, named by
// that key, in eight groups (one per Settings page). The decoder fills them from the meter's
// settings blocks, the Settings pages load and store them, the settings file keeps them. Every
// value is empty, 0, false or 0.0 until something sets it.

enum TQuorvaRFieldKind { qfText, qfInteger, qfBoolean, qfTime, qfDate };

enum TQuorvaRFieldGroup {
    qgGeneral,
    qgDigitalIO,
    qgDemand,
    qgEnergy,
    qgTou,
    qgAlarm,
    qgVoltageEligibility,
    qgOther,
    QuorvaRFieldGroupCount
};

struct TQuorvaRFieldKey {
    QString Key;
    TQuorvaRFieldKind Kind;
    TQuorvaRFieldGroup Group;
};

// Every key in the file's order (383).
const QList<TQuorvaRFieldKey>& QuorvaRFieldKeys();

// A time or date in a reply that no clock can hold (an hour of 24, a month of 13).
class ETimeDateEncodeError : public EConvertError {
public:
    using EConvertError::EConvertError;
};

// Date-time values are day counts from 30 December 1899 (day 0), the fraction the time of day.
// Both throw ETimeDateEncodeError for a time or date no clock holds.
double EncodeTimeValue(int hour, int minute, int second);
double EncodeDateValue(int year, int month, int day);
// The time of day of a date-time value (milliseconds dropped), and its date (invalid when none).
QTime TimeOfValue(double value);
QDate DateOfValue(double value);
// 1 January 2000: the date that stands for "no date".
inline constexpr double NoDateValue = 36526.0;

class TQuorvaRSettings {
public:
    TQuorvaRSettings();

    bool Has(const QString& key) const;
    QString Text(const QString& key) const;
    int Integer(const QString& key) const;
    bool Flag(const QString& key) const;
    double DateTime(const QString& key) const; // time and date fields

    // Setting a key that is not a field of the family changes nothing.
    void SetText(const QString& key, const QString& value);
    void SetInteger(const QString& key, int value);
    void SetFlag(const QString& key, bool value);
    void SetDateTime(const QString& key, double value);

private:
    QVariant* Slot(const QString& key);
    const QVariant* Slot(const QString& key) const;

    std::vector<QVariant> Values;
};
