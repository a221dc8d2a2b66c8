#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

// The meter's trending and waveform logs as the X-series reads them: the read plans, the scaled
// values of a block as ";"-separated texts, and the trigger reason of a waveform capture.

namespace QuorvaR {

// The two logs the form retrieves on request.
enum class TRetrievedLog { Trend, Wave };

// Trending log: a ring of 336 records of seven registers from 0x2978; the pointer names the next
// record to be written (0 read as 336).
inline constexpr int TrendRecordCount = 336;
inline constexpr std::uint16_t TrendPointerRegister = 0x107B;
inline constexpr std::uint16_t TrendTimeRegister = 0x2972;
inline constexpr std::uint16_t TrendRingStart = 0x2978;
inline constexpr std::uint16_t TrendRingEnd = 0x32A7; // the first register after the ring
inline constexpr const char* TrendPointerRead = "00,03,10,7B,00,01";
inline constexpr const char* TrendTimeRead = "00,03,29,72,00,06";

// The block reads of the whole ring, oldest record first, for a pointer 1..336.
QStringList TrendReadPlan(int pointer);
// The values of a block of records, newest word first, each with ";" in front.
QString TrendBlockText(const QList<std::uint16_t>& words, double ptRatio, double ctRatio);

// Waveform log: five records of 970 registers from 0x1680; ten header registers, then 160 samples
// of each channel (V A, I A, V B, I B, V C, I C).
inline constexpr int WaveRecordCount = 5;
inline constexpr int WaveRecordSize = 970;
inline constexpr std::uint16_t WaveStart = 0x1680;
inline constexpr int WaveSamplesPerChannel = 160;
inline constexpr int WaveBlockSize = 80;
inline constexpr int WaveBlockCount = 12;

QStringList WaveReadPlan(int record);
// The samples of a block at `start`, each with ";" in front.
QString WaveBlockText(std::uint16_t start, const QList<std::uint16_t>& words, double ptRatio, double ctRatio);
// "Trigger by DI 1 from OFF to ON; ...; Manual trigger" from header registers 7, 8 and 9.
QString WaveReasonText(std::uint16_t diTriggers, std::uint16_t alarmTriggers, std::uint16_t manual);

} // namespace QuorvaR
