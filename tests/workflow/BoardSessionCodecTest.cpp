/*
 * Pins down how a board session becomes JSON text and how text becomes a session again. The first
 * tests send sessions through encode and decode and compare the results value by value, or compare
 * the written text character by character. The reading tests start from one valid file object,
 * change a value or two, turn the object into text and decode it. They split the damage in two: a
 * broken structure refuses the whole file and yields an empty board, while an unreadable optional
 * value only falls back to a default. Schema versions decide between decoded, migrated and
 * refused.
 */
#include "workflow/BoardSessionCodec.h"

#include <functional>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "SessionTestSupport.h"
#include "json/JsonDocument.h"
#include "support/TestData.h"

namespace corvane {
namespace {

using Json = nlohmann::ordered_json;

// The text of a file object, as a file holds it.
BoardSessionDecodeResult decodeFile(const Json& file) {
    // Decoding starts from text and not from the JSON object, so the codec's own parsing is part
    // of what the reading tests cover.
    return BoardSessionCodec::decode(file.dump(2));
}
using testing::localTime;
using testing::sessionWith;

// Writes the session as the store does and reads the text back.
BoardSessionDecodeResult throughText(const BoardSession& session) {
    // value() insists that encode produced a text, so a session that cannot be written does not
    // pass as an empty file.
    return BoardSessionCodec::decode(BoardSessionCodec::encode(session).value());
}

// Numbers are compared exactly, not within a tolerance: the text must carry enough digits to give
// back the same double. The checks are non-fatal, so one run reports all the differing properties.
// A property added to ToolStyle needs a line here, or its loss in the file goes unnoticed.
void expectSameStyle(const ToolStyle& read, const ToolStyle& written) {
    EXPECT_EQ(read.argbColor(), written.argbColor());
    EXPECT_EQ(read.thickness(), written.thickness());
    EXPECT_EQ(read.opacity(), written.opacity());
    EXPECT_EQ(read.brushPresetId(), written.brushPresetId());
    EXPECT_EQ(read.brushKind(), written.brushKind());
    EXPECT_EQ(read.startTaper(), written.startTaper());
    EXPECT_EQ(read.endTaper(), written.endTaper());
    EXPECT_EQ(read.velocityOpacity(), written.velocityOpacity());
    EXPECT_EQ(read.footprintAspectRatio(), written.footprintAspectRatio());
    EXPECT_EQ(read.rotationDegrees(), written.rotationDegrees());
    EXPECT_EQ(read.hardness(), written.hardness());
    EXPECT_EQ(read.grain(), written.grain());
}

// Coordinates must also match exactly, as for the style numbers.
void expectSamePoint(BoardPoint read, BoardPoint written) {
    EXPECT_EQ(read.x(), written.x());
    EXPECT_EQ(read.y(), written.y());
}

// Builds a stroke with samples, an empty stroke, a shape, a text and a marker, sends them through
// text, then checks the board's own values, the properties common to all items and last what is
// particular to each kind.
TEST(BoardSessionCodecRoundTrip, EveryItemKindComesBackToTheMicrosecond) {
    // Each value differs from the default style, so a property that is not written or not read
    // shows up as its default. The fractions also differ from one another, which exposes two
    // swapped keys.
    const auto brushStyle = ToolStyle::create({
        .argbColor = 0x80123456,
        .thickness = 7.25,
        .opacity = 0.65,
        .brushPresetId = "ink-brush",
        .brushKind = BrushKind::inkBrush,
        .startTaper = 0.3,
        .endTaper = 0.45,
        .velocityOpacity = 0.2,
        .footprintAspectRatio = 0.35,
        .rotationDegrees = -30.5,
        .hardness = 0.72,
        .grain = 0.1,
    });
    // t0 needs all six decimals, t1 only three, so both lengths of a written time are read back.
    const Instant t0 = localTime("2025-03-01T14:05:09.123456");
    const Instant t1 = localTime("2025-03-01T14:05:09.200");
    // The numbers are hard to carry through text: 0.1 and a third have no exact binary form, 1e-7
    // is small enough for an exponent. The first sample has tilt and azimuth, the second leaves
    // them out, and absent must come back as absent, not as 0.
    const std::vector<InkInputSample> samples = {
        InkInputSample(7, 0.1, 1e-7, t0, 0.3333333333333333, true, InputDeviceKind::pen, 12.5, -3.0,
                       1.5707963267948966),
        InkInputSample(7, 1234567.890625, -5.0, t1, 1.0, false, InputDeviceKind::touch),
    };
    // The order matters, because the checks below find the items by position. Item opacities
    // differ too, and the marker's 2.0 lies above 1 to show that it is kept as it is. The text
    // mixes quotes, a line break and non-ASCII characters, which need escaping or UTF-8 in JSON.
    const ItemList items = {
        std::make_shared<const StrokeItem>("stroke-1", t0, ToolKind::fadingPen, brushStyle, 0.5,
                                           samples),
        std::make_shared<const StrokeItem>("stroke-empty", t1, ToolKind::highlighter,
                                           ToolStyle::defaultStyle(), 1.0,
                                           StrokeItem::SampleList{}),
        std::make_shared<const ShapeItem>("shape-1", t1, ToolKind::arrow, brushStyle, 0.75,
                                          ShapeKind::arrow, BoardPoint(-1.5, 2.0),
                                          BoardPoint(300.0, 400.125)),
        std::make_shared<const TextAnnotationItem>("text-1", t0, ToolKind::text, brushStyle, 1.0,
                                                   BoardPoint(5.0, 6.0),
                                                   "Q3: \"plan\"\n\u00fcber \u2603", 18.5),
        std::make_shared<const NumberedMarkerItem>("marker-1", t0, ToolKind::numberedMarker,
                                                   brushStyle, 2.0, BoardPoint(9.0, 8.0),
                                                   -9007199254740993LL, 14.0),
    };
    // These three are set to something other than what a loaded board starts with. Left at their
    // starting values, the checks after reading could not tell a value that was dropped from one
    // that was stored.
    const BoardSessionPtr written =
        sessionWith(items, BoardBackgroundMode::blackboard, ToolKind::numberedMarker)
            ->copyWith({.visibility = BoardVisibility::hidden,
                        .interactionMode = InteractionMode::pointer,
                        .availability = AvailabilityState::suspended});

    const BoardSessionDecodeResult result = throughText(*written);

    // Stops here on failure: a refused file still gives a session, but an empty one, and the
    // checks below index into its items.
    ASSERT_EQ(result.status(), BoardSessionDecodeStatus::decoded);
    const BoardSession& read = *result.session();
    EXPECT_EQ(read.backgroundMode(), BoardBackgroundMode::blackboard);
    EXPECT_EQ(read.currentTool(), ToolKind::numberedMarker);
    // State and history are not stored: a loaded board is a fresh, visible, idle one.
    EXPECT_EQ(read.visibility(), BoardVisibility::visible);
    EXPECT_EQ(read.interactionMode(), InteractionMode::idle);
    EXPECT_EQ(read.availability(), AvailabilityState::normal);
    EXPECT_FALSE(read.canUndo());
    EXPECT_FALSE(read.canRedo());
    // Equal sizes are required before the loop indexes both lists in step.
    ASSERT_EQ(read.items().size(), items.size());

    for (std::size_t i = 0; i < items.size(); ++i) {
        const BoardItem& a = *read.items()[i];
        const BoardItem& b = *items[i];
        // Adds the item's id to failure messages, since the loop runs the same checks for all five
        // items.
        SCOPED_TRACE(b.id());
        EXPECT_EQ(a.kind(), b.kind());
        EXPECT_EQ(a.id(), b.id());
        EXPECT_EQ(epochMicros(a.createdAt()), epochMicros(b.createdAt()));
        EXPECT_EQ(a.tool(), b.tool());
        EXPECT_EQ(a.opacity(), b.opacity());
        expectSameStyle(*a.style(), *b.style());
    }
    const auto& stroke = *read.items()[0]->asStroke();
    ASSERT_EQ(stroke.samples().size(), 2u);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const InkInputSample& a = stroke.samples()[i];
        const InkInputSample& b = samples[i];
        EXPECT_EQ(a.pointerId(), 0);  // not stored
        EXPECT_EQ(a.x(), b.x());
        EXPECT_EQ(a.y(), b.y());
        EXPECT_EQ(a.timestampMicros(), b.timestampMicros());
        EXPECT_EQ(a.pressure(), b.pressure());
        EXPECT_EQ(a.pressureAvailable(), b.pressureAvailable());
        EXPECT_EQ(a.deviceKind(), b.deviceKind());
        EXPECT_EQ(a.tiltX(), b.tiltX());
        EXPECT_EQ(a.tiltY(), b.tiltY());
        EXPECT_EQ(a.azimuth(), b.azimuth());
    }
    // A stroke without samples stays in the list as an item; it is neither dropped nor refused.
    EXPECT_TRUE(read.items()[1]->asStroke()->samples().empty());
    const auto& shape = *read.items()[2]->asShape();
    EXPECT_EQ(shape.shapeKind(), ShapeKind::arrow);
    expectSamePoint(shape.start(), BoardPoint(-1.5, 2.0));
    expectSamePoint(shape.end(), BoardPoint(300.0, 400.125));
    const auto& text = *read.items()[3]->asTextAnnotation();
    EXPECT_EQ(text.text(), "Q3: \"plan\"\n\u00fcber \u2603");
    EXPECT_EQ(text.fontSize(), 18.5);
    expectSamePoint(text.anchor(), BoardPoint(5.0, 6.0));
    const auto& marker = *read.items()[4]->asNumberedMarker();
    // The magnitude is 2^53 + 1, which a double cannot hold: a number that passed through one
    // would come back as -9007199254740992. So the marker number has to be written and read as an
    // integer.
    EXPECT_EQ(marker.number(), -9007199254740993LL);
    EXPECT_EQ(marker.radius(), 14.0);
    expectSamePoint(marker.center(), BoardPoint(9.0, 8.0));
}

// A file as the store writes it reads and writes back byte for byte.
TEST(BoardSessionCodecRoundTrip, TheCanonicalFileWritesBackUnchanged) {
    // The expected text comes from the test data and not from encode, so a writer and a reader
    // that changed together would still be caught. Any change in key order, indentation or number
    // form breaks the comparison, and so does a different line ending at the end of the file.
    const std::string file = testing::readTestData("sessions/canonical.corvane-board.json");
    const BoardSessionDecodeResult decoded = BoardSessionCodec::decode(file);
    ASSERT_EQ(decoded.status(), BoardSessionDecodeStatus::decoded);
    EXPECT_EQ(BoardSessionCodec::encode(*decoded.session()), file);
}

// Compares the complete text, because key order and number forms are lost once JSON is parsed into
// values. Decoding alone would accept many layouts that this test refuses.
TEST(BoardSessionCodecWriting, WritesTheFileLayoutKeyOrderAndNumberForms) {
    // The microseconds here are not a multiple of a thousand, so six decimals are written; the
    // sample's time below ends in .200 and gets three.
    const Instant created = localTime("2025-03-01T14:05:09.123456");
    // Coordinates and the radius given as whole numbers must still be written as reals, 4 as 4.0
    // and 12 as 12.0, while the marker number 3 stays an integer. The sample has only one tilt
    // value, so the other tilt and the azimuth appear as null and not as missing keys. Its pointer
    // id 3 appears nowhere.
    const ItemList items = {
        std::make_shared<const StrokeItem>(
            "s1", created, ToolKind::pen, ToolStyle::defaultStyle(), 1.0,
            StrokeItem::SampleList{InkInputSample(3, 1.0, 2.5, localTime("2025-03-01T14:05:09.200"),
                                                  0.5, true, InputDeviceKind::pen, 10.0)}),
        std::make_shared<const NumberedMarkerItem>(
            "m1", created, ToolKind::numberedMarker,
            ToolStyle::create({.argbColor = 0xFF00FF00, .brushPresetId = "marker"}), 1.0,
            BoardPoint(4, 5), 3, 12),
    };
    const std::string text =
        BoardSessionCodec::encode(
            *sessionWith(items, BoardBackgroundMode::whiteboard, ToolKind::arrow))
            .value();

    // The default style as written, shared by both items below. It starts with the line break
    // after the opening brace and ends with the closing brace and comma, so it fits straight
    // between the two pieces of the expected text. The colour is the decimal form of 0xFFFF2D2D.
    const std::string style = R"(
        "argb_color": 4294913325,
        "thickness": 4.0,
        "opacity": 1.0,
        "brush_preset_id": null,
        "brush_kind": "pressurePen",
        "start_taper": 0.0,
        "end_taper": 0.0,
        "velocity_opacity": 0.0,
        "footprint_aspect_ratio": 1.0,
        "rotation_degrees": 0.0,
        "hardness": 1.0,
        "grain": 0.0
      },)";
    // The marker's style differs from the default in two values only: 4278255360 is 0xFF00FF00,
    // and the preset id becomes a quoted string. The lengths 10 and 4 are those of the replaced
    // texts and must follow them if the block above changes.
    std::string markerStyle = style;
    markerStyle.replace(markerStyle.find("4294913325"), 10, "4278255360");
    markerStyle.replace(markerStyle.find("null"), 4, "\"marker\"");
    // Both items begin with the same keys, id to opacity, and only then name their type and add
    // what belongs to it.
    EXPECT_EQ(text, R"({
  "schema_version": 1,
  "background_mode": "whiteboard",
  "current_tool": "arrow",
  "items": [
    {
      "id": "s1",
      "created_at": "2025-03-01T14:05:09.123456",
      "tool": "pen",
      "style": {)" + style +
                        R"(
      "opacity": 1.0,
      "type": "stroke",
      "samples": [
        {
          "x": 1.0,
          "y": 2.5,
          "timestamp": "2025-03-01T14:05:09.200",
          "pressure": 0.5,
          "pressure_available": true,
          "device_kind": "pen",
          "tilt_x": 10.0,
          "tilt_y": null,
          "azimuth": null
        }
      ]
    },
    {
      "id": "m1",
      "created_at": "2025-03-01T14:05:09.123456",
      "tool": "numberedMarker",
      "style": {)" + markerStyle +
                        R"(
      "opacity": 1.0,
      "type": "numbered_marker",
      "center": {
        "x": 4.0,
        "y": 5.0
      },
      "number": 3,
      "radius": 12.0
    }
  ]
})");
}

