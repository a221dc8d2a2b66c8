/*
 * Parses register map text in one pass into a list of blocks, each a bank, a start address and the
 * words for it, and touches the simulator only once the whole text has parsed. The current section
 * is carried from line to line and decides how a key and its value are read. Then the profile, the
 * strict flag and the blocks go into the unit in that order, so the blocks overlay what the
 * profile wrote. The file loader reads the file, passes its text on and puts the path before an
 * error.
 */
#include "SimMapFile.h"

#include "MeterSim.h"
#include "SimProfiles.h"

#include <QFile>
#include <QStringList>

#include <cmath>
#include <cstring>

namespace {

// Reads hex after "0x" and decimal otherwise, then checks the number against 0 to `max`, both
// included. `value` is overwritten even when the result is false, so use it only after true.
bool ParseNumber(QString text, qint64 max, qint64& value)
{
    text = text.trimmed();
    bool ok = false;
    value = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? text.mid(2).toLongLong(&ok, 16)
                                                                      : text.toLongLong(&ok, 10);
    return ok && value >= 0 && value <= max;
}

// The words of one value list.
bool ParseValues(const QString& text, SimBank bank, QVector<std::uint16_t>& words, QString& why)
{
    QString list = text.trimmed();
    QString kind;
    // A colon as the second character marks a one-letter kind: "f:230.5,231" gives kind f and the
    // list 230.5,231.
    if (list.size() >= 2 && list.at(1) == QLatin1Char(':')) {
        kind = list.left(1).toLower();
        list = list.mid(2);
    }
    // Text is handled before the split at commas, so a comma stays part of it. An odd length is
    // filled up with a zero low byte: "Meter 1" gives four words, the last 0x3100.
    if (kind == QLatin1String("t")) {
        const QByteArray bytes = list.toLatin1();
        for (int i = 0; i < bytes.size(); i += 2) {
            const int hi = static_cast<std::uint8_t>(bytes.at(i));
            const int lo = i + 1 < bytes.size() ? static_cast<std::uint8_t>(bytes.at(i + 1)) : 0;
            words.append(static_cast<std::uint16_t>((hi << 8) | lo));
        }
        return true;
    }
    // An empty list still splits into one empty item, which fails as a number, so a key with no
    // value is refused.
    for (const QString& item : list.split(QLatin1Char(','))) {
        if (kind == QLatin1String("f")) {
            bool ok = false;
            const float f = item.trimmed().toFloat(&ok);
            if (!ok || !std::isfinite(f)) {
                why = QStringLiteral("not a number: ") + item.trimmed();
                return false;
            }
            // The float's bit pattern goes out high word first: 230.5 is 0x43668000, so the words
            // are 0x4366 and 0x8000.
            std::uint32_t bits = 0;
            static_assert(sizeof bits == sizeof f);
            std::memcpy(&bits, &f, sizeof bits);
            words << static_cast<std::uint16_t>(bits >> 16) << static_cast<std::uint16_t>(bits & 0xFFFF);
            continue;
        }
        const bool isLong = kind == QLatin1String("l");
        if (!kind.isEmpty() && !isLong) {
            why = QStringLiteral("unknown value kind: ") + kind;
            return false;
        }
        const bool bit = bank == SimBank::Coils || bank == SimBank::Discrete;
        qint64 v = 0;
        if (!ParseNumber(item, bit ? 1 : isLong ? 0xFFFFFFFFLL : 0xFFFF, v)) {
            why = QStringLiteral("not a value: ") + item.trimmed();
            return false;
        }
        if (isLong)
            words << static_cast<std::uint16_t>(v >> 16);
        words << static_cast<std::uint16_t>(v & 0xFFFF);
    }
    return true;
}

} // namespace

bool LoadSimMapText(MeterSim& sim, int unit, const QString& text, QString* error)
{
    struct Block {
        SimBank Bank;
        int Address;
        QVector<std::uint16_t> Words;
    };
    QVector<Block> blocks;
    QString section, profile, model;
    bool strict = false;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int n = 0; n < lines.size(); ++n) {
        const QString line = lines[n].trimmed();
        // The line number is filled in before `why`, so a "%1" in quoted input stays as typed.
        auto fail = [&](const QString& why) {
            if (error)
                *error = QStringLiteral("line %1: %2").arg(n + 1).arg(why);
            return false;
        };
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            if (!line.endsWith(QLatin1Char(']')))
                return fail(QStringLiteral("unfinished section name"));
            section = line.mid(1, line.size() - 2).trimmed().toLower();
            static const QStringList known { "unit", "holding", "input", "coils", "discrete" };
            if (!known.contains(section))
                return fail(QStringLiteral("unknown section [%1]").arg(section));
            continue;
        }
        // Only the first '=' splits, so a text value may hold more of them.
        const auto eq = line.indexOf(QLatin1Char('='));
        if (eq < 0 || section.isEmpty())
            return fail(QStringLiteral("expected key=value inside a section"));
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (section == QLatin1String("unit")) {
            if (key.compare(QLatin1String("Profile"), Qt::CaseInsensitive) == 0)
                profile = value;
            else if (key.compare(QLatin1String("Model"), Qt::CaseInsensitive) == 0)
                model = value;
            else if (key.compare(QLatin1String("Strict"), Qt::CaseInsensitive) == 0)
                strict = value == QLatin1String("1");
            else
                return fail(QStringLiteral("unknown key ") + key);
            continue;
        }
        // Section names were checked when the section opened and [unit] is dealt with above, so
        // the last case can only be [discrete].
        const SimBank bank = section == QLatin1String("holding") ? SimBank::Holding
            : section == QLatin1String("input")                  ? SimBank::Input
            : section == QLatin1String("coils")                  ? SimBank::Coils
                                                                 : SimBank::Discrete;
        qint64 address = 0;
        if (!ParseNumber(key, 0xFFFF, address))
            return fail(QStringLiteral("not an address: ") + key);
        Block b { bank, static_cast<int>(address), {} };
        QString why;
        if (!ParseValues(value, bank, b.Words, why))
            return fail(why);
        // One word at 65535 ends at 65536 and fits; two words there do not.
        if (address + b.Words.size() > 0x10000)
            return fail(QStringLiteral("the values run past address 65535"));
        blocks.append(b);
    }
    // Nothing is applied from a file that fails half-way.
    if (!profile.isEmpty() && !ApplySimProfile(sim, unit, profile, model)) {
        if (error)
            *error = QStringLiteral("unknown profile ") + profile + QStringLiteral(" (known: ")
                + SimProfileNames().join(QStringLiteral(", ")) + QLatin1Char(')');
        return false;
    }
    // Without a Strict key this sets false. Without a Profile it is also the call that adds the
    // unit.
    sim.AddUnit(unit).Strict = strict;
    for (const Block& b : blocks)
        sim.SetWords(unit, b.Bank, b.Address, b.Words);
    return true;
}

bool LoadSimMap(MeterSim& sim, int unit, const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    if (LoadSimMapText(sim, unit, QString::fromUtf8(file.readAll()), error))
        return true;
    if (error)
        *error = path + QStringLiteral(": ") + *error;
    return false;
}
