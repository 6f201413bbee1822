// The probe: a stand-in for the App library that lets whole-program tests drive the real host
// from outside. It reads one JSON request per line on the host's standard input, in order (a
// call waits for its answer before the next line is read), and prints one compact JSON line per
// answer or event on standard output. The end of input asks the host to exit. README.md in this
// folder lists the requests.

#include <unistd.h>

#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QWidget>
#include <cerrno>
#include <cstdio>
#include <deque>
#include <exception>
#include <map>
#include <string>
#include <utility>
#include <variant>

#include "support/ChannelJson.h"
#include "toolkit/async/Stream.h"
#include "toolkit/engine/AppEntry.h"
#include "toolkit/engine/ExitRequester.h"
#include "toolkit/messaging/EventChannel.h"
#include "toolkit/messaging/MethodChannel.h"

namespace corvane::probe {
namespace {

using testing::Json;
using testing::toJson;
using testing::toValue;

constexpr const char* kNativeChannel = "corvane_board/macos_native";
constexpr const char* kKeyEventsChannel = "corvane_board/macos_native/key_events";
// Ends with the slash because the name in a "listen" request is appended to it as it stands.
constexpr const char* kEventChannelPrefix = "corvane_board/macos_native/";

// The newline goes out in the same write as the text, and the flush is needed because standard
// output is block-buffered when it is a pipe: a test waiting for an answer would otherwise not see
// it yet.
void print(const Json& line) {
    const std::string text = line.dump() + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

// All three keys are present even without a message, which then reads as null, so a test can look
// them up without checking first.
Json errorJson(const toolkit::ChannelError& error) {
    return Json{{"code", error.code},
                {"message", error.message ? Json(*error.message) : Json(nullptr)},
                {"details", toJson(error.details)}};
}

// An exception_ptr can be inspected only by rethrowing it. It must not be null, since rethrowing a
// null one is undefined.
std::string describe(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& exception) {
        return exception.what();
    } catch (...) {
        return "unknown error";
    }
}

// Input passes through three stages: readInput cuts bytes into lines, pump takes lines off the
// queue, and handle turns one line into a request. A channel call sets busy_, which stops pump
// until the completion clears it and calls pump again. Requests that make no channel call leave
// busy_ alone, so the next line follows at once.
class Probe : public QObject {
  public:
    Probe(const toolkit::AppContext& context, QObject* parent)
        : QObject(parent),
          messenger_(context.messenger),
          exitRequester_(context.exitRequester),
          native_(*context.messenger, kNativeChannel),
          keyControl_(*context.messenger, kKeyEventsChannel),
          input_(STDIN_FILENO, QSocketNotifier::Read, this) {
        connect(&input_, &QSocketNotifier::activated, this, [this] { readInput(); });
    }

  private:
    // Takes at most one buffer per activation. A read may end in the middle of a line or hold
    // several, so bytes collect in pending_ and a line is queued once its newline has arrived.
    void readInput() {
        char buffer[4096];
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        // An interrupted read or one with nothing to give is not the end of input; the notifier
        // will fire again.
        if (count < 0 && (errno == EINTR || errno == EAGAIN)) {
            return;
        }
        if (count <= 0) {
            // A descriptor at its end stays readable, so a notifier left on would fire without
            // pause.
            input_.setEnabled(false);
            inputEnded_ = true;
        } else {
            pending_.append(buffer, static_cast<std::size_t>(count));
            for (auto end = pending_.find('\n'); end != std::string::npos;
                 end = pending_.find('\n')) {
                lines_.push_back(pending_.substr(0, end));
                pending_.erase(0, end + 1);
            }
        }
        pump();
    }

    // Called after each read and after each reply, so either one can restart the queue or, once
    // everything is answered, trigger the exit.
    void pump() {
        while (!busy_ && !lines_.empty()) {
            std::string line = std::move(lines_.front());
            lines_.pop_front();
            try {
                handle(line);
            } catch (const std::exception& error) {
                // A malformed tagged value ({"$bytes": ...}) in the request.
                print(Json{{"probeError", std::string(error.what()) + ": " + line}});
            }
        }
        // All conditions matter: input may end while a call is still open or lines are queued, and
        // those are finished first. The flag keeps the exit from being requested twice.
        if (!busy_ && lines_.empty() && inputEnded_ && !exitRequested_) {
            exitRequested_ = true;
            exitRequester_->requestExit();
        }
    }