// A time keeps the zone it was read in: UTC stays UTC (an offset is written as UTC), local
// stays local. In the hour the test zone falls back (02:00-03:00 local comes twice on
// 2025-10-26), local texts would repeat and reverse the order of the samples.
TEST(BoardSessionCodecWriting, TimesReadInUtcAreWrittenBackInUtc) {
    // In the test zone the first two samples would both read 02:30 as local texts: 00:30Z is 02:30
    // before the clocks go back, 01:30Z is 02:30 after. Nothing in such a text tells the two hours
    // apart. The third sample has no zone, so it is a local time.
    Json file = Json::parse(R"({"schema_version": 1, "items": [
        {"id": "s1", "created_at": "2025-10-26T00:59:59.500+00:00", "tool": "pen", "style": {},
         "opacity": 1.0, "type": "stroke", "samples": [
           {"x": 1.0, "y": 1.0, "timestamp": "2025-10-26T00:30:00Z"},
           {"x": 2.0, "y": 2.0, "timestamp": "2025-10-26T03:30:00.250+02:00"},
           {"x": 3.0, "y": 3.0, "timestamp": "2025-10-26T02:45:00"}]},
        {"id": "t1", "created_at": "2025-03-01T13:05:09.123456Z", "tool": "text", "style": {},
         "opacity": 1.0, "type": "text_annotation", "anchor": {"x": 1.0, "y": 1.0},
         "text": "hello", "font_size": 16.0}]})");
    const auto read = decodeFile(file);
    ASSERT_EQ(read.status(), BoardSessionDecodeStatus::decoded);
    // Parsed again so that single times can be looked up without fixing the rest of the layout.
    const Json written = Json::parse(BoardSessionCodec::encode(*read.session()).value());
    const Json& samples = written["items"][0]["samples"];
    EXPECT_EQ(written["items"][0]["created_at"], "2025-10-26T00:59:59.500Z");
    // A time read without decimals is written with three.
    EXPECT_EQ(samples[0]["timestamp"], "2025-10-26T00:30:00.000Z");
    // 03:30:00.250 at +02:00 is two hours earlier in UTC; the offset itself is not kept.
    EXPECT_EQ(samples[1]["timestamp"], "2025-10-26T01:30:00.250Z");
    // No zone was read, so none is written, and the local hour stays as it was.
    EXPECT_EQ(samples[2]["timestamp"], "2025-10-26T02:45:00.000");
    EXPECT_EQ(written["items"][1]["created_at"], "2025-03-01T13:05:09.123456Z");

    // Read back, the samples keep their instants and their order.
    const auto again = throughText(*read.session());
    ASSERT_EQ(again.status(), BoardSessionDecodeStatus::decoded);
    const auto& before = read.session()->items()[0]->asStroke()->samples();
    const auto& after = again.session()->items()[0]->asStroke()->samples();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        // The index in the message tells which sample moved.
        EXPECT_EQ(after[i].timestamp(), before[i].timestamp()) << i;
    }
    // Only the two UTC samples have an order that can be stated. Local 02:45 comes twice that
    // night, as 00:45Z and as 01:45Z, so the third could lie on either side of the second.
    EXPECT_LT(after[0].timestamp(), after[1].timestamp());
}

