#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>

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

// Every key of `domains` that `section` holds checked against its field's domain before a file is
// taken in: ESettingsFieldError names the key and the value. A key the file lacks or leaves empty
// (a field its model does not have) is left to the builders, which check it where they send it.
void CheckSettingsFileSection(const IniFile& ini, const QString& section, const QList<TKeyedDomain>& domains);

// Writes a device-settings file in its form: every section followed by one empty line (the empty
// lines it was read with are not doubled). False when the file could not be written.
bool UpdateSettingsFile(IniFile& ini);
