#pragma once

#include <QString>
#include <QStringList>

#include <memory>

// The list of running copies of the program: "Instance.ini" in the user's configuration folder,
// section "Instance", values "1" to "8", each holding the program folder of a running copy or the
// empty text when free. Up to eight copies run at once, each from its own folder.
//
// Every change rewrites the file whole, so each read-change-write is done under a lock file: two
// copies claiming at the same moment must not undo each other's value.
//
// A copy holds a lock on its place ("Instance.<n>.lock") from its claim until it ends; the system
// drops it however the copy ends, so a place whose lock is free belongs to no running copy (one
// killed, or crashed) and is freed by the next start check.
class TInstanceRegistry {
public:
    static constexpr int MaxInstances = 8;

    // folder: where "Instance.ini" lives; empty gives DefaultFolder().
    explicit TInstanceRegistry(const QString& folder = QString());
    // GenericConfigLocation + "/Strandmere/Logrift".
    static QString DefaultFolder();
    QString Folder() const { return Dir; }
    QString FileName() const;

    // The start check. Clears all eight values when no main window of the program is open, and the
    // values of copies that no longer run, then reads them into instancePaths (sized to eight). False
    // (the copy must end) when the list cannot be opened, when a value holds exeFolder (exact
    // comparison) or when none is free; refusal then tells why in words for the user.
    bool CheckStart(
        const QString& exeFolder, QStringList& instancePaths, bool mainWindowOpen, QString* refusal = nullptr) const;
    // Takes the first value that instancePaths shows as free, and its place's lock for as long as this
    // registry (or a copy of it) lives; nothing when none is free.
    void Claim(const QString& exeFolder, QStringList& instancePaths) const;
    // Gives back the first value that instancePaths shows holding exeFolder.
    void Release(const QString& exeFolder, QStringList& instancePaths) const;

    // The values as the file holds them now (missing ones empty).
    QStringList ReadValues() const;

private:
    bool Open() const; // creates the folder when missing
    bool WriteValue(int index, const QString& value) const;
    QString PlaceLockName(int index) const;
    // No running copy holds the place's lock.
    bool PlaceFree(int index) const;

    struct TPlaceLock;
    QString Dir;
    mutable std::shared_ptr<TPlaceLock> Place; // the place this copy claimed
};

// Stands in for "is a main window of the program open": every main window holds a shared lock on
// one file of the user's configuration folder; a free exclusive lock means none is open. The
// system drops the lock of a copy that ends in any way, so a crash leaves nothing behind.
class TMainWindowLock {
public:
    explicit TMainWindowLock(const QString& folder = QString()); // empty: TInstanceRegistry::DefaultFolder()
    ~TMainWindowLock();
    TMainWindowLock(const TMainWindowLock&) = delete;
    TMainWindowLock& operator=(const TMainWindowLock&) = delete;

    // Holds the lock while this object lives; false when it could not be taken.
    bool Acquire();
    bool Held() const { return Fd >= 0; }

    static bool AnyMainWindowOpen(const QString& folder = QString());
    static QString FileName(const QString& folder);

private:
    QString Dir;
    int Fd = -1;
};
