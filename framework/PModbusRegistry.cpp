/*
 * Answers connection queries from the global Connections list and passes attaching and detaching
 * on to the connection object, keeping no list of its own.
 */
#include "PModbusRegistry.h"

#include "frmPModbus.h"

QStringList TPModbusRegistry::ConnectionNames() const
{
    QStringList names;
    for (const TFormPModbus* connection : Connections)
        names << connection->ConnectionName;
    return names;
}

TDeviceConnection* TPModbusRegistry::FindConnection(const QString& name) const
{
    for (TFormPModbus* connection : Connections)
        if (connection->ConnectionName == name)
            return connection;
    return nullptr;
}

// Only connection objects of the list carry devices; anything else is left alone.
void TPModbusRegistry::AttachDevice(TDeviceConnection& connection, TModbusDevice& device)
{
    if (auto* pmodbus = dynamic_cast<TFormPModbus*>(&connection); pmodbus && Connections.contains(pmodbus))
        pmodbus->AttachDevice(&device);
}

void TPModbusRegistry::DetachDevice(TDeviceConnection& connection, TModbusDevice& device)
{
    if (auto* pmodbus = dynamic_cast<TFormPModbus*>(&connection); pmodbus && Connections.contains(pmodbus))
        pmodbus->DetachDevice(&device);
}

QList<TModbusDevice*> TPModbusRegistry::Devices(const TDeviceConnection& connection) const
{
    // Only the type is tested here, not membership in Connections as when attaching; another kind
    // of connection gives an empty list.
    if (const auto* pmodbus = dynamic_cast<const TFormPModbus*>(&connection))
        return pmodbus->Devices;
    return {};
}
