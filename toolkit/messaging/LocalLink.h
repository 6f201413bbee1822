#pragma once

#include <memory>

#include "toolkit/async/Executor.h"
#include "toolkit/messaging/BinaryMessenger.h"

namespace toolkit {

// The in-process link between the host and the App: two messengers, each with its own handler
// registry, so both sides may handle the same channel name. A message sent on one side reaches
// the other side's handler in one posted job (the handler is looked up when the job runs) and
// its answer comes back in one more, so messages and answers arrive in the order they were sent.
// The executor must outlive the link; jobs still queued when the link goes do nothing.
class LocalLink {
  public:
    explicit LocalLink(Executor& executor);
    ~LocalLink();
    LocalLink(const LocalLink&) = delete;
    LocalLink& operator=(const LocalLink&) = delete;

    BinaryMessenger& host();
    BinaryMessenger& app();

  private:
    struct Shared;
    class Endpoint;

    std::shared_ptr<Shared> shared_;
    std::unique_ptr<Endpoint> host_;
    std::unique_ptr<Endpoint> app_;
};

}  // namespace toolkit
