#pragma once

// Requests the master fuzz targets put to the replies they are fed: one of each function code the
// masters decode, under both rule sets, or a text taken from the input itself.

#include "FuzzSupport.h"

#include <QString>

#include <array>

inline QString FuzzRequestText(FuzzInput& in)
{
    static const std::array<const char*, 20> texts { "01,03,10,00,00,1D", "01,04,00,00,00,08", "01,01,00,00,00,13",
        "01,02,00,10,00,25", "01,05,00,01,FF,00", "01,06,10,00,00,05", "01,0F,00,00,00,0A,02,FF,03",
        "01,10,10,00,00,02,04,00,01,00,02", "01,14,07,06,00,01,00,00,00,02",
        "01,15,0D,06,00,01,00,00,00,02,12,34,56,78", "01,28,00,00,00,04", "01,29,00,00,00,02,04,01,02,03,04",
        "01,83,00,00,00,04", "01,85,00,01,FF,00", "01,91", "01,B0,10,00,00,01,02,00,07", "01,6A,10,00,00,01,02,00,07",
        "01,C3,00,00", "01,C4", "00,06,10,00,00,05" };
    const std::uint8_t pick = in.Byte();
    if (pick < texts.size())
        return QString::fromLatin1(texts[pick]);
    return QString::fromLatin1(in.Bytes(in.Byte() % 64));
}
