/*
 * Finds who else has a serial device open by walking Linux's /proc. The path is first turned into
 * a device number, then the descriptors of one process after another are compared with it until
 * one matches. For a pseudo-terminal the slave's index is worked out too, so that a process that
 * also holds the matching master is passed over. One descriptor for /proc serves the whole search:
 * the helpers open their files relative to it, so it must stay open until the name is read.
 */
#include "PortHolder.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// Unix98 pseudo-terminals: the master multiplexer and the slaves' majors.
constexpr unsigned PtmxMajor = 5;
constexpr unsigned PtmxMinor = 2;
constexpr unsigned PtySlaveFirstMajor = 136;
constexpr unsigned PtySlaveLastMajor = 143;

// The index of a pseudo-terminal slave ("/dev/pts/<index>"), or -1 for any other device.
long PtyIndex(dev_t device)
{
    const unsigned maj = major(device);
    if (maj < PtySlaveFirstMajor || maj > PtySlaveLastMajor)
        return -1;
    // Each major covers 256 slaves: major 137 with minor 3 gives (137 - 136) * 256 + 3 = 259.
    return static_cast<long>((maj - PtySlaveFirstMajor) * 256 + minor(device));
}

// The slave index a master descriptor serves ("tty-index:" in its fdinfo), or -1.
long MasterIndex(int procFd, const char* pid, const char* fd)
{
    char path[64];
    std::snprintf(path, sizeof path, "%s/fdinfo/%s", pid, fd);
    const int info = ::openat(procFd, path, O_RDONLY | O_CLOEXEC);
    if (info < 0)
        return -1;
    char text[512];
    // One byte is kept back for the terminator that strstr needs.
    const ssize_t n = ::read(info, text, sizeof text - 1);
    ::close(info);
    if (n <= 0)
        return -1;
    text[n] = '\0';
    const char* key = std::strstr(text, "tty-index:");
    return key ? std::strtol(key + std::strlen("tty-index:"), nullptr, 10) : -1;
}

QString CommandName(int procFd, const char* pid)
{
    char path[64];
    std::snprintf(path, sizeof path, "%s/comm", pid);
    const int comm = ::openat(procFd, path, O_RDONLY | O_CLOEXEC);
    if (comm < 0)
        return QStringLiteral("?");
    char text[64];
    const ssize_t n = ::read(comm, text, sizeof text);
    ::close(comm);
    return n > 0 ? QString::fromLocal8Bit(text, n).trimmed() : QStringLiteral("?");
}

bool IsNumber(const char* s)
{
    if (!*s)
        return false;
    for (; *s; ++s)
        if (*s < '0' || *s > '9')
            return false;
    return true;
}

// Whether process pid holds the device, not counting a pseudo-terminal it offers (holds the master of).
bool HoldsAsUser(int procFd, const char* pid, dev_t device, long ptyIndex)
{
    char path[64];
    std::snprintf(path, sizeof path, "%s/fd", pid);
    const int fdDir = ::openat(procFd, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fdDir < 0)
        return false; // gone meanwhile, or not ours to read
    // From here the stream owns fdDir, and closedir closes it; if this call fails, it has to be
    // closed by hand.
    DIR* fds = ::fdopendir(fdDir);
    if (!fds) {
        ::close(fdDir);
        return false;
    }
    // The loop can't stop at the first match: the master may be listed after the slave, and it
    // turns the answer round.
    bool holds = false;
    bool offers = false;
    while (const dirent* entry = ::readdir(fds)) {
        if (!IsNumber(entry->d_name))
            continue;
        struct stat st { };
        // Flag 0 follows the entry's link, so st describes the opened device and not the link.
        if (::fstatat(fdDir, entry->d_name, &st, 0) != 0 || !S_ISCHR(st.st_mode))
            continue;
        if (st.st_rdev == device)
            holds = true;
        else if (ptyIndex >= 0 && major(st.st_rdev) == PtmxMajor && minor(st.st_rdev) == PtmxMinor
            && MasterIndex(procFd, pid, entry->d_name) == ptyIndex)
            offers = true;
    }
    ::closedir(fds);
    return holds && !offers;
}

} // namespace

std::optional<TPortHolder> FindPortHolder(const QString& Path)
{
    struct stat target { };
    // stat follows links and the search compares device numbers, so a symbolic link to the port
    // finds the same holder.
    if (::stat(QFile::encodeName(Path).constData(), &target) != 0 || !S_ISCHR(target.st_mode))
        return std::nullopt;
    const long ptyIndex = PtyIndex(target.st_rdev);
    const int procFd = ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (procFd < 0)
        return std::nullopt;
    DIR* proc = ::fdopendir(procFd);
    if (!proc) {
        ::close(procFd);
        return std::nullopt;
    }
    char self[32];
    std::snprintf(self, sizeof self, "%ld", static_cast<long>(::getpid()));
    std::optional<TPortHolder> found;
    while (const dirent* entry = ::readdir(proc)) {
        if (!IsNumber(entry->d_name) || std::strcmp(entry->d_name, self) == 0)
            continue;
        if (HoldsAsUser(procFd, entry->d_name, target.st_rdev, ptyIndex)) {
            // The name is read before closedir, which also closes procFd.
            found = TPortHolder { std::strtoll(entry->d_name, nullptr, 10), CommandName(procFd, entry->d_name) };
            break;
        }
    }
    ::closedir(proc);
    return found;
}
