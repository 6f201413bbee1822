#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <variant>
#include <vector>

#include "host/MainVellumWindow.h"
#include "toolkit/engine/AppLoader.h"
#include "toolkit/engine/Engine.h"
#include "toolkit/engine/TerminationSignals.h"

namespace {

int fail(const std::string& message) {
    std::fprintf(stderr, "corvane-board: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    toolkit::TerminationSignals::blockInThisProcess();

    // Bind the App before touching the display, so a broken installation says so plainly.
    const auto loaded = toolkit::AppLoader::load(
        toolkit::AppLoader::libraryPathFor(toolkit::currentExecutablePath()));
    if (const auto* error = std::get_if<toolkit::AppLoadError>(&loaded)) {
        return fail(error->message);
    }

    // The overlay relies on X11 window properties and input shapes; under Wayland it runs
    // through XWayland.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        if (std::getenv("DISPLAY") == nullptr) {
            return fail("no X11 display: DISPLAY is not set");
        }
        qputenv("QT_QPA_PLATFORM", "xcb");
    }

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvane Board"));
    QApplication::setQuitOnLastWindowClosed(false);

    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    toolkit::Engine engine(std::move(arguments));
    corvane::MainVellumWindow window;
    if (const auto error =
            engine.start(std::get<toolkit::LoadedApp>(loaded), window.contentView())) {
        return fail(*error);
    }
    return engine.run();
}
