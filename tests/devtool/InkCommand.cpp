// corvane-devtool ink engine | resolve | frame: the ink engine pipeline as the application builds
// it at start-up, over the pen-dynamics library found the way the application finds it.

#include <array>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "devtool/ArgumentParser.h"
#include "devtool/Commands.h"
#include "ink/ApplicationInkEngine.h"
#include "ink/KilnInkDynamicLibraryResolver.h"
#include "ink/ProcessedStrokeFrameBuilder.h"
#include "json/JsonDocument.h"
#include "json/LenientJsonReader.h"
#include "storage/PosixFileSystem.h"
#include "workflow/BoardSessionCodec.h"

namespace corvane::devtool {
namespace {

// Stroke files go through the session file's reader, so a change to its leniency changes both.
constexpr const LenientJsonReader& read = kSessionFileReader;
using Json = nlohmann::ordered_json;

// 64 MiB, that is 67108864 bytes, handed to the file system as the limit for one read.
constexpr std::size_t kMaxStrokeFileBytes = 64u * 1024u * 1024u;
constexpr std::array<OptionSpec, 1> kResolveOptions{{{"--exe"}}};

// The shortest text that reads back as the same double.
std::string number(double value) {
    // The longest shortest-form double, such as -1.7976931348623157e+308, takes 24 characters, so
    // 32 are enough and "?" is just a guard. Whole values print without a point: 4.0 becomes 4.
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
    // Declared before the pipeline so that the list already exists when the pipeline is built and
    // may report, and is destroyed after it.
    std::vector<InkEngineFallbackEvent> events;
    std::optional<InkEnginePipeline> pipeline;

    // The callback keeps this object's address, so a recording must stay where it was built; a
    // copy's pipeline would still report to the first object.
    explicit RecordingPipeline(const Environment& environment) {
        pipeline.emplace(buildApplicationInkEnginePipeline(
            environment, [this](const InkEngineFallbackEvent& event) { events.push_back(event); }));
    }

    // Writes the events in the order they were reported, one JSON object per line.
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
    // Opaque black, 4278190080 in decimal. It does not fit a signed 32-bit integer, hence the
    // wider type.
    std::int64_t argbColor = 0xFF000000;
    PressurePenSettings settings;
    std::vector<InkInputSample> samples;
};

// Starts from defaults and overwrites a field only when the reader returns a value for its key, so
// one absent setting leaves the others as read.
PressurePenSettings readSettings(const Json& object) {
    PressurePenSettings settings;
    // These two radii are set here to match the usage text. The remaining defaults come from
    // PressurePenSettings itself, so a change there must be carried over to the usage text.
    settings.minRadius = 1.0;
    settings.maxRadius = 4.0;
    if (const auto kind = read.text(LenientJsonReader::member(object, "brush_kind"))) {
        settings.brushKind = brushKindFromName(*kind);
    }
    // Pairs each JSON key with the member it fills. A new real-valued setting needs one row here
    // and a mention in the usage text.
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
        if (const auto value = read.real(LenientJsonReader::member(object, key))) {
            settings.*field = *value;
        }
    }
    return settings;
}

// The stroke, or the status line of why it cannot be used.
std::variant<StrokeFile, std::string> readStrokeFile(const std::string& path) {
    // The checks run from the file inwards: it must exist, be readable, hold a JSON object and
    // have a list of good samples. The first one that fails decides the status line, and the
    // caller prints that line as it is.
    const RegularFileRead file =
        PosixFileSystem::instance().readRegularFile(path, kMaxStrokeFileBytes);
    if (file.status == RegularFileRead::Status::missing) {
        return "failure missing No stroke file at " + path;
    }
    if (file.status != RegularFileRead::Status::read) {
        return "failure unreadable " + file.message;
    }
    const auto parsed = JsonDocument::parse(file.bytes);
    // Well-formed JSON of another type, such as a bare list, is refused here as well.
    if (!parsed.document || !parsed.document->is_object()) {
        return "failure invalid The stroke file is not a JSON object: " + parsed.message;
    }
    // This reference and the one to the samples point into parsed, which must therefore live until
    // the stroke is filled.
    const Json& document = *parsed.document;
    StrokeFile stroke;
    // An id that cannot be read as text falls back to the struct's own default, "stroke".
    stroke.strokeId =
        read.text(LenientJsonReader::member(document, "stroke_id")).value_or(stroke.strokeId);
    stroke.sequence = read.integer(LenientJsonReader::member(document, "sequence")).value_or(0);
    stroke.argbColor =
        read.integer(LenientJsonReader::member(document, "argb_color")).value_or(0xFF000000);
    stroke.settings = readSettings(LenientJsonReader::member(document, "settings"));
    const Json& samples = LenientJsonReader::member(document, "samples");
    // An empty list passes this test and gives a stroke without samples.
    if (!samples.is_array()) {
        return std::string("failure invalid The stroke file has no \"samples\" list");
    }
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // One unreadable sample refuses the whole file, because leaving it out would quietly
        // change the stroke. The index counts from 0, so a bad second sample is reported as
        // "Sample 1".
        auto sample = BoardSessionCodec::sampleFromJson(samples[i]);
        if (!sample) {
            return "failure invalid Sample " + std::to_string(i) + " is not readable";
        }
        stroke.samples.push_back(*sample);
    }
    return stroke;
}

