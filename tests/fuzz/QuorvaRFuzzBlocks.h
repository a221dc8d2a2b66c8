#pragma once

// The register blocks the X-series decoder knows, for its fuzz targets.

#include "FuzzSupport.h"

// The blocks the family decodes, settings and logging alike.
inline constexpr TFuzzBlock QuorvaRFuzzBlocks[] = {
    { 0x0400, 10 },
    { 0x1000, 19 },
    { 0x1009, 22 },
    { 0x1013, 7 },
    { 0x1015, 1 },
    { 0x101A, 3 },
    { 0x101D, 8 },
    { 0x1025, 1 },
    { 0x1027, 2 },
    { 0x1028, 20 },
    { 0x103D, 1 },
    { 0x103E, 2 },
    { 0x1040, 2 },
    { 0x1086, 75 },
    { 0x10D1, 76 },
    { 0x111C, 75 },
    { 0x1167, 76 },
    { 0x14F0, 80 },
    { 0x32A8, 22 },
    { 0x11B2, 18 },
    { 0x4000, 66 },
    { 0x4042, 8 },
    { 0x404A, 102 },
    { 0x40B0, 99 },
    { 0x4124, 108 },
    { 0x4190, 86 },
};
