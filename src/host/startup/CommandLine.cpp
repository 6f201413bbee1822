/*
 * Decides from the arguments alone whether to print a text or start the board, and builds the two
 * texts. Nothing here prints or exits: the caller acts on the request, and passes the arguments
 * without the program's name. The functions keep no state, so they can run before anything else is
 * set up.
 */
#include "host/startup/CommandLine.h"

namespace corvane::host {

// Scans from left to right and returns at the first match, so "--version -h" asks for the version.
// Arguments are compared whole: "--help=all" is no match and is passed over.
CommandLineRequest commandLineRequest(const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments) {
        // Tested before the options, so that "-- --help" starts the board.
        if (argument == "--") {
            break;
        }
        if (argument == "--help" || argument == "-h") {
            return CommandLineRequest::usage;
        }
        if (argument == "--version") {
            return CommandLineRequest::version;
        }
    }
    // Also reached with no arguments, or with unknown ones, which are not refused here.
    return CommandLineRequest::start;
}

std::string usageText() {
    // A raw string: line breaks and leading spaces are printed as they stand, so the columns are
    // aligned by hand with spaces. The text begins right after the opening parenthesis, to avoid
    // an empty first line, and ends with a line break of its own. A closing parenthesis directly
    // followed by a double quote would end it early.
    return R"(Usage: corvane-board [--corvane-log-profile=PROFILE]
       corvane-board --help | --version

Shows a transparent board over the desktop (X11) to draw on during a
presentation, driven by global hotkeys; the settings panel lists and changes
them. One board runs per user: a second start hands over to the running one
and exits.

Options:
  -h, --help      print this text and exit
  --version       print the version and exit
  --corvane-log-profile=PROFILE
                  how much the diagnostics log records: release (the default),
                  support or development

Environment:
  DISPLAY         the X11 display to show the board on
  QT_QPA_PLATFORM a Qt platform to use instead of X11 (for tests)
  WAYLAND_DISPLAY, XDG_SESSION_TYPE
                  tell a Wayland session, in which other applications' keys and
                  pointer do not reach the board
  HOME            settings, logs and the instance lock go under
                  ~/Library/Application Support/Corvane Board, sessions and
                  exports under ~/Documents/Corvane Board, recordings under
                  ~/Movies/Corvane Board Recordings
  XDG_DATA_HOME   takes the place of ~/Library/Application Support when HOME is
                  not set
  USERPROFILE     when set, takes the place of HOME for sessions and exports
  PULSE_SERVER    the sound server recordings take their sound from
  CORVANE_LOG_PROFILE=PROFILE
                  as --corvane-log-profile
  CORVANE_RUNTIME_DIAGNOSTICS_PATH=FILE
                  where the start-up snapshot is written (by default
                  runtime-diagnostics.json beside the log)
  CORVANE_RUNTIME_DIAGNOSTICS_STDOUT=1, CORVANE_LOG_STDOUT=1
                  also print the start-up snapshot on standard output
  CORVANE_NATIVE_INPUT=1
                  mouse and pen movements reach the board as samples (with a
                  pen's pressure)
  CORVANE_ENABLE_MACOS_NATIVE_INK=1
                  the host draws the ink in a layer of its own (needs a
                  compositing manager); CORVANE_DISABLE_MACOS_TEXTURE_INK=1
                  keeps it off
  CORVANE_KILN_INK=0
                  draw without the pen-dynamics library
  CORVANE_RUNTIME_FAULT_INJECTION=1, CORVANE_FAULT_*
                  the start-up snapshot says faults are injected (for tests)
)";
}

std::string versionText() {
    // Starting from a std::string makes each + join text; two plain character literals cannot be
    // added.
    return std::string("corvane-board ") + CORVANE_VERSION + "\n";
}

}  // namespace corvane::host
