/*
 * Decides whether another copy may start, and records the copies that run. CheckStart clears
 * leftover values and fills instancePaths; Claim, called after it, picks a place from that array,
 * locks it and writes the folder; Release blanks the value and lets the lock go. Two kinds of lock
 * work together: a short one around each rewrite of the list, and a long one per place that shows
 * its owner still runs. TMainWindowLock is separate: its static query supplies the mainWindowOpen
 * argument of CheckStart.
 */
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

// Turns the zero-based index into the one-based name: 0 gives "1", 7 gives "8". PlaceLockName uses
// it too, so a value and its lock file carry the same number.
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
        // A lock file older than ten seconds counts as left behind and may be taken over, so work
        // done under it must stay short. After five seconds of waiting, Locked stays false and the
        // caller must not write.
        Lock.setStaleLockTime(10000);
        Locked = Lock.tryLock(5000);
    }
    bool Locked = false;

private:
    QLockFile Lock;
};

// An exclusive lock on a file, held until the object goes.
class TFileLock {
public:
    explicit TFileLock(const QString& path)
    {
        // flock belongs to this one opening of the file, so a second opening conflicts even within
        // the same process. O_CLOEXEC keeps a started child program from inheriting the descriptor
        // and holding the lock on after this copy ends. A file that cannot be opened looks the
        // same as one locked elsewhere: Held() is false.
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            Fd = fd;
        else if (fd >= 0)
            ::close(fd);
    }
    ~TFileLock()
    {
        if (Fd >= 0)
            ::close(Fd);
    }
    // A copy would close the same descriptor a second time and drop the lock early.
    TFileLock(const TFileLock&) = delete;
    TFileLock& operator=(const TFileLock&) = delete;
    bool Held() const { return Fd >= 0; }

private:
    int Fd = -1;
};

} // namespace

struct TInstanceRegistry::TPlaceLock : TFileLock {
    using TFileLock::TFileLock;
};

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
    // mkpath also succeeds for a folder that exists. The folder is tested, not the list file,
    // because lock files have to be created in it as well.
    return QDir().mkpath(Dir) && QFileInfo(Dir).isWritable();
}

QStringList TInstanceRegistry::ReadValues() const
{
    IniFile ini(FileName());
    QStringList values;
    // Gives exactly MaxInstances entries whatever the file holds, so callers may index without a
    // check.
    for (int i = 0; i < MaxInstances; ++i)
        values.append(ini.ReadString(Section, ValueName(i), QString()));
    return values;
}

bool TInstanceRegistry::WriteValue(int index, const QString& value) const
{
    // The lock comes before the list is opened, so that the rewrite starts from what the last
    // writer left.
    TListLock lock(Dir);
    if (!lock.Locked)
        return false;
    IniFile ini(FileName());
    ini.WriteString(Section, ValueName(index), value);
    return ini.UpdateFile();
}

QString TInstanceRegistry::PlaceLockName(int index) const
{
    return Dir + QStringLiteral("/Instance.") + ValueName(index) + QStringLiteral(".lock");
}

bool TInstanceRegistry::PlaceFree(int index) const
{
    // The temporary lock lives only for this statement: the probe takes the lock and drops it
    // again at once.
    return TFileLock(PlaceLockName(index)).Held();
}

bool TInstanceRegistry::CheckStart(
    const QString& exeFolder, QStringList& instancePaths, bool mainWindowOpen, QString* refusal) const
{
    // Sized before anything can fail, so the caller has eight empty entries even after an early
    // refusal.
    instancePaths = QStringList(MaxInstances);
    const auto refuse = [&](const QString& why) {
        if (refusal)
            *refusal = why;
        return false;
    };
    const QString unavailable
        = QStringLiteral("Logrift cannot start: the list of running copies (%1) cannot be opened or written.")
              .arg(QDir::toNativeSeparators(FileName()));
    if (!Open())
        return refuse(unavailable);
    {
        TListLock lock(Dir);
        if (!lock.Locked)
            return refuse(unavailable);
        // Every write of the list holds the lock: a temporary file found now was left by a kill.
        if (!mainWindowOpen)
            IniFile::RemoveStaleTemporaryFiles(FileName());
        IniFile ini(FileName());
        bool changed = false;
        // Example: with a main window open, value "3" is cleared when it names a folder and
        // "Instance.3.lock" is free, while an empty value is not probed at all. With no main
        // window open, all eight are blanked without looking at the locks.
        for (int i = 0; i < MaxInstances; ++i) {
            // No copy runs at all, or none holds this place: what the value holds was left by a copy
            // that did not end cleanly.
            if (!mainWindowOpen || (!ini.ReadString(Section, ValueName(i), QString()).isEmpty() && PlaceFree(i))) {
                ini.WriteString(Section, ValueName(i), QString());
                changed = true;
            }
        }
        if (changed && !ini.UpdateFile())
            return refuse(unavailable);
    }
    const QStringList values = ReadValues();
    bool anyFree = false;
    // The loop looks for our own folder before the full list is reported, so with all eight places
    // taken, one of them ours, the user is told about the running copy. A match at index 2 leaves
    // entries 3 to 7 empty.
    for (int i = 0; i < MaxInstances; ++i) {
        instancePaths[i] = values.at(i);
        if (values.at(i).isEmpty())
            anyFree = true;
        else if (values.at(i) == exeFolder)
            return refuse(QStringLiteral("Logrift is already running from the folder %1. Use that window (it may be "
                                         "minimised), or close it first; to run two copies at once, start the "
                                         "second from a folder of its own.")
                              .arg(QDir::toNativeSeparators(exeFolder)));
    }
    if (!anyFree)
        return refuse(QStringLiteral("Logrift cannot start: %1 copies are running already, the most that may run "
                                     "at once. Close one of them first.")
                          .arg(MaxInstances));
    return true;
}

void TInstanceRegistry::Claim(const QString& exeFolder, QStringList& instancePaths) const
{
    if (!Open())
        return;
    // A shorter array is padded with empty entries, which count as free below.
    instancePaths.resize(MaxInstances);
    for (int free = 0; free < MaxInstances; ++free) {
        if (!instancePaths.at(free).isEmpty())
            continue;
        // A place another copy has taken since the check is passed over.
        auto place = std::make_shared<TPlaceLock>(PlaceLockName(free));
        if (!place->Held())
            continue;
        // The lock is held before the folder is written; the other way round, a start check in
        // between would find a value with a free lock and clear it.
        Place = std::move(place);
        instancePaths[free] = exeFolder;
        WriteValue(free, exeFolder);
        return;
    }
}

void TInstanceRegistry::Release(const QString& exeFolder, QStringList& instancePaths) const
{
    if (!Open())
        return;
    const qsizetype own = instancePaths.indexOf(exeFolder);
    if (own < 0)
        return;
    instancePaths[own].clear();
    // Blanked while the lock is still held: once the lock is gone another copy may claim this
    // place, and a late write would wipe its folder from the list.
    WriteValue(static_cast<int>(own), QString());
    Place.reset();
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
    // A repeated call keeps the first descriptor instead of opening another.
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
    // The exclusive lock fails while anyone holds the shared one, this process included. Any other
    // failure also counts as open, which keeps CheckStart from blanking the whole list.
    const bool open = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return open;
}
