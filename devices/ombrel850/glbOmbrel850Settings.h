#pragma once

#include "Ombrel850Fields.h"
#include "glbOmbrel850Domains.h"
#include "glbSettingsFileKeys.h"

#include <QList>

class IniFile;
struct TPulseInputColumn;

// The Ombrel 850 device-settings file: every settings field under its key, in three sections.
namespace Ombrel850 {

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

// The module passwords go in scrambled (see the settings-file key kit).
using ::ScrambleSettingText;
using ::UnscrambleSettingText;

} // namespace Ombrel850
