#pragma once

#include <QString>
#include <cstdint>
#include <span>

class TFormQuorvaP5Form;

// The data-logging blocks of the newer register map (from firmware "3.01"): real-time and demand
// floats, energies, TOU energies, THD and harmonic factors and the spectra, stored into the logic
// form's monitoring arrays while a cycle is open and the item is logged. Each is a decoder of the
// reply table (glbQuorvaPDecode).
//
// A value is the page's text turned back into a number; a text that shows no number (a float that
// is NaN or infinite) is kept as NaN and logged as an empty field, the rest of the block and its
// group still stored. A block that arrives while the arrays still have the older map's sizes (a
// read queued before the identification reported an older firmware) stores nothing.
namespace QuorvaP {

// The number a display text shows; NaN when it shows none.
double LoggedNumber(const QString& text);

void DecodeRealTimeFloats(TFormQuorvaP5Form& f, std::span<const std::uint16_t> w); // 0x2180, 98
void DecodeEnergy3(TFormQuorvaP5Form& f, std::span<const std::uint16_t> w); // 0x2080, 84
void DecodeTouEnergyActive3(TFormQuorvaP5Form& f, std::span<const std::uint16_t> w); // 0x3500, 80
void DecodeTouEnergyReactive3(TFormQuorvaP5Form& f, std::span<const std::uint16_t> w); // 0x3550, 80
void DecodeTouEnergyApparent3(TFormQuorvaP5Form& f, std::span<const std::uint16_t> w); // 0x35A0, 80
void DecodeThd3(TFormQuorvaP5Form& f, std::span<const std::uint16_t> w); // 0x23C0, 33
// 62 words each: orders 2-63 of one phase.
void DecodeVoltageSpectrumA(TFormQuorvaP5Form& f, std::span<const std::uint16_t> w); // 0x23E1
void DecodeVoltageSpectrumB(TFormQuorvaP5Form& f, std::span<const std::uint16_t> w); // 0x241F
void DecodeVoltageSpectrumC(TFormQuorvaP5Form& f, std::span<const std::uint16_t> w); // 0x245D
void DecodeCurrentSpectrumA(TFormQuorvaP5Form& f, std::span<const std::uint16_t> w); // 0x249B
void DecodeCurrentSpectrumB(TFormQuorvaP5Form& f, std::span<const std::uint16_t> w); // 0x24D9
void DecodeCurrentSpectrumC(TFormQuorvaP5Form& f, std::span<const std::uint16_t> w); // 0x2517
void DecodeCurrentSpectrumN(TFormQuorvaP5Form& f, std::span<const std::uint16_t> w); // 0x2555

} // namespace QuorvaP
