#pragma once

#include <functional>

// A stop by the system (SIGTERM, as at a shutdown; SIGINT from a terminal; SIGHUP when the session
// ends) reaches the main thread as a call of `stop`, once: the handler only writes the signal's number
// into a pipe, which a socket notifier reads in the event loop. Installed once, after the main window.
void StopOnTerminationSignals(std::function<void(int signal)> stop);
