// corvane-devtool ink engine | resolve | frame | tiles: the ink engine pipeline as the application
// builds it at start-up, over the pen-dynamics library found the way the application finds it,
// and the texture tile rasteriser over that pipeline.

#include <array>
#include <charconv>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <QByteArray>
#include <QCryptographicHash>

#include "devtool/program/ArgumentParser.h"
#include "devtool/program/Commands.h"
#include "ink/ApplicationInkEngine.h"
#include "ink/KilnInkDynamicLibraryResolver.h"
#include "ink/LoomTextureTileFrameEngine.h"
#include "ink/ProcessedStrokeFrameBuilder.h"
#include "json/JsonDocument.h"
#include "json/LenientJsonReader.h"
#include "storage/PosixFileSystem.h"
#include "workflow/BoardSessionCodec.h"

namespace corvane::devtool {
namespace {

constexpr const LenientJsonReader& read = kSessionFileReader;
using Json = nlohmann::ordered_json;

// 64 MiB, or 67,108,864 bytes; readStrokeFile passes it as the size limit of the read.
constexpr std::size_t kMaxStrokeFileBytes = 64u * 1024u * 1024u;
constexpr std::array<OptionDeclaration, 1> kResolveOptions{{{"--exe"}}};
// --seed keeps the declaration's defaults: it takes a value and may be given once. --pixel is also
// repeatable, so every use adds one more pixel.
constexpr std::array<OptionDeclaration, 2> kTilesOptions{{{"--seed"}, {"--pixel", true, true}}};

// The shortest text that reads back as the same double.
std::string number(double value) {
    // The shortest form of a double needs at most 24 characters, as in "-2.2250738585072014e-308",
    // so 32 are enough and "?" is only a fallback. No precision is passed, which is what makes
    // to_chars choose the shortest form: 0.1 prints as "0.1". The output does not depend on the
    // locale either.
    std::array<char, 32> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return error == std::errc() ? std::string(buffer.data(), end) : std::string("?");
}

std::string boundsText(const ProcessedStrokeBounds& bounds) {
    return number(bounds.left) + "," + number(bounds.top) + "," + number(bounds.right) + "," +
           number(bounds.bottom);
}

// The pipeline and what it reported while being built and used.
struct RecordingPipeline {
    // Declared before pipeline because members are built in this order: the list has to exist when
    // building the pipeline reports its first event.
    std::vector<InkEngineFallbackEvent> events;
    std::optional<InkEnginePipeline> pipeline;

    explicit RecordingPipeline(const Environment& environment) {
        // The callback keeps the address of this object, so the object must not be copied or moved
        // elsewhere while its pipeline is in use.
        pipeline.emplace(buildApplicationInkEnginePipeline(
            environment, [this](const InkEngineFallbackEvent& event) { events.push_back(event); }));
    }

