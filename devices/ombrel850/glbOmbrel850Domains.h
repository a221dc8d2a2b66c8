#pragma once

#include "glbSettingsField.h"

#include <QList>
#include <QString>

class IniFile;

// What each Ombrel 850 write builder may put in a register, by settings-file key and by the caption
// the page shows (a row or channel number included). Every builder takes its values through these
// domains; the settings file is checked against the same ones before anything of it is taken.
// Domains that depend on the meter take its model index (0-1: 8 DIs, 4 relays; 2-3: 18 DIs, 2 relays).
// The meter's code of a CT type text ("80mA", "100mA", "RCT", "333mV"); 0 for any other text.
int Ombrel850CtTypeCode(const QString& text);

namespace Ombrel850 {

// The section of the device-settings file (glbOmbrel850Settings).
inline constexpr const char* SettingsSection = "Ombrel850";

QList<TKeyedDomain> GeneralDomains(int modelIndex);
QList<TKeyedDomain> UserAndCtDomains();
QList<TKeyedDomain> DigitalIODomains(int modelIndex);
// The condition, output and delay of the ten channels (the parameter is an item name, checked by
// the builder against its category's list).
QList<TKeyedDomain> AlarmDomains(int modelIndex);
// The set-point of channel n (1-10): a signed register, typed with or without its unit ("85 %").
TFieldDomain AlarmSetpointDomain(int channel);
// The net module's IP block is the shared one (NetModuleAddressDomains, NetModulePortDomains).
// The description alone on models 2-3, which have no mail; the SMTP password takes 32 characters
// from firmware "2.20" (a settings file is checked against the longer), else 12.
QList<TKeyedDomain> NetModule2Domains(int modelIndex, bool longPassword);
// The two module passwords as a settings file holds them (scrambled), checked as they are read
// from it and before they are written to it.
QList<TKeyedDomain> SettingsFilePasswordDomains();
// Data log 1-3. The file form lets the logging mode be -1 (none chosen), as an export holds it
// before the log's settings were read; the write refuses it.
QList<TKeyedDomain> DataLogDomains(int log);
QList<TKeyedDomain> DataLogFileDomains(int log);
// The TOU page's numbers and its season, segment and holiday entries (TouText's rows).
QList<TKeyedDomain> TouDomains();
QList<TKeyedDomain> TouDstDomains();
// The ten-year holiday page's years, counts and entries (the holiday-code rows: HolidayCodeDomains).
QList<TKeyedDomain> HolidayDomains();

// The domain of `key` in `domains`; a builder's key without one is a fault of this program.
const TFieldDomain& DomainOf(const QList<TKeyedDomain>& domains, const QString& key);
// The register value of the field `key` of `domains`: its text, or a list's item index.
std::int64_t TakeField(const QList<TKeyedDomain>& domains, const QString& key, const QString& text);
std::int64_t TakeField(const QList<TKeyedDomain>& domains, const QString& key, int index);

// Every value of the device-settings file that a write would send, checked before any field is
// taken: ESettingsFieldError names the key and the value. Keys the file lacks or leaves empty, and
// keys this program does not know, are left alone.
void CheckSettingsFileValues(const IniFile& ini, int modelIndex);

} // namespace Ombrel850
