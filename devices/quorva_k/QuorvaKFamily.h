#pragma once

#include "frmDevice.h"

// Gives the device factory the Quorva K family (device types 8-12: Quorva K, KD, KT, KV, KZ):
// the logic form with its device window. The program runs it once at start; returns the creator
// it replaces.
TDeviceFamilyCreator RegisterQuorvaKFamily();