// ---- reading: a valid file to break or bend one value at a time ----

Json validFile() {
    // Built anew on each call, so a change made by one case cannot reach another. It holds one
    // item of each kind, in the order that the helpers below rely on. Many of its values differ
    // from the fallbacks, such as pressure 0.4 against 1.0, pen against mouse and thickness 3.0
    // against 4.0, so a fallback can be told from a value that was simply left alone.
    return Json::parse(R"({
      "schema_version": 1,
      "background_mode": "whiteboard",
      "current_tool": "rectangle",
      "items": [
        {"id": "s1", "created_at": "2025-03-01T14:05:09.123", "tool": "pen",
         "style": {"argb_color": 4278190335, "thickness": 3.0},
         "opacity": 1.0, "type": "stroke",
         "samples": [
           {"x": 1.0, "y": 2.0, "timestamp": "2025-03-01T14:05:09.100", "pressure": 0.4,
            "pressure_available": true, "device_kind": "pen", "tilt_x": null, "tilt_y": null,
            "azimuth": null},
           {"x": 3.0, "y": 4.0, "timestamp": "2025-03-01T14:05:09.116", "pressure": 0.6,
            "pressure_available": true, "device_kind": "pen", "tilt_x": 5.0, "tilt_y": 6.0,
            "azimuth": 0.5}]},
        {"id": "r1", "created_at": "2025-03-01T14:05:10.000", "tool": "rectangle",
         "style": {}, "opacity": 0.9, "type": "shape", "shape_kind": "rectangle",
         "start": {"x": 0.0, "y": 0.0}, "end": {"x": 10.0, "y": 10.0}},
        {"id": "t1", "created_at": "2025-03-01T14:05:11.000", "tool": "text", "style": {},
         "opacity": 1.0, "type": "text_annotation", "anchor": {"x": 1.0, "y": 1.0},
         "text": "hello", "font_size": 16.0},
        {"id": "n1", "created_at": "2025-03-01T14:05:12.000", "tool": "numberedMarker",
         "style": {}, "opacity": 1.0, "type": "numbered_marker", "center": {"x": 2.0, "y": 2.0},
         "number": 1, "radius": 12.0}
      ]
    })");
}

