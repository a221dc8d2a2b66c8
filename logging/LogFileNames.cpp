/*
 * Turns a configured log name and folder into values ready for use, and makes the folder when it
 * is missing. Names are cleaned in two steps: the stricter one may answer with nothing, and the
 * other then puts the default in its place.
 */
#include "LogFileNames.h"

#include "glbMain.h"

#include <QDir>
#include <QFileInfo>

QString CleanedLogFileName(const QString& name)
{
    const QString cleaned = CleanFileName(name);
    return cleaned.startsWith(QLatin1Char('.')) ? QString() : cleaned;
}

QString CleanLogFileName(const QString& name, const QString& defaultName)
{
    const QString cleaned = CleanedLogFileName(name);
    return cleaned.isEmpty() ? defaultName : cleaned;
}

QString CleanLogFolder(const QString& folder, const QString& programFolder)
{
    QString path = QDir::fromNativeSeparators(folder.trimmed());
    // The size test keeps a lone "/" whole, while "/logs//" becomes "/logs".
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    if (path.isEmpty())
        return programFolder + QStringLiteral("MonData");
    // Not the working directory of the moment: the program folder, where "MonData" lives too.
    if (!QDir::isAbsolutePath(path))
        return QDir::cleanPath(programFolder + path);
    return path;
}

bool MakeLogFolder(const QString& folder, QString& error)
{
    if (QFileInfo(folder).isDir() || QDir().mkpath(folder))
        return true;
    error = QStringLiteral("The log folder \"%1\" cannot be created.").arg(QDir::toNativeSeparators(folder));
    return false;
}
