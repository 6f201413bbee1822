// The settings file as a whole: the store's own reading and writing, run as a program on real
// files.

#include <gtest/gtest.h>

#include <filesystem>

#include "devtool/DevtoolProcess.h"
#include "support/ScratchFolder.h"
#include "support/TestData.h"

namespace corvane {
namespace {

using testing::readText;
using testing::runDevtool;
using testing::ScratchFolder;
using testing::writeText;

// Runs the settings command as a program and compares what it prints with a reference copy of the
// default settings. The first output line is a status and the rest is a complete settings text,
// even when loading fails. Expected texts are the reference file, either as it is or with a few
// replacements for the values a test changes. Loading only reads: the tests also check that the
// settings file and its folder stay as they were.
std::string defaultFile() {
    return testing::readTestData("settings/default-settings.json");
}

// The default file with `from` replaced by `to` (each must occur exactly once).
std::string defaultFileWith(std::vector<std::pair<std::string, std::string>> edits) {
    // The edits are applied one after another to the same text, so a later `from` is looked up in
    // the result of the earlier ones.
    std::string text = defaultFile();
    for (const auto& [from, to] : edits) {
        const auto at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        // A second match would make it unclear which place is meant, so an edit must quote enough
        // text to be unique.
        EXPECT_EQ(text.find(from, at + 1), std::string::npos) << from;
        // The expectation above records a failure but does not stop, and replacing at npos would
        // throw. ASSERT is no option in a function that returns a value.
        if (at != std::string::npos) {
            text.replace(at, from.size(), to);
        }
    }
    return text;
}

TEST(SettingsCommandTest, DefaultsPrintsTheExactFileBytes) {
    const auto result = runDevtool({"settings", "defaults"}, {});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    // Guards the comparison below: an empty reference would match a program that prints no
    // settings at all.
    ASSERT_FALSE(defaultFile().empty());
    EXPECT_EQ(result.out, "defaults\n" + defaultFile());
    // The settings text ends without a newline, and this holds even if the reference file should
    // gain one.
    EXPECT_NE(result.out.back(), '\n');
}

// Both inputs give the same settings but differ in status: "defaultsUsed" when there is no file,
// "loaded" when there is one with nothing in it.
TEST(SettingsCommandTest, MissingAndEmptyObjectFilesGiveTheDefaults) {
    ScratchFolder folder;
    const auto missing = runDevtool({"settings", "load", folder / "settings.json"}, {});
    EXPECT_EQ(missing.exitStatus, 0) << missing.err;
    EXPECT_EQ(missing.out, "defaultsUsed\n" + defaultFile());
    // Loading a missing file must not create it.
    EXPECT_TRUE(folder.entries().empty());

    writeText(folder / "settings.json", "{}");
    const auto empty = runDevtool({"settings", "load", folder / "settings.json"}, {});
    EXPECT_EQ(empty.exitStatus, 0) << empty.err;
    EXPECT_EQ(empty.out, "loaded\n" + defaultFile());
}

TEST(SettingsCommandTest, AnOldHandEditedFileIsReadLenientlyAndKeepsItsUnknownEntries) {
    ScratchFolder folder;
    const auto file = folder / "settings.json";
    // Mixes entries to be converted, entries to be kept and entries that have no effect. Those
    // without an edit below, such as the laser time of 500 or the device "Mouse", must print as in
    // the default file.
    const std::string text = R"({
  "schema_version": 1,
  "plugin_state": {"panels": [1, 2, {"open": true}]},
  "background_mode": "2",
  "preferred_display_id": "",
  "default_tool": 1.9,
  "ink_color": "0xFF00FF00",
  "laser_trail_lifetime_ms": 500,
  "fading_ink_lifetime_ms": "10",
  "board_toggle_hotkey": "Ctrl+Shift+B",
  "temporary_annotate_hold_hotkey": {"key_code": 81, "requires_ctrl": "TRUE"},
  "undo_hotkey": "Cmd+Y",
  "clear_hotkey": {"key_code": null},
  "brush_preset_id": "marker",
  "pressure_curve": {"enabled": "true", "control_points": [0, "0.5", "x", 1]},
  "input_device_preference": "Mouse",
  "toolbar_layout": {"dock": "left", "width": 3},
  "zz_last": "kept"
})";
    writeText(file, text);

    const auto result = runDevtool({"settings", "load", file}, {});

