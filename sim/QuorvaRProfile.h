#pragma once

#include <array>
#include <utility>

#include <QString>
#include <QVector>
#include <cstdint>

class MeterSim;
class QDateTime;
struct TSimMeasurement;

// What a simulated X-series (Quorva-R) meter holds: the identification for a model code with its
// rated current, firmware and software digits; the general block and every settings block the
// program decodes; real-time floats at 0x4000; the demand, harmonic, sequence, angle, energy,
// status and information blocks; a writable clock at 0x1080; relay coils 0-1 and inputs 0-3.
// Every other register reads as 0.
struct TQuorvaRProfile {
    QString ModelCode = QStringLiteral("BD"); // BA R4, BB R5, BC R6, BD R7
    QChar RatingDigit = QLatin1Char('1'); // "2" or "4": a 1 A meter, else 5 A
    QString Firmware = QStringLiteral("123"); // three digits, shown as 1.23
    QString Software = QStringLiteral("456");

    std::uint16_t Password = 1234;
    std::uint16_t Baudrate = 9600;
    std::uint16_t VoltageWiring = 0;
    std::uint32_t Pt1Tenths = 4000; // 400.0 V
    std::uint16_t Pt2Tenths = 4000; // 400.0 V
    std::uint16_t Ct1 = 200; // A primary

    // "R4" .. "R7" (with or without "Quorva-"), or a model code "BA" .. "BD"; ":1A" after it
    // gives a 1 A meter. No name: a Quorva-R7, 5 A.
    static TQuorvaRProfile FromModelText(const QString& model);

    QString IdentificationText() const;
    QVector<std::uint16_t> IdentificationWords() const;
    QVector<std::uint16_t> GeneralBlock(int address) const;

    // Fills `unit` (creating it). The simulator also gets the family's write hook (once): a write
    // covering 0x1001 moves the unit to that address once the write is acknowledged.
    void ApplyTo(MeterSim& sim, int unit) const;
};

// The simulator's profile entry for the family ("QuorvaR").
void FillQuorvaRProfile(MeterSim& sim, int unit, const QString& model);
// Live values: metering, harmonics, phasors, demand, max/min and energies as the meter keeps them.
void WriteQuorvaRLive(MeterSim& sim, int unit, const TSimMeasurement& m);
// The tariff in force (0 Sharp .. 3 Normal) at `clock` by the unit's TOU seasons and sectors.
int QuorvaRTariff(const MeterSim& sim, int unit, const QDateTime& clock);
// This period's max and min blocks (rows 0-12, rows 13-24) and whether they hold maxima.
extern const std::array<std::pair<std::array<int, 2>, bool>, 2> QuorvaRMaxMinBlocks;

// The device run-time (0x107D, hundredths of an hour) when the simulator starts.
inline constexpr std::uint32_t QuorvaRRunTimeHundredths = 100000;
