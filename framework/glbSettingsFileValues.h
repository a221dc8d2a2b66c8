#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>

#include <cstdint>
#include <functional>

// Numbers, dates and times in a device-settings file: written in one form whatever the regional
// settings ("." as decimal separator, up to 15 significant digits; "yyyy-mm-dd"; "hh:nn:ss"), read
// in that form or the regional one, so a file moved between machines keeps its values.
QString SettingsFileFloatText(double value);
QString SettingsFileDateText(const QDate& value);
QString SettingsFileTimeText(const QTime& value);
// False (value untouched) for a text that is none of the forms; a float may also carry ",".
bool ParseSettingsFileFloat(const QString& text, double& value);
bool ParseSettingsFileDate(const QString& text, QDate& value);
bool ParseSettingsFileTime(const QString& text, QTime& value);

class IniFile;
struct TKeyedDomain;

// The device's address field once a settings file is taken: the address the device is polled at,
// where the meter answers. A file's own address is never taken, so a Send All from a file writes
// the meter's address back; only an accepted General page update moves a meter.
QString PolledAddressText(std::uint8_t polledAddress);

// A value of the file that cannot be taken: ESettingsFieldError naming the key and the value.
[[noreturn]] void RefuseSettingsFileValue(const QString& key, const QString& value, const QString& why);

// Keys whose fields take no domain of their own (a flag, a time, a date, a number the program keeps
// for itself): a value the file gives must read as the field's kind, or it is refused naming key and
// value, never read as the default. A key the file lacks or leaves empty takes its default.
void CheckSettingsFileFlag(const IniFile& ini, const QString& section, const QString& key);
// A check box that keeps its register's word (TFlagWord): any word 0~65535, the 0 and 1 of older
// files included.
void CheckSettingsFileFlagWord(const IniFile& ini, const QString& section, const QString& key);
void CheckSettingsFileTime(const IniFile& ini, const QString& section, const QString& key);
void CheckSettingsFileDate(const IniFile& ini, const QString& section, const QString& key);
void CheckSettingsFileInteger(const IniFile& ini, const QString& section, const QString& key);
void CheckSettingsFileFloat(const IniFile& ini, const QString& section, const QString& key);

// Every key of `domains` that `section` holds checked against its field's domain before a file is
// taken in: ESettingsFieldError names the key and the value. A key the file lacks or leaves empty
// (a field its model does not have) is left to the builders, which check it where they send it.
void CheckSettingsFileSection(const IniFile& ini, const QString& section, const QList<TKeyedDomain>& domains);

// Writes a device-settings file in its form: every section followed by one empty line (the empty
// lines it was read with are not doubled). False when the file could not be written.
bool UpdateSettingsFile(IniFile& ini);

// The same for a file the program must take back: `check` (the family's import, into a copy of
// its fields) runs over what is about to be written. A key whose value it refuses is kept as the
// file on disk holds it (left out when the file has none), and every other key is written:
// `refusal` names the file and each such key and value. A refusal that names no key of the file
// leaves the file as it was and answers false, `refusal` saying so. False as well when the file
// could not be written (`refusal` empty then, or naming the kept keys).
bool UpdateCheckedSettingsFile(IniFile& ini, const std::function<void(const IniFile&)>& check, QString& refusal);
