/*
 * Turns the register words of a reply into typed values by index. The wider reads all go through
 * Word, so an index outside the reply throws EQuorvaKDecodeError instead of reading past Words.
 */
#include "QuorvaKReply.h"

#include <bit>
#include <cmath>

std::uint16_t TQuorvaKReply::Word(int k) const
{
    if (k < 0 || k >= Count())
        throw EQuorvaKDecodeError(QStringLiteral("register %1 missing in the reply of %2 registers at %3")
                                      .arg(k)
                                      .arg(Count())
                                      .arg(StartRegister, 4, 16, QLatin1Char('0'))
                                      .toStdString());
    return Words[static_cast<std::size_t>(k)];
}

std::uint32_t TQuorvaKReply::ULong(int k) const
{
    // High word first: 0x0001, 0x86A0 give 100000. The cast precedes the shift so that a high word
    // from 0x8000 up never overflows a signed int.
    return static_cast<std::uint32_t>(Word(k)) << 16 | Word(k + 1);
}

std::int32_t TQuorvaKReply::Long(int k) const
{
    return static_cast<std::int32_t>(ULong(k));
}

float TQuorvaKReply::Float(int k) const
{
    // Reinterprets the bits, no numeric conversion: 0x3F80, 0x0000 give 1.0.
    return std::bit_cast<float>(ULong(k));
}

double TQuorvaKReply::FiniteFloat(int k) const
{
    const float value = Float(k);
    // Both NaN and infinity are refused here; Float lets them through.
    if (!std::isfinite(value))
        throw EQuorvaKDecodeError(QStringLiteral("register %1 of the reply at %2 is not a number")
                                      .arg(k)
                                      .arg(StartRegister, 4, 16, QLatin1Char('0'))
                                      .toStdString());
    return value;
}

int TQuorvaKReply::CheckedCount(int value, int limit) const
{
    // The limit itself still passes.
    if (value < 0 || value > limit)
        throw EQuorvaKDecodeError(QStringLiteral("count %1 in the reply at %2 is beyond %3")
                                      .arg(value)
                                      .arg(StartRegister, 4, 16, QLatin1Char('0'))
                                      .arg(limit)
                                      .toStdString());
    return value;
}
