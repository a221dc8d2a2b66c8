#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

class TDeviceConnection;
class TModbusDevice;

// The connection objects as the device factory, the Add Device / Device Properties dialog and the
// Device Manager see them. The connection scheduler implements it over its global list of
// connection objects and installs it; tests install a stand-in. Main thread only.
//
//   ConnectionNames()      the names of the existing connection objects, in the order of the
//                          connection list
//   FindConnection(name)   the connection whose name equals `name` exactly, or nullptr
//   AttachDevice(c, d)     appends d to c's devices and makes it c's active device; sets d's
//                          connection (SetConnection) and rebuilds its caption with DeviceCaption
//   DetachDevice(c, d)     removes d from c's devices (the active device moves on as the scheduler
//                          rules say); clears d's connection and rebuilds its caption
//   Devices(c)             c's attached devices, in the order of attachment
//
// IsAddressFree and AnyConnectionRunning are built on these, so their rules live here once.
class TConnectionRegistry {
public:
    virtual ~TConnectionRegistry() = default;

    virtual QStringList ConnectionNames() const = 0;
    virtual TDeviceConnection* FindConnection(const QString& name) const = 0;
    virtual void AttachDevice(TDeviceConnection& connection, TModbusDevice& device) = 0;
    virtual void DetachDevice(TDeviceConnection& connection, TModbusDevice& device) = 0;
    virtual QList<TModbusDevice*> Devices(const TDeviceConnection& connection) const = 0;

    // False when a device of the connection other than `device` has the address (`device` itself
    // may have it; nullptr stands for a device not yet created).
    bool IsAddressFree(const TDeviceConnection& connection, std::uint8_t address, const TModbusDevice* device) const;
    // Some connection is polling (IsRunning).
    bool AnyConnectionRunning() const;

    // The registry in use, or nullptr (no connections: nothing can be attached).
    static TConnectionRegistry* Current();
    // Installs the registry; nullptr removes it. The caller keeps ownership.
    static void Install(TConnectionRegistry* registry);
};
