/*
 * Holds one process-wide host pointer, null until Install sets it.
 */
#include "DeviceHost.h"

namespace {
TDeviceHost* Installed = nullptr;
}

TDeviceHost* TDeviceHost::Current()
{
    return Installed;
}

void TDeviceHost::Install(TDeviceHost* host)
{
    Installed = host;
}
