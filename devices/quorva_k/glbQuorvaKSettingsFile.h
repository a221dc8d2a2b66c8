#pragma once

#include "QuorvaKFields.h"
#include "glbSettingsField.h"
#include "glbSettingsFileKeys.h"

#include <QDate>
#include <QString>
#include <QTime>

class IniFile;

// The Quorva K device-settings file: fifteen groups of keys in seven sections, one table of
// (section, key, field, rule) that the writer and the reader walk in the same order.

inline constexpr const char* QuorvaKSection = "QuorvaK";
inline constexpr const char* QuorvaKDSection = "QuorvaKD";
inline constexpr const char* QuorvaKTSection = "QuorvaKT";
inline constexpr const char* QuorvaKVSection = "QuorvaKV";
inline constexpr const char* QuorvaKPulseInputSection = "QuorvaK_PulseInput";
inline constexpr const char* QuorvaKAnalogInputSection = "QuorvaK_AnalogInput";

// The section of groups 1-7: "QuorvaK" for the Quorva K (model index 0), "QuorvaKD" for the others.
QString QuorvaKMainSection(int modelIndex);

// The domains of the file's keys the write builders take (the TOU groups have theirs in
// QuorvaKTouFileDomains and QuorvaKHolidayDomains): the lists the widest of every firmware, the
// numbers in the ranges the meter's firmware and current input show, and the mail texts as the
// meter's firmware takes them (the widest while it is not known, empty).
QList<TKeyedDomain> QuorvaKSettingsFileDomains(
    int modelIndex, const QString& firmware, int currentInputType = 0, int voltageWiring = -1);

// Every key of the file in its order, pointing into `fields`.
TSettingsFileKeys QuorvaKSettingsFileKeys(TQuorvaKFields& fields, int modelIndex);

// Writes every key into `ini`, keeping what else the file holds. `fields` is not changed.
void WriteQuorvaKSettingsFile(IniFile& ini, const TQuorvaKFields& fields, int modelIndex);

enum class TQuorvaKImport {
    Refused, // none of the family's sections: nothing was changed
    Loaded, // the file holds the General section of this model
    OtherModel, // loaded, but groups 1-7 were written for another model and took their defaults
};
// Reads every key but "Address" and the password (a missing or unreadable value takes its
// default), and the item lists of the data logs and the custom read list from their texts.
// Throws ESettingsFieldError, naming key and value, for a value outside its field's domain:
// nothing of the file is taken then.
TQuorvaKImport ReadQuorvaKSettingsFile(
    const IniFile& ini, TQuorvaKFields& fields, int modelIndex, const QString& firmware);
