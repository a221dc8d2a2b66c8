#include "TestUtil.h"

#include <QStringList>

#include <ctime>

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

double ProcessCpuSeconds()
{
    timespec t {};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}
