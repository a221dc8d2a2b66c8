#pragma once

#include "frmDevice.h"

// Gives the device factory the Ombrel 850 family (device types 17-20: Ombrel 851, 852, 861 and a
// fourth model kept for saved devices): the logic form with its device window. The program runs
// it once at start; returns the creator it replaces.
TDeviceFamilyCreator RegisterOmbrel850Family();
