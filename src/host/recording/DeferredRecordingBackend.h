#pragma once

#include <functional>
#include <memory>
#include <string>
#include <variant>

#include "host/recording/RecordingSession.h"

namespace corvane::host {

// The machine's recording facilities, brought in the first time recording is asked about or
// started: what records (FFmpeg, the sound server's client) is heavy to load and most launches
// never record. A back-end that cannot be had answers, every time, that nothing can be
// recorded and why. UI thread only.
class DeferredRecordingBackend final : public RecordingBackend {
  public:
    using Loaded = std::variant<std::unique_ptr<RecordingBackend>, std::string>;
    // Gives the back-end, or why there is none; called at most once.
    using Loader = std::function<Loaded()>;

    explicit DeferredRecordingBackend(Loader loader) : loader_(std::move(loader)) {}

    RecordingSupport screenSupport() const override;
    RecordingSupport support() const override;
    std::shared_ptr<RecordingSession> createSession(const MacOSRecordingStartConfig& config,
                                                    const PixelRect& display,
                                                    RecordingHandlers handlers) override;

    bool loaded() const { return backend_ != nullptr; }

  private:
    // The back-end, loading it first; null when there is none.
    RecordingBackend* backend() const;
    RecordingSupport unavailable() const;

    mutable Loader loader_;
    mutable std::unique_ptr<RecordingBackend> backend_;
    mutable std::string failure_;
};

}  // namespace corvane::host
