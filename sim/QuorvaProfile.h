#pragma once

#include <QString>
#include <QVector>
#include <cstdint>

class MeterSim;

// What a simulated classic Quorva meter holds: the identification (firmware, model code AA-AD,
// rating, temperature), the General block, readings, energy, THD and spectra, maxima and minima, the
// alarm log, the clock, the phase angles, two relays (coils 0-1) and four inputs (0-3). A write to
// register 0x0101 (the address) moves the unit to the new address.
struct TQuorvaProfile {
    QString Firmware = QStringLiteral("1.02");
    QString ModelCode = QStringLiteral("AB"); // AA Quorva-S, AB Quorva, AC Quorva-S-G, AD Quorva-G
    QChar Rating = QLatin1Char('1'); // '1' 5 A, '2' 1 A
    std::int16_t TemperatureTenths = 253;

    std::uint16_t Password = 0;
    std::uint16_t Address = 1;
    std::uint16_t Baudrate = 9600;
    std::uint16_t VoltageWiring = 0; // 2 is line-to-line
    std::uint32_t Pt1 = 400;
    std::uint16_t Pt2 = 400;
    std::uint16_t Ct1 = 5;

    // The identification text (8 characters) and its 9 registers at 0x0510.
    QString IdentificationText() const;
    QVector<std::uint16_t> IdentificationWords() const;
    // All registers from 0x0100 to 0x052F.
    QVector<std::uint16_t> Registers() const;

    void ApplyTo(MeterSim& sim, int unit) const;

    // The profile named by a model text: "Quorva", "Quorva-S", "Quorva-G", "Quorva-S-G" or a model
    // code "AA".."AD", optionally followed by ":1A" for a 1 A meter. Unknown texts give the Quorva.
    static TQuorvaProfile FromModelText(const QString& model);
};

inline constexpr std::uint16_t QuorvaFirstRegister = 0x0100;

// The simulator's profile entry for the family ("Quorva").
void FillQuorvaProfile(MeterSim& sim, int unit, const QString& model);

struct TSimMeasurement;
// Writes a measurement into a simulated classic meter's registers as the meter keeps them: secondary
// values (PT and CT from its General block, the rating from its identification), energies in 0.1 kWh.
void WriteQuorvaLive(MeterSim& sim, int unit, const TSimMeasurement& m);
