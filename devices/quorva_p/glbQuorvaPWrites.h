#pragma once

#include "DeviceExchange.h"
#include "QuorvaPFields.h"
#include "glbQuorvaPFormat.h"
#include "glbSettingsField.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <utility>

// Write builders of the Quorva-P settings pages, callable without a window. Each converts and
// checks every field its writes carry first (ESettingsFieldError names the field: a text that is
// not a number, a value that does not fit its register, a list without a choice), and only then
// lays out the whole request list (writes, then read-backs), which the form queues in one piece.
// Messages name the field as its page shows it.
namespace QuorvaP {

// The domains of the fields each builder takes, by settings-file key, named as the page shows them
// (the lists as long as the page of that firmware and model offers them). A builder takes every
// value through its domain; an import checks every key against the same domains first. The CT
// secondaries follow the meter's current input type (QuorvaPOneAmpereSecondary).
QList<TKeyedDomain> GeneralDomains(const QString& firmware, int modelIndex, int currentInputType);
// The set points' domains follow the alarm items chosen for limits 1 and 2 (AlarmSetpointDomain).
QList<TKeyedDomain> DigitalIODomains(const QString& firmware, int modelIndex, std::array<int, 2> alarmItems);
// The register range of an alarm set point by its item: signed 16-bit or unsigned, as the item's
// set-point register holds it (AlarmSetpointForm).
TFieldDomain AlarmSetpointDomain(const QString& caption, const QString& firmware, int item);
// The addresses only with the manual IP settings (as words of two registers).
QList<TKeyedDomain> NetModuleDomains(bool autoIP);
// The SMTP password takes 32 characters from "3.01", else 12.
QList<TKeyedDomain> NetModule2Domains(bool longPassword);

// What the builders read besides the settings fields.
struct TWriteState {
    QString Firmware;
    int ModelIndex = 0;
    int CurrentInputType = 0;
    // The text sent as the password word: the meter's own on a network connection, else the
    // Password setting.
    QString Password;
    // The energy reading type written at 0x1013 from "3.01" (the answer to the reset question).
    int EnergyWord = 0;
    TQuorvaPFormatInputs Format;
};

// The ratios the meter holds once the General page of `f` is written: PT1 over PT2, CT1 over CT2
// (1 A for a millivolt or milliampere input) and, where the write carries them ("3.01"), CTN1 over
// CTN2, else the meter's own neutral ratio `meter`; NaN where one cannot be computed, a text that
// is no number included.
TQuorvaPRatios SentRatios(
    const TQuorvaPFields& f, const QString& firmware, int modelIndex, const TQuorvaPRatios& meter);

// The device address of the General pages; -1 when it is not 1..247 ("Invalid device address").
int DeviceAddressOf(const QString& text);

// The General page: both layouts before "3.01" (13 or 20 registers) and the blocks from "3.01".
QStringList GeneralRequests(const TQuorvaPFields& f, const TWriteState& s);
// The registers these writes fill where a field holds less than the whole word (reserved registers
// and bits, the meter's own) or a flag (the meter's word while on), by the meter's map.
QList<TDeviceExchange::TRegisterBits> SettingsFieldBits(const QString& firmware, int modelIndex);
// The General page of a Quorva-P6 below "2.01".
QStringList QP6GeneralRequests(const TQuorvaPFields& f, const TWriteState& s);
// The Digital I/O settings page.
QStringList DigitalIORequests(const TQuorvaPFields& f, const TWriteState& s);
// The Net Module page: the address mode and addresses, the ports and the read-back.
QStringList NetModuleRequests(const TQuorvaPNetModuleSettings& n, const QString& firmware);
// The Net Module 2 page: description, password, mail settings and their read-backs.
QStringList NetModule2Requests(const TQuorvaPNetModule2Settings& n, const QString& firmware);
// The module control register: 1 restarts the module, 2 restarts it with factory defaults (then
// the address block is read back).
QStringList NetModuleRestartRequests(const QString& firmware, bool defaults);

// ---- Commands of the reading pages ----
// `newMap`: the register map from firmware "3.01"; the older one below it. A command word of 10
// (0x0A) to its register starts a reset or clear on the meter.

// The password write (0-9999) and the read-back of the General block of the firmware's register
// map and model.
QStringList PasswordRequests(std::uint16_t password, const QString& firmware, int modelIndex);
// The DI counters cleared (0x1902, before "3.01" 0x03D2) and read back.
QStringList DICounterClearRequests(bool newMap);
// Relay `relay` (1 or 2) switched on or off.
QString RelayWrite(int relay, bool on);
// The demand registers reset (0x1018, the newer map only).
QString DemandResetWrite();
// Every energy reset: 1 and 10 to 0x1019 (before "3.01" to 0x010E).
QString EnergyResetWrite(bool newMap);
// An energy register pair at `reg` preset to `value` (tenths or thousandths, as its page takes it).
QString EnergyPresetWrite(std::uint16_t reg, std::uint32_t value);
// A real-time energy preset by its label's Tag: the offset of a total (from 0x2080) or of a per-phase
// value (from 0x20B0); before "3.01" a total's Tag is its register and a per-phase value's the offset
// from 0x0160.
QString RealTimeEnergyPresetWrite(bool newMap, bool perPhase, int tag, std::uint32_t value);
// A TOU energy preset before "3.01" at the offset `tag` of the current (0x0200) or prior month's
// (0x0232) block, and that block read back.
QStringList TouEnergyPresetRequests(bool priorMonth, int tag, std::uint32_t value);
// The demand of tariff 0-4 (Sharp .. Total) cleared: 0x101F up, before "3.01" 0x0114 up with the
// demand block read back.
QStringList TouDemandClearRequests(bool newMap, int tariff);
// The max and min values and peak demands reset (0x1024, before "3.01" 0x010D).
QString MaxMinResetWrite(bool newMap);
// The alarm log (0x1911) and the PQ event log (0x1086) cleared.
QString AlarmLogClearWrite();
QString PQEventLogClearWrite();
// The run-times reset: the device's (0x101D, before "3.01" 0x0110), the load's (0x101C, before
// 0x0111) and the device's total (0x101B, the newer map only).
QString DeviceRunTimeResetWrite(bool newMap);
QString LoadRunTimeResetWrite(bool newMap);
QString TotalRunTimeResetWrite();

// The address the device answers at once the meter acknowledged `request` (the text as sent):
// a General write carries its new address in its data (word 1 of the writes at 0x0100 of 12, 13
// or 20 registers and of the write at 0x1000 of 4). Every other write, the password write of one
// register and the second-port write at 0x03CD included, keeps the current address; so does an
// address outside 1..247.
std::uint8_t AddressAfterWrite(const QString& request, std::uint8_t current);

} // namespace QuorvaP
