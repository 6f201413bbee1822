#include <fontconfig/fontconfig.h>

#include <QApplication>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

#include "environment/NativeInputFeatureFlag.h"
#include "environment/ProcessEnvironment.h"
#include "environment/RuntimeStoragePaths.h"
#include "host/keys/MacOSHotkeyService.h"
#include "host/linux/OverlayPanel.h"
#include "host/linux/QtNativeInkView.h"
#include "host/linux/QtScreenSource.h"
#include "host/linux/RecordingModule.h"
#include "host/linux/SessionPermissionProbe.h"
#include "host/linux/X11CompositingWatch.h"
#include "host/linux/X11Display.h"
#include "host/linux/X11OverlayWindowPort.h"
#include "host/linux/XInputConnection.h"
#include "host/linux/XInputKeyCapture.h"
#include "host/linux/XInputPointerCapture.h"
#include "host/recording/DeferredRecordingBackend.h"
#include "host/startup/AppDelegate.h"
#include "host/startup/BoardInstanceLock.h"
#include "host/startup/CommandLine.h"
#include "host/window/CompositingNotice.h"
#include "host/window/MainVellumWindow.h"
#include "host/window/UnavailableInput.h"
#include "toolkit/engine/AppLoader.h"
#include "toolkit/engine/Engine.h"
#include "toolkit/engine/TerminationSignals.h"

namespace {

// A line for the presenter on standard error.
void say(std::string_view line) {
    std::fprintf(stderr, "corvane-board: %.*s\n", static_cast<int>(line.size()), line.data());
}

int fail(const std::string& message) {
    say(message);
    return 1;
}

// Under Wayland the host runs through XWayland and sees no other application's input.
bool isWaylandSession(const corvane::ProcessEnvironment& environment) {
    return environment.equals("XDG_SESSION_TYPE", "wayland") ||
           !environment.value("WAYLAND_DISPLAY").value_or("").empty();
}

// Prints the usage or the version on standard output; 1 when it cannot be written.
int answer(const std::string& text) {
    return std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Asked for the usage or the version, the program answers and starts nothing: no display,
    // no lock, no window.
    switch (corvane::host::commandLineRequest({argv + (argc > 0 ? 1 : 0), argv + argc})) {
        case corvane::host::CommandLineRequest::usage:
            return answer(corvane::host::usageText());
        case corvane::host::CommandLineRequest::version:
            return answer(corvane::host::versionText());
        case corvane::host::CommandLineRequest::start:
            break;
    }
    toolkit::TerminationSignals::blockInThisProcess();
    // The font configuration takes a while to read and is needed only when the first text is
    // laid out: read meanwhile, while the App loads and the display is reached (after the
    // signals are blocked, so that this thread never takes them).
    std::jthread fonts([] { FcInit(); });
    const auto environment = corvane::ProcessEnvironment::capture();

    // Bind the App before touching the display, so a broken installation says so plainly.
    const auto loaded = toolkit::AppLoader::load(
        toolkit::AppLoader::libraryPathFor(toolkit::currentExecutablePath()));
    if (const auto* error = std::get_if<toolkit::AppLoadError>(&loaded)) {
        return fail(error->message);
    }

    // The overlay relies on X11 window properties and input shapes; under Wayland it runs
    // through XWayland.
    if (environment.value("QT_QPA_PLATFORM").value_or("").empty()) {
        const std::string display(environment.value("DISPLAY").value_or(""));
        if (display.empty()) {
            return fail("no X11 display: DISPLAY is not set");
        }
        if (!corvane::host::x11::serverAnswers(display)) {
            return fail("cannot connect to the X11 display \"" + display + "\"");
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
    const corvane::RuntimeStoragePaths storage(environment);
    if (const auto status = delegate.takeInstanceLock(
            corvane::host::instanceLockPath(storage.applicationSupportRoot()))) {
        return *status;
    }

    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    toolkit::Engine engine(std::move(arguments));
    corvane::host::OverlayPanel panel;
    corvane::host::X11OverlayWindowPort port(panel);
    corvane::host::QtScreenSource screens;
    corvane::host::SessionPermissionProbe permissions(isWaylandSession(environment));
    // Keys and pointers of the whole session come through a connection of the host's own.
    std::string inputError;
    const auto input = corvane::host::XInputConnection::open(inputError);
    std::unique_ptr<corvane::host::KeyCapture> keyCapture;
    std::unique_ptr<corvane::host::PointerCapture> pointerCapture;
    if (input) {
        keyCapture = std::make_unique<corvane::host::XInputKeyCapture>(
            *input, [&permissions] { return permissions.current().accessibilityGranted; });
        pointerCapture = std::make_unique<corvane::host::XInputPointerCapture>(*input);
    } else {
        std::fprintf(stderr, "corvane-board: global hotkeys and pen samples are off: %s\n",
                     inputError.c_str());
        keyCapture = std::make_unique<corvane::host::UnavailableKeyCapture>();
        pointerCapture = std::make_unique<corvane::host::UnavailablePointerCapture>();
    }
    corvane::host::MacOSHotkeyService hotkeys(*keyCapture);
    corvane::host::ContentViewInkParent inkParent(panel.contentView());
    corvane::host::DeferredRecordingBackend recording(
        [&engine, display = std::string(environment.value("DISPLAY").value_or("")),
         wayland = isWaylandSession(environment)] {
            auto module = corvane::host::loadRecordingModule(
                corvane::host::recordingModulePathFor(toolkit::currentExecutablePath()),
                engine.executor(), display, wayland);
            if (const auto* problem = std::get_if<std::string>(&module)) {
                std::fprintf(stderr, "corvane-board: %s\n", problem->c_str());
            }
            return module;
        });
    const auto window = corvane::host::MainVellumWindow::create({
        .port = &port,
        .screens = &screens,
        .permissions = &permissions,
        .hotkeys = &hotkeys,
        .pointers = pointerCapture.get(),
        .contentView = &inkParent,
        .recording = &recording,
        .executor = &engine.executor(),
        .nativeInputEnabled = corvane::NativeInputFeatureFlag::fromEnvironment(environment).enabled,
    });
    window->awake(engine.hostMessenger());
    // The board's clear pixels are translucent only through a compositing manager; without one
    // they show black, and nothing on the screen says why.
    corvane::host::CompositingNotice compositingNotice(say);
    const corvane::host::X11CompositingWatch compositing(
        [&compositingNotice](bool running) { compositingNotice.observe(running); });

    if (const auto error =
            engine.start(std::get<toolkit::LoadedApp>(loaded), panel.contentView())) {
        return fail(*error);
    }
    delegate.applicationDidFinishLaunching(engine.executor());
    return engine.run();
}
