/*
 * Turns a board session into JSON text and back. Encoding walks the items once and gives up the
 * whole text if a real number in it was not finite. Decoding collects raw members while the reader
 * passes over them and judges them when their object is complete, so members may come in any
 * order. Styles and optional members fall back to defaults, but one item that cannot be read, or
 * an id used twice, fails the whole session. The faults are noted during the read and reported
 * afterwards in a fixed order.
 */
#include "workflow/BoardSessionCodec.h"

#include <string_view>
#include <unordered_set>
#include <vector>

#include "json/JsonDocument.h"
#include "json/JsonReader.h"
#include "json/JsonWriter.h"
#include "json/LenientJsonReader.h"
#include "time/IsoTime.h"
#include "time/LocalZone.h"

namespace corvane {

namespace {

constexpr const LenientJsonReader& fileReader = kSessionFileReader;

constexpr std::string_view kStrokeType = "stroke";
constexpr std::string_view kShapeType = "shape";
constexpr std::string_view kTextAnnotationType = "text_annotation";
constexpr std::string_view kTextType = "text";  // an older name of text annotations
constexpr std::string_view kNumberedMarkerType = "numbered_marker";

// The largest value of 32 bits, 4294967295; it would not fit a signed 32-bit integer, hence the
// 64-bit type.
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
    // The key is written in either case, with null for an absent value, so each sample has the
    // same members.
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
    // The notation kept with the instant goes to the formatter too; readSample stores the one it
    // found, so it travels with the sample from file to file.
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
    // An item must have a style here. Items built by the reader have one, since a missing or
    // unreadable style becomes the default style.
    writeStyle(out, *item.style());
    out.key("opacity");
    out.real(item.opacity());
    // The members written above are common to all kinds. The visitor hands over the concrete item,
    // and the branch for its type is chosen at compile time; each branch names the type first and
    // then writes what the matching make function below asks for.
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
            // Takes whatever is none of the three kinds above. A further kind without a centre,
            // number and radius would not compile here, and one that has them would be stored as a
            // marker, so it needs a branch of its own.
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
//
// The text is read in one pass: each object's members are taken as they come (where a key
// repeats, the last value counts) and judged once the object is complete, with the rules the
// files have always been read by.

std::optional<BoardPoint> readPoint(JsonValue& value) {
    JsonScalar x;
    JsonScalar y;
    const bool isObject = value.members([&](std::string_view key, JsonValue& member) {
        if (key == "x") {
            x = member.scalar();
        } else if (key == "y") {
            y = member.scalar();
        }
    });
    const auto xValue = fileReader.real(x);
    const auto yValue = fileReader.real(y);
    // Both coordinates are needed: there is no default of 0 for a missing one, and the caller sees
    // no point at all.
    if (!isObject || !xValue || !yValue) {
        return std::nullopt;
    }
    return BoardPoint(*xValue, *yValue);
}

std::optional<InkInputSample> readSample(JsonValue& value, const LocalZone& zone) {
    JsonScalar x;
    JsonScalar y;
    JsonScalar timestamp;
    JsonScalar pressure;
    JsonScalar pressureAvailable;
    JsonScalar deviceKind;
    JsonScalar tiltX;
    JsonScalar tiltY;
    JsonScalar azimuth;
    const bool isObject = value.members([&](std::string_view key, JsonValue& member) {
        if (key == "x") {
            x = member.scalar();
        } else if (key == "y") {
            y = member.scalar();
        } else if (key == "timestamp") {
            timestamp = member.scalar();
        } else if (key == "pressure") {
            pressure = member.scalar();
        } else if (key == "pressure_available") {
            pressureAvailable = member.scalar();
        } else if (key == "device_kind") {
            deviceKind = member.scalar();
        } else if (key == "tilt_x") {
            tiltX = member.scalar();
        } else if (key == "tilt_y") {
            tiltY = member.scalar();
        } else if (key == "azimuth") {
            azimuth = member.scalar();
        }
    });
    if (!isObject) {
        return std::nullopt;
    }
    const auto xValue = fileReader.real(x);
    const auto yValue = fileReader.real(y);
    const auto time = fileReader.time(timestamp, zone);
    // Position and time are the members a sample cannot do without. The rest have fallbacks below:
    // pressure 1.0, pressure not available, a mouse as the device, and tilt and azimuth left
    // absent.
    if (!xValue || !yValue || !time) {
        return std::nullopt;
    }
    // The name is looked up only when the member holds text; any other value, like a name that is
    // not known, ends as the mouse.
    const auto device = deviceKind.kind == JsonScalar::Kind::text
                            ? inputDeviceKindFromName(deviceKind.text)
                            : std::nullopt;
    return InkInputSample(0, *xValue, *yValue, time->instant,
                          fileReader.real(pressure).value_or(1.0),
                          fileReader.boolean(pressureAvailable).value_or(false),
                          device.value_or(InputDeviceKind::mouse), fileReader.real(tiltX),
                          fileReader.real(tiltY), fileReader.real(azimuth), time->notation);
}

std::shared_ptr<const ToolStyle> readStyle(JsonValue& value) {
    // Reading a style never fails: a value that cannot be read costs only its own member. These
    // defaults stay untouched as the source of the fallbacks, while `fields` takes the values from
    // the file.
    const ToolStyle::Fields defaults;
    JsonScalar argbColor;
    JsonScalar brushPresetId;
    JsonScalar brushKind;
    ToolStyle::Fields fields = defaults;
    const auto realOr = [](const JsonScalar& scalar, double fallback) {
        // The fallback is the default and not the value read before: if thickness comes first as 5
        // and then again with an unreadable value, the result is the default thickness, not 5.
        return fileReader.real(scalar).value_or(fallback);
    };
    // Reals are judged as they come: a repeated key is judged again by its last value.
    const bool isObject = value.members([&](std::string_view key, JsonValue& member) {
        if (key == "argb_color") {
            argbColor = member.scalar();
        } else if (key == "brush_preset_id") {
            brushPresetId = member.scalar();
        } else if (key == "brush_kind") {
            brushKind = member.scalar();
        } else if (key == "thickness") {
            fields.thickness = realOr(member.scalar(), defaults.thickness);
        } else if (key == "opacity") {
            fields.opacity = realOr(member.scalar(), defaults.opacity);
        } else if (key == "start_taper") {
            fields.startTaper = realOr(member.scalar(), defaults.startTaper);
        } else if (key == "end_taper") {
            fields.endTaper = realOr(member.scalar(), defaults.endTaper);
        } else if (key == "velocity_opacity") {
            fields.velocityOpacity = realOr(member.scalar(), defaults.velocityOpacity);
        } else if (key == "footprint_aspect_ratio") {
            fields.footprintAspectRatio = realOr(member.scalar(), defaults.footprintAspectRatio);
        } else if (key == "rotation_degrees") {
            fields.rotationDegrees = realOr(member.scalar(), defaults.rotationDegrees);
        } else if (key == "hardness") {
            fields.hardness = realOr(member.scalar(), defaults.hardness);
        } else if (key == "grain") {
            fields.grain = realOr(member.scalar(), defaults.grain);
        }
    });
    if (!isObject) {
        return ToolStyle::defaultStyle();
    }
    fields.argbColor = fileReader.integer(argbColor).value_or(defaults.argbColor);
    // A number outside 0..4294967295 is replaced by the default colour, not cut to 32 bits: both
    // -1 and 4294967296 end as the default.
    if (fields.argbColor < 0 || fields.argbColor > kLargestArgbColor) {
        fields.argbColor = defaults.argbColor;
    }
    fields.brushPresetId = fileReader.text(brushPresetId);
    fields.brushKind = brushKindFromName(fileReader.text(brushKind).value_or(""));
    return ToolStyle::create(std::move(fields));
}

// The samples of a stroke; none when the value is no list or one sample cannot be read.
std::optional<StrokeItem::SampleList> readSamples(JsonValue& value, const LocalZone& zone) {
    StrokeItem::SampleList samples;
    bool readable = true;
    const bool isArray = value.elements([&](JsonValue& element) {
        if (!readable) {
            return;  // the rest is still checked to be JSON
        }
        auto sample = readSample(element, zone);
        if (!sample) {
            // Ends the judging of samples: the elements that follow are not read as samples any
            // more, and those already collected are dropped.
            readable = false;
            return;
        }
        samples.push_back(*sample);
    });
    // An empty list passes and gives a stroke without samples. One bad sample gives none, which
    // makes makeStroke refuse the item and decode refuse the session.
    if (!isArray || !readable) {
        return std::nullopt;
    }
    return samples;
}

// The members of one stored item as they were read, before its kind says which it needs.
struct StoredItemMembers {
    // The scalars may refer to texts that belong to the reader, so these members have to be turned
    // into an item while the reader is still running.
    JsonScalar type;
    JsonScalar kindName;
    JsonScalar id;
    JsonScalar createdAt;
    JsonScalar toolName;
    JsonScalar opacity;
    JsonScalar shapeName;
    JsonScalar text;
    JsonScalar fontSize;
    JsonScalar number;
    JsonScalar radius;
    // Stands for items that have no style member at all; readStyle covers those whose style is no
    // object.
    std::shared_ptr<const ToolStyle> style = ToolStyle::defaultStyle();
    // Empty both when the member is missing and when it could not be read. The item's kind decides
    // whether that matters: a shape with unreadable samples is still read, a stroke is not.
    std::optional<StrokeItem::SampleList> samples;
    std::optional<BoardPoint> start;
    std::optional<BoardPoint> end;
    std::optional<BoardPoint> anchor;
    std::optional<BoardPoint> center;
};

// What every kind of item has.
struct StoredItemHeader {
    std::string kind;
    std::string id;
    NotatedInstant created;
    ToolKind tool;
    double opacity;
};

// The members of the item; none when the value is no object.
std::optional<StoredItemMembers> readItemMembers(JsonValue& value, const LocalZone& zone) {
    StoredItemMembers item;
    const bool isObject = value.members([&](std::string_view key, JsonValue& member) {
        // Samples, points and style are parsed at once, whatever the kind, because the type may
        // come after them in the object. A repeated key overwrites the earlier result, even a good
        // one with none.
        if (key == "samples") {
            item.samples = readSamples(member, zone);
        } else if (key == "type") {
            item.type = member.scalar();
        } else if (key == "kind") {
            item.kindName = member.scalar();
        } else if (key == "id") {
            item.id = member.scalar();
        } else if (key == "created_at") {
            item.createdAt = member.scalar();
        } else if (key == "tool") {
            item.toolName = member.scalar();
        } else if (key == "style") {
            item.style = readStyle(member);
        } else if (key == "opacity") {
            item.opacity = member.scalar();
        } else if (key == "shape_kind") {
            item.shapeName = member.scalar();
        } else if (key == "start") {
            item.start = readPoint(member);
        } else if (key == "end") {
            item.end = readPoint(member);
        } else if (key == "anchor") {
            item.anchor = readPoint(member);
        } else if (key == "text") {
            item.text = member.scalar();
        } else if (key == "font_size") {
            item.fontSize = member.scalar();
        } else if (key == "center") {
            item.center = readPoint(member);
        } else if (key == "number") {
            item.number = member.scalar();
        } else if (key == "radius") {
            item.radius = member.scalar();
        }
    });
    if (!isObject) {
        return std::nullopt;
    }
    return item;
}

// The kind ("type", else the older "kind"), id, creation time and tool; none when one is missing.
std::optional<StoredItemHeader> readItemHeader(const StoredItemMembers& item,
                                               const LocalZone& zone) {
    auto itemKind = fileReader.text(item.type);
    // The older member counts also when "type" is there but is not readable as text. A readable
    // type that is unknown does not bring it into play: "type" wins and the item is refused later.
    if (!itemKind) {
        itemKind = fileReader.text(item.kindName);
    }
    auto itemId = fileReader.text(item.id);
    const auto created = fileReader.time(item.createdAt, zone);
    const auto tool = item.toolName.kind == JsonScalar::Kind::text
                          ? toolKindFromName(item.toolName.text)
                          : std::nullopt;
    // Opacity is not among the needed members: without a readable one the item gets 1.0.
    if (!itemKind || !itemId || !created || !tool) {
        return std::nullopt;
    }
    return StoredItemHeader{.kind = std::move(*itemKind),
                            .id = std::move(*itemId),
                            .created = *created,
                            .tool = *tool,
                            .opacity = fileReader.real(item.opacity).value_or(1.0)};
}

BoardItemPtr makeStroke(StoredItemHeader& header, StoredItemMembers& item) {
    // Without a readable sample list there is no stroke. The id, style and samples are moved into
    // the new item, here as in the other make functions, so header and members are used up after
    // one successful call.
    if (!item.samples) {
        return nullptr;
    }
    return std::make_shared<const StrokeItem>(std::move(header.id), header.created.instant,
                                              header.tool, std::move(item.style), header.opacity,
                                              std::move(*item.samples), header.created.notation);
}

BoardItemPtr makeShape(StoredItemHeader& header, StoredItemMembers& item) {
    const auto shapeKind = item.shapeName.kind == JsonScalar::Kind::text
                               ? shapeKindFromName(item.shapeName.text)
                               : std::nullopt;
    // The kind must be known and both points readable; there is no fallback shape, since a wrong
    // one would change the drawing without a word.
    if (!shapeKind || !item.start || !item.end) {
        return nullptr;
    }
    return std::make_shared<const ShapeItem>(
        std::move(header.id), header.created.instant, header.tool, std::move(item.style),
        header.opacity, *shapeKind, *item.start, *item.end, header.created.notation);
}

BoardItemPtr makeTextAnnotation(StoredItemHeader& header, StoredItemMembers& item) {
    auto content = fileReader.text(item.text);
    const auto size = fileReader.real(item.fontSize);
    // The font size has no default here, unlike the opacity: without one the annotation is
    // refused.
    if (!item.anchor || !content || !size) {
        return nullptr;
    }
    return std::make_shared<const TextAnnotationItem>(
        std::move(header.id), header.created.instant, header.tool, std::move(item.style),
        header.opacity, *item.anchor, std::move(*content), *size, header.created.notation);
}

BoardItemPtr makeNumberedMarker(StoredItemHeader& header, StoredItemMembers& item) {
    // The number is read by the integer rules and the radius by the real ones; either one missing
    // refuses the marker.
    const auto markerNumber = fileReader.integer(item.number);
    const auto markerRadius = fileReader.real(item.radius);
    if (!item.center || !markerNumber || !markerRadius) {
        return nullptr;
    }
    return std::make_shared<const NumberedMarkerItem>(
        std::move(header.id), header.created.instant, header.tool, std::move(item.style),
        header.opacity, *item.center, *markerNumber, *markerRadius, header.created.notation);
}

// The item, or null when it cannot be read.
BoardItemPtr readItem(JsonValue& value, const LocalZone& zone) {
    // Reading goes in three steps, each of which can refuse the item: its members, the header
    // common to all kinds, and then what its own kind needs.
    auto item = readItemMembers(value, zone);
    if (!item) {
        return nullptr;
    }
    auto header = readItemHeader(*item, zone);
    if (!header) {
        return nullptr;
    }
    if (header->kind == kStrokeType) {
        return makeStroke(*header, *item);
    }
    if (header->kind == kShapeType) {
        return makeShape(*header, *item);
    }
    if (header->kind == kTextAnnotationType || header->kind == kTextType) {
        return makeTextAnnotation(*header, *item);
    }
    if (header->kind == kNumberedMarkerType) {
        return makeNumberedMarker(*header, *item);
    }
    // An unknown kind is refused like a damaged item, so a session that holds one is not loaded
    // with a gap in it.
    return nullptr;
}

}  // namespace

std::optional<std::string> BoardSessionCodec::encode(const BoardSession& session) {
    JsonWriter out;
    // A stroke sample takes about 300 bytes of text; reserving them saves the copies of growth.
    std::size_t samples = 0;
    for (const BoardItemPtr& item : session.items()) {
        // Only strokes have samples; the cast gives null for the other kinds, which are covered by
        // the amount reserved per item.
        if (const auto* stroke = dynamic_cast<const StrokeItem*>(item.get())) {
            samples += stroke->samples().size();
        }
    }
    // Two strokes of 100 samples each reserve 1024 + 1024 + 64000 = 66048 bytes. This is an
    // estimate, not a limit on the text.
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
    // One zone for the whole text, so that all its times are formatted by the same one.
    const LocalZone zone;
    for (const BoardItemPtr& item : session.items()) {
        writeItem(out, *item, zone);
    }
    out.endArray();
    out.endObject();
    // JSON has no notation for infinity or not-a-number. The writer remembers having met one, so a
    // single check at the end covers each real in the session and no partial text gets out.
    if (out.wroteNonFiniteReal()) {
        return std::nullopt;
    }
    return out.take();
}

BoardSessionDecodeResult BoardSessionCodec::decode(std::string_view text, std::size_t capacity) {
    // What the file says, kept as it comes and judged once its object has been read through.
    bool isObject = false;
    // Tells a missing version from one that is there but is no integer: the first is taken for an
    // old file, the second is a failure.
    bool hasVersion = false;
    std::optional<std::int64_t> schemaVersion;
    BoardSessionChanges content;
    bool itemsIsList = false;
    std::optional<std::string> itemFailure;
    ItemList items;
    const LocalZone zone;

    const auto readItems = [&](JsonValue& value) {
        // Starts afresh because "items" may be repeated. The last list counts alone, so neither
        // the items nor a failure of an earlier one may remain.
        items = ItemList();
        itemFailure.reset();
        // The ids are views of the texts the items keep, which live as long as `items`.
        std::unordered_set<std::string_view> ids;
        itemsIsList = value.elements([&](JsonValue& element) {
            if (itemFailure) {
                return;  // the rest is still checked to be JSON
            }
            BoardItemPtr item = readItem(element, zone);
            if (!item) {
                // The first failure is the one kept, since the elements after it are passed over.
                itemFailure = "Session item payload is invalid.";
                return;
            }
            // insert reports whether the id is new. The view points into the item itself, not into
            // the pointer to it, so it stays valid when the pointer is moved into the list and
            // when the list grows.
            if (!ids.insert(item->id()).second) {
                itemFailure = "Session contains duplicate annotation identifiers.";
                return;
            }
            items.push_back(std::move(item));
        });
    };
    const auto failure = JsonReader::read(
        text,
        [&](JsonValue& root) {
            JsonScalar version;
            JsonScalar backgroundName;
            JsonScalar toolName;
            isObject = root.members([&](std::string_view key, JsonValue& member) {
                if (key == "items") {
                    readItems(member);
                } else if (key == "schema_version") {
                    // Set for any value, even one that is no integer; the check after the read
                    // relies on this.
                    hasVersion = true;
                    version = member.scalar();
                } else if (key == "background_mode") {
                    backgroundName = member.scalar();
                } else if (key == "current_tool") {
                    toolName = member.scalar();
                }
            });
            // The texts are the reader's: judged before it ends.
            schemaVersion = fileReader.integer(version);
            // A missing or unknown background or tool name does not fail the session; it becomes
            // the transparent background and the pen.
            content.backgroundMode = (backgroundName.kind == JsonScalar::Kind::text
                                          ? boardBackgroundModeFromName(backgroundName.text)
                                          : std::nullopt)
                                         .value_or(BoardBackgroundMode::transparent);
            content.currentTool =
                (toolName.kind == JsonScalar::Kind::text ? toolKindFromName(toolName.text)
                                                         : std::nullopt)
                    .value_or(ToolKind::pen);
        },
        JsonReader::kMaxDepth, NumbersBeyondDouble::refuse, capacity);
    // Broken text is reported before anything else, since what was collected up to the fault may
    // be incomplete.
    if (failure) {
        return BoardSessionDecodeResult::failed(BoardSessionDecodeFailure(*failure));
    }
    if (!isObject) {
        return BoardSessionDecodeResult::failed(BoardSessionDecodeFailure(
            BoardSessionDecodeFailure::Kind::notAnObject, "Session JSON root must be an object."));
    }
    if (hasVersion && !schemaVersion) {
        return BoardSessionDecodeResult::failed("Session schema_version must be an integer.");
    }
    // Judged before the items: a file of a newer version may hold items this code cannot read, and
    // its version is the more useful message. A missing version passes both checks.
    if (schemaVersion && *schemaVersion > kSchemaVersion) {
        return BoardSessionDecodeResult::failed(
            "Session schema_version " + std::to_string(*schemaVersion) +
            " is newer than supported version " + std::to_string(kSchemaVersion) + ".");
    }
    // Also the answer when there is no "items" member, as the flag then keeps its first value. An
    // empty list is accepted.
    if (!itemsIsList) {
        return BoardSessionDecodeResult::failed("Session items must be a list.");
    }
    if (itemFailure) {
        return BoardSessionDecodeResult::failed(std::move(*itemFailure));
    }
    content.items = makeItemList(std::move(items));
    // Only the current version counts as decoded. An older one, or none, gives a session marked as
    // migrated, though its items were read by the same rules.
    const auto status = schemaVersion && *schemaVersion == kSchemaVersion
                            ? BoardSessionDecodeStatus::decoded
                            : BoardSessionDecodeStatus::migrated;
    // The session is a new board with the read values laid over it, so whatever the file does not
    // set comes from the new board.
    return BoardSessionDecodeResult::decoded(status, BoardSession::newBoard()->copyWith(content));
}

std::optional<InkInputSample> BoardSessionCodec::sampleFromJson(
    const nlohmann::ordered_json& value) {
    std::optional<InkInputSample> sample;
    const LocalZone zone;
    // The value is written out as text and read again, so that a single sample is judged by the
    // same readSample as the samples of a session.
    const auto failure = JsonReader::read(
        JsonDocument::encode(value), [&](JsonValue& root) { sample = readSample(root, zone); });
    // None stands both for text the reader refuses and for a sample that lacks a needed member;
    // the caller cannot tell them apart.
    return failure ? std::nullopt : sample;
}

}  // namespace corvane
