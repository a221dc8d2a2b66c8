/*
 * Lays out write requests as comma-separated hex bytes and unpacks reply words into numbers and
 * texts. The readers that take a word list check its length first, so a short reply gives zeros or
 * a shorter text.
 */
#include "glbRegisterWords.h"

#include "glbMain.h"
#include "glbSettingsField.h"

#include <algorithm>

QString LongWriteRequest(std::uint16_t start, std::uint32_t value)
{
    return RegisterWriteRequest(
        start, { static_cast<std::uint16_t>(value >> 16), static_cast<std::uint16_t>(value & 0xFFFF) });
}

QString CoilWriteRequest(std::uint16_t coil, bool on)
{
    return QStringLiteral("01,05") + WordHexFields(coil) + (on ? QStringLiteral(",FF,00") : QStringLiteral(",00,00"));
}

std::uint32_t UnsignedPair(std::uint16_t high, std::uint16_t low)
{
    // The high word is widened before the shift because a 16-bit operand would be promoted to
    // signed int: 0x0001 and 0x0002 give 65538.
    return static_cast<std::uint32_t>(high) << 16 | low;
}

std::int32_t SignedPair(std::uint16_t high, std::uint16_t low)
{
    return static_cast<std::int32_t>(UnsignedPair(high, low));
}

std::uint32_t UnsignedPairAt(const QList<std::uint16_t>& words, int k)
{
    return k >= 0 && k + 1 < words.size() ? UnsignedPair(words[k], words[k + 1]) : 0;
}

std::int32_t SignedPairAt(const QList<std::uint16_t>& words, int k)
{
    return static_cast<std::int32_t>(UnsignedPairAt(words, k));
}

QString RegisterCharsText(const QList<std::uint16_t>& words, int first, int count)
{
    QString text;
    // The end stays at first + count when a negative `first` is raised to 0, so first -1 with
    // count 3 reads words 0 and 1 only.
    for (int k = std::max(first, 0); k < first + count && k < words.size(); ++k) {
        text += QChar(static_cast<char16_t>(HighByte(words[k])));
        text += QChar(static_cast<char16_t>(LowByte(words[k])));
    }
    return text;
}

QString AlarmRecordStatusText(std::uint16_t flags)
{
    const QString state = (flags & 1) ? QStringLiteral("Out") : QStringLiteral("In");
    return (flags & 2) ? QStringLiteral("AND ") + state : state;
}

TDataLogWindowHead DataLogWindowHeadOf(const QList<std::uint16_t>& words)
{
    TDataLogWindowHead head;
    if (!words.isEmpty())
        head.Log = HighByte(words[0]);
    // Word 1 has its own check, so a one-word reply still gives its log number.
    if (words.size() > 1) {
        head.MemoryStatus = LowByte(words[1]);
        head.RecordsPerWindow = HighByte(words[1]);
    }
    head.WindowStart = UnsignedPairAt(words, 2);
    return head;
}
