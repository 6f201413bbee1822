// corvane-devtool render: loads a session file through the session store and exports it through
// the PNG export service, exactly as the application's export does.
//
// The tool fixes two things the application takes from its desktop: Qt runs on the offscreen
// platform unless QT_QPA_PLATFORM names another, and the default font is DejaVu Sans
// (fonts-dejavu-core) when it is installed, so that the PNGs it writes (the rendering goldens
// among them) are the same on every machine.

#include <array>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <QFont>
#include <QFontInfo>
#include <QGuiApplication>

#include "devtool/program/ArgumentParser.h"
#include "devtool/program/Commands.h"
#include "devtool/program/DevtoolClock.h"
#include "rendering/BoardPngExportService.h"
#include "workflow/FileBoardSessionStore.h"

namespace corvane::devtool {
namespace {

constexpr std::array<OptionDeclaration, 4> kRenderOptions{{
    {"--width"},
    {"--height"},
    {"--ratio"},
    {"--now"},
}};

// A decimal number read without regard to the locale; the whole text must be the number.
std::optional<double> parseReal(std::string_view text) {
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

// The Qt application text layout needs, set up once for the process.
class RenderApplication {
  public:
    RenderApplication() {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        application_ = std::make_unique<QGuiApplication>(argc_, argv_);
        const QFont font(QStringLiteral("DejaVu Sans"));
        if (QFontInfo(font).family() == QStringLiteral("DejaVu Sans")) {
            QGuiApplication::setFont(font);
        }
    }

  private:
    int argc_ = 1;
    char name_[16] = "corvane-devtool";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QGuiApplication> application_;
};

// The pixel count of one side as the export computes it, for the status line.
std::string pixelSide(double logical, double ratio) {
    return std::to_string(static_cast<long long>(std::round(logical * ratio)));
}

int runRender(CommandContext& context) {
    const auto usage = [&](std::string_view message) {
        return usageError(context, kRenderCommand, message);
    };
    auto parsedOrError = parseArguments(context.arguments, kRenderOptions);
    if (auto* message = std::get_if<std::string>(&parsedOrError)) {
        return usage(*message);
    }
    const auto& parsed = std::get<ParsedArguments>(parsedOrError);
    if (parsed.positionals().size() != 2) {
        return usage("render expects FILE and OUT");
    }
    const std::string& file = parsed.positionals()[0];
    const std::string& out = parsed.positionals()[1];

    double size[3] = {1280.0, 720.0, 1.0};
    const char* names[3] = {"--width", "--height", "--ratio"};
    for (int i = 0; i < 3; ++i) {
        if (const auto text = parsed.value(names[i])) {
            const auto value = parseReal(*text);
            if (!value) {
                return usage(std::string(names[i]) + " expects a number, got \"" + *text + "\"");
            }
            size[i] = *value;
        }
    }
    auto clockOrError = clockForNowOption(parsed.value("--now"));
    if (auto* message = std::get_if<std::string>(&clockOrError)) {
        return usage(*message);
    }
    const Clock& clock = std::get<Clock>(clockOrError);

    const RenderApplication application;
    const std::filesystem::path folder = std::filesystem::path(file).parent_path();
    const FileBoardSessionStore store(folder, folder / FileBoardSessionStore::kRecentIndexFileName,
                                      clock);
    const BoardSessionLoadResult loaded = store.load(file);
    if (loaded.failure()) {
        context.out << "failure " << boardSessionStoreFailureCodeName(loaded.failure()->code())
                    << " " << loaded.failure()->message() << "\n";
        return kReportedFailure;
    }

    const BoardExportConfig config(out, BoardExportFormat::png, size[0], size[1], size[2],
                                   BoardExportOverlayPolicy::annotationWithBoardBackground);
    const BoardExportResult result =
        BoardPngExportService(clock).exportCurrentBoard(*loaded.session(), config);
    if (!result.succeeded()) {
        context.out << "failure " << boardExportFailureCodeName(result.failure()->code()) << " "
                    << result.failure()->message() << "\n";
        return kReportedFailure;
    }
    context.out << "exported " << *result.path() << " " << pixelSide(size[0], size[2]) << "x"
                << pixelSide(size[1], size[2]) << "\n";
    return kSucceeded;
}

}  // namespace

const Command kRenderCommand{
    "render",
    "render FILE OUT [--width W] [--height H] [--ratio R] [--now YYYY-MM-DDTHH:MM:SS[.ffffff]]",
    runRender};

}  // namespace corvane::devtool
