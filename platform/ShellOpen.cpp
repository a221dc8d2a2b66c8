#include "ShellOpen.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QtDebug>

namespace {

DesktopShellOpen& DesktopImplementation()
{
    static DesktopShellOpen shellOpen;
    return shellOpen;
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
