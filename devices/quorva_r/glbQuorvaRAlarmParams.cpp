/*
 * Builds one ordered list of alarm parameter captions, in which the position of an entry is its
 * parameter number. Both lookups read that list, one adding the unit suffix, and answer an index
 * outside it with an empty text. Inserting or moving an entry renumbers what follows and breaks
 * the match with the index ranges used to scale alarm values.
 */
#include "glbQuorvaRAlarmParams.h"

#include <QStringList>

namespace QuorvaR {

namespace {

struct TParameter {
    QString Name;
    QString Unit; // the suffix after the name
};

QString Ordinal(int n)
{
    // 11 to 13 take "th" in spite of their last digit, so 12 gives "12th" while 22 gives "22nd".
    const int tens = n % 100;
    const char* suffix = (tens >= 11 && tens <= 13) ? "th"
        : n % 10 == 1                               ? "st"
        : n % 10 == 2                               ? "nd"
        : n % 10 == 3                               ? "rd"
                                                    : "th";
    return QString::number(n) + QLatin1String(suffix);
}

QList<TParameter> BuildParameters()
{
    QList<TParameter> list;
    const auto add = [&list](const QStringList& names, const char* unit) {
        for (const QString& name : names)
            list.append({ name, QLatin1String(unit) });
    };
    add({ "Frequency" }, " (Hz)");
    add({ "Volts AN", "Volts BN", "Volts CN", "Volts LN Average", "Volts AB", "Volts BC", "Volts CA",
            "Volts LL Average" },
        " (V)");
    add({ "I A", "I B", "I C", "I Average", "I N" }, " (A)");
    add({ "Watt A", "Watt B", "Watt C", "Watt Total" }, " (kW)");
    add({ "VAR A", "VAR B", "VAR C", "VAR Total" }, " (kvar)");
    add({ "VA A", "VA B", "VA C", "VA Total" }, " (kVA)");
    add({ "Pwr Factor A", "Pwr Factor B", "Pwr Factor C", "Pwr Factor Total" }, "");
    add({ "Unbalance V", "Unbalance I" }, " (%)");
    add({ "Load Type" }, " (Integer)");
    add({ "THD Volts AN/AB", "THD Volts BN/CA", "THD Volts CN/BC", "THD Volts Average" }, " (%)");
    add({ "THD I A", "THD I B", "THD I C", "THD I Average" }, " (%)");
    // Each voltage phase adds 34 entries: 30 harmonics, odd and even THD, crest factor and THFF.
    // The first phase starts at 41, so its crest factor is 73 and "21st Harmonic V B" is 75 + 19 =
    // 94.
    for (const char* phase : { "V A", "V B", "V C" }) {
        for (int h = 2; h <= 31; ++h)
            add({ Ordinal(h) + QStringLiteral(" Harmonic ") + QLatin1String(phase) }, " (%)");
        add({ QStringLiteral("Odd THD ") + QLatin1String(phase), QStringLiteral("Even THD ") + QLatin1String(phase) },
            " (%)");
        add({ QStringLiteral("Crest Factor ") + QLatin1String(phase), QStringLiteral("THFF ") + QLatin1String(phase) },
            "");
    }
    // A current phase adds 33 entries, ending with its K factor: 143 to 175, 176 to 208 and 209 to
    // 241.
    for (const char* phase : { "I A", "I B", "I C" }) {
        for (int h = 2; h <= 31; ++h)
            add({ Ordinal(h) + QStringLiteral(" Harmonic ") + QLatin1String(phase) }, " (%)");
        add({ QStringLiteral("Odd THD ") + QLatin1String(phase), QStringLiteral("Even THD ") + QLatin1String(phase) },
            " (%)");
        add({ QStringLiteral("K Factor ") + QLatin1String(phase) }, "");
    }
    add({ "Pred. Del. Watt Total", "Pred. Rec. Watt Total" }, " (kW)");
    add({ "Pred. Del. VAR Total", "Pred. Rec. VAR Total" }, " (kvar)");
    add({ "Pred. VA Total" }, " (kVA)");
    return list;
}

const QList<TParameter>& Parameters()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QList<TParameter> list = BuildParameters();
    return list;
}

} // namespace

QString AlarmParameterName(int index)
{
    return index >= 0 && index < Parameters().size() ? Parameters()[index].Name : QString();
}

QString AlarmParameterItem(int index)
{
    return index >= 0 && index < Parameters().size() ? Parameters()[index].Name + Parameters()[index].Unit : QString();
}

} // namespace QuorvaR
