#pragma once

#include "frmDevice.h"

// Gives the device factory the classic Quorva family (device types 13-14: Quorva, Quorva-S): the
// logic form with its device window. The program runs it once at start; returns the creator it
// replaces.
TDeviceFamilyCreator RegisterQuorvaFamily();