// Returns a reference into the given file, so an assignment through it changes that file. Adding
// to or replacing the item list makes an earlier reference invalid; the cases therefore fetch it
// anew at each use.
Json& stroke(Json& file) {
    return file["items"][0];
}
// The position must match the item order in validFile(), as for the other three.
Json& shape(Json& file) {
    return file["items"][1];
}
// Brackets on the returned object add a key that is not there yet, which is how a case can give
// this item a "kind".
Json& text(Json& file) {
    return file["items"][2];
}
// The last item, so a bad value here is met after the others have been read.
Json& marker(Json& file) {
    return file["items"][3];
}

// The cases below mean something only if the file is valid before they change it. If this test
// fails, look here before looking at them.
TEST(BoardSessionCodecReading, TheUnchangedFixtureDecodes) {
    const BoardSessionDecodeResult result = decodeFile(validFile());
    ASSERT_EQ(result.status(), BoardSessionDecodeStatus::decoded);
    EXPECT_EQ(result.session()->items().size(), 4u);
    EXPECT_EQ(result.session()->backgroundMode(), BoardBackgroundMode::whiteboard);
    EXPECT_EQ(result.session()->currentTool(), ToolKind::rectangle);
}

// One schema_version and what decode must make of it. The name becomes part of the test's name, so
// it must be unique in its suite and made of letters and digits.
struct VersionCase {
    const char* name;
    std::optional<Json> version;  // none: the key is removed
    BoardSessionDecodeStatus status;
    const char* message;  // with status failure
};

