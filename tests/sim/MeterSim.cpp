#include "MeterSim.h"
