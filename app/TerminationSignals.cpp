/*
 * Carries a termination signal out of the handler into the Qt event loop through SignalPipe. The
 * application object must exist before the call, since it becomes the notifier's parent.
 */
#include "TerminationSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace {

int SignalPipe[2] = { -1, -1 };

extern "C" void OnTerminationSignal(int signal)
{
    // Only what is safe in a signal handler: one write, errno kept for the code it interrupted.
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = write(SignalPipe[1], &number, 1);
    errno = saved;
}

} // namespace

void StopOnTerminationSignals(std::function<void(int signal)> stop)
{
    // A valid read end means an earlier call succeeded, and its stop stays in force. O_NONBLOCK
    // keeps the handler from hanging on a full pipe and lets the read loop below end.
    if (SignalPipe[0] >= 0 || pipe2(SignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::perror("termination signals");
        return;
    }
    auto* notifier = new QSocketNotifier(SignalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, stop = std::move(stop)] {
        unsigned char number = 0;
        int signal = 0;
        // Empties the pipe but keeps the first number: 15 followed by 2 gives 15.
        while (read(SignalPipe[0], &number, 1) == 1)
            signal = signal == 0 ? number : signal;
        if (signal == 0)
            return;
        // Once: a second signal during the stop changes nothing.
        notifier->setEnabled(false);
        std::fprintf(stderr, "Logrift: signal %d, stopping\n", signal);
        std::fflush(stderr);
        stop(signal);
    });
    struct sigaction action { };
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    // System calls interrupted by the handler are resumed where possible instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    for (const int signal : { SIGTERM, SIGINT, SIGHUP })
        sigaction(signal, &action, nullptr);
}