class SchemaVersionTest : public ::testing::TestWithParam<VersionCase> {};

TEST_P(SchemaVersionTest, DecidesDecodedMigratedOrRefused) {
    Json file = validFile();
    // This asks whether the case has a version at all. A JSON null counts as one: the "null" case
    // writes the key with the value null and is refused, while "absent" removes the key and is
    // migrated.
    if (GetParam().version) {
        file["schema_version"] = *GetParam().version;
    } else {
        file.erase("schema_version");
    }
    const BoardSessionDecodeResult result = decodeFile(file);
    ASSERT_EQ(result.status(), GetParam().status);
    if (result.status() == BoardSessionDecodeStatus::failure) {
        EXPECT_EQ(result.failure()->message(), GetParam().message);
        // A refused file still hands out a session to work with, but without any of the four
        // items.
        EXPECT_TRUE(result.session()->items().empty());
    } else {
        EXPECT_EQ(result.session()->items().size(), 4u);  // the same layout in every version
    }
}

// Messages are compared in full, so changing a word in the codec means changing it here too.
constexpr const char* kNotInteger = "Session schema_version must be an integer.";

// An integer is taken as it is, a real is cut to its whole part (1.9 gives 1), and a text may have
// spaces around an integer but no decimal point. What comes out is then compared with 1: equal is
// decoded, lower or absent is migrated, higher is refused with the number in the message. Null,
// booleans and a real outside 64 bits, such as 1e30, are no integers. The longest text case is the
// largest 64-bit integer, so it is still read and refused as newer.
INSTANTIATE_TEST_SUITE_P(
    Versions, SchemaVersionTest,
    ::testing::Values(
        VersionCase{"one", Json(1), BoardSessionDecodeStatus::decoded, ""},
        VersionCase{"absent", std::nullopt, BoardSessionDecodeStatus::migrated, ""},
        VersionCase{"zero", Json(0), BoardSessionDecodeStatus::migrated, ""},
        VersionCase{"minusThree", Json(-3), BoardSessionDecodeStatus::migrated, ""},
        VersionCase{"oneAsText", Json(" 1 "), BoardSessionDecodeStatus::decoded, ""},
        VersionCase{"realTruncated", Json(1.9), BoardSessionDecodeStatus::decoded, ""},
        VersionCase{"realTextRefused", Json("1.0"), BoardSessionDecodeStatus::failure, kNotInteger},
        VersionCase{"null", Json(nullptr), BoardSessionDecodeStatus::failure, kNotInteger},
        VersionCase{"boolean", Json(true), BoardSessionDecodeStatus::failure, kNotInteger},
        VersionCase{"beyond64Bits", Json(1e30), BoardSessionDecodeStatus::failure, kNotInteger},
        VersionCase{"two", Json(2), BoardSessionDecodeStatus::failure,
                    "Session schema_version 2 is newer than supported version 1."},
        VersionCase{"hugeAsText", Json("9223372036854775807"), BoardSessionDecodeStatus::failure,
                    "Session schema_version 9223372036854775807 is newer than supported "
                    "version 1."}),
    [](const ::testing::TestParamInfo<VersionCase>& param) { return param.param.name; });

