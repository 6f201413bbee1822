// Session files at scale: a board of 2 000 strokes of 200 samples each saved through the session
// store (encode, staged write with flush, index update) and loaded back (read, parse, decode),
// each next to its reference in the same run:
// - load against reading the same file and a full simdjson DOM parse of it (BM_ReadAndParse);
//   the load also reports its peak memory beyond what the process held before, over the file
//   size (peakOverFile);
// - save against a fixed-layout writer of the same bytes (std::to_chars digits into one buffer)
//   with the same staged write and flush (BM_FastWriterAndWrite).
// The codec alone is measured too, to tell the JSON work from the file work.

#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <array>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "board/BoardSession.h"
#include "json/JsonReader.h"
#include "storage/PosixFileSystem.h"
#include "storage/StagedFileWrite.h"
#include "support/ScratchFolder.h"
#include "time/IsoTime.h"
#include "time/LocalZone.h"
#include "workflow/BoardSessionCodec.h"
#include "workflow/FileBoardSessionStore.h"

namespace {

using namespace corvane;

// Builds one large board on first use and shares it among the benchmarks through session(). The
// file benchmarks each get their own scratch folder and do their setup, such as saving the file
// that a load will read, before the timed loop starts. The reference writer must first reproduce
// the encoder's output byte for byte, or its benchmark is skipped, so the save comparison is
// always between equal amounts of output. At the end each reference is registered just before the
// benchmark it is compared with, so the two run next to each other.
constexpr int kStrokes = 2000;
constexpr int kSamplesPerStroke = 200;

// 2025-03-01T13:05:09Z
const Instant kStart = instantFromEpochMicros(1'740'834'309'000'000);

// Gives 2000 * 200 = 400 000 samples with values that vary from sample to sample, so the number
// formatting and parsing has real digits to work on. The reference writer relies on this content:
// strokes only, plain identifiers that need no JSON escaping, and a tilt and azimuth on every
// sample.
BoardSessionPtr largeSession() {
    const auto style = ToolStyle::create({.argbColor = 0xFF2255AA,
                                          .thickness = 3.5,
                                          .opacity = 0.85,
                                          .brushPresetId = "pressure-pen"});
    ItemList items;
    items.reserve(kStrokes);
    for (int stroke = 0; stroke < kStrokes; ++stroke) {
        StrokeItem::SampleList samples;
        samples.reserve(kSamplesPerStroke);
        // Strokes begin one second apart, while the last sample of a stroke lies 199 * 8333 = 1
        // 658 267 microseconds after its begin, so neighbouring strokes overlap in time.
        const Instant begin = kStart + std::chrono::seconds(stroke);
        for (int i = 0; i < kSamplesPerStroke; ++i) {
            // Pressure runs from 0.2 to 0.2 + 199 * 0.003 = 0.797, so it stays within 0 to 1.
            // Raising kSamplesPerStroke above 267 would take it past 1.
            samples.emplace_back(1, 100.0 + i * 1.37, 200.0 + stroke * 0.25 + i * 0.61,
                                 begin + std::chrono::microseconds(i * 8333), 0.2 + i * 0.003, true,
                                 InputDeviceKind::pen, 12.5, -4.25, 1.0471975511965976);
        }
        items.push_back(std::make_shared<const StrokeItem>("stroke-" + std::to_string(stroke),
                                                           begin, ToolKind::pen, style, 1.0,
                                                           std::move(samples)));
    }
    BoardSessionChanges changes;
    changes.items = makeItemList(std::move(items));
    return BoardSession::newBoard()->copyWith(changes);
}

const BoardSessionPtr& session() {
    // A function-local static is built once, at the first call, and later calls only return the
    // reference. A benchmark that calls session() before its loop therefore keeps the building out
    // of its times.
    static const BoardSessionPtr value = largeSession();
    return value;
}

// The clock always answers kStart, so repeated runs hand the store the same time. The index lies
// in the same folder as the sessions and goes away with the scratch folder.
FileBoardSessionStore storeIn(const std::filesystem::path& folder) {
    return FileBoardSessionStore(folder, folder / "recent-sessions.json", [] { return kStart; });
}

void BM_SaveSession(benchmark::State& state) {
    const testing::ScratchFolder folder;
    const FileBoardSessionStore store = storeIn(folder.path());
    std::string file;
    for (auto _ : state) {
        const BoardSessionSaveResult result = store.save(*session(), "large board");
        if (result.status() != BoardSessionSaveStatus::saved) {
            // SkipWithError only marks the run as failed and does not leave the loop, so the
            // return has to follow it.
            state.SkipWithError(result.failure()->message().c_str());
            return;
        }
        file = result.file();
    }
    // The size is read after the loop so that it costs no measured time. Dividing by 1024 * 1024
    // turns 104 857 600 bytes into 100 MiB.
    state.counters["fileMiB"] =
        static_cast<double>(std::filesystem::file_size(file)) / (1024.0 * 1024.0);
    state.counters["samples"] = kStrokes * kSamplesPerStroke;
}

// The resident set of the process and its high-water mark, in bytes; the mark is reset first
// when asked, so that a peak is measured from here.
std::int64_t residentBytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(field)) {
            // The field is passed with its colon, and the number follows after blanks, which stoll
            // skips before stopping at the unit. The kernel counts in KiB: "VmRSS:   2048 kB"
            // gives 2048 * 1024 = 2 097 152 bytes.
            return std::stoll(line.substr(std::string_view(field).size())) * 1024;
        }
    }
    return 0;
}

