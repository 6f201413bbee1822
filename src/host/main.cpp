#include <QApplication>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "host/AppDelegate.h"
#include "host/BoardInstanceLock.h"
#include "host/HotkeyService.h"
#include "host/MainVellumWindow.h"
#include "host/linux/OverlayPanel.h"
#include "host/linux/QtNativeInkView.h"
#include "host/linux/QtScreenSource.h"
#include "host/linux/SessionPermissionProbe.h"
#include "host/linux/X11OverlayWindowPort.h"
#include "toolkit/engine/AppLoader.h"
#include "toolkit/engine/Engine.h"
#include "toolkit/engine/TerminationSignals.h"
#include "workflow/WhiteSpace.h"

namespace {

int fail(const std::string& message) {
    std::fprintf(stderr, "corvane-board: %s\n", message.c_str());
    return 1;
}

std::string_view environmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string_view(value) : std::string_view();
}

// The root of the application's support files: HOME/Library/Application Support, else
// XDG_DATA_HOME, else the current folder.
std::filesystem::path applicationSupportRoot() {
    if (const auto home = corvane::trimWhiteSpace(environmentValue("HOME")); !home.empty()) {
        return std::filesystem::path(home) / "Library" / "Application Support";
    }
    if (const auto data = corvane::trimWhiteSpace(environmentValue("XDG_DATA_HOME"));
        !data.empty()) {
        return std::filesystem::path(data);
    }
    std::error_code error;
    auto current = std::filesystem::current_path(error);
    return error ? std::filesystem::path(".") : current;
}

// Native pen samples are switched on by CORVANE_NATIVE_INPUT: "1", "true", "on" or "enabled"
// in any case.
bool nativeInputSwitchedOn() {
    std::string value(environmentValue("CORVANE_NATIVE_INPUT"));
    for (char& c : value) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return value == "1" || value == "true" || value == "on" || value == "enabled";
}

bool isWaylandSession() {
    return environmentValue("XDG_SESSION_TYPE") == "wayland" ||
           !environmentValue("WAYLAND_DISPLAY").empty();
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

    // Start-up order: the application, the lock, the window (its native window exists from
    // here on, so that a second host finds it), the channels, and only then the App.
    QApplication application(argc, argv);
    // Also the window class by which a second host finds this one.
    QApplication::setApplicationName(QStringLiteral("Corvane Board"));
    QApplication::setQuitOnLastWindowClosed(false);

    corvane::host::AppDelegate delegate;
    if (const auto status =
            delegate.takeInstanceLock(corvane::host::instanceLockPath(applicationSupportRoot()))) {
        return *status;
    }

    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    toolkit::Engine engine(std::move(arguments));
    corvane::host::OverlayPanel panel;
    corvane::host::X11OverlayWindowPort port(panel);
    corvane::host::QtScreenSource screens;
    corvane::host::SessionPermissionProbe permissions(isWaylandSession());
    corvane::host::IdleHotkeyService hotkeys;
    corvane::host::ContentViewInkParent inkParent(panel.contentView());
    const auto window = corvane::host::MainVellumWindow::create({
        .port = &port,
        .screens = &screens,
        .permissions = &permissions,
        .hotkeys = &hotkeys,
        .contentView = &inkParent,
        .executor = &engine.executor(),
        .nativeInputEnabled = nativeInputSwitchedOn(),
    });
    window->awake(engine.hostMessenger());

    if (const auto error =
            engine.start(std::get<toolkit::LoadedApp>(loaded), panel.contentView())) {
        return fail(*error);
    }
    delegate.applicationDidFinishLaunching(engine.executor());
    return engine.run();
}
