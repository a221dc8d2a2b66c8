#pragma once

#include <QString>
#include <QStringList>

class MeterSim;

// A profile fills one unit's banks as a meter of one family and model holds them (identification
// block, settings, readings). Each meter family adds its profile to the table in SimProfiles.cpp.
using SimProfileFill = void (*)(MeterSim& sim, int unit, const QString& model);

struct SimProfile {
    const char* Family;
    SimProfileFill Fill;
};

// The names of the known profiles, in table order.
QStringList SimProfileNames();
// Fills `unit` (creating it) with the family's profile; false for an unknown family (name matched
// without case).
bool ApplySimProfile(MeterSim& sim, int unit, const QString& family, const QString& model = QString());

// A tiny example meter: name, firmware and serial number in holding registers 0x0000-0x000B, readings
// as floats in input registers from 0x0100, two relays (coils 0-1) and two digital inputs.
void FillGenericProfile(MeterSim& sim, int unit, const QString& model);