    void handle(const std::string& line) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) {
            return;
        }
        // With exceptions turned off, a syntax error yields a discarded value. That is not an
        // object, so bad JSON and valid JSON of another type, such as [1], end in the same
        // message.
        const Json request = Json::parse(line, nullptr, false);
        if (!request.is_object()) {
            // The branches are tried in order and the first match wins: a line with both "call"
            // and "exit" makes the call and does not exit.
            print(Json{{"probeError", "not a JSON object: " + line}});
        } else if (request.contains("call") && request["call"].is_string()) {
            const auto args = request.find("args");
            call(native_, request["call"].get<std::string>(),
                 args != request.end() ? toValue(*args) : toolkit::Value());
        } else if (request.contains("listen") && request["listen"].is_string()) {
            listen(request["listen"].get<std::string>());
        } else if (request.contains("cancel") && request["cancel"].is_string()) {
            // Dropping a name that was never listened to erases nothing and prints nothing.
            streams_.erase(request["cancel"].get<std::string>());
        } else if (request.contains("keys")) {
            // The handler goes in before the request is sent, so that a key event following
            // straight after it finds a receiver.
            watchKeys();
            call(keyControl_, "listen", toolkit::Map{{"subscription", toValue(request["keys"])}});
        } else if (request.contains("cancelKeys")) {
            call(keyControl_, "cancel",
                 toolkit::Map{{"subscription", toValue(request["cancelKeys"])}});
        } else if (request.contains("exit") && request["exit"].is_number_integer()) {
            // What an App does when its start-up failed.
            exitRequested_ = true;
            // The flag set before this also stops pump from sending a second request, without this
            // exit code, when the input ends.
            exitRequester_->requestExit(request["exit"].get<int>());
        } else {
            print(Json{{"probeError", "unknown request: " + line}});
        }
    }

    void call(const toolkit::MethodChannel& channel, const std::string& method,
              const toolkit::Value& arguments) {
        // Set before the invoke: if the outcome came at once, setting it afterwards would undo the
        // completion's reset and pump would stay blocked.
        busy_ = true;
        // The completion may run after the window has taken the Probe with it. The QPointer is
        // then null, so the reply is still printed but no member is touched.
        QPointer<Probe> self(this);
        channel.invoke(method, arguments)
            .whenComplete([self, method](const toolkit::Outcome<toolkit::MethodResponse>& outcome) {
                Json line{{"reply", method}};
                // An outcome without a value means the call itself failed and gets the code
                // "probe"; a ChannelError is an answer and keeps its own code. What remains of the
                // response type is reported as not implemented.
                if (!outcome.hasValue()) {
                    line["error"] = Json{{"code", "probe"}, {"message", describe(outcome.error())}};
                } else if (const auto* value = std::get_if<toolkit::Value>(&outcome.value())) {
                    line["result"] = toJson(*value);
                } else if (const auto* error =
                               std::get_if<toolkit::ChannelError>(&outcome.value())) {
                    line["error"] = errorJson(*error);
                } else {
                    line["notImplemented"] = true;
                }
                print(line);
                if (self) {
                    self->busy_ = false;
                    self->pump();
                }
            });
    }

    // The handlers capture only the name, not the Probe. Storing the Subscription under that name
    // is what lets "cancel" find it later; listening again under the same name replaces the stored
    // one.
    void listen(const std::string& name) {
        const toolkit::EventChannel channel(*messenger_, kEventChannelPrefix + name);
        streams_[name] = channel.receiveBroadcastStream().listen(
            [name](const toolkit::Value& event) {
                print(Json{{"event", name}, {"value", toJson(event)}});
            },
            [name](std::exception_ptr error) {
                print(Json{{"event", name}, {"error", describe(error)}});
            },
            [name] {
                print(Json{{"event", name}, {"done", true}});
            });
    }

    // Key events arrive as raw messages on the key-event channel's name.
    void watchKeys() {
        // One handler serves every "keys" request. It stays installed after "cancelKeys", so a
        // later "keys" only has to send its call.
        if (watchingKeys_) {
            return;
        }
        watchingKeys_ = true;
        messenger_->setHandler(kKeyEventsChannel, [](toolkit::Bytes message, toolkit::Reply) {
            // Bytes that can't be decoded give a text under "keyError", while an error envelope
            // that decodes well gives an object with code, message and details there.
            const auto envelope = toolkit::decodeEnvelope(message);
            if (!envelope.ok()) {
                print(Json{{"keyError", envelope.error().text()}});
            } else if (const auto* value = std::get_if<toolkit::Value>(&envelope.value())) {
                print(Json{{"key", toJson(*value)}});
            } else {
                print(Json{
                    {"keyError", errorJson(std::get<toolkit::ChannelError>(envelope.value()))}});
            }
        });
    }

    toolkit::BinaryMessenger* messenger_;
    toolkit::ExitRequester* exitRequester_;
    toolkit::MethodChannel native_;
    toolkit::MethodChannel keyControl_;
    QSocketNotifier input_;
    // The start of a line whose newline has not been read yet.
    std::string pending_;
    std::deque<std::string> lines_;
    // Keyed by the short name from the request, without the channel prefix.
    std::map<std::string, toolkit::Subscription> streams_;
    bool busy_ = false;
    bool inputEnded_ = false;
    bool exitRequested_ = false;
    bool watchingKeys_ = false;
};

}  // namespace
}  // namespace corvane::probe

// C linkage and default visibility keep the symbol's plain name exported, so it can be looked up
// in a built library.
extern "C" __attribute__((visibility("default"))) int corvane_app_main(
    const toolkit::AppContext* context) {
    // The order counts: the pointer is tested before it is read, and the version before the fields
    // whose layout depends on it. The Probe constructor dereferences the messenger without a check
    // of its own, relying on this one.
    if (context == nullptr || context->version != toolkit::AppContext::currentVersion ||
        context->parentView == nullptr || context->messenger == nullptr ||
        context->exitRequester == nullptr) {
        return 1;
    }
    // Owned by the host's view, so it goes when the window does.
    new corvane::probe::Probe(*context, context->parentView);
    return 0;
}
