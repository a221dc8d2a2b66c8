#pragma once

#include "frmDevice.h"

// Gives the device factory the Quorva-P family (device types 4-7: Quorva-P3, P4, P5, P6): the
// logic form with its device window. The program runs it once at start; returns the creator it
// replaces.
TDeviceFamilyCreator RegisterQuorvaPFamily();