    // dump() without an indent keeps each event on a single line, in the order in which the events
    // were reported.
    void printEvents(std::ostream& out) const {
        for (const InkEngineFallbackEvent& event : events) {
            out << Json(event.toDiagnosticProperties()).dump() << "\n";
        }
    }
};

// A stroke file: settings, colour, id and sequence of one stroke, with samples in the session
// file's form. Keys are read leniently with the defaults of the usage text; samples strictly.
struct StrokeFile {
    std::string strokeId = "stroke";
    std::int64_t sequence = 0;
    // Opaque black, 4278190080 in decimal. The value does not fit a signed 32-bit integer, hence
    // the wider type.
    std::int64_t argbColor = 0xFF000000;
    PressurePenSettings settings;
    std::vector<InkInputSample> samples;
};

// Starts from the defaults and overwrites only what the JSON object supplies, so a file may name
// just the settings it cares about.
PressurePenSettings readSettings(const Json& object) {
    PressurePenSettings settings;
    // Only the two radii get a default of this tool's own; the other fields keep those of
    // PressurePenSettings. The usage text lists all of them and has to be changed together with
    // these lines.
    settings.minRadius = 1.0;
    settings.maxRadius = 4.0;
    if (const auto kind = read.text(LenientJsonReader::member(object, "brush_kind"))) {
        settings.brushKind = brushKindFromName(*kind);
    }
    // Pairs each JSON key with the field it fills, so that one loop can read them all. A new
    // real-valued setting needs a row here and an entry in the usage text.
    const std::pair<const char*, double PressurePenSettings::*> reals[] = {
        {"min_radius", &PressurePenSettings::minRadius},
        {"max_radius", &PressurePenSettings::maxRadius},
        {"opacity", &PressurePenSettings::opacity},
        {"smoothing", &PressurePenSettings::smoothing},
        {"resample_spacing", &PressurePenSettings::resampleSpacing},
        {"pressure_min", &PressurePenSettings::pressureMin},
        {"pressure_max", &PressurePenSettings::pressureMax},
        {"pressure_gamma", &PressurePenSettings::pressureGamma},
        {"start_taper", &PressurePenSettings::startTaper},
        {"end_taper", &PressurePenSettings::endTaper},
        {"velocity_opacity", &PressurePenSettings::velocityOpacity},
        {"footprint_aspect_ratio", &PressurePenSettings::footprintAspectRatio},
        {"rotation_degrees", &PressurePenSettings::rotationDegrees},
        {"hardness", &PressurePenSettings::hardness},
        {"grain", &PressurePenSettings::grain},
    };
    for (const auto& [key, field] : reals) {
        // A key that yields no number leaves the field at its default instead of failing the file.
        if (const auto value = read.real(LenientJsonReader::member(object, key))) {
            settings.*field = *value;
        }
    }
    return settings;
}

// The stroke, or the status line of why it cannot be used.
std::variant<StrokeFile, std::string> readStrokeFile(const std::string& path) {
    // Each failure string built below is a complete status line without its line break; runFrame
    // and runTiles print it unchanged and exit with status 1.
    const RegularFileRead file =
        PosixFileSystem::instance().readRegularFile(path, kMaxStrokeFileBytes);
    // A missing file has its own word in the status line, so that a script can tell a wrong path
    // from a file that exists but cannot be read.
    if (file.status == RegularFileRead::Status::missing) {
        return "failure missing No stroke file at " + path;
    }
    if (file.status != RegularFileRead::Status::read) {
        return "failure unreadable " + file.message;
    }
    const auto parsed = JsonDocument::parse(file.bytes);
    // Valid JSON is not enough: a file holding only a list parses, but is refused here because the
    // keys below are looked up in an object.
    if (!parsed.document || !parsed.document->is_object()) {
        return "failure invalid The stroke file is not a JSON object: " + parsed.message;
    }
    const Json& document = *parsed.document;
    StrokeFile stroke;
    // Falls back to the id that StrokeFile starts with, "stroke".
    stroke.strokeId =
        read.text(LenientJsonReader::member(document, "stroke_id")).value_or(stroke.strokeId);
    stroke.sequence = read.integer(LenientJsonReader::member(document, "sequence")).value_or(0);
    // Repeats the default of StrokeFile::argbColor; change both together.
    stroke.argbColor =
        read.integer(LenientJsonReader::member(document, "argb_color")).value_or(0xFF000000);
    stroke.settings = readSettings(LenientJsonReader::member(document, "settings"));
    const Json& samples = LenientJsonReader::member(document, "samples");
    // The list is required, unlike the keys above. An empty list passes and gives a stroke without
    // samples.
    if (!samples.is_array()) {
        return std::string("failure invalid The stroke file has no \"samples\" list");
    }
    // The first unreadable sample ends the reading, because dropping it would silently change the
    // stroke. The index in the message counts from 0, so "Sample 2" is the third one.
    for (std::size_t i = 0; i < samples.size(); ++i) {
        auto sample = BoardSessionCodec::sampleFromJson(samples[i]);
        if (!sample) {
            return "failure invalid Sample " + std::to_string(i) + " is not readable";
        }
        stroke.samples.push_back(*sample);
    }
    return stroke;
}

int runEngine(CommandContext& context) {
    // The first argument is the verb itself, so a size of 1 means that nothing follows it.
    if (context.arguments.size() != 1) {
        return usageError(context, kInkCommand, "ink engine takes no arguments");
    }
    const RecordingPipeline recording(context.environment);
    const InkEngineAvailability availability = recording.pipeline->availability();
    const bool available = availability.state() == InkEngineAvailabilityState::available;
    context.out << inkEngineAvailabilityStateName(availability.state());
    // The message is optional and goes on the same line as the state, which keeps the status to
    // one line with the events after it.
    if (availability.message()) {
        context.out << " " << *availability.message();
    }
    context.out << "\n";
    recording.printEvents(context.out);
    // Any state other than available gives exit status 1, but only after the whole report has been
    // written.
    return available ? kSucceeded : kReportedFailure;
}

int runResolve(CommandContext& context) {
    // Drops the verb. runInk calls this only when the first argument is "resolve", so the list is
    // not empty and begin() + 1 is valid.
    const std::vector<std::string> options(context.arguments.begin() + 1, context.arguments.end());
    // parseOptions rather than parseArguments, so a path given without --exe is a usage error and
    // is not silently ignored.
    auto parsedOrError = parseOptions(options, kResolveOptions);
    if (auto* message = std::get_if<std::string>(&parsedOrError)) {
        return usageError(context, kInkCommand, *message);
    }
    const auto executable = std::get<ParsedArguments>(parsedOrError).value("--exe");
    KilnInkDynamicLibraryResolution resolution;
    // Resolving reports failure by throwing. The exception becomes a failure line on stdout with
    // exit status 1, which keeps it apart from a wrong command line, with its message on stderr
    // and status 2.
    try {
        resolution = executable ? KilnInkDynamicLibraryResolver::resolve(*executable)
                                : KilnInkDynamicLibraryResolver::resolveCurrent();
    } catch (const std::exception& error) {
        context.out << "failure " << error.what() << "\n";
        return kReportedFailure;
    }
    context.out << "resolved " << kilnInkDynamicLibrarySourceName(resolution.source) << " "
                << resolution.path << "\n";
    return kSucceeded;
}

int runFrame(CommandContext& context) {
    // An empty path is treated as a wrong command line and never reaches the file system.
    if (context.arguments.size() != 2 || context.arguments[1].empty()) {
        return usageError(context, kInkCommand, "ink frame takes exactly one STROKE.json");
    }
    auto strokeOrFailure = readStrokeFile(context.arguments[1]);
    if (auto* failure = std::get_if<std::string>(&strokeOrFailure)) {
        context.out << *failure << "\n";
        return kReportedFailure;
    }
    // Refers into strokeOrFailure, which therefore has to stay alive and unchanged for the rest of
    // the function.
    const StrokeFile& stroke = std::get<StrokeFile>(strokeOrFailure);
    const RecordingPipeline recording(context.environment);
    // All samples go in as one batch, so the frame covers the whole stroke at once and not its
    // growth sample by sample.
    const ProcessedStrokeFrame frame = recording.pipeline->processPressurePenFrame(
        InkInputBatch(stroke.samples), stroke.argbColor, stroke.sequence, stroke.settings,
        stroke.strokeId);

    context.out << "frame " << frame.strokeId() << " sequence=" << frame.sequence()
                << " commands=" << frame.commands().size();
    // The total belongs on the header line, ahead of the dabs themselves, so the commands are
    // walked twice: here to count and describe them, below to list their dabs. Two commands with 3
    // and 4 dabs give "dabs=7" followed by seven dab lines.
    std::size_t dabCount = 0;
    for (const ProcessedBrushCommand& command : frame.commands()) {
        dabCount += command.dabs().size();
        context.out << " kind=" << processedBrushCommandKindName(command.kind())
                    << " blendMode=" << processedBrushBlendModeName(command.blendMode())
                    << " strokeCap=" << processedStrokeCapName(command.strokeCap())
                    << " strokeJoin=" << processedStrokeJoinName(command.strokeJoin())
                    << " argbColor=" << command.argbColor()
                    << " opacity=" << number(command.opacity());
    }
    context.out << " dabs=" << dabCount << " dirtyBounds=" << boundsText(frame.dirtyBounds())
                << " ownership=" << processedStrokeFrameOwnershipName(frame.frameOwnership())
                << "\n";
    for (const ProcessedBrushCommand& command : frame.commands()) {
        for (const ProcessedInkDab& dab : command.dabs()) {
            context.out << "dab " << number(dab.x) << " " << number(dab.y) << " "
                        << number(dab.radius) << " " << number(dab.opacity) << " "
                        << number(dab.velocity) << " " << number(dab.rotation) << " "
                        << number(dab.aspectRatio) << " " << number(dab.hardness) << " "
                        << number(dab.grain) << "\n";
        }
    }
    recording.printEvents(context.out);
    return kSucceeded;
}

// Maps a brush to its textured tile kind, or to nothing when it has none; runTiles turns that into
// a failure line. Because of the default case, a new textured brush that is not added here is
// reported as not textured, with no compiler warning.
std::optional<TextureBrushTileKind> tileKindFor(BrushKind kind) {
    switch (kind) {
        case BrushKind::pencil:
            return TextureBrushTileKind::pencil;
        case BrushKind::inkBrush:
            return TextureBrushTileKind::inkBrush;
        case BrushKind::dryBrush:
            return TextureBrushTileKind::dryBrush;
        default:
            return std::nullopt;
    }
}

// "X,Y" in whole pixels.
std::optional<std::pair<std::int64_t, std::int64_t>> parsePixel(std::string_view text) {
    // 2^52 lies far inside the 64-bit range, so subtracting a tile origin of similar size in
    // pixelOf cannot overflow.
    constexpr long long kLimit = 1LL << 52;
    const std::size_t comma = text.find(',');
    if (comma == std::string_view::npos) {
        return std::nullopt;
    }
    // Splits at the first comma, and each side must be a whole number by itself. "12,-3" gives 12
    // and -3; "1,2,3" fails because "2,3" is left for y, and "1, 2" fails because parseInteger
    // does not skip spaces.
    const auto x = parseInteger(text.substr(0, comma), -kLimit, kLimit);
    const auto y = parseInteger(text.substr(comma + 1), -kLimit, kLimit);
    if (!x || !y) {
        return std::nullopt;
    }
    return std::pair<std::int64_t, std::int64_t>{*x, *y};
}

std::string sha256(std::span<const std::uint8_t> bytes) {
    // The view hands the bytes to the hash without copying them. The 32-byte digest becomes 64
    // lowercase hexadecimal digits.
    const QByteArray digest =
        QCryptographicHash::hash(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())),
                                 QCryptographicHash::Sha256);
    return digest.toHex().toStdString();
}

