/*
 * Checks the exporter that writes a runtime diagnostics document as JSON through the harness's
 * recorded file layer. Each test builds its own harness, may seed an old file or a failure for one
 * file operation, and then goes through write, which drains the executor before reading the
 * result. A refused document or a failed write still arrives as a value holding a status and a
 * reason, and that value can be turned into a log event.
 */
#include "app/runtime/diagnostics/RuntimeDiagnosticsJsonExporter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "diagnostics/LogLineEncoder.h"
#include "diagnostics/LogSinkHarness.h"

namespace corvane {
namespace {

using Status = RuntimeDiagnosticsExportStatus;
constexpr const char* kPath = "/home/p/logs/runtime-diagnostics.json";

struct ExporterHarness : testing::LogSinkHarness {
    // Base class members are built before this one, so files, worker and executor already exist
    // when the exporter takes them.
    RuntimeDiagnosticsJsonExporter exporter{files, worker, executor};

    // Makes the asynchronous export look synchronous: the result is ready only after the executor
    // has run its queue. A value is expected for failed exports too, so failure has to travel in
    // the status.
    RuntimeDiagnosticsExportResult write(const DiagnosticValue& document,
                                         const std::string& path = kPath) {
        const auto result = exporter.writeSnapshot(document, path);
        executor.runUntilIdle();
        EXPECT_TRUE(result.isReady() && result.peek()->hasValue());
        return result.peek()->value();
    }
};

TEST(RuntimeDiagnosticsJsonExporterTest, WritesTheDocumentWithTwoSpacesAndANewline) {
    ExporterHarness harness;
    // If the exporter appended instead of replacing, this text would stand in front of the JSON.
    harness.files->files[kPath] = "an earlier, longer snapshot that must not show through";
    const DiagnosticValue document = {{"schemaVersion", 1},
                                      {"list", DiagnosticValue::array()},
                                      {"map", {{"b", true}}},
                                      {"name", "caf\u00e9"}};

    EXPECT_EQ(harness.write(document),
              (RuntimeDiagnosticsExportResult{Status::written, kPath, {}}));
    // Keys keep the order in which they were given, the empty list stays on one line and the
    // accented letter is written as itself, not as an escape.
    EXPECT_EQ(harness.files->files.at(kPath),
              "{\n  \"schemaVersion\": 1,\n  \"list\": [],\n  \"map\": {\n    \"b\": true\n  },\n"
              "  \"name\": \"caf\u00e9\"\n}\n");
}

TEST(RuntimeDiagnosticsJsonExporterTest, RefusesADocumentWithASensitiveKeyAnywhere) {
    // The keys sit at the top level, one level down and inside an object within a list. The null
    // value shows that the key alone is enough.
    const DiagnosticValue documents[] = {
        {{"reasonCounts", {{"token", 1}}}},
        {{"nativeInput", {{"samples", 3}}}},
        {{"list", {{{"deep", {{"pressureHistory", DiagnosticValue::array()}}}}}}},
        {{"tilePixels", nullptr}},
    };
    for (const auto& document : documents) {
        ExporterHarness harness;
        EXPECT_EQ(harness.write(document),
                  (RuntimeDiagnosticsExportResult{Status::failed, kPath,
                                                  "sensitive_runtime_diagnostics_payload"}))
            << document.dump();
        // No recorded call means the refusal comes before any file work, so an existing snapshot
        // is left alone.
        EXPECT_TRUE(harness.files->calls.empty()) << document.dump();
    }
    // Values are not keys: a sensitive word as a value is fine.
    EXPECT_FALSE(RuntimeDiagnosticsJsonExporter::isSensitive({{"reason", "token"}}));
    EXPECT_FALSE(RuntimeDiagnosticsJsonExporter::isSensitive(
        {{"deviceKinds", DiagnosticValue::array({"pixels"})}}));
}

TEST(RuntimeDiagnosticsJsonExporterTest, AFailedWriteLeavesNoFileAndSaysWhy) {
    ExporterHarness harness;
    // With an old snapshot in place, the check below shows that a failed append leaves neither
    // partial text nor the old file.
    harness.files->files[kPath] = "{}\n";
    harness.files->failWhen("append", kPath, std::errc::no_space_on_device);

    const auto result = harness.write({{"schemaVersion", 1}});
    EXPECT_EQ(result.status, Status::failed);
    EXPECT_EQ(result.reason, "write " + std::string(kPath) + ": No space left on device");
    EXPECT_FALSE(harness.files->files.contains(kPath));

    const auto event = result.toDiagnosticEvent(harness.now);
    EXPECT_EQ(event.name(), "runtime_diagnostics.export");
    EXPECT_EQ(event.severity(), DiagnosticSeverity::warning);
    // The hint keeps just the last folder and the file name of the path.
    EXPECT_EQ(
        DiagnosticValue(event.properties()).dump(),
        R"({"status":"failed","pathHint":".../logs/runtime-diagnostics.json",)"
        R"("reason":"write /home/p/logs/runtime-diagnostics.json: No space left on device"})");
}

// A file name on this system need not be UTF-8; the event about it must still reach the log.
TEST(RuntimeDiagnosticsJsonExporterTest, TheEventOfAPathThatIsNotUtf8CanBeLogged) {
    const std::string path = "/home/p/l\xF6gs/d\xE9j\xE0.json";
    // The failed round adds a reason that quotes the path, so a second string with the odd bytes
    // has to be encoded.
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "failed" : "written");
        ExporterHarness harness;
        if (fails) {
            harness.files->failWhen("append", path, std::errc::no_space_on_device);
        }
        const auto event =
            harness.write({{"schemaVersion", 1}}, path).toDiagnosticEvent(harness.now);
        std::string line;
        ASSERT_NO_THROW(line = LogLineEncoder().encode(event, harness.now));
        // Each stray byte becomes U+FFFD, which is EF BF BD in UTF-8: F6, E9 and E0 give three
        // replacements, and the letters around them stay.
        EXPECT_THAT(line, ::testing::HasSubstr("\"pathHint\":\".../l\xEF\xBF\xBDgs/"
                                               "d\xEF\xBF\xBDj\xEF\xBF\xBD.json\""));
    }
}

TEST(RuntimeDiagnosticsJsonExporterTest, AFolderThatCannotBeMadeFailsTheWrite) {
    ExporterHarness harness;
    // This is the parent folder of kPath. The empty file map at the end shows that nothing is
    // written once making it has failed.
    harness.files->failWhen("createFolders", "/home/p/logs", std::errc::read_only_file_system);
    const auto result = harness.write({{"schemaVersion", 1}});
    EXPECT_EQ(result.status, Status::failed);
    EXPECT_THAT(*result.reason, ::testing::HasSubstr("Read-only file system"));
    EXPECT_TRUE(harness.files->files.empty());
}

}  // namespace
}  // namespace corvane
