/*
 * Fills a simulated unit with the registers of a meter family. A table pairs each family name with
 * a fill function; the name list and the lookup both walk it, so a new row reaches both.
 */
#include "SimProfiles.h"

#include "MeterSim.h"
#include "QuorvaKProfile.h"
#include "QuorvaProfile.h"

namespace {

// One line per meter family.
const SimProfile Profiles[] = {
    { "Generic", FillGenericProfile },
    { "QuorvaK", FillQuorvaKProfile },
    { "Quorva", FillQuorvaProfile },
};

} // namespace

QStringList SimProfileNames()
{
    QStringList names;
    for (const SimProfile& p : Profiles)
        names.append(QString::fromLatin1(p.Family));
    return names;
}

// Ignores case in the family name. An unknown family gives false before the unit is added, so the
// simulator stays unchanged.
bool ApplySimProfile(MeterSim& sim, int unit, const QString& family, const QString& model)
{
    for (const SimProfile& p : Profiles) {
        if (family.compare(QLatin1String(p.Family), Qt::CaseInsensitive) == 0) {
            sim.AddUnit(unit);
            p.Fill(sim, unit, model);
            return true;
        }
    }
    return false;
}

void FillGenericProfile(MeterSim& sim, int unit, const QString& model)
{
    // Identification block.
    sim.SetText(unit, 0x0000, model.isEmpty() ? QStringLiteral("Generic") : QStringLiteral("Generic ") + model, 8);
    sim.SetText(unit, 0x0008, QStringLiteral("1.00"), 2);
    sim.SetLong(unit, 0x000A, 20260001u + static_cast<std::uint32_t>(unit));
    // Readings: phase voltages, currents, frequency.
    const float readings[] = { 230.1f, 229.8f, 231.0f, 5.0f, 4.9f, 5.1f, 50.0f };
    // A float takes two registers, so the seven readings start at 0x0100, 0x0102 and so on up to
    // 0x010C.
    for (int i = 0; i < 7; ++i)
        sim.SetFloat(unit, 0x0100 + 2 * i, readings[i], SimBank::Input);
    sim.SetCoil(unit, 0, false);
    sim.SetCoil(unit, 1, false);
    sim.SetDiscrete(unit, 0, true);
    sim.SetDiscrete(unit, 1, false);
}
