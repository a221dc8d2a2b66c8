#pragma once

#include "DeviceExchange.h"
#include "glbQuorvaRFormat.h"
#include "glbSettingsField.h"
#include "glbSettingsFileKeys.h"

#include <QString>
#include <QStringList>

#include <cstdint>

struct TQuorvaRMeterState;
struct TQuorvaRSettings;

class IniFile;

// The write requests of the eight X-series Settings pages, built from the settings fields: each
// page's writes, then the read-backs of the registers written (the reads the page queues when it
// is selected). Every field is taken through its domain before a request is made, so a field that
// does not fit throws ESettingsFieldError (naming the field as the page shows it) and nothing of the
// page is built. Requests carry "00" as the address byte, replaced by the device address when sent.
namespace QuorvaR {

// The domains of each Settings page's fields, by settings-file key. A list field with a "none"
// choice (an alarm rule without parameter, a TOU section without tariff) takes -1 or the meter's
// 0xFFFF for it, and sends 0xFFFF.
const QList<TKeyedDomain>& GeneralDomains();
const QList<TKeyedDomain>& DigitalIODomains();
const QList<TKeyedDomain>& DemandDomains();
const QList<TKeyedDomain>& EnergyDomains();
const QList<TKeyedDomain>& TouDomains();
const QList<TKeyedDomain>& AlarmDomains();
const QList<TKeyedDomain>& VoltageEligibilityDomains();
const QList<TKeyedDomain>& OtherDomains();
// The set-points made by the family's encoders, in register units: an alarm rule's set-point for a
// parameter (signed for the powers and power factors), its delay (10 ms), a voltage limit.
TFieldDomain AlarmSetpointDomain(int rule, int item);
TFieldDomain AlarmDelayDomain(int rule);
// The register word of a rule's delay text (milliseconds, a unit may follow), checked in milliseconds.
std::uint16_t AlarmDelayWord(int rule, const QString& text);
TFieldDomain EligibilityLimitDomain(const QString& key);

// The device-settings file's keys over `settings`, in the file's order (section `section`), each
// with the Settings page that reads it: the one table the file's writer, reader and checks walk.
TSettingsFileKeys SettingKeys(TQuorvaRSettings& settings, const QString& section);
// The device-settings file's section: every field in the fields' order (the password left empty).
void WriteSettingsSection(IniFile& ini, const QString& section, const TQuorvaRSettings& settings);
// Every value of the section checked against its field's domain, and only then taken: a value
// outside throws ESettingsFieldError naming the key and the value, and nothing of the file is
// taken. The address stays the device's; a password only comes from a file that holds one.
void ReadSettingsSection(const IniFile& ini, const QString& section, TQuorvaRSettings& settings);

// The General address outside 1..247.
class EInvalidDeviceAddress : public ESettingsFieldError {
public:
    EInvalidDeviceAddress();
};

// A write of `words` from `start`, and a read of `count` registers from `start`.
QString WriteRequest(std::uint16_t start, const QList<std::uint16_t>& words);
QString ReadRequest(std::uint16_t start, std::uint16_t count);

// The General block. On a network connection the meter's own password (as last read) is written
// back; else the Password field. `address` is the address the write carries.
QStringList GeneralSettingsRequests(const TQuorvaRMeterState& state, bool network, std::uint8_t& address);
QStringList DigitalIOSettingsRequests(const TQuorvaRMeterState& state);
QStringList DemandSettingsRequests(const TQuorvaRMeterState& state);
QStringList EnergySettingsRequests(const TQuorvaRMeterState& state);
QStringList TouSettingsRequests(const TQuorvaRMeterState& state);
QStringList AlarmSettingsRequests(const TQuorvaRMeterState& state);
// The registers these writes fill where a field holds less than the whole word (reserved bits, the
// meter's own) or a flag (the meter's word while on).
const QList<TDeviceExchange::TRegisterBits>& SettingsFieldBits();
QStringList VoltageEligibilitySettingsRequests(const TQuorvaRMeterState& state);
QStringList OtherSettingsRequests(const TQuorvaRMeterState& state);

// The ratios the meter holds once the General page's `settings` are written (PT1 and PT2 as its
// write converts them, CT1 over the meter's current input rating); NaN where one cannot be
// computed, a text that is no number included.
TQuorvaRRatios SentRatios(const TQuorvaRSettings& settings, double ctRating);

// The change of the device password alone: its write and the General block read.
QStringList PasswordRequests(std::uint16_t password);

// The address a request text sets when the meter acknowledges it: the second word of a write from
// 0x1000 of two or more registers; -1 for any other request.
int AddressCarriedBy(const QString& request);

// ---- Commands of the reading pages ----
// The new-record flags of the alarm (16 registers from 0x1060), SOE (20 from 0x1047) and waveform
// (5 from 0x105B) logs cleared, and the device run-time (0x103C) reset.
QString ClearAlarmFlagsWrite();
QString ClearSoeFlagsWrite();
QString ClearWaveFlagsWrite();
QString ResetRunTimeWrite();
// The max and min registers reset (0x0A to 0x1014).
QString ResetMaxMinWrite();
// The demand memory (0x1016) and the demand peaks (0x1017) cleared.
QString ClearDemandMemoryWrite();
QString ClearDemandPeakWrite();
// The time-record statistics restarted from record `record` (0x1070).
QString TimeRecordPointerWrite(std::uint16_t record);
// A waveform captured now (0x1026).
QString CaptureWaveWrite();
// An energy register pair at `reg` preset to `tenths` (0 .. 4294967295, taken by its domain).
QString EnergyPresetWrite(std::uint16_t reg, std::uint32_t tenths);
// Relay `relay` (1 up) switched on or off.
QString RelayWrite(int relay, bool on);

} // namespace QuorvaR
