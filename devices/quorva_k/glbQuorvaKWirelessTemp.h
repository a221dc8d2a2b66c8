#pragma once

#include <QList>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

// The wireless temperature module (QEM-RT): its identity block, the sensor records and the
// sensor commands, callable without a window.

// The eight bytes of a sensor MAC typed as eight hexadecimal pairs with one separator between
// pairs ("a1:b2:c3:d4:e5:f6:07:08", "A1-B2-..."), or nothing when the line is not that: a typo
// must not address another sensor.
std::optional<std::array<std::uint8_t, 8>> ParseSensorMac(const QString& text);
// "A1-B2-C3-D4-E5-F6-07-08".
QString SensorMacText(const std::array<std::uint8_t, 8>& mac);
// The same of four registers, high byte first.
QString SensorMacText(const std::uint16_t* words);

// Sensor commands: 0 status, 1 connect, 2 disconnect, 3 cancel, 4 delete.
enum TQuorvaKSensorCommand { scStatus, scConnect, scDisconnect, scCancel, scDelete };
// The command write at 9400 and the read of the operation block.
QList<QString> QuorvaKSensorCommandRequests(const std::array<std::uint8_t, 8>& mac, int command);

// Texts of the operation block's words 5 and 6.
QString SensorOperatingStatusText(std::uint16_t word);
QString SensorNetworkingStatusText(std::uint16_t word);

// The seven texts of a sensor row (MAC, temperature, battery, signal, update time, software
// and hardware version) from its 15-word record.
std::array<QString, 7> SensorRowTexts(const std::uint16_t* record);
