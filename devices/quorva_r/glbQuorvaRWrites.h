#pragma once

#include "glbSettingsField.h"

#include <QString>
#include <QStringList>

#include <cstdint>

struct TQuorvaRMeterState;

// The write requests of the eight X-series Settings pages, built from the settings fields: each
// page's writes, then the read-backs of the registers written (the reads the page queues when it
// is selected). Every field is converted before a request is made, so a field that does not fit
// its register throws ESettingsFieldError (naming the field) and nothing of the page is built.
// Requests carry "00" as the address byte, replaced by the device address when sent.
namespace QuorvaR {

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
QStringList VoltageEligibilitySettingsRequests(const TQuorvaRMeterState& state);
QStringList OtherSettingsRequests(const TQuorvaRMeterState& state);

// The change of the device password alone: its write and the General block read.
QStringList PasswordRequests(std::uint16_t password);

// The address a request text sets when the meter acknowledges it: the second word of a write from
// 0x1000 of two or more registers; -1 for any other request.
int AddressCarriedBy(const QString& request);

} // namespace QuorvaR
