/*
 * Joins two messengers inside one process by passing messages and answers through the executor
 * instead of calling the receiver directly. An endpoint's send() posts a job that looks up the
 * channel in the opposite side's registry and runs the handler; the answer returns through a
 * ReplyState, which posts a second job. LocalLink holds the lasting strong reference to Shared
 * while endpoints, queued jobs and replies hold weak ones, so destroying the link turns pending
 * work into no-ops.
 */
#include "toolkit/messaging/LocalLink.h"

#include <array>
#include <map>
#include <string>
#include <utility>

namespace toolkit {

struct LocalLink::Shared {
    explicit Shared(Executor& ex) : executor(&ex) {}

    using Registry = std::map<std::string, std::shared_ptr<const MessageHandler>, std::less<>>;

    Executor* executor;
    std::array<Registry, 2> registries;  // indexed by side
};

namespace {

// The values index Shared::registries: a message sent by the App (1) is looked up in
// registries[0], where the host's handlers are.
enum Side : std::size_t { kHost = 0, kApp = 1 };

// The once-only answer to one delivered message. Copies of the Reply share it; when the last
// copy goes without an answer, the sender hears "not implemented".
class ReplyState {
  public:
    ReplyState(std::weak_ptr<void> link, Executor& executor, Reply onReply)
        : link_(std::move(link)), executor_(&executor), onReply_(std::move(onReply)) {}
    ~ReplyState() { answer({}); }
    ReplyState(const ReplyState&) = delete;
    ReplyState& operator=(const ReplyState&) = delete;

    void answer(Bytes message) {
        if (answered_) {
            return;
        }
        // Set before the checks below, so the one answer is spent even when no reply was asked for
        // or the link is gone.
        answered_ = true;
        if (!onReply_ || link_.expired()) {
            return;
        }
        executor_->post(
            [link = link_, onReply = std::move(onReply_), message = std::move(message)]() mutable {
                // Tested again when the job runs, since the link may go while the answer is
                // queued.
                if (!link.expired()) {
                    onReply(std::move(message));
                }
            });
    }

  private:
    std::weak_ptr<void> link_;
    Executor* executor_;
    Reply onReply_;
    bool answered_ = false;
};

}  // namespace

class LocalLink::Endpoint final : public BinaryMessenger {
  public:
    Endpoint(std::weak_ptr<Shared> shared, Executor& executor, Side side)
        : shared_(std::move(shared)), executor_(&executor), side_(side) {}

    void send(std::string_view channel, Bytes message, Reply reply) override {
        const Side target = side_ == kHost ? kApp : kHost;
        // The job owns its channel name and weak pointer, because the caller's string_view and
        // this endpoint may both be gone when it runs.
        executor_->post([weak = shared_, target, channel = std::string(channel),
                         message = std::move(message), reply = std::move(reply)]() mutable {
            auto shared = weak.lock();
            if (!shared) {
                return;
            }
            auto state = std::make_shared<ReplyState>(weak, *shared->executor, std::move(reply));
            Reply answer = [state](Bytes bytes) { state->answer(std::move(bytes)); };
            // Leaves the closure in answer as the only owner, so a handler that drops its last
            // copy triggers "not implemented" right then instead of when this job ends.
            state.reset();
            auto& registry = shared->registries[target];
            const auto found = registry.find(channel);
            if (found == registry.end()) {
                answer({});
                return;
            }
            // Held by the job so that a handler replacing itself keeps running safely.
            const auto handler = found->second;
            (*handler)(std::move(message), std::move(answer));
        });
    }

    void setHandler(std::string_view channel, MessageHandler handler) override {
        auto shared = shared_.lock();
        if (!shared) {
            return;
        }
        auto& registry = shared->registries[side_];
        if (!handler) {
            if (const auto found = registry.find(channel); found != registry.end()) {
                registry.erase(found);
            }
            return;
        }
        // Stores a new pointer instead of assigning into the old function, so a job that is
        // running the old handler keeps its object intact.
        registry.insert_or_assign(std::string(channel),
                                  std::make_shared<const MessageHandler>(std::move(handler)));
    }

    Executor& executor() const override { return *executor_; }

  private:
    std::weak_ptr<Shared> shared_;
    Executor* executor_;
    Side side_;
};

// The class declares shared_ ahead of the endpoints, so it is ready when they take weak pointers
// to it.
LocalLink::LocalLink(Executor& executor)
    : shared_(std::make_shared<Shared>(executor)),
      host_(std::make_unique<Endpoint>(shared_, executor, kHost)),
      app_(std::make_unique<Endpoint>(shared_, executor, kApp)) {}

// Defined here because unique_ptr can destroy an Endpoint only where that type is complete.
LocalLink::~LocalLink() = default;

BinaryMessenger& LocalLink::host() {
    return *host_;
}

BinaryMessenger& LocalLink::app() {
    return *app_;
}

}  // namespace toolkit
