#include "TestUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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

QString ShippedTemplateFolder()
{
    // The source folder comes from the build, not from __FILE__: a compiler cache may make that relative.
    return QDir::cleanPath(QStringLiteral(LOGRIFT_TEST_SOURCE_DIR) + QStringLiteral("/resources/TMPL"));
}

bool CopyShippedTemplates(const QString& folder, const QStringList& patterns)
{
    const QDir shipped(ShippedTemplateFolder());
    const QStringList names = shipped.entryList(patterns, QDir::Files);
    if (names.isEmpty() || !QDir().mkpath(folder))
        return false;
    for (const QString& name : names)
        if (!QFile::copy(shipped.filePath(name), QDir(folder).filePath(name)))
            return false;
    return true;
}

bool WriteOneMeterIni(const QString& home, int port, const QByteArray& meterKeys)
{
    return WriteMetersIni(home, port, { { "Net", meterKeys, {} } });
}

bool WriteMetersIni(const QString& home, int port, const QList<TIniMeter>& meters)
{
    QFile f(home + QStringLiteral("Logrift.ini"));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray count = QByteArray::number(meters.size());
    QByteArray comm = "[Comm]\r\nComCount=" + count + "\r\n";
    QByteArray monitoring = "[Monitoring]\r\nMonCount=" + count + "\r\n";
    QByteArray serialPorts;
    for (int k = 0; k < meters.size(); ++k) {
        const QByteArray n = QByteArray::number(k);
        comm += "[Port_" + n + "]\r\nName=" + meters[k].Connection;
        if (meters[k].SerialPath.isEmpty()) {
            comm += "\r\nType=1\r\nHost=127.0.0.1\r\nPort=" + QByteArray::number(port) + "\r\nQueryInterval=20\r\n";
        } else {
            const QByteArray number = QByteArray::number(100 + k);
            comm += "\r\nType=0\r\nPortNum=" + number + "\r\nParity=None 1\r\nQueryInterval=20\r\n";
            serialPorts += "COM" + number + "=" + meters[k].SerialPath + "\r\n";
        }
        monitoring += "[Meter_" + n + "]\r\nPortID=" + meters[k].Connection + "\r\n" + meters[k].Keys;
    }
    QByteArray text = comm + monitoring;
    if (!serialPorts.isEmpty())
        text += "[SerialPorts]\r\n" + serialPorts;
    return f.write(text) == text.size() && f.flush();
}

QByteArray ReadFileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