void resetPeakResident() {
    // Writing 5 here makes the kernel set VmHWM back to the present resident size. The stream is a
    // temporary, so it is flushed and closed at the end of this statement and the reset is in
    // force before the caller goes on.
    std::ofstream("/proc/self/clear_refs") << "5";
}

std::filesystem::path savedFile(const std::filesystem::path& folder) {
    // This store is a temporary of its own. A caller's store can load the result because both work
    // on the same folder.
    const BoardSessionSaveResult saved = storeIn(folder).save(*session(), "large board");
    return saved.file();
}

void BM_ReadAndParse(benchmark::State& state) {
    const testing::ScratchFolder folder;
    const std::filesystem::path file = savedFile(folder.path());
    // The parser lives outside the loop so that its buffers are reused from one iteration to the
    // next. The parsed root points into them and is valid only until the next parse.
    simdjson::dom::parser parser;
    for (auto _ : state) {
        // The shift is done in std::size_t because 1 << 32 does not fit a 32-bit int.
        const RegularFileRead read =
            PosixFileSystem::instance().readRegularFile(file, std::size_t{1} << 32);
        simdjson::dom::element root;
        if (parser.parse(read.bytes).get(root) != simdjson::SUCCESS) {
            state.SkipWithError("the reference could not parse the file");
            return;
        }
        benchmark::DoNotOptimize(root);
    }
}

void BM_LoadSession(benchmark::State& state) {
    const testing::ScratchFolder folder;
    const FileBoardSessionStore store = storeIn(folder.path());
    const std::filesystem::path file = savedFile(folder.path());
    double peakOverFile = 0;
    for (auto _ : state) {
        // The order matters: note the resident size, reset the mark, load, then read the mark.
        // Without the reset the mark would still hold the highest value of earlier iterations or
        // benchmarks.
        const std::int64_t before = residentBytes("VmRSS:");
        resetPeakResident();
        const BoardSessionLoadResult result = store.load(file);
        const std::int64_t peak = residentBytes("VmHWM:") - before;
        // The status is tested first, so the session is only touched when there is one. The item
        // count catches a load that reports success but lost strokes.
        if (result.status() != BoardSessionLoadStatus::loaded ||
            result.session()->items().size() != kStrokes) {
            state.SkipWithError("the saved session did not load back");
            return;
        }
        // Keeps the worst iteration of the run. With 50 MiB held before, a mark of 350 MiB and a
        // file of 100 MiB, the value is (350 - 50) / 100 = 3.0.
        peakOverFile =
            std::max(peakOverFile, static_cast<double>(peak) /
                                       static_cast<double>(std::filesystem::file_size(file)));
        benchmark::DoNotOptimize(result.session().get());
    }
    state.counters["peakOverFile"] = peakOverFile;
}

