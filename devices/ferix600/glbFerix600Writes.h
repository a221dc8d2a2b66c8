#pragma once

#include "glbFerix600.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <stdexcept>

// The write builders of the Ferix 600 meters: the general settings of each group, the record log's
// settings block and the presets. The domains they take every value through are glbFerix600Settings'.

// What a general builder queues: the requests and the address the meter will answer at.
struct TFerix600Write {
    QStringList Requests;
    std::uint8_t NewAddress = 0;
    bool InvalidAddress = false; // refused with "Invalid device address": nothing to queue
};

// Every field is taken through its domain before anything is returned: a value outside it throws
// ESettingsFieldError naming the field as the page shows it, and nothing is built.
// `password` is the password word's text (the meter's password on a network connection).
TFerix600Write BuildDcGeneralSettings(const TFerix600Fields& f, const QString& password);
TFerix600Write BuildDcGeneralSettings640(const TFerix600Fields& f, const QString& password, const QString& firmware);
// The 37-register data-log block (hex fields) of the settings.
QString BuildDataLogBlock(const TFerix600Fields& f);

QString PackedDateTimeHexFields(double date, double time);
QString PackedTimeHexFields(double time);
double AlarmSetpointValue(int kind, const QString& text);
double AoLimitValue(int kind, const QString& text);
// A preset value refused (beyond what the meter holds).
class EFerix600Refused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// Energy and charge presets: the number in hundredths as a 32-bit value; EConvertError for no number,
// EFerix600Refused for one beyond 32 bits.
std::int32_t TextToHundredths(const QString& text);