// The pixel's bytes in the frame; transparent outside every tile.
std::array<int, 4> pixelOf(const InkTileFrame& frame, std::int64_t x, std::int64_t y) {
    for (const ProcessedInkTile& tile : frame.tiles()) {
        const std::int64_t dx = x - tile.originX();
        const std::int64_t dy = y - tile.originY();
        // The far edges are exclusive: a tile with origin 256 and width 256 covers x from 256 to
        // 511, so neighbouring tiles do not both claim 512.
        if (dx >= 0 && dx < tile.width() && dy >= 0 && dy < tile.height()) {
            // Rows are strideBytes apart and a pixel takes 4 bytes. With a stride of 1024, dx = 3
            // and dy = 2 give 2 * 1024 + 3 * 4 = 2060.
            const auto offset = static_cast<std::size_t>(dy * tile.strideBytes() + dx * 4);
            const auto bytes = tile.pixelView();
            // The channels are returned as int so that the stream prints them as numbers, not as
            // characters.
            return {bytes[offset], bytes[offset + 1], bytes[offset + 2], bytes[offset + 3]};
        }
    }
    return {0, 0, 0, 0};
}

int runTiles(CommandContext& context) {
    const auto usage = [&](std::string_view message) {
        return usageError(context, kInkCommand, message);
    };
    const std::vector<std::string> options(context.arguments.begin() + 1, context.arguments.end());
    // parseArguments, because the stroke file is a positional; it may stand before, between or
    // after the options.
    auto parsedOrError = parseArguments(options, kTilesOptions);
    if (auto* message = std::get_if<std::string>(&parsedOrError)) {
        return usage(*message);
    }
    const auto& parsed = std::get<ParsedArguments>(parsedOrError);
    if (parsed.positionals().size() != 1 || parsed.positionals()[0].empty()) {
        return usage("ink tiles takes exactly one STROKE.json");
    }
    // The seed used when --seed is not given. The option accepts the full signed 64-bit range.
    std::int64_t seed = 0;
    if (const auto text = parsed.value("--seed")) {
        const auto value = parseInteger(*text, std::numeric_limits<std::int64_t>::min(),
                                        std::numeric_limits<std::int64_t>::max());
        if (!value) {
            return usage("--seed expects a whole number, got \"" + *text + "\"");
        }
        seed = *value;
    }
    // Every pixel is checked before the stroke file is opened, so a mistake on the command line
    // ends with status 2 before any other work is done.
    std::vector<std::pair<std::int64_t, std::int64_t>> pixels;
    for (const std::string& text : parsed.values("--pixel")) {
        const auto pixel = parsePixel(text);
        if (!pixel) {
            return usage("--pixel expects X,Y in whole pixels, got \"" + text + "\"");
        }
        pixels.push_back(*pixel);
    }

    auto strokeOrFailure = readStrokeFile(parsed.positionals()[0]);
    if (auto* failure = std::get_if<std::string>(&strokeOrFailure)) {
        context.out << *failure << "\n";
        return kReportedFailure;
    }
    const StrokeFile& stroke = std::get<StrokeFile>(strokeOrFailure);
    // Checked before the pipeline is built, as a brush without a tile kind cannot be painted. A
    // pressurePen stroke, for example, stops here with exit status 1.
    const auto kind = tileKindFor(stroke.settings.brushKind);
    if (!kind) {
        context.out << "failure invalid The brush kind " << brushKindName(stroke.settings.brushKind)
                    << " is not textured\n";
        return kReportedFailure;
    }
    const RecordingPipeline recording(context.environment);
    // The engine gets its own shared copy of the pipeline. recording is declared first and so
    // destroyed last, which keeps it alive for as long as the engine exists.
    const LoomTextureTileFrameEngine engine(
        std::make_shared<InkEnginePipeline>(*recording.pipeline));
    TextureTileFrameRequest request;
    request.strokeId = stroke.strokeId;
    request.sequence = stroke.sequence;
    request.batch = InkInputBatch(stroke.samples);
    request.settings = stroke.settings;
    request.argbColor = stroke.argbColor;
    request.tileKind = *kind;
    request.grainSeed = seed;
    // Optional, so that the frame can be filled inside the try block and still be used after it.
    std::optional<InkTileFrame> frame;
    try {
        frame.emplace(engine.processTextureTileFrame(request));
    } catch (const std::exception& error) {
        context.out << "failure texture_tile_generation_failed " << error.what() << "\n";
        return kReportedFailure;
    }
    // Going over the budget changes the status line but is not a failure: the pixel lines are
    // still written and the exit status stays 0.
    if (frame->exceedsMemoryBudget()) {
        context.out << "memoryBudgetExceeded " << frame->memoryBytes() << "\n";
    } else {
        context.out << "tiles " << frame->tiles().size() << " memoryBytes " << frame->memoryBytes()
                    << "\n";
    }
    // The hash stands in for the pixel data, so two runs can be compared tile by tile without
    // printing every byte.
    for (const ProcessedInkTile& tile : frame->tiles()) {
        context.out << tile.originX() << " " << tile.originY() << " " << sha256(tile.pixelView())
                    << "\n";
    }
    // Pixels come out in the order asked, and one that was asked twice is printed twice.
    for (const auto& [x, y] : pixels) {
        const auto bgra = pixelOf(*frame, x, y);
        context.out << x << "," << y << " " << bgra[0] << " " << bgra[1] << " " << bgra[2] << " "
                    << bgra[3] << "\n";
    }
    recording.printEvents(context.out);
    return kSucceeded;
}

