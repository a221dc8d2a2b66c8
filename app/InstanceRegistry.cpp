#include "InstanceRegistry.h"

#include "IniFile.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const QString Section = QStringLiteral("Instance");

QString ValueName(int index)
{
    return QString::number(index + 1);
}

QString FolderOrDefault(const QString& folder)
{
    return folder.isEmpty() ? TInstanceRegistry::DefaultFolder() : folder;
}

// Serialises the read-change-write of the list between copies.
class TListLock {
public:
    explicit TListLock(const QString& dir)
        : Lock(dir + QStringLiteral("/Instance.ini.lock"))
    {
        Lock.setStaleLockTime(10000);
        Locked = Lock.tryLock(5000);
    }
    bool Locked = false;

private:
    QLockFile Lock;
};

} // namespace

TInstanceRegistry::TInstanceRegistry(const QString& folder)
    : Dir(FolderOrDefault(folder))
{
}

QString TInstanceRegistry::DefaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Strandmere/Logrift");
}

QString TInstanceRegistry::FileName() const
{
    return Dir + QStringLiteral("/Instance.ini");
}

bool TInstanceRegistry::Open() const
{
    return QDir().mkpath(Dir) && QFileInfo(Dir).isWritable();
}

QStringList TInstanceRegistry::ReadValues() const
{
    IniFile ini(FileName());
    QStringList values;
    for (int i = 0; i < MaxInstances; ++i)
        values.append(ini.ReadString(Section, ValueName(i), QString()));
    return values;
}

bool TInstanceRegistry::WriteValue(int index, const QString& value) const
{
    TListLock lock(Dir);
    if (!lock.Locked)
        return false;
    IniFile ini(FileName());
    ini.WriteString(Section, ValueName(index), value);
    return ini.UpdateFile();
}

bool TInstanceRegistry::CheckStart(const QString& exeFolder, QStringList& instancePaths, bool mainWindowOpen) const
{
    instancePaths = QStringList(MaxInstances);
    if (!Open())
        return false;
    if (!mainWindowOpen) {
        // No copy runs: values left by copies that did not end cleanly are cleared.
        TListLock lock(Dir);
        if (!lock.Locked)
            return false;
        // Every write of the list holds the lock: a temporary file found now was left by a kill.
        IniFile::RemoveStaleTemporaryFiles(FileName());
        IniFile ini(FileName());
        for (int i = 0; i < MaxInstances; ++i)
            ini.WriteString(Section, ValueName(i), QString());
        if (!ini.UpdateFile())
            return false;
    }
    const QStringList values = ReadValues();
    bool anyFree = false;
    for (int i = 0; i < MaxInstances; ++i) {
        instancePaths[i] = values.at(i);
        if (values.at(i).isEmpty())
            anyFree = true;
        else if (values.at(i) == exeFolder)
            return false;
    }
    return anyFree;
}

void TInstanceRegistry::Claim(const QString& exeFolder, QStringList& instancePaths) const
{
    if (!Open())
        return;
    instancePaths.resize(MaxInstances);
    const qsizetype free = instancePaths.indexOf(QString());
    if (free < 0)
        return;
    instancePaths[free] = exeFolder;
    WriteValue(static_cast<int>(free), exeFolder);
}

void TInstanceRegistry::Release(const QString& exeFolder, QStringList& instancePaths) const
{
    if (!Open())
        return;
    const qsizetype own = instancePaths.indexOf(exeFolder);
    if (own < 0)
        return;
    instancePaths[own].clear();
    WriteValue(static_cast<int>(own), QString());
}

TMainWindowLock::TMainWindowLock(const QString& folder)
    : Dir(FolderOrDefault(folder))
{
}

TMainWindowLock::~TMainWindowLock()
{
    if (Fd >= 0)
        ::close(Fd); // drops the lock
}

QString TMainWindowLock::FileName(const QString& folder)
{
    return FolderOrDefault(folder) + QStringLiteral("/MainWindow.lock");
}

bool TMainWindowLock::Acquire()
{
    if (Fd >= 0)
        return true;
    if (!QDir().mkpath(Dir))
        return false;
    const QByteArray path = QFile::encodeName(FileName(Dir));
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // Blocks only while a start check holds the exclusive lock for a moment.
    if (::flock(fd, LOCK_SH) != 0) {
        ::close(fd);
        return false;
    }
    Fd = fd;
    return true;
}

bool TMainWindowLock::AnyMainWindowOpen(const QString& folder)
{
    const QByteArray path = QFile::encodeName(FileName(folder));
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false; // never created: no main window has run
    const bool open = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return open;
}
