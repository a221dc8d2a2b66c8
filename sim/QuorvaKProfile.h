#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>
#include <array>
#include <cstdint>
#include <utility>

class MeterSim;

// What a simulated Quorva K meter holds: the identification per model, variant and firmware,
// the General blocks, the I/O module presence word, and zeros in every other register the
// family reads, so that every page read is answered.
struct TQuorvaKProfile {
    // Identification: model code (characters 1-2), variant digit (character 4) and the firmware
    // as the meter reports it (characters 9-12; "CR" and "CX" meters report "1.01" for A.01).
    QString ModelCode = QStringLiteral("CA");
    QChar VariantDigit = QLatin1Char('0');
    QString Firmware = QStringLiteral("3.01");

    // General block 1000 and its neighbours.
    std::uint16_t Password = 0;
    std::uint16_t Address = 1;
    std::uint16_t Baudrate = 9600; // 11520 stands for 115200
    std::uint16_t VoltageWiring = 0;
    std::uint16_t CurrentWiring = 0;
    std::int32_t Pt1Tenths = 4000; // PT primary x 10
    std::uint16_t Pt2Tenths = 1000; // PT secondary x 10
    std::uint16_t Ct1 = 200;
    std::uint16_t Ct2 = 5;
    std::uint16_t EnergyReadingType = 0;
    std::uint16_t RTReadingFlag = 0;
    std::uint16_t Ct41 = 100; // neutral CT primary
    std::uint16_t Ct42 = 5; // neutral CT secondary
    std::uint16_t Baudrate2 = 9600;
    std::uint16_t CurrentInputType = 0; // block F1F0 (333, 100 and 200 are sensor inputs)
    std::uint16_t HardwareVariant = 0; // register F112
    // Register 1036: bits of modules 11, 12, 21, 22, 31, 32, relay, wireless. The family's profile
    // (FillQuorvaKProfile) sets those of ModuleSlots.
    std::uint16_t ModulePresence = 0;
    std::uint16_t Mac[3] = { 0x0012, 0x34AB, 0xCDEF }; // network module MAC address at F060

    // System status: run time (registers 1034-1035, hundredths of an hour), device temperature
    // (1037, signed tenths of a degree), seal word (101F: 10 = sealed), the clock (103F weekday,
    // 1040-1045 year to second) and the QEM-Profi address (FF00).
    std::int32_t RunTimeHundredths = 123456;
    std::int16_t TemperatureTenths = 253;
    std::uint16_t SealWord = 0;
    std::uint16_t Clock[7] = { 3, 2024, 1, 17, 8, 5, 0 };
    std::uint16_t ProfiAddress = 3;
    // Device information: the module slots at F009 (8 characters each: code, hardware and
    // software version; slots 9 and 10 at words 32 and 39), serial number (F040) and device name
    // (F050), up to 32 characters each.
    QStringList ModuleSlots = { QStringLiteral("A0100101"), QString(), QStringLiteral("B1102201"), QString(), QString(),
        QString(), QStringLiteral("E0100100"), QString(), QStringLiteral("T0100100"), QString() };
    QString SerialNumber = QStringLiteral("QK2024-000042");
    // Sets the code of the relay module QEM-T (slot 9, word 32 of the 46-word F009 block) of a
    // simulated unit: "T0", "T1" and "T2" are temperature-only variants without relays.
    static void SetQemTCode(MeterSim& sim, int unit, const QString& code);
    QString DeviceName = QStringLiteral("Feeder 7");

    // Alarms and logs. The alarm block 1046-109D is written and read back like any register.
    // Max/min (4136.., 41E5.., 4606), SOE (4399, 43E9) and alarm-log (42A9, 42F9) records and the
    // newest-record numbers at 102E (word 4 alarms, word 5 SOE) hold the samples below; tests set
    // other records with MeterSim::SetHolding.
    // The event log: record n (from 1) is Events[n - 1], 8 registers each (packed time stamp,
    // ms, reason, rated voltage, threshold, half-cycles). 8CFD reads the newest record number;
    // writing first and count at 8CFE-8CFF fills the 83-register window read at 8CFD (at most 10
    // records, none beyond the newest); 0x55 written to 800F empties the log.
    QList<std::array<std::uint16_t, 8>> Events = SampleEvents(12);
    static QList<std::array<std::uint16_t, 8>> SampleEvents(int count);
    // Replaces the event log of a simulated unit.
    static void SetEvents(MeterSim& sim, int unit, const QList<std::array<std::uint16_t, 8>>& events);

