#pragma once

#include "DeviceWindowLink.h"
#include "frmDevice.h"

#include <functional>
#include <memory>

// Builds X-series devices (device types 0-3) in the device factory. Returns the creator it replaced.
TDeviceFamilyCreator RegisterQuorvaRFamily();

class TFormQuorvaRForm;
struct TNewDevice;

// The family's device window class, and the factory's whole creation of one device: its form as
// an MDI child with its device window, attached to the named connection (nullptr when the
// connection or the type is unknown).
std::function<std::unique_ptr<TDeviceWindowLink>(TFormQuorvaRForm&)> QuorvaRWindowClass();
QWidget* CreateQuorvaRDevice(const TNewDevice& device);
