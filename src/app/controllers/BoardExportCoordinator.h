#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "board/BoardSession.h"
#include "export/BoardExportConfig.h"
#include "export/BoardExportResult.h"
#include "toolkit/async/Future.h"

namespace corvane {

// Exports the board as a PNG image to the target path the page shows. A second export while
// one runs is dropped, not queued. Each finished export leaves one status text ("Exported
// <path>" or "Export failed: <message>"), and every change of what the page shows is followed
// by `onChanged`. After `dispose` nothing changes and nothing is sent. UI thread only.
class BoardExportCoordinator {
  public:
    using ExportBoard =
        std::function<toolkit::Future<BoardExportResult>(BoardSessionPtr, BoardExportConfig)>;

    BoardExportCoordinator(ExportBoard exportBoard, std::function<void()> onChanged,
                           std::string targetPath);
    // Disposes.
    ~BoardExportCoordinator();
    BoardExportCoordinator(const BoardExportCoordinator&) = delete;
    BoardExportCoordinator& operator=(const BoardExportCoordinator&) = delete;

    // The status text, or none when dropped (busy or disposed). The size is in logical pixels;
    // the target path goes to the exporter untouched, which validates it.
    toolkit::Future<std::optional<std::string>> exportBoard(BoardSessionPtr session, double width,
                                                            double height, double pixelRatio);
    // Clears the status.
    void setTargetPath(std::string path);

    const std::string& targetPath() const;
    const std::optional<std::string>& status() const;
    bool exporting() const;

    void dispose();

  private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace corvane
