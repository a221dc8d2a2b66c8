#pragma once

#include <QList>
#include <QString>

#include <cstdint>

// Register words going to a meter and coming from it, laid out and unpacked the way every family's
// registers hold them. The register writes and reads themselves are glbSettingsField's.

// ---- Requests ----

// A 32-bit value written to two registers from `start`, high word first.
QString LongWriteRequest(std::uint16_t start, std::uint32_t value);
// "01,05,CCCC,FF,00" switches coil `coil` on, "01,05,CCCC,00,00" off.
QString CoilWriteRequest(std::uint16_t coil, bool on);

// ---- Replies ----

// Two registers holding one 32-bit value, high word first.
std::uint32_t UnsignedPair(std::uint16_t high, std::uint16_t low);
std::int32_t SignedPair(std::uint16_t high, std::uint16_t low);
// The pair at words[k], words[k + 1]; 0 where the reply is too short.
std::uint32_t UnsignedPairAt(const QList<std::uint16_t>& words, int k);
std::int32_t SignedPairAt(const QList<std::uint16_t>& words, int k);

// The high and the low byte of a register.
inline int HighByte(std::uint16_t word)
{
    return word >> 8;
}
inline int LowByte(std::uint16_t word)
{
    return word & 0xFF;
}

// Two characters per register from words[first] on (at most `count` registers), the high byte
// first, each byte taken as it is (a NUL included): the caller cuts and cleans the text.
QString RegisterCharsText(const QList<std::uint16_t>& words, int first, int count);

// An alarm record's state bits (its low byte): bit 0 "Out", else "In"; bit 1 puts "AND " before it
// for a rule combined with another.
QString AlarmRecordStatusText(std::uint16_t flags);

// The head of a record-log window reply: the log's number (high byte of word 0), the memory status
// (low byte of word 1), the records a window holds (its high byte) and the window's first record
// (words 2 and 3); what a short reply lacks is 0.
struct TDataLogWindowHead {
    int Log = 0;
    int MemoryStatus = 0;
    int RecordsPerWindow = 0;
    std::uint32_t WindowStart = 0;
};
TDataLogWindowHead DataLogWindowHeadOf(const QList<std::uint16_t>& words);
