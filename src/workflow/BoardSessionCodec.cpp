#include "workflow/BoardSessionCodec.h"

#include <string_view>
#include <unordered_set>
#include <vector>

#include "json/JsonWriter.h"
#include "json/LenientJsonReader.h"
#include "time/IsoTime.h"
#include "time/LocalZone.h"

namespace corvane {

namespace {

using Json = BoardSessionCodec::Json;
constexpr const LenientJsonReader& reader = kSessionFileReader;

constexpr std::string_view kStrokeType = "stroke";
constexpr std::string_view kShapeType = "shape";
constexpr std::string_view kTextAnnotationType = "text_annotation";
constexpr std::string_view kTextType = "text";  // an older name of text annotations
constexpr std::string_view kNumberedMarkerType = "numbered_marker";

constexpr std::int64_t kLargestArgbColor = 0xFFFFFFFF;

// ---- writing ----

void writePoint(JsonWriter& out, std::string_view name, BoardPoint point) {
    out.key(name);
    out.beginObject();
    out.key("x");
    out.real(point.x());
    out.key("y");
    out.real(point.y());
    out.endObject();
}

void writeOptionalReal(JsonWriter& out, std::string_view name, std::optional<double> value) {
    out.key(name);
    if (value) {
        out.real(*value);
    } else {
        out.null();
    }
}

void writeStyle(JsonWriter& out, const ToolStyle& style) {
    const auto real = [&out](std::string_view name, double value) {
        out.key(name);
        out.real(value);
    };
    out.beginObject();
    out.key("argb_color");
    out.integer(style.argbColor());
    real("thickness", style.thickness());
    real("opacity", style.opacity());
    out.key("brush_preset_id");
    if (style.brushPresetId()) {
        out.text(*style.brushPresetId());
    } else {
        out.null();
    }
    out.key("brush_kind");
    out.text(brushKindName(style.brushKind()));
    real("start_taper", style.startTaper());
    real("end_taper", style.endTaper());
    real("velocity_opacity", style.velocityOpacity());
    real("footprint_aspect_ratio", style.footprintAspectRatio());
    real("rotation_degrees", style.rotationDegrees());
    real("hardness", style.hardness());
    real("grain", style.grain());
    out.endObject();
}

void writeSample(JsonWriter& out, const InkInputSample& sample, const LocalZone& zone) {
    out.beginObject();
    out.key("x");
    out.real(sample.x());
    out.key("y");
    out.real(sample.y());
    out.key("timestamp");
    out.text(formatIsoTime(sample.timestamp(), sample.timestampNotation(), zone));
    out.key("pressure");
    out.real(sample.pressure());
    out.key("pressure_available");
    out.boolean(sample.pressureAvailable());
    out.key("device_kind");
    out.text(inputDeviceKindName(sample.deviceKind()));
    writeOptionalReal(out, "tilt_x", sample.tiltX());
    writeOptionalReal(out, "tilt_y", sample.tiltY());
    writeOptionalReal(out, "azimuth", sample.azimuth());
    out.endObject();
}

void writeItem(JsonWriter& out, const BoardItem& item, const LocalZone& zone) {
    out.beginObject();
    out.key("id");
    out.text(item.id());
    out.key("created_at");
    out.text(formatIsoTime(item.createdAt(), item.createdAtNotation(), zone));
    out.key("tool");
    out.text(toolKindName(item.tool()));
    out.key("style");
    writeStyle(out, *item.style());
    out.key("opacity");
    out.real(item.opacity());
    visitBoardItem(item, [&out, &zone](const auto& kind) {
        using Kind = std::decay_t<decltype(kind)>;
        out.key("type");
        if constexpr (std::is_same_v<Kind, StrokeItem>) {
            out.text(kStrokeType);
            out.key("samples");
            out.beginArray();
            for (const InkInputSample& sample : kind.samples()) {
                writeSample(out, sample, zone);
            }
            out.endArray();
        } else if constexpr (std::is_same_v<Kind, ShapeItem>) {
            out.text(kShapeType);
            out.key("shape_kind");
            out.text(shapeKindName(kind.shapeKind()));
            writePoint(out, "start", kind.start());
            writePoint(out, "end", kind.end());
        } else if constexpr (std::is_same_v<Kind, TextAnnotationItem>) {
            out.text(kTextAnnotationType);
            writePoint(out, "anchor", kind.anchor());
            out.key("text");
            out.text(kind.text());
            out.key("font_size");
            out.real(kind.fontSize());
        } else {
            out.text(kNumberedMarkerType);
            writePoint(out, "center", kind.center());
            out.key("number");
            out.integer(kind.number());
            out.key("radius");
            out.real(kind.radius());
        }
    });
    out.endObject();
}

// ---- reading ----

std::optional<BoardPoint> readPoint(const Json& value) {
    if (!value.is_object()) {
        return std::nullopt;
    }
    const auto x = reader.real(reader.member(value, "x"));
    const auto y = reader.real(reader.member(value, "y"));
    if (!x || !y) {
        return std::nullopt;
    }
    return BoardPoint(*x, *y);
}

std::optional<InkInputSample> readSample(const Json& value, const LocalZone& zone) {
    if (!value.is_object()) {
        return std::nullopt;
    }
    const auto x = reader.real(reader.member(value, "x"));
    const auto y = reader.real(reader.member(value, "y"));
    const auto timestamp = reader.time(reader.member(value, "timestamp"), zone);
    if (!x || !y || !timestamp) {
        return std::nullopt;
    }
    const auto deviceName = reader.text(reader.member(value, "device_kind"));
    return InkInputSample(
        0, *x, *y, timestamp->instant, reader.real(reader.member(value, "pressure")).value_or(1.0),
        reader.boolean(reader.member(value, "pressure_available")).value_or(false),
        inputDeviceKindFromName(deviceName.value_or("")).value_or(InputDeviceKind::mouse),
        reader.real(reader.member(value, "tilt_x")), reader.real(reader.member(value, "tilt_y")),
        reader.real(reader.member(value, "azimuth")), timestamp->notation);
}

std::shared_ptr<const ToolStyle> readStyle(const Json& value) {
    if (!value.is_object()) {
        return ToolStyle::defaultStyle();
    }
    const ToolStyle::Fields defaults;
    const auto realOr = [&value](const char* key, double fallback) {
        return reader.real(reader.member(value, key)).value_or(fallback);
    };
    std::int64_t argbColor =
        reader.integer(reader.member(value, "argb_color")).value_or(defaults.argbColor);
    if (argbColor < 0 || argbColor > kLargestArgbColor) {
        argbColor = defaults.argbColor;
    }
    const auto brushKindText = reader.text(reader.member(value, "brush_kind"));
    return ToolStyle::create(ToolStyle::Fields{
        .argbColor = argbColor,
        .thickness = realOr("thickness", defaults.thickness),
        .opacity = realOr("opacity", defaults.opacity),
        .brushPresetId = reader.text(reader.member(value, "brush_preset_id")),
        .brushKind = brushKindFromName(brushKindText.value_or("")),
        .startTaper = realOr("start_taper", defaults.startTaper),
        .endTaper = realOr("end_taper", defaults.endTaper),
        .velocityOpacity = realOr("velocity_opacity", defaults.velocityOpacity),
        .footprintAspectRatio = realOr("footprint_aspect_ratio", defaults.footprintAspectRatio),
        .rotationDegrees = realOr("rotation_degrees", defaults.rotationDegrees),
        .hardness = realOr("hardness", defaults.hardness),
        .grain = realOr("grain", defaults.grain),
    });
}

// The item, or null when it cannot be read.
BoardItemPtr readItem(const Json& value, const LocalZone& zone) {
    if (!value.is_object()) {
        return nullptr;
    }
    auto kindName = reader.text(reader.member(value, "type"));
    if (!kindName) {
        kindName = reader.text(reader.member(value, "kind"));
    }
    auto id = reader.text(reader.member(value, "id"));
    const auto createdAt = reader.time(reader.member(value, "created_at"), zone);
    const auto toolName = reader.text(reader.member(value, "tool"));
    const auto tool = toolName ? toolKindFromName(*toolName) : std::nullopt;
    if (!kindName || !id || !createdAt || !tool) {
        return nullptr;
    }
    auto style = readStyle(reader.member(value, "style"));
    const double opacity = reader.real(reader.member(value, "opacity")).value_or(1.0);

    if (*kindName == kStrokeType) {
        const Json& samplesValue = reader.member(value, "samples");
        if (!samplesValue.is_array()) {
            return nullptr;
        }
        StrokeItem::SampleList samples;
        samples.reserve(samplesValue.size());
        for (const Json& sampleValue : samplesValue) {
            auto sample = readSample(sampleValue, zone);
            if (!sample) {
                return nullptr;
            }
            samples.push_back(*sample);
        }
        return std::make_shared<const StrokeItem>(std::move(*id), createdAt->instant, *tool,
                                                  std::move(style), opacity, std::move(samples),
                                                  createdAt->notation);
    }
    if (*kindName == kShapeType) {
        const auto shapeName = reader.text(reader.member(value, "shape_kind"));
        const auto shapeKind = shapeName ? shapeKindFromName(*shapeName) : std::nullopt;
        const auto start = readPoint(reader.member(value, "start"));
        const auto end = readPoint(reader.member(value, "end"));
        if (!shapeKind || !start || !end) {
            return nullptr;
        }
        return std::make_shared<const ShapeItem>(std::move(*id), createdAt->instant, *tool,
                                                 std::move(style), opacity, *shapeKind, *start,
                                                 *end, createdAt->notation);
    }
    if (*kindName == kTextAnnotationType || *kindName == kTextType) {
        const auto anchor = readPoint(reader.member(value, "anchor"));
        auto text = reader.text(reader.member(value, "text"));
        const auto fontSize = reader.real(reader.member(value, "font_size"));
        if (!anchor || !text || !fontSize) {
            return nullptr;
        }
        return std::make_shared<const TextAnnotationItem>(
            std::move(*id), createdAt->instant, *tool, std::move(style), opacity, *anchor,
            std::move(*text), *fontSize, createdAt->notation);
    }
    if (*kindName == kNumberedMarkerType) {
        const auto center = readPoint(reader.member(value, "center"));
        const auto number = reader.integer(reader.member(value, "number"));
        const auto radius = reader.real(reader.member(value, "radius"));
        if (!center || !number || !radius) {
            return nullptr;
        }
        return std::make_shared<const NumberedMarkerItem>(std::move(*id), createdAt->instant, *tool,
                                                          std::move(style), opacity, *center,
                                                          *number, *radius, createdAt->notation);
    }
    return nullptr;
}

}  // namespace

std::optional<std::string> BoardSessionCodec::encode(const BoardSession& session) {
    JsonWriter out;
    // A stroke sample takes about 300 bytes of text; reserving them saves the copies of growth.
    std::size_t samples = 0;
    for (const BoardItemPtr& item : session.items()) {
        if (const auto* stroke = dynamic_cast<const StrokeItem*>(item.get())) {
            samples += stroke->samples().size();
        }
    }
    out.reserve(1024 + 512 * session.items().size() + 320 * samples);
    out.beginObject();
    out.key("schema_version");
    out.integer(kSchemaVersion);
    out.key("background_mode");
    out.text(boardBackgroundModeName(session.backgroundMode()));
    out.key("current_tool");
    out.text(toolKindName(session.currentTool()));
    out.key("items");
    out.beginArray();
    const LocalZone zone;
    for (const BoardItemPtr& item : session.items()) {
        writeItem(out, *item, zone);
    }
    out.endArray();
    out.endObject();
    if (out.wroteNonFiniteReal()) {
        return std::nullopt;
    }
    return out.take();
}

BoardSessionDecodeResult BoardSessionCodec::fromJsonMap(const Json& map) {
    const bool hasVersion = map.is_object() && map.contains("schema_version");
    const auto version = reader.integer(reader.member(map, "schema_version"));
    if (hasVersion && !version) {
        return BoardSessionDecodeResult::failed("Session schema_version must be an integer.");
    }
    if (version && *version > kSchemaVersion) {
        return BoardSessionDecodeResult::failed(
            "Session schema_version " + std::to_string(*version) +
            " is newer than supported version " + std::to_string(kSchemaVersion) + ".");
    }
    const Json& itemValues = reader.member(map, "items");
    if (!itemValues.is_array()) {
        return BoardSessionDecodeResult::failed("Session items must be a list.");
    }

    ItemList items;
    items.reserve(itemValues.size());
    std::unordered_set<std::string_view> ids;
    const LocalZone zone;
    ids.reserve(itemValues.size());
    for (const Json& itemValue : itemValues) {
        BoardItemPtr item = readItem(itemValue, zone);
        if (!item) {
            return BoardSessionDecodeResult::failed("Session item payload is invalid.");
        }
        // The id text lives in the item, which `items` keeps alive as long as `ids`.
        if (!ids.insert(item->id()).second) {
            return BoardSessionDecodeResult::failed(
                "Session contains duplicate annotation identifiers.");
        }
        items.push_back(std::move(item));
    }

    const auto backgroundName = reader.text(reader.member(map, "background_mode"));
    const auto toolName = reader.text(reader.member(map, "current_tool"));
    BoardSessionChanges content;
    content.backgroundMode =
        (backgroundName ? boardBackgroundModeFromName(*backgroundName) : std::nullopt)
            .value_or(BoardBackgroundMode::transparent);
    content.currentTool =
        (toolName ? toolKindFromName(*toolName) : std::nullopt).value_or(ToolKind::pen);
    content.items = makeItemList(std::move(items));
    const auto status = version && *version == kSchemaVersion ? BoardSessionDecodeStatus::decoded
                                                              : BoardSessionDecodeStatus::migrated;
    return BoardSessionDecodeResult::decoded(status, BoardSession::newBoard()->copyWith(content));
}

std::optional<InkInputSample> BoardSessionCodec::sampleFromJson(const Json& value) {
    return readSample(value, LocalZone());
}

}  // namespace corvane
