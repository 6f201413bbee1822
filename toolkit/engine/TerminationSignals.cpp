/*
 * Receives blocked termination signals as readable data on a signalfd. The event loop's notifier
 * calls drain(), which passes each signal number to the callback as ordinary code, free of the
 * limits of a signal handler.
 */
#include "toolkit/engine/TerminationSignals.h"

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <utility>

namespace toolkit {
namespace {

sigset_t terminationSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    return set;
}

}  // namespace

void TerminationSignals::blockInThisProcess() {
    const sigset_t set = terminationSet();
    // A blocked signal stays pending instead of ending the process, which is what lets the
    // signalfd read it.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

TerminationSignals::TerminationSignals(std::function<void(int)> onSignal)
    : onSignal_(std::move(onSignal)) {
    const sigset_t set = terminationSet();
    // Non-blocking, so that the loop in drain() ends when no signal is left instead of stalling
    // the UI thread.
    fd_ = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    if (fd_ < 0) {
        return;
    }
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                     [this] { drain(); });
}

TerminationSignals::~TerminationSignals() {
    // The notifier must stop watching the descriptor before it is closed.
    notifier_.reset();
    if (fd_ >= 0) {
        close(fd_);
    }
}

void TerminationSignals::drain() {
    signalfd_siginfo info{};
    while (read(fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        onSignal_(static_cast<int>(info.ssi_signo));
    }
}

}  // namespace toolkit