    ASSERT_EQ(result.exitStatus, 0) << result.err;
    // Unknown entries move to the front, and the version becomes 2. Numbers in texts are
    // converted: "0xFF00FF00" is 4278255360, and 1.9 is cut to 1. "Cmd+Y" turns into key code 89
    // with a requires_meta entry. The unreadable control point "x" becomes 0.0 instead of being
    // dropped, and the brush preset also sets selected_preset_id.
    const std::string expected = defaultFileWith({
        {"{\n  \"schema_version\": 2,",
         "{\n  \"plugin_state\": {\n    \"panels\": [\n      1,\n      2,\n      {\n"
         "        \"open\": true\n      }\n    ]\n  },\n  \"zz_last\": \"kept\",\n"
         "  \"schema_version\": 2,"},
        {"\"background_mode\": 0", "\"background_mode\": 2"},
        {"\"default_tool\": 0", "\"default_tool\": 1"},
        {"\"ink_color\": 4294901760", "\"ink_color\": 4278255360"},
        {"\"fading_ink_lifetime_ms\": 3000.0", "\"fading_ink_lifetime_ms\": 10.0"},
        {"\"undo_hotkey\": {\n    \"key_code\": 90,\n    \"requires_ctrl\": true,\n"
         "    \"requires_shift\": false,\n    \"requires_alt\": false\n  }",
         "\"undo_hotkey\": {\n    \"key_code\": 89,\n    \"requires_ctrl\": false,\n"
         "    \"requires_shift\": false,\n    \"requires_alt\": false,\n"
         "    \"requires_meta\": true\n  }"},
        {"\"brush_preset_id\": \"pressure-pen\"", "\"brush_preset_id\": \"marker\""},
        {"\"selected_preset_id\": \"pressure-pen\"", "\"selected_preset_id\": \"marker\""},
        {"\"enabled\": false,\n    \"control_points\": [\n      0.0,\n      1.0\n    ]",
         "\"enabled\": true,\n    \"control_points\": [\n      0.0,\n      0.5,\n      0.0,\n"
         "      1.0\n    ]"},
        {"\"dock\": \"floating\"", "\"dock\": \"left\""},
    });
    EXPECT_EQ(result.out, "loaded\n" + expected);
    EXPECT_EQ(readText(file), text);  // loading never changes the file
}

// Text that is not a JSON object is invalidJson. A lone byte E9, which is not valid UTF-8, and a
// number too large for a double are readFailed. The input with 100000 nested arrays must end as an
// ordinary failure with status 1, not as a crash.
TEST(SettingsCommandTest, BrokenFilesFailWithTheDefaultsAndStayAsTheyWere) {
    const struct {
        std::string bytes;
        std::string status;  // the status line, or its start when the parser words it
        bool exact;
    } cases[] = {
        {"[]", "failure invalidJson Settings JSON root must be an object.", true},
        {"null", "failure invalidJson Settings JSON root must be an object.", true},
        {"\"settings\"", "failure invalidJson Settings JSON root must be an object.", true},
        {"", "failure invalidJson ", false},
        {"{\n  \"schema_version\": 2,\n  \"background_mo", "failure invalidJson ", false},
        {"{\"dock\": \"caf\xE9\"}", "failure readFailed ", false},
        {"{\"display_index\": 1e400}", "failure readFailed ", false},
        {"{\"x\": " + std::string(100000, '[') + std::string(100000, ']') + "}",
         "failure invalidJson ", false},
    };
    for (const auto& c : cases) {
        // Only the first 40 bytes go into the trace, since one input is over 200000 bytes long.
        SCOPED_TRACE(c.bytes.substr(0, 40));
        ScratchFolder folder;
        const auto file = folder / "settings.json";
        writeText(file, c.bytes);

        const auto result = runDevtool({"settings", "load", file}, {});

        EXPECT_EQ(result.exitStatus, 1) << result.err;
        const auto newline = result.out.find('\n');
        // Must stop the test: without a newline there is no status line to split off, and the
        // checks below would compare the wrong parts.
        ASSERT_NE(newline, std::string::npos);
        const std::string status = result.out.substr(0, newline);
        if (c.exact) {
            EXPECT_EQ(status, c.status);
        } else {
            EXPECT_TRUE(status.starts_with(c.status)) << status;
            // The status must be longer than its expected start, so that some explanation follows
            // the code.
            EXPECT_GT(status.size(), c.status.size()) << "no message";
        }
        // After the status line the defaults are printed in full, so a caller has usable settings
        // even after a failure.
        EXPECT_EQ(result.out.substr(newline + 1), defaultFile());
        EXPECT_EQ(readText(file), c.bytes);
        // No backup or temporary file may appear beside the broken one.
        EXPECT_EQ(folder.entries(), std::set<std::string>{"settings.json"});
    }
}

// "defaults" takes no argument and "load" takes exactly one file. "save" is not offered here, so
// it is refused like any unknown word, with the usage on stderr and nothing on stdout.
TEST(SettingsCommandTest, WrongCommandLinesAreUsageErrors) {
    for (const auto& arguments :
         std::vector<std::vector<std::string>>{{"settings"},
                                               {"settings", "load"},
                                               {"settings", "load", "a", "b"},
                                               {"settings", "defaults", "x"},
                                               {"settings", "save", "x"}}) {
        const auto result = runDevtool(arguments, {});
        EXPECT_EQ(result.exitStatus, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err.find("usage: corvane-devtool settings"), std::string::npos);
    }
}

}  // namespace
}  // namespace corvane
