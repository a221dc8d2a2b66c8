#pragma once

// A full disk for tests: while a TFileSizeLimit lives, files may not grow beyond a size (a write across
// the limit is cut short, one at the limit fails), and the signal such a write would raise is ignored.
// Unlike permissions, the limit holds for root too.

#include <QtGlobal>

#include <signal.h>
#include <sys/resource.h>

class TFileSizeLimit {
public:
    explicit TFileSizeLimit(qint64 bytes)
    {
        getrlimit(RLIMIT_FSIZE, &Saved);
        struct sigaction ignore { };
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGXFSZ, &ignore, &SavedAction);
        const rlimit limit { static_cast<rlim_t>(bytes), Saved.rlim_max };
        Active = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~TFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &Saved);
        sigaction(SIGXFSZ, &SavedAction, nullptr);
    }
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;
    // The limit was set.
    bool Active = false;

private:
    rlimit Saved {};
    struct sigaction SavedAction { };
};
