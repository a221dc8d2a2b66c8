#pragma once

#include <QString>

class MeterSim;

// Loads a register map file into one unit. The file is INI-like text:
//
//   [Unit]              Profile=Generic  Model=...  Strict=1
//   [Holding]           1000=0x1234,5        words from address 1000 (decimal; 0x for hex)
//   [Input]             0x0100=f:230.5,231   floats, two registers each, high word first
//                       0x0200=l:123456      32-bit values, high word first
//                       0x0300=t:Meter 1     text, two characters per register, high byte first
//   [Coils] [Discrete]  0=1,0,1
//
// ';' and '#' start comment lines. The profile is applied first, then the registers over it.
// Returns false with a message naming the file (and the line) when the file cannot be used;
// LoadSimMapText names the line only.
bool LoadSimMap(MeterSim& sim, int unit, const QString& path, QString* error);
bool LoadSimMapText(MeterSim& sim, int unit, const QString& text, QString* error);
