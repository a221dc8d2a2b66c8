#pragma once

#include "ConnectionRegistry.h"

// The connection registry over the global list of connection objects (`Connections`). The main
// window creates one, installs it for its lifetime and removes it again. Main thread only.
class TPModbusRegistry : public TConnectionRegistry {
public:
    QStringList ConnectionNames() const override;
    TDeviceConnection* FindConnection(const QString& name) const override;
    void AttachDevice(TDeviceConnection& connection, TModbusDevice& device) override;
    void DetachDevice(TDeviceConnection& connection, TModbusDevice& device) override;
    QList<TModbusDevice*> Devices(const TDeviceConnection& connection) const override;
};
