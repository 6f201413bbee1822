#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

namespace toolkit {

// Turns SIGTERM and SIGINT into a callback on the UI thread (through a signalfd watched by the
// event loop), so termination takes the same exit path as any other exit request.
class TerminationSignals {
  public:
    // Must run before any other thread starts, so that every thread inherits the blocked mask
    // and the signals are only ever read from the signalfd.
    static void blockInThisProcess();

    explicit TerminationSignals(std::function<void(int signal)> onSignal);
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

  private:
    void drain();

    std::function<void(int)> onSignal_;
    int fd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace toolkit
