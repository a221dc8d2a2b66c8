#pragma once

#include <QDate>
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