    // The waveform capture log: captures 1..Captures, made up from their numbers (time, trigger
    // and sine samples), in the layout of the firmware: below "3.01" 0x801F selects a record for
    // the header at 801E and the samples at 8030; from "3.01" (8E00) and from "A.01" (8F00) the
    // record and window written select a 68-register window, and a repeated read of it gives the
    // next one. 0xAA at 8000 adds a capture, 0x55 at 800E empties the log. The capture settings
    // 8001-800D and the wireless module settings 9200-9202 are written like any register.
    int Captures = 3;
    // The wireless temperature module: its identity at 9100, two sensors (9203 count, records from
    // 9204), and the operation block 9400: a sensor command written there is answered with status
    // 1 accepted (or 2 rejected, see below) and networking status 2 connected after a connect.
    static void SetSensorCommandsAccepted(MeterSim& sim, int unit, bool accepted);
    // Sets the newest capture number of a simulated unit.
    static void SetCaptures(MeterSim& sim, int unit, int count);

    // TOU and ten-year holidays: the TOU blocks 7700-7F60, 0x7AEA and the ten year blocks hold
    // the defaults and are written like any register; 1 in word 8 of the general block (0x7808)
    // restores the defaults. The holiday-code table F700/F764 takes the vendor write 0x6A. The
    // fault status word 0x780E reads TouFaultStatus until a test sets it otherwise.
    std::uint16_t TouFaultStatus = 0;

    // The usual identification of each model index: "CA", "CB", "CG", "CM", and "CR" variant 6.
    static TQuorvaKProfile ForModel(int modelIndex, const QString& firmware);

    // The 18 identification characters and their 9 registers at F000.
    QString IdentificationText() const;
    QVector<std::uint16_t> IdentificationWords() const;

    // All 65536 holding registers.
    QVector<std::uint16_t> HoldingRegisters() const;
    // Registers start .. start + count - 1 of HoldingRegisters(), as a meter answers a read.
    QVector<std::uint16_t> Block(std::uint16_t start, int count) const;

    // The register ranges [first, end) that the family reads; the simulated unit holds every
    // register in them, so that even a strict unit answers every page read.
    static const QList<std::pair<int, int>>& RegisterSpans();

    // Fills `unit` of the simulator (creating it) with this meter: the spans, 10 relay outputs
    // (coils 0-9) and 28 digital inputs, all off. The simulator also gets the family's write
    // hooks (once): below firmware "3.01" an acknowledged write of the channel-1 address
    // (register 1001) moves the unit to that id; 1 written to 1011 clears the run time.
    void ApplyTo(MeterSim& sim, int unit) const;

    // The profile named by a model text: "K", "KD", "KT", "KV", "KZ" (with or without "Quorva "),
    // or a model code with its variant digit such as "CR2", optionally followed by ":" and the
    // firmware as the meter reports it ("KZ:1.01"). No name gives the newest Quorva K (CR1, 1.01,
    // read as A.01); unknown texts give the Quorva K.
    static TQuorvaKProfile FromModelText(const QString& model);
};

// The switching log of a unit's bi-directional energy (records of 17 registers, oldest first): the
// newest record number (6D01) follows it; writing a record number at 6D00 fills the 88-word window
// there with that record and up to four after it; 1 written to 1687 clears the log.
void SetQuorvaKSwitchingLog(MeterSim& sim, int unit, const QList<QVector<std::uint16_t>>& records);
QList<QVector<std::uint16_t>> QuorvaKSwitchingLog(const MeterSim& sim, int unit);
// One record: the time, the switching mode, the direction and the six energies (1 to grid, 1 to
// generator, 2 ..., 3 ...).
QVector<std::uint16_t> QuorvaKSwitchingRecord(
    const QDateTime& time, int mode, bool toGenerator, const std::array<std::uint32_t, 6>& energies);

// The simulator's profile entry for the family ("QuorvaK").
void FillQuorvaKProfile(MeterSim& sim, int unit, const QString& model);
