#pragma once

#include "DeviceExchange.h"
#include "Ombrel850Fields.h"
#include "glbMain.h"
#include "glbSettingsField.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>
#include <cstdint>

// Write builders of the Ombrel 850 settings groups, callable without a window. Each takes every
// field its write carries through the field's domain (glbOmbrel850Domains.h) before it lays out a
// single request, so a write reaches the meter whole or not at all: a value outside its domain
// throws ESettingsFieldError naming the field as the page shows it.

// The General write: the requests (writes, then read-backs) and the address the device takes when
// the meter acknowledges the write at 0x0800. An address of port 1 (or of port 2 on model index
// 2-3) outside 1..247 gives InvalidAddress and no requests.
struct TOmbrel850GeneralWrite {
    bool InvalidAddress = false;
    QString AddressRefusal; // which address, and why (the page's prompt is "Invalid device address")
    std::uint8_t NewAddress = 0;
    QStringList Requests;
};

// `password` is the text written as the password word: the meter's own on a network connection.
TOmbrel850GeneralWrite BuildOmbrel850GeneralWrite(const TOmbrel850GeneralSettings& g,
    const TOmbrel850GeneralSettingsSeals& seals, const QString& password, int modelIndex, const QString& firmware);

// The User and CT write: 18 names and channel words, the wiring, the 18 CTs, their read-backs and,
// on model index 2-3 from firmware "1.10", the CT type with its read-back (none when no type is
// chosen; a text that is no item of the list is refused).
QStringList BuildOmbrel850UserAndCtWrite(const TOmbrel850UserAndCtSettings& u, int modelIndex, const QString& firmware);

// The Alarm write: the ten channels (parameter, condition, set-point, delay, relay), the switch and
// enable bits, then both read-backs. `itemIndex` receives the channels' parameter indexes once
// every field has passed. An enabled channel without a parameter of its category or a condition is
// refused; so are an output that is no relay of the model, a set-point beyond a signed register
// and a delay beyond an unsigned one.
QStringList BuildOmbrel850AlarmWrite(const TOmbrel850AlarmSettings& a, int modelIndex, std::array<int, 10>& itemIndex);

// The Net Module write (page 14): the automatic switch or the five addresses, the two ports and
// the read-back; the restart is the caller's question.
QStringList BuildOmbrel850NetModuleWrite(const TOmbrel850NetModuleSettings& n);
// The Net Module 2 write (page 15): the description; on model index 0-1 also the language,
// password, mail addresses and the mail block of the firmware's length, with their read-backs.
QStringList BuildOmbrel850NetModule2Write(
    const TOmbrel850NetModule2Settings& m, int modelIndex, const QString& firmware);

// The clear command register 0x0837: one bit per thing the meter clears.
enum class TOmbrel850Clear : std::uint16_t {
    Energy = 0x01,
    Demand = 0x02,
    Soe = 0x04,
    Alarm = 0x08,
    Event = 0x10,
    RunTime = 0x20,
    BatteryRunTime = 0x40,
};
QString Ombrel850ClearWrite(TOmbrel850Clear clear);
// An energy preset (Ombrel850::TakeEnergyPreset) at `reg`.
QString Ombrel850EnergyPresetWrite(std::uint16_t reg, std::int32_t value);
// Relay `relay` (1 up) switched on or off.
QString Ombrel850RelayWrite(int relay, bool on);
// The write of a new password (register 0x0805 alone) and the General block read back.
QStringList Ombrel850PasswordRequests(std::uint16_t password);
// The clock write with a date and time the user picked: a year outside 2000..2099 is refused
// (ESettingsFieldError), as the meter holds the year in the century.
QString Ombrel850CustomClockWrite(const QDate& date, const QTime& time);
// The factory settings restored: the network module (with the read-back of its addresses), the
// TOU settings (the page reads them back itself), the user and CT settings (with their read-backs).
QStringList Ombrel850NetModuleRestoreRequests();
QString Ombrel850TouRestoreWrite();
QStringList Ombrel850UserAndCtRestoreRequests();
// An event record chosen by its number, then read.
QString Ombrel850EventSelectWrite(std::uint16_t record);
QString Ombrel850EventRecordRead();
// True for the two requests above, whatever record was chosen.
bool IsOmbrel850EventRequest(const QString& request);

// The registers the settings writes fill where a field holds less than the whole word (reserved
// bits, the meter's own).
QList<TDeviceExchange::TRegisterBits> Ombrel850SettingsFieldBits(int modelIndex);