// One way to damage the valid file, with the full message that decode must give for it.
struct MutationCase {
    const char* name;
    std::function<void(Json&)> mutate;
    const char* message;
};

class StrictStructureTest : public ::testing::TestWithParam<MutationCase> {};

// No item is rescued: the three or more good items next to a bad one are dropped as well.
TEST_P(StrictStructureTest, OneBadItemRefusesTheWholeFile) {
    Json file = validFile();
    GetParam().mutate(file);
    const BoardSessionDecodeResult result = decodeFile(file);
    ASSERT_EQ(result.status(), BoardSessionDecodeStatus::failure);
    EXPECT_EQ(result.failure()->message(), GetParam().message);
    EXPECT_TRUE(result.session()->items().empty());
    // The file asks for a whiteboard, so transparent shows that values outside the items are
    // dropped too, not only the items.
    EXPECT_EQ(result.session()->backgroundMode(), BoardBackgroundMode::transparent);
}

// The same message stands for many kinds of damage and does not say which item or key is wrong, so
// the case name is what tells them apart.
constexpr const char* kInvalid = "Session item payload is invalid.";
constexpr const char* kDuplicate = "Session contains duplicate annotation identifiers.";
constexpr const char* kNotList = "Session items must be a list.";

// These are values without a usable fallback: identity, type, tool, times, geometry, and the text
// and number that an item exists to show. Some cases look right at first sight: 30 February has
// the form of a date but is none, "1e400" is a number but too large for a double, and 1e19 is
// above the largest 64-bit integer, about 9.22e18. The damage to the second sample shows that
// reading does not stop at the first.
INSTANTIATE_TEST_SUITE_P(
    Structure, StrictStructureTest,
    ::testing::Values(
        MutationCase{"itemsMissing", [](Json& f) { f.erase("items"); }, kNotList},
        MutationCase{"itemsObject", [](Json& f) { f["items"] = Json::object(); }, kNotList},
        MutationCase{"rootNotObject", [](Json& f) { f = Json::array(); },
                     "Session JSON root must be an object."},
        MutationCase{"itemNotObject", [](Json& f) { f["items"].push_back("x"); }, kInvalid},
        MutationCase{"noTypeNoKind", [](Json& f) { stroke(f).erase("type"); }, kInvalid},
        MutationCase{"unknownType", [](Json& f) { stroke(f)["type"] = "polygon"; }, kInvalid},
        MutationCase{"toolIsBrushName", [](Json& f) { stroke(f)["tool"] = "pencil"; }, kInvalid},
        MutationCase{"toolWrongCase", [](Json& f) { stroke(f)["tool"] = "Pen"; }, kInvalid},
        MutationCase{"idNumber", [](Json& f) { shape(f)["id"] = 7; }, kInvalid},
        MutationCase{"createdAtBad", [](Json& f) { text(f)["created_at"] = "2025-02-30T00:00:00"; },
                     kInvalid},
        MutationCase{"secondSampleNoTimestamp",
                     [](Json& f) { stroke(f)["samples"][1].erase("timestamp"); }, kInvalid},
        MutationCase{"sampleXUnreadable", [](Json& f) { stroke(f)["samples"][0]["x"] = "left"; },
                     kInvalid},
        MutationCase{"sampleXBeyondDouble", [](Json& f) { stroke(f)["samples"][0]["x"] = "1e400"; },
                     kInvalid},
        MutationCase{"sampleXNaNText", [](Json& f) { stroke(f)["samples"][0]["x"] = "NaN"; },
                     kInvalid},
        MutationCase{"samplesNotList", [](Json& f) { stroke(f)["samples"] = Json::object(); },
                     kInvalid},
        MutationCase{"shapeKindUnknown", [](Json& f) { shape(f)["shape_kind"] = "circle"; },
                     kInvalid},
        MutationCase{"shapeEndWithoutY", [](Json& f) { shape(f)["end"].erase("y"); }, kInvalid},
        MutationCase{"textWithoutFontSize", [](Json& f) { text(f).erase("font_size"); }, kInvalid},
        MutationCase{"textNotText", [](Json& f) { text(f)["text"] = 5; }, kInvalid},
        MutationCase{"markerNumberWord", [](Json& f) { marker(f)["number"] = "one"; }, kInvalid},
        MutationCase{"markerNumberBeyond64Bits", [](Json& f) { marker(f)["number"] = 1e19; },
                     kInvalid},
        MutationCase{"duplicateIds", [](Json& f) { marker(f)["id"] = "s1"; }, kDuplicate},
        // The first problem in file order decides.
        MutationCase{"duplicateBeforeInvalid",
                     [](Json& f) {
                         // The second item repeats the first one's id and the third has an unknown
                         // type. The duplicate wins, so ids have to be checked while the items are
                         // read; a separate pass afterwards would report the invalid item instead.
                         shape(f)["id"] = "s1";
                         text(f)["type"] = "polygon";
                     },
                     kDuplicate},
        MutationCase{"invalidBeforeDuplicate",
                     [](Json& f) {
                         // The reverse order: the second item is invalid and the third is the
                         // duplicate. Checking all ids before reading the items would give the
                         // wrong message here.
                         shape(f)["type"] = "polygon";
                         text(f)["id"] = "s1";
                     },
                     kInvalid}),
    [](const ::testing::TestParamInfo<MutationCase>& param) { return param.param.name; });

