#include "workflow/BoardSessionCodec.h"

#include <string_view>
#include <unordered_set>
#include <vector>

#include "json/LenientJsonReader.h"
#include "time/IsoTime.h"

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

Json pointObject(BoardPoint point) {
    Json object = Json::object();
    object["x"] = point.x();
    object["y"] = point.y();
    return object;
}

Json optionalReal(std::optional<double> value) {
    return value ? Json(*value) : Json(nullptr);
}

Json styleObject(const ToolStyle& style) {
    Json object = Json::object();
    object["argb_color"] = style.argbColor();
    object["thickness"] = style.thickness();
    object["opacity"] = style.opacity();
    object["brush_preset_id"] =
        style.brushPresetId() ? Json(*style.brushPresetId()) : Json(nullptr);
    object["brush_kind"] = brushKindName(style.brushKind());
    object["start_taper"] = style.startTaper();
    object["end_taper"] = style.endTaper();
    object["velocity_opacity"] = style.velocityOpacity();
    object["footprint_aspect_ratio"] = style.footprintAspectRatio();
    object["rotation_degrees"] = style.rotationDegrees();
    object["hardness"] = style.hardness();
    object["grain"] = style.grain();
    return object;
}

Json sampleObject(const InkInputSample& sample) {
    Json object = Json::object();
    object["x"] = sample.x();
    object["y"] = sample.y();
    object["timestamp"] = formatIsoTime(sample.timestamp(), sample.timestampNotation());
    object["pressure"] = sample.pressure();
    object["pressure_available"] = sample.pressureAvailable();
    object["device_kind"] = inputDeviceKindName(sample.deviceKind());
    object["tilt_x"] = optionalReal(sample.tiltX());
    object["tilt_y"] = optionalReal(sample.tiltY());
    object["azimuth"] = optionalReal(sample.azimuth());
    return object;
}

Json itemObject(const BoardItem& item) {
    Json object = Json::object();
    object["id"] = item.id();
    object["created_at"] = formatIsoTime(item.createdAt(), item.createdAtNotation());
    object["tool"] = toolKindName(item.tool());
    object["style"] = styleObject(*item.style());
    object["opacity"] = item.opacity();
    visitBoardItem(item, [&object](const auto& kind) {
        using Kind = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<Kind, StrokeItem>) {
            object["type"] = kStrokeType;
            Json samples = Json::array();
            samples.get_ref<Json::array_t&>().reserve(kind.samples().size());
            for (const InkInputSample& sample : kind.samples()) {
                samples.push_back(sampleObject(sample));
            }
            object["samples"] = std::move(samples);
        } else if constexpr (std::is_same_v<Kind, ShapeItem>) {
            object["type"] = kShapeType;
            object["shape_kind"] = shapeKindName(kind.shapeKind());
            object["start"] = pointObject(kind.start());
            object["end"] = pointObject(kind.end());
        } else if constexpr (std::is_same_v<Kind, TextAnnotationItem>) {
            object["type"] = kTextAnnotationType;
            object["anchor"] = pointObject(kind.anchor());
            object["text"] = kind.text();
            object["font_size"] = kind.fontSize();
        } else {
            object["type"] = kNumberedMarkerType;
            object["center"] = pointObject(kind.center());
            object["number"] = kind.number();
            object["radius"] = kind.radius();
        }
    });
    return object;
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

std::optional<InkInputSample> readSample(const Json& value) {
    if (!value.is_object()) {
        return std::nullopt;
    }
    const auto x = reader.real(reader.member(value, "x"));
    const auto y = reader.real(reader.member(value, "y"));
    const auto timestamp = reader.time(reader.member(value, "timestamp"));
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
BoardItemPtr readItem(const Json& value) {
    if (!value.is_object()) {
        return nullptr;
    }
    auto kindName = reader.text(reader.member(value, "type"));
    if (!kindName) {
        kindName = reader.text(reader.member(value, "kind"));
    }
    auto id = reader.text(reader.member(value, "id"));
    const auto createdAt = reader.time(reader.member(value, "created_at"));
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
            auto sample = readSample(sampleValue);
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
        return std::make_shared<const NumberedMarkerItem>(
            std::move(*id), createdAt->instant, *tool, std::move(style), opacity, *center, *number,
            *radius, createdAt->notation);
    }
    return nullptr;
}

}  // namespace

Json BoardSessionCodec::toJsonMap(const BoardSession& session) {
    Json items = Json::array();
    items.get_ref<Json::array_t&>().reserve(session.items().size());
    for (const BoardItemPtr& item : session.items()) {
        items.push_back(itemObject(*item));
    }
    Json file = Json::object();
    file["schema_version"] = kSchemaVersion;
    file["background_mode"] = boardBackgroundModeName(session.backgroundMode());
    file["current_tool"] = toolKindName(session.currentTool());
    file["items"] = std::move(items);
    return file;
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
    ids.reserve(itemValues.size());
    for (const Json& itemValue : itemValues) {
        BoardItemPtr item = readItem(itemValue);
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
    return readSample(value);
}

}  // namespace corvane
