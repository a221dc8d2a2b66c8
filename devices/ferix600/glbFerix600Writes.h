#pragma once

#include "DeviceExchange.h"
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

// The meter's reset commands: 0x0A written to one command register.
enum class TFerix600Reset : std::uint16_t {
    Energy640 = 0x0122, // the 640 group's energy
    DeviceRunTime = 0x0123,
    LoadRunTime = 0x0124,
    Charge = 0x0127,
    MaxMin = 0x0128,
};
QString Ferix600ResetWrite(TFerix600Reset reset);
// The 640 group's DI counter `input` (1 or 2) cleared.
QString Ferix600CounterResetWrite(int input);
// The 620 group's energy is reset by presetting it to zero.
QString Ferix620EnergyResetWrite();
// An energy or charge preset in hundredths (TextToHundredths) at `reg`.
QString Ferix600PresetWrite(std::uint16_t reg, std::int32_t hundredths);
// Relay `relay` (1 or 2) switched on or off.
QString Ferix600RelayWrite(int relay, bool on);
// The password write and the read-back of the general block of the group (1 the 640 group).
QStringList Ferix600PasswordRequests(std::uint16_t password, int group);

// The registers the settings writes fill where a field holds less than the whole word (reserved
// bits, the meter's own), for the fields `f` hold now and the group (1 the 640 group): a set point
// or an analog output limit whose parameter is none holds no field (the builders send 0 there).
QList<TDeviceExchange::TRegisterBits> Ferix600SettingsFieldBits(const TFerix600Fields& f, int group);
