#pragma once

#include <QSet>
#include <QString>
#include <QVector>
#include <cstdint>
#include <memory>

class MeterSim;
struct TSimMeasurement;

// The record log of a simulated Ferix 640 (firmware 2.01 with the logging option). Block 0x0700
// tells its state; a write of 4 registers at 0x0600 chooses the first record of the next window,
// and each read of 124 registers at 0x0600 returns the window and moves on to the records after it.
// Record k was taken at 2024-03-05 10:30 + (k - 1) x the logging interval (block 0x0500 word 2);
// its channels (block 0x0500) hold k + 0.5 (floats: voltage, current, power) or 100 k (counts).
// 0x00AA written to 0x0129 erases the log, and so does a write of the settings block 0x0500.
struct TFerix600RecordLog {
    int Unit = 0;
    std::uint32_t MaxRecords = 100000;
    std::int64_t First = 1; // oldest record number
    std::int64_t Last = 1000; // newest record number; Last < First: empty
    // Records per window; 0 = as many as fit in the 120 words of a window.
    int PerWindowOverride = -1;
    bool Erasing = false;
    // Faults.
    QSet<std::int64_t> Skipped; // records answered with the status 255
    int WrongNumberTimes = 0; // the next windows carry the record number after the one asked for
    int StatusOnce = -1; // the next window answers with this status byte
    // What was asked.
    int WindowReads = 0;
    int Requests = 0;
    std::int64_t Cursor = 1; // first record of the next window

    int ChannelWords(const MeterSim& sim) const; // two words per channel
    int PerWindow(const MeterSim& sim) const;
    void RefreshStatus(MeterSim& sim) const;
    void FillWindow(MeterSim& sim);
    QVector<std::uint16_t> Record(const MeterSim& sim, std::int64_t number) const;
};

// Sets the channels of a simulated Ferix 640's data-log settings (block 0x0500 words 10-36).
void SetFerix600LogChannels(MeterSim& sim, int unit, const QVector<std::uint16_t>& registers);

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
    // The record log of a 640 group meter from firmware 2.01 with the option, else none.
    std::shared_ptr<TFerix600RecordLog> ApplyTo(MeterSim& sim, int unit) const;

    // "643", "Ferix 642", optionally followed by ":" and the firmware and ":L" for the logging
    // option ("641:2.01:L"); without a firmware the 640 group reports "2.20" with the option, the
    // 620 group "1.10". Unknown texts give the Ferix 643.
    static TFerix600Profile FromModelText(const QString& model);
};

// The simulator's profile entry for the family ("Ferix600").
void FillFerix600Profile(MeterSim& sim, int unit, const QString& model);
// Writes a measurement as a DC meter shows it: phase A's voltage and current, their product as the
// power, the imported energy and charge that count them, maxima and minima, run-times and the clock.
void WriteFerix600Live(MeterSim& sim, int unit, const TSimMeasurement& m);
// The commands that set the clock and reset run-times and max/min (ApplyTo installs them).
void InstallFerix600LiveHooks(MeterSim& sim);
