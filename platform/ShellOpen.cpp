#include "ShellOpen.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeDatabase>
#include <QProcess>
#include <QtDebug>

namespace {

DesktopShellOpen& DesktopImplementation()
{
    static DesktopShellOpen shellOpen;
    return shellOpen;
}

// False when the desktop names no program for the file's type (xdg-mime answers nothing), for then
// the desktop's opener starts, finds nothing and tells nobody. When xdg-mime itself is missing,
// the opener is asked anyway and answers for itself.
bool DesktopHasProgramFor(const QString& fileName)
{
    const QString type = QMimeDatabase().mimeTypeForFile(fileName).name();
    QProcess query;
    query.start(QStringLiteral("xdg-mime"), { QStringLiteral("query"), QStringLiteral("default"), type });
    if (!query.waitForStarted(3000))
        return true;
    if (!query.waitForFinished(3000)) {
        query.kill();
        query.waitForFinished(1000);
        return true;
    }
    return query.exitCode() != 0 || !query.readAllStandardOutput().trimmed().isEmpty();
}

ShellOpen*& Installed()
{
    static ShellOpen* shellOpen = nullptr;
    return shellOpen;
}

} // namespace

bool ShellOpen::OpenUrl(const QUrl& url)
{
    if (!url.isValid())
        return false;
    return Current().DoOpenUrl(url);
}

bool ShellOpen::OpenFile(const QString& fileName)
{
    if (fileName.isEmpty())
        return false;
    return OpenUrl(QUrl::fromLocalFile(fileName));
}

ShellOpen& ShellOpen::Current()
{
    ShellOpen* installed = Installed();
    return installed ? *installed : DesktopImplementation();
}

ShellOpen* ShellOpen::Install(ShellOpen* shellOpen)
{
    ShellOpen* previous = Installed();
    Installed() = shellOpen;
    return previous;
}

bool DesktopShellOpen::DoOpenUrl(const QUrl& url)
{
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        qInfo() << "No desktop to open" << url.toString() << "with";
        return false;
    }
    if (url.isLocalFile()) {
        const QString fileName = url.toLocalFile();
        if (!QFileInfo::exists(fileName) || !DesktopHasProgramFor(fileName))
            return false;
    }
    // Goes to the desktop's opener with the URL as one argument: no shell reads it.
    return QDesktopServices::openUrl(url);
}

RecordedShellOpen::RecordedShellOpen()
    : Previous(Install(this))
{
}

RecordedShellOpen::~RecordedShellOpen()
{
    Install(Previous);
}

bool RecordedShellOpen::DoOpenUrl(const QUrl& url)
{
    Opened.append(url);
    return Result;
}
