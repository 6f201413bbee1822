#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "board/BoardSession.h"
#include "export/BoardExportConfig.h"
#include "export/BoardExportResult.h"
#include "rendering/CustomPainterBoardRenderer.h"
#include "storage/PosixFileSystem.h"
#include "time/Clock.h"

namespace corvane {

// Writes the board as a PNG file: the session painted off screen by the board renderer at the
// configuration's logical size, scaled by its pixel ratio, encoded and written through the staged
// write (the target's folder and its missing ancestors are created first). Whatever happens the
// answer is a result value; a failed export leaves no partial file and an existing target as it
// was. The board's background is painted as on screen; the session's visibility, any item being
// drawn and the laser trail play no part; fading ink follows the default 3-second lifetime.
//
// Text needs a QGuiApplication (see QtBoardCanvas); the export runs synchronously on the
// calling (UI) thread.
class BoardPngExportService {
  public:
    // Images beyond these are refused: QPainter's raster coordinates stop at 32767 pixels, and
    // the pixel count bounds the memory of one export (4 bytes per pixel: 512 MiB).
    static constexpr std::int64_t kMaxImageSide = 32767;
    static constexpr std::int64_t kMaxImagePixels = std::int64_t{1} << 27;

    explicit BoardPngExportService(Clock clock = systemClock(),
                                   FileSystem& fileSystem = PosixFileSystem::instance());

    BoardExportResult exportCurrentBoard(const BoardSession& session,
                                         const BoardExportConfig& config) const;

    // The PNG bytes of a configuration that validated, or the failure (`writeFailed`).
    std::variant<std::vector<std::uint8_t>, BoardExportFailure> renderPng(
        const BoardSession& session, const BoardExportConfig& config) const;

  private:
    CustomPainterBoardRenderer renderer_;
    Clock clock_;
    FileSystem* fileSystem_;
};

}  // namespace corvane
