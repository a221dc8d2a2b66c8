#pragma once

#include <QString>

#include <optional>

// Another process that has a serial device open.
struct TPortHolder {
    qint64 Pid = 0;
    QString Name; // its command name ("minicom", "python3")
};

// The first process other than this one that holds the character device at Path open, found in the
// open files of the processes (/proc/<pid>/fd). A program that takes neither a lock file nor exclusive
// mode leaves no other trace: the device opens for us as well, and two programs then read each other's
// answers. A pseudo-terminal held by the process that also holds its master side is that process's
// offer (metersim --rtu keeps both open), not a use of it. Processes whose open files this user may not
// read (another user's, with /proc's usual rights) are not seen.
std::optional<TPortHolder> FindPortHolder(const QString& Path);
