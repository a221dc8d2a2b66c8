#pragma once

#include <QList>
#include <QString>
#include <QVector>
#include <cstdint>
#include <utility>

class MeterSim;
class QDateTime;
struct TSimMeasurement;

// What a simulated Quorva-P meter holds: the identification for any model code and firmware, the
// General blocks of both register maps (every form of the older map), the current-input-type,
// digital I/O and network-module blocks, the MAC at unit 254, the energy, TOU energy and maximum
// demand blocks of both maps (presets write them; Reset Energy and the demand clears clear them),
// and zeros in every other register the family reads, so that every page read is answered.
struct TQuorvaPProfile {
    // Identification: model code (characters 1-2), variant digit (character 4, counts for the
    // "FP" and "FU" codes) and the firmware (characters 9-12).
    QString ModelCode = QStringLiteral("FE");
    QChar VariantDigit = QLatin1Char('0');
    QString Firmware = QStringLiteral("3.01");

    // General settings, the same values in both maps.
    std::uint16_t Password = 0;
    std::uint16_t Address = 1;
    std::uint16_t Baudrate = 9600;
    std::uint16_t Parity = 0;
    std::uint16_t VoltageWiring = 0;
    std::uint16_t CurrentWiring = 0;
    std::int32_t Pt1Tenths = 4000; // PT primary x 10
    std::uint16_t Pt2Tenths = 1000; // PT secondary x 10
    std::uint16_t Ct1 = 200;
    std::uint16_t Ct2 = 5;
    std::uint16_t Ct41 = 100;
    std::uint16_t Ct42 = 5;
    std::uint16_t CurrentInputType = 0; // sixth word of F080 / F0C0
    std::uint16_t DITypes = 0x0005; // bits 0-3: DI1-DI4 count pulses
    std::uint16_t DOPulseWidth = 5; // in 20 ms steps: 100 ms
    std::uint16_t IpAddress[2] = { 0xC0A8, 0x0064 }; // 192.168.0.100
    std::uint16_t Mac[3] = { 0x0012, 0x34AB, 0xCDEF }; // network module MAC address at F060, unit 254
    // The TOU calendar of both maps holds the meter's defaults (one season from 01-01 on schedule 1,
    // one segment from 00:00 on tariff 1, TOU on, billing on day 1, DST off) until written; 1
    // written to the restore flag (0x0808 / 0x1128) brings them back and the flag reads 0 again.
    // The fault status word behind the general block (0x080E / 0x112E):
    std::uint16_t TouFaultStatus = 0;

    // The usual identification of each model index: "FA", "FD", "FE", "FL".
    static TQuorvaPProfile ForModel(int modelIndex, const QString& firmware);
    // "P3" .. "P6" (with or without "Quorva-"), or a model code with its variant digit such as
    // "FP5" or "FX", optionally followed by ":" and the firmware ("P5:2.50"). No name: a
    // Quorva-P5 with firmware 3.12.
    static TQuorvaPProfile FromModelText(const QString& model);

    QString IdentificationText() const;
    QVector<std::uint16_t> IdentificationWords() const;

    // All 65536 holding registers.
    QVector<std::uint16_t> HoldingRegisters() const;
    QVector<std::uint16_t> Block(std::uint16_t start, int count) const;
    static const QList<std::pair<int, int>>& RegisterSpans();

    // Fills `unit` (creating it): the spans, two relay outputs and four digital inputs, all off;
    // unit 254 answers as this unit unless another unit is there. The simulator also gets the
    // family's write hook (once): a write covering 0x1001 or 0x0101 moves the unit to that
    // address once the write is acknowledged.
    void ApplyTo(MeterSim& sim, int unit) const;
};

// The simulator's profile entry for the family ("QuorvaP").
void FillQuorvaPProfile(MeterSim& sim, int unit, const QString& model);
// Live values of both register maps: metering, harmonics, phasors, max/min, energies, TOU
// energies and maximum demand as the meter keeps them.
void WriteQuorvaPLive(MeterSim& sim, int unit, const TSimMeasurement& m);
// Reset Max and Min of the unit's register map: every maximum and minimum restarts from the next
// measurement, stamped now.
void ResetQuorvaPMaxMin(MeterSim& sim, int unit);
// The tariff in force (0 Sharp .. 3 Normal) at `clock` by the calendar of the unit's register map.
int QuorvaPTariff(const MeterSim& sim, int unit, const QDateTime& clock);
