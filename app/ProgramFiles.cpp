#include "ProgramFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {

bool SameContent(const QString& a, const QString& b)
{
    QFile fa(a);
    QFile fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly))
        return false;
    return fa.size() == fb.size() && fa.readAll() == fb.readAll();
}

} // namespace

QStringList InstallProgramFiles(const QString& programFolder)
{
    QStringList written;
    const QString root = QStringLiteral(":/program/");
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString relative = source.mid(root.size());
        const QString target = programFolder + relative;
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
            // The guide is ours, not the user's: an older one is replaced by this program's.
            if (!relative.startsWith(QLatin1String("TMPL/")) && !SameContent(source, target))
                QFile::remove(target);
            else
                continue;
        }
        if (!QDir().mkpath(QFileInfo(target).absolutePath()))
            continue;
        // Copy through a temporary name so a crash never leaves half a template behind.
        const QString temporary = target + QStringLiteral(".part");
        QFile::remove(temporary);
        if (!QFile::copy(source, temporary))
            continue;
        // Resource files come read-only; the user's copy is theirs to edit.
        QFile::setPermissions(temporary,
            QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup
                | QFile::ReadOther);
        if (QFile::rename(temporary, target))
            written.append(relative);
        else
            QFile::remove(temporary);
    }
    written.sort();
    return written;
}
