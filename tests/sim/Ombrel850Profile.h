#pragma once

#include <QString>
#include <QVector>
#include <array>
#include <cstdint>

class MeterSim;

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
};

// The simulator's profile entry for the family ("Ombrel850").
void FillOmbrel850Profile(MeterSim& sim, int unit, const QString& model);
