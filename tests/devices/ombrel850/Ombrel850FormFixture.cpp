/*
 * Expands the tests' short read notation into the comma-separated hexadecimal requests a form
 * queues or sends.
 */
#include "Ombrel850FormFixture.h"

QStringList Queued(const QString& notation)
{
    return SentTo(1, notation);
}

QStringList SentTo(int address, const QString& notation)
{
    QStringList out;
    for (const QString& token : notation.split(' ', Qt::SkipEmptyParts)) {
        // A token with commas is already a full request and keeps its case.
        if (token.contains(',')) {
            out += token;
            continue;
        }
        const QString start = token.section('/', 0, 0).toUpper();
        const QString count = token.section('/', 1, 1).toUpper();
        // At address 1, "083F/4A" becomes "01,03,08,3F,00,4A".
        out += QStringLiteral("%1,03,%2,%3,00,%4")
                   .arg(address, 2, 16, QLatin1Char('0'))
                   .arg(start.left(2), start.mid(2), count)
                   .toUpper();
    }
    return out;
}
