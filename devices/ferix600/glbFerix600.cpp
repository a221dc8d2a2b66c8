/*
 * Turns the meter's identification words into text and derives the group and the model name from
 * that text; it also compares firmware texts with a gate. The functions keep no state.
 */
#include "glbFerix600.h"

#include "cstFerix600.h"

bool Ferix600FirmwareFrom(const QString& firmware, const char* gate)
{
    // Compares character by character, not by number: "10" sorts before "9", so both texts need
    // the same digit layout.
    return QString::compare(firmware, QLatin1String(gate), Qt::CaseSensitive) >= 0;
}

// ---- Identification ----

QString Ferix600IdentText(std::span<const std::uint16_t> words)
{
    QString text;
    for (std::uint16_t w : words) {
        // The high byte comes first: 0x4741 gives "GA".
        text += QChar(static_cast<char16_t>(w >> 8));
        text += QChar(static_cast<char16_t>(w & 0xFF));
    }
    return text;
}

int Ferix600DetectedGroup(const QString& identText)
{
    const QString code = identText.left(2);
    if (code == QLatin1String("GA") || code == QLatin1String("GB") || code == QLatin1String("GC"))
        return 0;
    // The length test guards at(3). The third character is ignored, so "HFx2" is group 1.
    // Ferix600ModelName tests the same codes and must change along with this.
    if (code == QLatin1String("HF") && identText.size() >= 4) {
        const QChar c = identText.at(3);
        if (c == '1' || c == '2' || c == '3')
            return 1;
    }
    return -1;
}

QString Ferix600ModelName(const QString& identText)
{
    const QString code = identText.left(2);
    if (code == QLatin1String("GA"))
        return QStringLiteral("Ferix 621");
    if (code == QLatin1String("GB"))
        return QStringLiteral("Ferix 622");
    if (code == QLatin1String("GC"))
        return QStringLiteral("Ferix 623");
    if (code == QLatin1String("HF") && identText.size() >= 4) {
        const QChar c = identText.at(3);
        if (c == '1' || c == '2' || c == '3')
            return QStringLiteral("Ferix 64") + c;
    }
    return QString::fromLatin1(cstFerix600::Unknown);
}
