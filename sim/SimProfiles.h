#pragma once

#include <QString>
#include <QStringList>

class MeterSim;
class QDateTime;
struct TSimMeasurement;

// A profile fills one unit's banks as a meter of one family and model holds them (identification
// block, settings, readings). Each meter family adds its profile to the table in SimProfiles.cpp.
using SimProfileFill = void (*)(MeterSim& sim, int unit, const QString& model);

// Writes what the meter measures now into its registers (see MeterSim::SetLiveValues).
using SimProfileLive = void (*)(MeterSim& sim, int unit, const TSimMeasurement& m);

// Whether a model text's model (before any ':') is one of the family's, named or by its code.
using SimProfileKnows = bool (*)(const QString& model);

// The tariff in force (0 Sharp .. 3 Normal) at the meter's clock, for a family that splits its
// energy by tariff with a calendar; it takes the energy of each measurement.
using SimProfileTariff = int (*)(const MeterSim& sim, int unit, const QDateTime& clock);

struct SimProfile {
    const char* Family;
    SimProfileFill Fill;
    SimProfileLive Live;
    const char* Models; // for --help: the firmware the profile knows, its default and examples
    SimProfileKnows Knows;
    const char* ModelList; // the models it makes, shown by --help and by the refusal of an unknown one
    SimProfileTariff Tariff = nullptr;
};

// The names of the known profiles, in table order.
QStringList SimProfileNames();
// One paragraph per profile: its name, models, firmware and default.
QString SimProfileHelp();
// Fills `unit` (creating it) with the family's profile and gives it a load of its own for live
// values; false for an unknown family (name matched without case) or a model the family does not
// make, with the reason and the known names in `why`.
bool ApplySimProfile(
    MeterSim& sim, int unit, const QString& family, const QString& model = QString(), QString* why = nullptr);
// Writes `m` into `unit`'s registers as the family's meter keeps what it measures (once, whether or
// not live values are on); false for an unknown family.
bool WriteSimProfileMeasurement(MeterSim& sim, int unit, const QString& family, const TSimMeasurement& m);

// The 18-character identification text the Quorva K, Quorva-P and Ombrel 850 keep alike: the model's two
// letters, "-", its digit, the hardware version, the firmware and the release date (YYMMDD).
QString SimIdentificationText(const QString& letters, QChar digit, const QString& firmware);

// A tiny example meter: name, firmware and serial number in holding registers 0x0000-0x000B, readings
// as floats in input registers from 0x0100, two relays (coils 0-1) and two digital inputs.
void FillGenericProfile(MeterSim& sim, int unit, const QString& model);
void WriteGenericLive(MeterSim& sim, int unit, const TSimMeasurement& m);