// The reference writer: the session's fixed layout spelled out, digits by std::to_chars.
class FixedLayoutWriter {
  public:
    // Appends the whole document to one buffer, in exactly the key order and indentation of the
    // codec. A change to the codec's layout has to be repeated here, or BM_FastWriterAndWrite
    // skips itself. Strings go in unescaped.
    std::string write(const BoardSession& session) {
        // Clearing a string keeps its capacity in practice, so after the first call the appends no
        // longer need to grow the buffer.
        out_.clear();
        out_ += "{\n  \"schema_version\": 1,\n  \"background_mode\": \"";
        out_ += boardBackgroundModeName(session.backgroundMode());
        out_ += "\",\n  \"current_tool\": \"";
        out_ += toolKindName(session.currentTool());
        out_ += "\",\n  \"items\": [";
        // The separator goes before each item: a bare line break for the first, a comma and line
        // break from the second on. No trailing comma has to be removed at the end. The samples
        // below do the same.
        const char* itemSeparator = "\n";
        for (const BoardItemPtr& item : session.items()) {
            // Dereferenced without a test, so every item of the board must be a stroke.
            const StrokeItem& stroke = *item->asStroke();
            const ToolStyle& style = *stroke.style();
            out_ += itemSeparator;
            itemSeparator = ",\n";
            out_ += "    {\n      \"id\": \"";
            out_ += stroke.id();
            out_ += "\",\n      \"created_at\": \"";
            out_ += formatIsoTime(stroke.createdAt(), stroke.createdAtNotation(), zone_);
            out_ += "\",\n      \"tool\": \"";
            out_ += toolKindName(stroke.tool());
            out_ += "\",\n      \"style\": {\n        \"argb_color\": ";
            integer(style.argbColor());
            out_ += ",\n        \"thickness\": ";
            real(style.thickness());
            out_ += ",\n        \"opacity\": ";
            real(style.opacity());
            out_ += ",\n        \"brush_preset_id\": \"";
            out_ += style.brushPresetId().value_or("");
            out_ += "\",\n        \"brush_kind\": \"";
            out_ += brushKindName(style.brushKind());
            out_ += "\",\n        \"start_taper\": ";
            real(style.startTaper());
            out_ += ",\n        \"end_taper\": ";
            real(style.endTaper());
            out_ += ",\n        \"velocity_opacity\": ";
            real(style.velocityOpacity());
            out_ += ",\n        \"footprint_aspect_ratio\": ";
            real(style.footprintAspectRatio());
            out_ += ",\n        \"rotation_degrees\": ";
            real(style.rotationDegrees());
            out_ += ",\n        \"hardness\": ";
            real(style.hardness());
            out_ += ",\n        \"grain\": ";
            real(style.grain());
            out_ += "\n      },\n      \"opacity\": ";
            real(stroke.opacity());
            out_ += ",\n      \"type\": \"stroke\",\n      \"samples\": [";
            const char* sampleSeparator = "\n";
            for (const InkInputSample& sample : stroke.samples()) {
                out_ += sampleSeparator;
                sampleSeparator = ",\n";
                out_ += "        {\n          \"x\": ";
                real(sample.x());
                out_ += ",\n          \"y\": ";
                real(sample.y());
                out_ += ",\n          \"timestamp\": \"";
                out_ += formatIsoTime(sample.timestamp(), sample.timestampNotation(), zone_);
                out_ += "\",\n          \"pressure\": ";
                real(sample.pressure());
                out_ += ",\n          \"pressure_available\": ";
                out_ += sample.pressureAvailable() ? "true" : "false";
                out_ += ",\n          \"device_kind\": \"";
                out_ += inputDeviceKindName(sample.deviceKind());
                out_ += "\",\n          \"tilt_x\": ";
                // Tilt and azimuth are optional values read without a test. A sample lacking one
                // of them would be undefined behaviour here.
                real(*sample.tiltX());
                out_ += ",\n          \"tilt_y\": ";
                real(*sample.tiltY());
                out_ += ",\n          \"azimuth\": ";
                real(*sample.azimuth());
                out_ += "\n        }";
            }
            out_ += "\n      ]\n    }";
        }
        out_ += "\n  ]\n}";
        // Returns a copy, which leaves the buffer with the writer for the next call.
        return out_;
    }

