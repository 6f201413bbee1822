/*
 * Compares encoded log lines with their exact text. The encoder turns an event and the time it was
 * recorded into one JSON object, with fixed keys first and the properties last in their own order.
 * It shortens user folder paths in top-level text and throws for values that JSON cannot express.
 * Each line must stay free of raw line feeds, because log files separate their events with them.
 */
#include "diagnostics/LogLineEncoder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "diagnostics/DiagnosticErrors.h"

namespace corvane {
namespace {

using namespace std::chrono;

const Instant kMade{sys_days{2025y / March / 1} + 13h + 5min + 9s + 123456us};
// 123456 + 334 = 123790 microseconds, so the two times differ in the output and the final zero
// shows that all six digits are written.
const Instant kRecorded = kMade + 334us;

TEST(LogLineEncoderTest, WritesTheExactLineInKeyOrder) {
    const DiagnosticEvent start =
        DiagnosticEvent::info(DiagnosticCategory::appLifecycle, "app.start",
                              {{"storagePolicyVersion", 1}, {"logProfile", "release"}}, kMade);
    EXPECT_EQ(LogLineEncoder().encode(start, kRecorded),
              R"({"timestamp":"2025-03-01T13:05:09.123456Z","category":"appLifecycle",)"
              R"("name":"app.start","severity":"info","recordedAt":"2025-03-01T13:05:09.123790Z",)"
              R"("properties":{"storagePolicyVersion":1,"logProfile":"release"}})");
}

// Taking away 456 microseconds leaves exactly 123 milliseconds, which is written with three digits
// instead of six. An event without properties gets no "properties" key rather than an empty
// object.
TEST(LogLineEncoderTest, LeavesOutEmptyPropertiesAndKeepsPlainValuesAsTheyAre) {
    const DiagnosticEvent bare(DiagnosticCategory::settings, "settings.save_failed",
                               DiagnosticSeverity::error, kMade - 456us, {});
    EXPECT_EQ(LogLineEncoder().encode(bare, kMade - 456us),
              R"({"timestamp":"2025-03-01T13:05:09.123Z","category":"settings",)"
              R"("name":"settings.save_failed","severity":"error",)"
              R"("recordedAt":"2025-03-01T13:05:09.123Z"})");

    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so it survives only if integers
    // stay integers. The double 2.0 likewise keeps its fraction, and non-ASCII text is written as
    // plain UTF-8 instead of escapes.
    const DiagnosticEvent mixed(DiagnosticCategory::recording, "recording.drawing_latency",
                                DiagnosticSeverity::debug, kMade,
                                {{"whole", 2.0},
                                 {"big", 9007199254740993LL},
                                 {"none", nullptr},
                                 {"multi\nline", "a\tb\n\"c\""},
                                 {"list", {1, "two", false}},
                                 {"unicode", "caf\xC3\xA9 \xE2\x9C\x8F"}});
    const std::string line = LogLineEncoder().encode(mixed, kMade);
    EXPECT_THAT(
        line, ::testing::EndsWith(R"("properties":{"whole":2.0,"big":9007199254740993,"none":null,)"
                                  R"("multi\nline":"a\tb\n\"c\"","list":[1,"two",false],)"
                                  "\"unicode\":\"caf\xC3\xA9 \xE2\x9C\x8F\"}}"));
    // Line feeds in both a key and a value must come out escaped, or one event would be split over
    // two lines.
    EXPECT_EQ(line.find('\n'), std::string::npos);
}

// Only top-level string values are rewritten, at each occurrence. Keys and text inside lists or
// maps stay as they are, so an event that puts a path there writes it in full.
TEST(LogLineEncoderTest, RedactsHomeAndUserProfileInTopLevelTextOnly) {
    struct Case {
        const char* label;
        LogTextRedaction redaction;
        DiagnosticProperties properties;
        const char* written;
    };
    // The braces decide the JSON type: a list of pairs that start with text becomes a map, while a
    // list holding one string stays a list. Backslashes are doubled in the expected text because
    // JSON escapes them.
    const Case cases[] = {
        {"home in text",
         {"/Users/presenter", ""},
         {{"path", "/Users/presenter/Documents/a.png"}},
         R"({"path":"~/Documents/a.png"})"},
        {"every occurrence",
         {"/home/p", ""},
         {{"paths", "/home/p/a:/home/p/b"}},
         R"({"paths":"~/a:~/b"})"},
        {"inside a list or map unchanged",
         {"/Users/presenter", ""},
         {{"paths", {"/Users/presenter/a"}}, {"nested", {{"p", "/Users/presenter/b"}}}},
         R"({"paths":["/Users/presenter/a"],"nested":{"p":"/Users/presenter/b"}})"},
        {"key unchanged",
         {"/Users/presenter", ""},
         {{"/Users/presenter", 1}},
         R"({"/Users/presenter":1})"},
        {"user profile after home",
         {"/home/p", "C:\\Users\\p"},
         {{"a", "C:\\Users\\p\\x"}, {"b", "/home/p/y"}},
         R"({"a":"%USERPROFILE%\\x","b":"~/y"})"},
        {"unset variables change nothing", {}, {{"path", "/home/p"}}, R"({"path":"/home/p"})"},
    };
    for (const auto& c : cases) {
        const DiagnosticEvent event(DiagnosticCategory::settings, "n", DiagnosticSeverity::info,
                                    kMade, c.properties);
        const std::string line = LogLineEncoder(c.redaction).encode(event, kMade);
        EXPECT_THAT(line, ::testing::EndsWith(std::string("\"properties\":") + c.written + "}"))
            << c.label;
    }
    EXPECT_EQ(
        LogTextRedaction::fromEnvironment({{"HOME", "/h"}, {"USERPROFILE", ""}}).apply("/h/x"),
        "~/x");
}

// The check reaches into nested values, as the infinity inside a list inside a map shows, and also
// covers property keys and the event name. nlohmann's dump would write NaN and infinity as null,
// which would lose the value without notice.
TEST(LogLineEncoderTest, RefusesValuesThatJsonCannotHold) {
    // The bytes FF and FE do not occur in valid UTF-8.
    const std::string badText("\xFF\xFE", 2);
    const DiagnosticProperties cases[] = {
        {{"ratio", std::numeric_limits<double>::quiet_NaN()}},
        {{"deep", {{"x", {1.0, -std::numeric_limits<double>::infinity()}}}}},
        {{"text", badText}},
        {{badText, 1}},
    };
    for (const auto& properties : cases) {
        const DiagnosticEvent event(DiagnosticCategory::settings, "n", DiagnosticSeverity::info,
                                    kMade, properties);
        EXPECT_THROW(LogLineEncoder().encode(event, kMade), DiagnosticEncodingError);
    }
    const DiagnosticEvent badName(DiagnosticCategory::settings, badText, DiagnosticSeverity::info,
                                  kMade, {});
    EXPECT_THROW(LogLineEncoder().encode(badName, kMade), DiagnosticEncodingError);
}

}  // namespace
}  // namespace corvane
