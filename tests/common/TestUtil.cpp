#include "TestUtil.h"

#include <QStringList>

QString HexBytes(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

QByteArray BytesFromHex(const QString& text)
{
    QString clean = text;
    clean.remove(' ').remove(',');
    return QByteArray::fromHex(clean.toLatin1());
}