  private:
    void integer(std::int64_t value) {
        // The longest 64-bit integer takes 20 characters with its sign, so 24 are enough. to_chars
        // writes no terminating null, which is why the end pointer sets the length.
        std::array<char, 24> digits{};
        out_.append(digits.data(),
                    std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr);
    }
    // Shortest digits, with ".0" on whole numbers, as the files have them for this board.
    void real(double value) {
        std::array<char, 32> digits{};
        char* end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
        out_.append(digits.data(), end);
        // to_chars writes 200.0 as "200", which becomes "200.0" here, while "3.5" already has its
        // point. An exponent form such as "1e+05" for 100000.0 is left as it is; the coordinates
        // of this board stay below 1000 and do not reach it.
        if (std::string_view(digits.data(), static_cast<std::size_t>(end - digits.data()))
                .find_first_of(".e") == std::string_view::npos) {
            out_ += ".0";
        }
    }

    std::string out_;
    // One zone serves all 402 000 timestamps of a document, one for each stroke and one for each
    // sample.
    LocalZone zone_;
};

void BM_FastWriterAndWrite(benchmark::State& state) {
    const testing::ScratchFolder folder;
    const std::filesystem::path file = folder.path() / "reference.corvane-board.json";
    FixedLayoutWriter writer;
    // An encode that yields no text also compares unequal and ends here. The check has a second
    // effect: the board is built and the writer's buffer grown before timing starts.
    if (writer.write(*session()) != BoardSessionCodec::encode(*session())) {
        state.SkipWithError("the reference writer does not give the session's bytes");
        return;
    }
    for (auto _ : state) {
        // The reference binds to the returned temporary and keeps it alive to the end of the
        // iteration.
        const std::string& text = writer.write(*session());
        if (!writeFileWithStaging(file, text).succeeded()) {
            state.SkipWithError("the reference could not write");
            return;
        }
    }
}

void BM_EncodeOnly(benchmark::State& state) {
    for (auto _ : state) {
        const std::string text = *BoardSessionCodec::encode(*session());
        benchmark::DoNotOptimize(text.data());
    }
}

void BM_DecodeOnly(benchmark::State& state) {
    std::string text = *BoardSessionCodec::encode(*session());
    // Makes room for the reader's padding behind the text once, before the loop, since reserve may
    // move the whole text. The capacity passed to decode tells it how much memory is really there.
    text.reserve(text.size() + JsonReader::kPadding);
    for (auto _ : state) {
        const BoardSessionDecodeResult result = BoardSessionCodec::decode(text, text.capacity());
        benchmark::DoNotOptimize(result.session().get());
    }
}

// Wall-clock time is used for the four benchmarks that touch files, because waiting for a flush or
// a read takes no CPU time and would otherwise go unseen. Five repetitions show the spread.
BENCHMARK(BM_FastWriterAndWrite)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_SaveSession)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_ReadAndParse)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_LoadSession)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
// The codec does no file work, so CPU time, the default, is the fitting measure here.
BENCHMARK(BM_EncodeOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeOnly)->Unit(benchmark::kMillisecond);

}  // namespace
