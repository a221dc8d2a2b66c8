#pragma once

#include "Ombrel850Fields.h"

#include <QList>

class IniFile;
struct TPulseInputColumn;

// The Ombrel 850 device-settings file: every settings field under its key, in three sections.
namespace Ombrel850 {

inline constexpr const char* SettingsSection = "Ombrel850";

// Every key in table order. The two module passwords go in scrambled; dates, times and floats in
// one form whatever the regional settings ("yyyy-mm-dd", "hh:nn:ss", "."), read in that form or
// the regional one. A password the file's own load would refuse (outside its domain) throws
// ESettingsFieldError naming the field before anything goes into `ini`.
void WriteSettingsFile(IniFile& ini, TOmbrel850Fields& fields);
// False, and nothing changed, when the file has no section "Ombrel850". Otherwise every key but
// "Address" is read (a missing or unreadable value gives its type's default) and the five module
// address texts are padded in front to 15 characters. A value that a write of the meter of
// `modelIndex` would refuse throws ESettingsFieldError naming key and value, and nothing is taken.
bool ReadSettingsFile(const IniFile& ini, TOmbrel850Fields& fields, int modelIndex);
// The pulse-input log columns: name, category, ratio and unit of each DI; a state input has no name.
QList<TPulseInputColumn> PulseInputColumnsOf(const TOmbrel850Fields& fields);

// Two upper-case hex digits per character; keeps a password out of plain sight, nothing more. Only
// characters up to U+00FF come back as they went in.
QString ScrambleSettingText(const QString& text);
QString UnscrambleSettingText(const QString& text);
// A module password as the file holds it: scrambled behind "`", or plain as typed into the file.
QString ReadPassword(const QString& stored);

// Day counts since 1899-12-30 in the settings file's date and time forms.
QString SettingsDateText(double value);
QString SettingsTimeText(double value);
bool ParseSettingsDate(const QString& text, double& value);
bool ParseSettingsTime(const QString& text, double& value);

} // namespace Ombrel850
