/*
 * Answers address and polling queries through the virtual lists of the implementing registry, and
 * keeps the one non-owning pointer that Install sets and Current returns.
 */
#include "ConnectionRegistry.h"

#include "DeviceConnection.h"
#include "ModbusDevice.h"

namespace {
TConnectionRegistry* Installed = nullptr;
}

bool TConnectionRegistry::IsAddressFree(
    const TDeviceConnection& connection, std::uint8_t address, const TModbusDevice* device) const
{
    // Null entries are skipped; with a null device nothing is exempt, so address 5 is taken once
    // any attached device has it.
    for (const TModbusDevice* other : Devices(connection))
        if (other && other != device && other->SlaveAddress() == address)
            return false;
    return true;
}

bool TConnectionRegistry::AnyConnectionRunning() const
{
    // A name that finds no connection counts as not running.
    for (const QString& name : ConnectionNames())
        if (const TDeviceConnection* connection = FindConnection(name); connection && connection->IsRunning())
            return true;
    return false;
}

TConnectionRegistry* TConnectionRegistry::Current()
{
    return Installed;
}

void TConnectionRegistry::Install(TConnectionRegistry* registry)
{
    Installed = registry;
}
