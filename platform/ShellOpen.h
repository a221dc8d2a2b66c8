#pragma once

#include <QList>
#include <QString>
#include <QUrl>

// Opens a file or a link with the desktop's default application: the help file, web links and saved
// exports that the user is meant to see at once. Callers use the static functions; they go to the
// current implementation, which asks the desktop unless a test has installed a RecordedShellOpen.
class ShellOpen {
public:
    virtual ~ShellOpen() = default;

    // False when nothing could be opened; callers that only offer a convenience may ignore it.
    static bool OpenUrl(const QUrl& url);
    static bool OpenFile(const QString& fileName);

    static ShellOpen& Current();
    // Installs an implementation (nullptr: the desktop's) and returns the one it replaces.
    static ShellOpen* Install(ShellOpen* shellOpen);

protected:
    virtual bool DoOpenUrl(const QUrl& url) = 0;
};

// The desktop's default applications (QDesktopServices). On the offscreen platform there is no desktop
// to show anything on, so nothing is started there. A local file that does not exist, or whose type no
// program on the desktop opens, is not handed on and answers false, so that the caller can say so.
class DesktopShellOpen : public ShellOpen {
protected:
    bool DoOpenUrl(const QUrl& url) override;
};

// Records what would have been opened and opens nothing, for tests. While it exists it is the current
// implementation (the one before comes back when it goes).
class RecordedShellOpen : public ShellOpen {
public:
    RecordedShellOpen();
    ~RecordedShellOpen() override;
    RecordedShellOpen(const RecordedShellOpen&) = delete;
    RecordedShellOpen& operator=(const RecordedShellOpen&) = delete;

    QList<QUrl> Opened;
    bool Result = true; // what OpenUrl answers

protected:
    bool DoOpenUrl(const QUrl& url) override;

private:
    ShellOpen* Previous = nullptr;
};
