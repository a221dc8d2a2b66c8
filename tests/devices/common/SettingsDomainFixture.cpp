#include "SettingsDomainFixture.h"

#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

QString Character(std::int64_t code)
{
    const auto c = static_cast<char32_t>(code);
    return QString::fromUcs4(&c, 1);
}

// The longest text a Text field takes, with its first and its last character (the first one, a
// blank, inside: a file keeps no blanks around a value).
QString LongestText(const TFieldDomain& d)
{
    QString text(2 * d.Registers, Character(d.Max).at(0));
    text[1] = Character(d.Min).at(0);
    return text;
}

} // namespace

QStringList OutsideValues(const TFieldDomain& d)
{
    using K = TFieldDomain::EKind;
    if (d.Kind == K::Text)
        return { LongestText(d) + Character(d.Max), QStringLiteral("a") + Character(d.Min - 1),
            QStringLiteral("a") + Character(d.Max + 1) };
    if (d.Step != 1)
        return { QString::number((d.Min - 1) * d.Step), QString::number((d.Max + 1) * d.Step),
            QString::number(d.Min * d.Step + 1), QString::number(d.Min * d.Step) + QStringLiteral(".5") };
    // A list's value without an item is the meter's own as far as its register holds it: beyond
    // the register on each side (a list counted from 1 holds the meter's 0 as -1).
    if (d.Kind == K::List)
        return { QString::number(d.Listed ? -d.First - 1 : -1),
            QString::number(d.Listed ? d.HeldMax - d.First + 1 : d.Items) };
    if (d.Listed)
        return { QString::number(d.Min - 1), QString::number(d.Max + 1), QString::number(d.Values.first()) + ".5" };
    if (!d.Values.isEmpty()) {
        const auto [low, high] = std::minmax_element(d.Values.begin(), d.Values.end());
        return { QString::number(*low - 1), QString::number(*high + 1), QString::number(*low) + QStringLiteral(".5") };
    }
    if (d.Kind == K::Whole)
        return { QString::number(d.Min - 1), QString::number(d.Max + 1),
            QString::number(d.Min) + QStringLiteral(".5") };
    // One register unit beyond each end, in the units the user types.
    return { QString::number((static_cast<double>(d.Min) - 1) / d.Scale, 'g', 17),
        QString::number((static_cast<double>(d.Max) + 1) / d.Scale, 'g', 17) };
}

QStringList InsideValues(const TFieldDomain& d)
{
    using K = TFieldDomain::EKind;
    if (d.Kind == K::Text)
        return { QString(), LongestText(d) };
    if (d.Step != 1)
        return { QString::number(d.Min * d.Step), QString::number(d.Max * d.Step) };
    if (d.Kind == K::List)
        return { QStringLiteral("0"), QString::number(d.Items - 1) };
    if (!d.Values.isEmpty())
        return { QString::number(d.Values.first()), QString::number(d.Values.last()) };
    if (d.Kind == K::Whole)
        return { QString::number(d.Min), QString::number(d.Max) };
    return { QString::number(d.Min / d.Scale, 'g', 17), QString::number(d.Max / d.Scale, 'g', 17) };
}

void FillNetModuleSettings(TNetModuleSettings& n)
{
    n.MNet_AutoIP = false;
    n.MNet_IPAddr = "192.168.  1.  2";
    n.MNet_SubnetMask = "255.255.255.  0";
    n.MNet_Gateway = n.MNet_DNS1 = n.MNet_DNS2 = "192.168.  1.  1";
    n.MNet_ModbusPort = "502";
    n.MNet_WebPort = "80";
}

QString AddressWithFirstPart(const QString& part)
{
    return part + QStringLiteral(".168.  1.  2");
}

void SetAddressesByFirstPart(TBuilderCase& c, const std::map<QString, QString*>& addresses)
{
    for (const auto& [key, field] : addresses)
        c.Set[key] = [field = field](const QString& v) { *field = AddressWithFirstPart(v); };
    c.FileText = [addresses](const QString& key, const QString& value) {
        return addresses.count(key) ? AddressWithFirstPart(value) : value;
    };
}

void AddEntrySetters(std::map<QString, std::function<void(const QString&)>>& set, const QList<TKeyedDomain>& rows,
    const std::function<QString&(const QString& key)>& field)
{
    for (const TKeyedDomain& row : rows) {
        const qsizetype mark = row.Key.indexOf(QLatin1Char('#'));
        if (mark < 0)
            continue;
        const QString key = row.Key.left(mark);
        // The entry's parts in order, each at the high end of its domain (all of them low would be
        // the meter's empty entry, "00:00 00", which goes back as it came).
        QStringList names;
        QStringList parts;
        for (const TKeyedDomain& r : rows) {
            if (r.Key.startsWith(key + QLatin1Char('#'))) {
                names << r.Key.mid(mark + 1);
                parts << QString::number(r.Domain.Max);
            }
        }
        const qsizetype index = names.indexOf(row.Key.mid(mark + 1));
        set[row.Key] = [field, key, names, parts, index](const QString& value) {
            QStringList p = parts;
            p[index] = value;
            QString& text = field(key);
            if (names.contains(QLatin1String("Year")))
                text = p.join(QLatin1Char('/'));
            else if (names.contains(QLatin1String("Hour")))
                text = p[0] + QLatin1Char(':') + p[1] + QLatin1Char(' ') + p[2];
            else if (names.contains(QLatin1String("Month")))
                text = p[0] + QLatin1Char('-') + p[1] + QLatin1Char(' ') + p[2];
            else
                text = p.join(QLatin1Char(','));
        };
    }
}

