/*
 * Builds an absolute path afresh on each call, so a relative LOGRIFT_HOME is taken from the
 * current working folder.
 */
#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>

QString ProgramFolder()
{
    QString folder = qEnvironmentVariable("LOGRIFT_HOME");
    if (folder.isEmpty())
        folder = QCoreApplication::applicationDirPath();
    folder = QDir::fromNativeSeparators(QDir(folder).absolutePath());
    if (!folder.endsWith('/'))
        folder += '/';
    return folder;
}