int runEngine(CommandContext& context) {
    // The first argument is the verb itself, so a count of 1 means nothing follows it.
    if (context.arguments.size() != 1) {
        return usageError(context, kInkCommand, "ink engine takes no arguments");
    }
    const RecordingPipeline recording(context.environment);
    const InkEngineAvailability availability = recording.pipeline->availability();
    // A degraded engine is a result as well as a failure: its state and message go to standard
    // output, and the exit status lets a script tell the two apart.
    const bool available = availability.state() == InkEngineAvailabilityState::available;
    context.out << inkEngineAvailabilityStateName(availability.state());
    if (availability.message()) {
        context.out << " " << *availability.message();
    }
    context.out << "\n";
    // Printed after the availability query, so that events from building the pipeline and from the
    // query are both included.
    recording.printEvents(context.out);
    return available ? kSucceeded : kReportedFailure;
}

int runResolve(CommandContext& context) {
    // Drops the verb before parsing options. Skipping one element needs a non-empty list, which
    // holds because runInk picks this function by the first argument.
    const std::vector<std::string> options(context.arguments.begin() + 1, context.arguments.end());
    auto parsedOrError = parseOptions(options, kResolveOptions);
    if (auto* message = std::get_if<std::string>(&parsedOrError)) {
        return usageError(context, kInkCommand, *message);
    }
    const auto executable = std::get<ParsedArguments>(parsedOrError).value("--exe");
    KilnInkDynamicLibraryResolution resolution;
    // The resolver reports failure by throwing; here that becomes a status line and exit status 1
    // instead of ending the program.
    try {
        // With --exe the search starts from the given path, without it from the running program.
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
    // An empty path counts as a wrong command line, not as a missing file.
    if (context.arguments.size() != 2 || context.arguments[1].empty()) {
        return usageError(context, kInkCommand, "ink frame takes exactly one STROKE.json");
    }
    // The file is read before the pipeline is built, so an unusable one produces its status line
    // and nothing else.
    auto strokeOrFailure = readStrokeFile(context.arguments[1]);
    if (auto* failure = std::get_if<std::string>(&strokeOrFailure)) {
        context.out << *failure << "\n";
        return kReportedFailure;
    }
    // Refers into strokeOrFailure, which has to outlive every use of the stroke below.
    const StrokeFile& stroke = std::get<StrokeFile>(strokeOrFailure);
    const RecordingPipeline recording(context.environment);
    // The whole stroke goes in as a single batch, so the frame printed below covers all its
    // samples.
    const ProcessedStrokeFrame frame = recording.pipeline->processPressurePenFrame(
        InkInputBatch(stroke.samples), stroke.argbColor, stroke.sequence, stroke.settings,
        stroke.strokeId);

    context.out << "frame " << frame.strokeId() << " sequence=" << frame.sequence()
                << " commands=" << frame.commands().size();
    // The header line shows the total over all commands after the commands themselves, so it is
    // added up while they are printed.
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
    // A second pass, because the dab lines may start only once the header line is complete. Dabs
    // keep the order of their commands and carry no command number.
    for (const ProcessedBrushCommand& command : frame.commands()) {
        for (const ProcessedInkDab& dab : command.dabs()) {
            context.out << "dab " << number(dab.x) << " " << number(dab.y) << " "
                        << number(dab.radius) << " " << number(dab.opacity) << " "
                        << number(dab.velocity) << " " << number(dab.rotation) << " "
                        << number(dab.aspectRatio) << " " << number(dab.hardness) << " "
                        << number(dab.grain) << "\n";
        }
    }
    // Events come last on the same stream, so the frame and its fallbacks can be checked as one
    // text. A frame drawn by the fallback still exits with success.
    recording.printEvents(context.out);
    return kSucceeded;
}

int runInk(CommandContext& context) {
    // An empty argument list gives an empty verb, which matches no branch and ends in the usage
    // error; front() is not called on an empty list.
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
    return usageError(context, kInkCommand, "expected \"engine\", \"resolve\" or \"frame\"");
}

}  // namespace

// Ties the name, the usage text and the entry function together. The text's first line leaves out
// the program name that the later lines carry. It also documents the output and the stroke file's
// defaults, so it has to change together with readSettings, readStrokeFile and the print code.
const Command kInkCommand{
    "ink",
    "ink engine\n"
    "  corvane-devtool ink resolve [--exe PATH]\n"
    "  corvane-devtool ink frame STROKE.json\n"
    "      engine: \"available\" or \"degraded MESSAGE\" (exit 1), then one JSON line per\n"
    "        fallback event; CORVANE_KILN_INK is read from the environment as at start-up.\n"
    "      resolve: \"resolved SOURCE PATH\": where the pen-dynamics library is loaded from.\n"
    "      frame: \"frame ID sequence=N commands=C [kind=K blendMode=B strokeCap=C\n"
    "        strokeJoin=J argbColor=A opacity=O] dabs=D dirtyBounds=L,T,R,B ownership=W\",\n"
    "        one \"dab X Y RADIUS OPACITY VELOCITY ROTATION ASPECT HARDNESS GRAIN\" per dab,\n"
    "        then the fallback events.\n"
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
