#pragma once

#include "QuorvaPFields.h"

#include <QString>

class IniFile;

// The Quorva-P device-settings file. The old form (model index 0 and 1 below firmware "2.01")
// is one section "Quorva-P" of 26 keys; the new form is the section "Quorva-P5" with every setting
// of the meter (the firmware-3 keys from "3.01" only) and the section "QuorvaP5_PulseInput" with
// the program's own pulse-input settings. Numbers are written in one form whatever the regional
// settings ("." before the fraction).
namespace QuorvaP {

enum class TSettingsFileForm { Old, New, New3 };

TSettingsFileForm SettingsFileForm(const QString& firmware, int modelIndex);
QString SettingsFileSection(TSettingsFileForm form);
inline constexpr const char* PulseInputSection = "QuorvaP5_PulseInput";

// Writes every key of the form into `ini`, keeping what else it holds.
void WriteSettingsFile(IniFile& ini, TQuorvaPFields& fields, TSettingsFileForm form);
// Reads every key of the form but "Address" (defaults for missing or unreadable values), pads the
// network addresses to their 15 characters. A file with only the other form's section gives the
// keys both forms share. False, with nothing changed, when the file has neither section.
bool ReadSettingsFile(const IniFile& ini, TQuorvaPFields& fields, TSettingsFileForm form);
// Every key the write builders of a meter of `firmware` and `modelIndex` take, checked in both
// sections against its field's domain before anything of the file is taken: ESettingsFieldError
// names the key and the value. The CT secondaries follow the meter's current input type.
void CheckSettingsFile(const IniFile& ini, const QString& firmware, int modelIndex, int currentInputType);

} // namespace QuorvaP
