#pragma once

#include <QString>
#include <QVector>
#include <array>
#include <cstdint>

class MeterSim;
class QDateTime;
struct TSimMeasurement;

// What a simulated Ombrel 850 meter holds: the 27-register identification for any model letters,
// digit and firmware, the General, user, CT, alarm and network blocks (writable), the MAC at unit 254, the data
// logs of Ombrel850LogSim::ApplyDataLogDefaults, and zeros in every other register the family reads, so that every
// page read is answered. An acknowledged write at 0x0800 moves the unit to the address it carries. It holds a small
// TOU calendar, a ten-year holiday year and one holiday-code row (writable, the table by function 0x6A too); 1
// written to 0x109E restores that calendar.
struct TOmbrel850Profile {
    // Identification: model letters (characters 1-2), digit (character 4), firmware (9-12).
    QString Letters = QStringLiteral("HC");
    QChar Digit = QLatin1Char('2');
    QString Firmware = QStringLiteral("2.60");

    std::uint16_t Password = 0;
    std::uint16_t Baudrate = 9600; // 11520 stands for 115200
    std::uint16_t PowerDecimals = 3;
    std::uint16_t Phase3Wiring = 1; // "3LN"
    std::uint16_t CtType = 100; // models 2-3 (register 0x080D)
    std::array<std::uint16_t, 3> Mac = { 0x001A, 0x2B3C, 0x4D5E };
    // Users 1-3 (name, enable and channel code); the others are unused.
    struct TUser {
        const char* Name;
        bool Enabled;
        std::uint8_t Channel;
    };
    std::array<TUser, 3> Users = { { { "Shop", true, 1 }, { "Office", true, 19 }, { "Lab", false, 2 } } };
    // Alarms: the switch, the channel enable bits and channel 1 (parameter index, condition code 1-3,
    // set-point, delay in ms, relay); channels 2-10 are empty.
    std::uint16_t AlarmSwitch = 1;
    std::uint16_t AlarmEnables = 0x0001;
    std::array<std::uint16_t, 5> AlarmChannel1 = { 9, 1, 110, 500, 1 };
    // Network module: automatic IP, IP address, subnet mask, gateway, DNS 1 and 2 (two registers
    // each), Modbus and web ports; its description. Register 0x00FF takes the restart command;
    // 0x00AA written to 0x08AD restores the users and CTs.
    std::array<std::uint16_t, 13> NetModule
        = { 0, 0xC0A8, 0x0105, 0xFFFF, 0xFF00, 0xC0A8, 0x0101, 0x0808, 0x0808, 0x0808, 0x0404, 502, 80 };
    QString Description = QStringLiteral("Meter room");

    // DI, relay and event settings (writable): DI type bits (bit n-1 set: DI n counts pulses), pulse
    // count per unit, unit value x 100 and unit code (1 "t" .. 5 "$") of DI 1-18 (8 on the 8-input
    // models, at 0x080F; 18 at 0x08B9); relay type and output-mode bits and pulse width; event enable
    // bits, the two relay words of events 1-8 and 9-12, and the relay output time. A write of a bit
    // to 0x0838/0x0839 clears that DI's counter.
    std::uint32_t DiTypes = 0x0005;
    std::uint16_t DiPulse = 10;
    std::uint16_t DiUnitValue = 250;
    std::uint16_t DiUnit = 2;
    std::uint16_t RelayTypes = 0x0002;
    std::uint16_t RelayModes = 0x0000;
    std::uint16_t RelayPulseWidth = 500;
    std::array<std::uint16_t, 4> Events = { 0x0801, 0x4000, 0x0000, 10 };
    // DI n's pulse count is n x DiCountStep; its reading (a float) count / DiPulse x unit value.
    std::int32_t DiCountStep = 100;
    // Readings of the incoming supply, the 18 channels and the 6 three-phase users, each value
    // distinct (see PutReadings); off by default, so pages start from zeros.
    bool Readings = false;

    // The identification of a model index: "HC"/'1', "HC"/'2', "HS"/'1' (3 answers as 2).
    static TOmbrel850Profile ForModel(int modelIndex, const QString& firmware = QString());
    // "851", "852", "861" (with or without "Ombrel "), or letters and digit such as "HC1" or "HS1",
    // optionally followed by ":" and the firmware. No name: an Ombrel 852 with firmware 2.60.
    static TOmbrel850Profile FromModelText(const QString& model);

    bool EightInputs() const { return Letters != QLatin1String("HS"); }
    QString IdentificationText() const;
    QVector<std::uint16_t> HoldingRegisters(int unit) const;

    // Fills `unit` (creating it): the spans, the relays and inputs of the model, all off; unit 254
    // answers as this unit unless another unit is there. The simulator also gets the family's
    // write hook (once).
    void ApplyTo(MeterSim& sim, int unit) const;

    // Distinct readings in the logging blocks of `unit`: incoming voltages 230 + k/10, currents,
    // powers and energies; channel c's current c + 0.5 A, active power c kW, reactive c/10, apparent
    // c + 0.25, power factor 0.9, demand 10c (predicted 10c + 1), energies 100c, TOU tariffs 100c +
    // tariff; user n's totals 1000 + n (kW), and 1000n + tariff in TOU energy.
    static void PutReadings(MeterSim& sim, int unit);
};

// The simulator's profile entry for the family ("Ombrel850").
void FillOmbrel850Profile(MeterSim& sim, int unit, const QString& model);
// Live values of the incoming supply, the 18 channels and the 6 three-phase users: metering,
// demand with the stamps of its maxima, energies, TOU energies and harmonics.
void WriteOmbrel850Live(MeterSim& sim, int unit, const TSimMeasurement& m);
// The tariff in force (0 Sharp .. 3 Normal) at `clock` by the unit's TOU calendar.
int Ombrel850Tariff(const MeterSim& sim, int unit, const QDateTime& clock);