namespace {

bool Tried(const TBuilderCase& c, const TKeyedDomain& f)
{
    const qsizetype mark = f.Key.indexOf(QLatin1Char('#'));
    return mark < 0 || c.TriedEntries.isEmpty() || c.TriedEntries.contains(f.Key.left(mark));
}

} // namespace

void CheckBuilder(TBuilderCase& c)
{
    SCOPED_TRACE(c.Name);
    // Every field the builder takes has a domain in the table and a row here, and the other way round.
    c.Reset();
    {
        SettingsField::TDomainProbe probe;
        ASSERT_EQ(c.Build(), QString());
        ASSERT_FALSE(c.Built->isEmpty());
        QSet<QString> seen;
        for (const TFieldDomain& d : probe.Seen)
            seen.insert(d.Caption);
        QSet<QString> table;
        for (const TKeyedDomain& f : c.Fields)
            table.insert(f.Domain.Caption);
        EXPECT_EQ(seen, table) << "a builder field without a domain, or a domain the builder does not take";
    }
    for (const TKeyedDomain& f : c.Fields) {
        if (!Tried(c, f))
            continue;
        SCOPED_TRACE(f.Key.toStdString());
        ASSERT_TRUE(c.Set.count(f.Key)) << "no way to set this field in the test";
        for (const QString& inside : InsideValues(f.Domain)) {
            c.Reset();
            c.Set.at(f.Key)(inside);
            EXPECT_EQ(c.Build(), QString()) << inside.toStdString();
        }
        for (const QString& outside : OutsideValues(f.Domain)) {
            c.Reset();
            c.Set.at(f.Key)(outside);
            const QString refusal = c.Build();
            EXPECT_TRUE(refusal.startsWith(f.Domain.Caption + QLatin1Char(':')))
                << outside.toStdString() << " -> " << refusal.toStdString();
            EXPECT_TRUE(c.Built->isEmpty()) << outside.toStdString();
        }
    }
}

void CheckFile(TBuilderCase& c)
{
    SCOPED_TRACE(c.Name);
    QTemporaryDir dir;
    for (const TKeyedDomain& f : c.Fields) {
        if (!Tried(c, f))
            continue;
        for (const QString& outside : OutsideValues(f.Domain)) {
            // A list index is an integer in a file: only the two ends apply.
            if (f.Domain.Kind == TFieldDomain::EKind::List && outside.contains(QLatin1Char('.')))
                continue;
            c.Reset();
            IniFile ini(dir.filePath(QStringLiteral("s.ini")));
            // An entry's part: the whole entry under its own key.
            const qsizetype mark = f.Key.indexOf(QLatin1Char('#'));
            const QString text = c.FileText ? c.FileText(f.Key, outside) : outside;
            QString named = f.Key + QLatin1Char('=') + text;
            if (mark < 0) {
                c.WriteFile(ini);
                // The program blanks control characters in what it writes, but a file edited by hand
                // may hold them: the value stands in the file as typed.
                const QString placeholder = QStringLiteral("typed-value-stands-here");
                ini.WriteString(c.FileSection, f.Key, placeholder);
                ini.SetText(ini.ToText().replace(f.Key + QLatin1Char('=') + placeholder, named));
            } else {
                c.Set.at(f.Key)(outside);
                c.WriteFile(ini);
                named = f.Key.left(mark) + QLatin1Char('=');
            }
            c.Reset();
            try {
                c.ReadFile(ini);
                ADD_FAILURE() << f.Key.toStdString() << "=" << text.toStdString() << " was taken";
            } catch (const ESettingsFieldError& e) {
                const QString message = QString::fromStdString(e.what());
                EXPECT_TRUE(message.contains(named)) << message.toStdString();
            }
            // Nothing of the file was taken: the settings still build as before.
            EXPECT_EQ(c.Build(), QString()) << f.Key.toStdString();
        }
    }
}

void AddBillingTimeSetters(std::map<QString, std::function<void(const QString&)>>& set, QString& field)
{
    const char* const parts[4] = { "Day", "Hour", "Minute", "Second" };
    for (int k = 0; k < 4; ++k)
        set[QStringLiteral("BalanceTime#") + QLatin1String(parts[k])] = [&field, k](const QString& v) {
            QStringList p { "31", "23", "59", "59" };
            p[k] = v;
            field = p[0] + QLatin1Char(' ') + p[1] + QLatin1Char(':') + p[2] + QLatin1Char(':') + p[3];
        };
}