// Pairs a change to the file with a check of the session that comes out, since each case falls
// back to something different.
struct LenientCase {
    const char* name;
    std::function<void(Json&)> mutate;
    std::function<void(const BoardSession&)> check;
};

class LenientValuesTest : public ::testing::TestWithParam<LenientCase> {};

TEST_P(LenientValuesTest, OptionalValuesFallBackWithoutFailing) {
    Json file = validFile();
    GetParam().mutate(file);
    const BoardSessionDecodeResult result = decodeFile(file);
    // Accepts any status but failure, as the cases are about values and not about versions. The
    // message is evaluated only when the check fails, which is when there is a failure to take it
    // from.
    ASSERT_NE(result.status(), BoardSessionDecodeStatus::failure) << result.failure()->message();
    GetParam().check(*result.session());
}

// The sample that the cases change as samples[0] of the stroke. The reference points into the
// session and is good only as long as that lives.
const InkInputSample& firstSample(const BoardSession& s) {
    return s.items()[0]->asStroke()->samples()[0];
}

// A value that can still be understood in another form is used, such as a number in a text;
// otherwise the default takes its place and the rest of the item stays as it was.
INSTANTIATE_TEST_SUITE_P(
    Values, LenientValuesTest,
    ::testing::Values(
        LenientCase{"pressureAsText",
                    [](Json& f) { stroke(f)["samples"][0]["pressure"] = " 0.5 "; },
                    [](const BoardSession& s) { EXPECT_EQ(firstSample(s).pressure(), 0.5); }},
        LenientCase{"pressureWordTakesNominal",
                    [](Json& f) { stroke(f)["samples"][0]["pressure"] = "firm"; },
                    [](const BoardSession& s) { EXPECT_EQ(firstSample(s).pressure(), 1.0); }},
        LenientCase{"pressureAvailableAsText",
                    [](Json& f) {
                        // Upper case is read as true, but "yes" is not a boolean text and gives
                        // false. The file has true for both samples, so the second result comes
                        // from the fallback and not from the old value.
                        stroke(f)["samples"][0]["pressure_available"] = "TRUE";
                        stroke(f)["samples"][1]["pressure_available"] = "yes";
                    },
                    [](const BoardSession& s) {
                        EXPECT_TRUE(firstSample(s).pressureAvailable());
                        EXPECT_FALSE(s.items()[0]->asStroke()->samples()[1].pressureAvailable());
                    }},
        LenientCase{"unknownDeviceKind",
                    [](Json& f) { stroke(f)["samples"][0]["device_kind"] = "stylus"; },
                    [](const BoardSession& s) {
                        // An unknown device falls back to mouse, although the file had pen here
                        // before the change.
                        EXPECT_EQ(firstSample(s).deviceKind(), InputDeviceKind::mouse);
                    }},
        LenientCase{"tiltUnreadableIsAbsent",
                    [](Json& f) { stroke(f)["samples"][1]["tilt_x"] = "inf"; },
                    [](const BoardSession& s) {
                        // "inf" is no finite number, so this tilt becomes absent and not 0. The
                        // other tilt of the same sample keeps its 6.0: the fallback covers a
                        // single value.
                        const auto& sample = s.items()[0]->asStroke()->samples()[1];
                        EXPECT_FALSE(sample.tiltX().has_value());
                        EXPECT_EQ(sample.tiltY(), 6.0);
                    }},
        LenientCase{"unknownBackgroundAndNumericTool",
                    [](Json& f) {
                        // An unknown name and a value of the wrong type are treated alike. The 3
                        // is not taken as a position in the list of tools. An item's own tool is
                        // stricter: an unknown name there refuses the file.
                        f["background_mode"] = "purple";
                        f["current_tool"] = 3;
                    },
                    [](const BoardSession& s) {
                        EXPECT_EQ(s.backgroundMode(), BoardBackgroundMode::transparent);
                        EXPECT_EQ(s.currentTool(), ToolKind::pen);
                    }},
        LenientCase{"markerNumberRealTruncated", [](Json& f) { marker(f)["number"] = 2.7; },
                    [](const BoardSession& s) {
                        // Cut to the whole part, not rounded, which would give 3.
                        EXPECT_EQ(s.items()[3]->asNumberedMarker()->number(), 2);
                    }},
        LenientCase{"markerNumberSignedText", [](Json& f) { marker(f)["number"] = "+12"; },
                    [](const BoardSession& s) {
                        EXPECT_EQ(s.items()[3]->asNumberedMarker()->number(), 12);
                    }},
        LenientCase{"colourAsDecimalText",
                    [](Json& f) { stroke(f)["style"]["argb_color"] = "4278255360"; },
                    [](const BoardSession& s) {
                        // The decimal text is the same number that the writer would put there
                        // without quotes.
                        EXPECT_EQ(s.items()[0]->style()->argbColor(), 0xFF00FF00);
                        EXPECT_EQ(s.items()[0]->style()->thickness(), 3.0);
                    }},
        LenientCase{"colourBeyond32BitsTakesDefault",
                    [](Json& f) { stroke(f)["style"]["argb_color"] = 4294967296; },
                    [](const BoardSession& s) {
                        // 4294967296 is 2^32, one more than 32 bits hold. It must give the default
                        // colour; cut to 32 bits it would turn into 0, which is fully transparent.
                        EXPECT_EQ(s.items()[0]->style()->argbColor(), 0xFFFF2D2D);
                    }},
        LenientCase{"styleAsTextIsDefaultStyle", [](Json& f) { stroke(f)["style"] = "red"; },
                    [](const BoardSession& s) {
                        // A style that is no object counts as one without keys, so the thickness
                        // goes from 3.0 to the default 4.0 as well.
                        const ToolStyle& style = *s.items()[0]->style();
                        EXPECT_EQ(style.argbColor(), 0xFFFF2D2D);
                        EXPECT_EQ(style.thickness(), 4.0);
                        EXPECT_EQ(style.opacity(), 1.0);
                        EXPECT_FALSE(style.brushPresetId());
                        EXPECT_EQ(style.brushKind(), BrushKind::pressurePen);
                        EXPECT_EQ(style.footprintAspectRatio(), 1.0);
                        EXPECT_EQ(style.hardness(), 1.0);
                        EXPECT_EQ(style.grain(), 0.0);
                    }},
        LenientCase{"styleKeysBent",
                    [](Json& f) {
                        // Four keys in one style, each judged on its own: an unknown brush and a
                        // preset id that is no text fall back, the hardness in quotes is read as
                        // 0.25, and true is not taken as the number 1 for the grain.
                        Json& style = stroke(f)["style"];
                        style["brush_kind"] = "crayon";
                        style["brush_preset_id"] = 5;
                        style["hardness"] = "0.25";
                        style["grain"] = true;
                    },
                    [](const BoardSession& s) {
                        const ToolStyle& style = *s.items()[0]->style();
                        EXPECT_EQ(style.brushKind(), BrushKind::pressurePen);
                        EXPECT_FALSE(style.brushPresetId().has_value());
                        EXPECT_EQ(style.hardness(), 0.25);
                        EXPECT_EQ(style.grain(), 0.0);
                    }},
        LenientCase{"itemOpacityMissingOrUnclamped",
                    [](Json& f) {
                        // A missing opacity is full opacity. One above 1 is passed on as read, so
                        // code that draws items cannot count on the range 0 to 1.
                        stroke(f).erase("opacity");
                        shape(f)["opacity"] = 3.5;
                    },
                    [](const BoardSession& s) {
                        EXPECT_EQ(s.items()[0]->opacity(), 1.0);
                        EXPECT_EQ(s.items()[1]->opacity(), 3.5);
                    }},
        LenientCase{"kindTextWhenTypeMissing",
                    [](Json& f) {
                        // "kind" is looked at when "type" is missing, and there the name is
                        // "text", where "type" has "text_annotation". With neither key the file is
                        // refused, as the structure cases show.
                        text(f).erase("type");
                        text(f)["kind"] = "text";
                    },
                    [](const BoardSession& s) {
                        // Leaves the check before the null pointer is used if the item was read as
                        // some other kind.
                        ASSERT_NE(s.items()[2]->asTextAnnotation(), nullptr);
                        EXPECT_EQ(s.items()[2]->asTextAnnotation()->text(), "hello");
                    }},
        LenientCase{"timesInUtcAndWithOffsets",
                    [](Json& f) {
                        // The test zone is one hour ahead of UTC in March: 13:05:09.123Z is
                        // 14:05:09.123 local, and 15:05:09.100 at +02:00 is 13:05:09.100Z, so
                        // 14:05:09.100 local. Both equal the times the file had before, only
                        // written differently.
                        stroke(f)["created_at"] = "2025-03-01T13:05:09.123Z";
                        stroke(f)["samples"][0]["timestamp"] = "2025-03-01T15:05:09.100+02:00";
                    },
                    [](const BoardSession& s) {
                        EXPECT_EQ(s.items()[0]->createdAt(), localTime("2025-03-01T14:05:09.123"));
                        EXPECT_EQ(firstSample(s).timestamp(), localTime("2025-03-01T14:05:09.100"));
                    }},
        LenientCase{"emptyItemsIsAnEmptyBoard", [](Json& f) { f["items"] = Json::array(); },
                    [](const BoardSession& s) { EXPECT_TRUE(s.items().empty()); }}),
    [](const ::testing::TestParamInfo<LenientCase>& param) { return param.param.name; });

}  // namespace
}  // namespace corvane
