#pragma once

#include <QString>
#include <QVector>
#include <cstdint>

class MeterSim;
struct TSimMeasurement;

// What a simulated Ferix 600 DC meter holds: identification and serial number, block F200 by
// group and firmware (with the logging option word from firmware 2.01 of the 640 group), both
// General blocks, float readings, energy and charge, maxima and minima, run-times, the clock, two
// relays and the digital inputs.
struct TFerix600Profile {
    int Model = 643; // 621-623 (620 group) or 641-643 (640 group)
    QString Firmware = QStringLiteral("2.20");
    bool LoggingOption = true;

    std::uint16_t Password = 1234;
    std::uint16_t Baudrate = 9600;
    std::uint16_t DiTypes = 0x0001; // bit 0 DI 1 counts, bit 1 DI 2 counts
    std::uint16_t AoTypeCode = 1;
    std::uint16_t CurrentInputCode = 1;
    std::uint16_t AiHardwareType = 1;
    float Voltage = 230.45f;
    float Current = 5.125f;
    float Power = 1.18106f;

    bool Group640() const { return Model >= 641; }
    // Model code, variant and firmware as the meter reports them: "HF-3" "1.00" "2.20" "240315".
    QString IdentificationText() const;

    // Fills `unit` (creating it) with this meter, and moves it when a write changes its address.
    void ApplyTo(MeterSim& sim, int unit) const;

    // "643", "Ferix 642", optionally followed by ":" and the firmware and ":L" for the logging
    // option ("641:2.01:L"); without a firmware the 640 group reports "2.20" with the option, the
    // 620 group "1.10". Unknown texts give the Ferix 643.
    static TFerix600Profile FromModelText(const QString& model);
};

// The simulator's profile entry for the family ("Ferix600").
void FillFerix600Profile(MeterSim& sim, int unit, const QString& model);
// Writes a measurement as a DC meter shows it: phase A's voltage and current, their product as the
// power, the imported energy and a charge that follows the current.
void WriteFerix600Live(MeterSim& sim, int unit, const TSimMeasurement& m);
