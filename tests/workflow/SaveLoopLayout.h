#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "board/BoardItem.h"
#include "board/BoardSession.h"
#include "settings/BoardSettings.h"
#include "storage/PosixFileSystem.h"
#include "time/Clock.h"
#include "workflow/BoardSessionCodec.h"
#include "workflow/SessionFileName.h"
#include "workflow/SettingsFileCodec.h"

namespace corvane::testing {

// Where the save loop (SaveLoop.cpp) keeps its files and what generation G looks like in each,
// shared by the loop and the test that checks its files.
class SaveLoopLayout {
  public:
    static constexpr Instant kSaveTime{std::chrono::seconds(1'765'894'500)};
    static constexpr std::string_view kTitle = "Kill test";
    // Sessions from one marker up to this many, so that the files differ in size and a kill
    // can land inside a long write.
    static constexpr std::int64_t kMaxMarkers = 400;

    explicit SaveLoopLayout(std::filesystem::path root) : root_(std::move(root)) {}

    std::filesystem::path settingsFile() const { return root_ / "settings.json"; }
    std::filesystem::path sessionFolder() const { return root_ / "sessions"; }
    std::filesystem::path recentIndexFile() const {
        return sessionFolder() / "recent-sessions.json";
    }
    std::filesystem::path sessionFile() const {
        return sessionFolder() / SessionFileName::forTitle(kTitle, kSaveTime);
    }

    static BoardSettings settingsOf(std::int64_t generation) {
        BoardSettings::Changes changes;
        changes.inkColor = generation;
        return BoardSettings().copyWith(changes);
    }

    static BoardSessionPtr sessionOf(std::int64_t generation) {
        ItemList items;
        const std::int64_t markers = 1 + generation % kMaxMarkers;
        for (std::int64_t i = 0; i < markers; ++i) {
            const double x = i == 0 ? static_cast<double>(generation) : static_cast<double>(i);
            items.push_back(std::make_shared<const NumberedMarkerItem>(
                "marker-" + std::to_string(i), kSaveTime, ToolKind::numberedMarker,
                ToolStyle::defaultStyle(), 1.0, BoardPoint(x, 20.0), i + 1, 12.0));
        }
        BoardSessionChanges changes;
        changes.items = makeItemList(std::move(items));
        return BoardSession::newBoard()->copyWith(changes);
    }

    // The generation a complete settings file holds; none for a file that does not read.
    static std::optional<std::int64_t> settingsGeneration(std::string_view bytes) {
        const auto decoded = SettingsFileCodec::decode(bytes);
        if (const auto* settings = std::get_if<BoardSettings>(&decoded)) {
            return settings->inkColor();
        }
        return std::nullopt;
    }

    // The generation a complete session holds; none when it is not what the loop writes.
    static std::optional<std::int64_t> sessionGeneration(const BoardSession& session) {
        const ItemList& items = session.items();
        if (items.empty()) {
            return std::nullopt;
        }
        const auto* first = dynamic_cast<const NumberedMarkerItem*>(items.front().get());
        if (first == nullptr) {
            return std::nullopt;
        }
        const auto generation = static_cast<std::int64_t>(first->center().x());
        if (static_cast<std::int64_t>(items.size()) != 1 + generation % kMaxMarkers) {
            return std::nullopt;  // a session cut short would show here
        }
        return generation;
    }

  private:
    std::filesystem::path root_;
};

}  // namespace corvane::testing