int runInk(CommandContext& context) {
    // With no arguments the verb is empty, matches none of the names and ends in the usage error
    // below.
    const std::string_view verb = context.arguments.empty()
                                      ? std::string_view()
                                      : std::string_view(context.arguments.front());
    if (verb == "engine") {
        return runEngine(context);
    }
    if (verb == "resolve") {
        return runResolve(context);
    }
    if (verb == "frame") {
        return runFrame(context);
    }
    if (verb == "tiles") {
        return runTiles(context);
    }
    return usageError(context, kInkCommand,
                      "expected \"engine\", \"resolve\", \"frame\" or \"tiles\"");
}

}  // namespace

// usageError puts "usage: corvane-devtool " in front of this text, so the first form leaves out
// the program name while the later ones spell it out.
const Command kInkCommand{
    "ink",
    "ink engine\n"
    "  corvane-devtool ink resolve [--exe PATH]\n"
    "  corvane-devtool ink frame STROKE.json\n"
    "  corvane-devtool ink tiles STROKE.json [--seed N] [--pixel X,Y]...\n"
    "      engine: \"available\" or \"degraded MESSAGE\" (exit 1), then one JSON line per\n"
    "        fallback event; CORVANE_KILN_INK is read from the environment as at start-up.\n"
    "      resolve: \"resolved SOURCE PATH\": where the pen-dynamics library is loaded from.\n"
    "      frame: \"frame ID sequence=N commands=C [kind=K blendMode=B strokeCap=C\n"
    "        strokeJoin=J argbColor=A opacity=O] dabs=D dirtyBounds=L,T,R,B ownership=W\",\n"
    "        one \"dab X Y RADIUS OPACITY VELOCITY ROTATION ASPECT HARDNESS GRAIN\" per dab,\n"
    "        then the fallback events.\n"
    "      tiles: a pencil, inkBrush or dryBrush stroke painted into 256-px tiles with grain\n"
    "        seed N (0): \"tiles COUNT memoryBytes BYTES\" or \"memoryBudgetExceeded BYTES\",\n"
    "        then \"X Y SHA256\" per tile (its origin and the hash of its BGRA bytes),\n"
    "        \"X,Y B G R A\" per asked pixel (0 0 0 0 outside every tile), then the fallback\n"
    "        events; a stroke that cannot be tiled: \"failure texture_tile_generation_failed\".\n"
    "      STROKE.json: {\"stroke_id\": text (\"stroke\"), \"sequence\": integer (0),\n"
    "        \"argb_color\": integer (4278190080), \"settings\": {\"brush_kind\": name\n"
    "        (\"pressurePen\"), \"min_radius\" (1), \"max_radius\" (4), \"opacity\" (1),\n"
    "        \"smoothing\" (0.25), \"resample_spacing\" (1), \"pressure_min\" (0), "
    "\"pressure_max\"\n"
    "        (1), \"pressure_gamma\" (1), \"start_taper\" (0), \"end_taper\" (0),\n"
    "        \"velocity_opacity\" (0), \"footprint_aspect_ratio\" (1), \"rotation_degrees\" (0),\n"
    "        \"hardness\" (1), \"grain\" (0)}, \"samples\": [session file samples: \"x\", \"y\",\n"
    "        \"timestamp\" (local ISO time), \"pressure\", \"pressure_available\",\n"
    "        \"device_kind\", \"tilt_x\", \"tilt_y\", \"azimuth\"]}; defaults in brackets.",
    runInk};

}  // namespace corvane::devtool
