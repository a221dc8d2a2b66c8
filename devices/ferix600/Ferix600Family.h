#pragma once

#include "frmDevice.h"

// Gives the device factory the Ferix 600 DC family (device types 15-16: the 620 and 640 groups):
// the logic form with its device window. The program runs it once at start; returns the creator
// it replaces.
TDeviceFamilyCreator RegisterFerix600Family();
