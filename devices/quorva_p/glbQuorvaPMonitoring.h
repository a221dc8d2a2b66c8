#pragma once

#include <QString>
#include <cstdint>
#include <span>

struct TQuorvaPReply;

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

void DecodeRealTimeFloats(TQuorvaPReply& reply, std::span<const std::uint16_t> words); // 0x2180, 98
void DecodeEnergy3(TQuorvaPReply& reply, std::span<const std::uint16_t> words); // 0x2080, 84
void DecodeTouEnergyActive3(TQuorvaPReply& reply, std::span<const std::uint16_t> words); // 0x3500, 80
void DecodeTouEnergyReactive3(TQuorvaPReply& reply, std::span<const std::uint16_t> words); // 0x3550, 80
void DecodeTouEnergyApparent3(TQuorvaPReply& reply, std::span<const std::uint16_t> words); // 0x35A0, 80
void DecodeThd3(TQuorvaPReply& reply, std::span<const std::uint16_t> words); // 0x23C0, 33
// 62 words each: orders 2-63 of one phase.
void DecodeVoltageSpectrumA(TQuorvaPReply& reply, std::span<const std::uint16_t> words); // 0x23E1
void DecodeVoltageSpectrumB(TQuorvaPReply& reply, std::span<const std::uint16_t> words); // 0x241F
void DecodeVoltageSpectrumC(TQuorvaPReply& reply, std::span<const std::uint16_t> words); // 0x245D
void DecodeCurrentSpectrumA(TQuorvaPReply& reply, std::span<const std::uint16_t> words); // 0x249B
void DecodeCurrentSpectrumB(TQuorvaPReply& reply, std::span<const std::uint16_t> words); // 0x24D9
void DecodeCurrentSpectrumC(TQuorvaPReply& reply, std::span<const std::uint16_t> words); // 0x2517
void DecodeCurrentSpectrumN(TQuorvaPReply& reply, std::span<const std::uint16_t> words); // 0x2555

} // namespace QuorvaP
