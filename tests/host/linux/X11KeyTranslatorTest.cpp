#include "host/linux/X11KeyTranslator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/keys/LegacyKeyCode.h"

// After the test framework, whose own names X11's macros (None) would spoil.
#include <X11/X.h>
#include <X11/keysym.h>

namespace corvane::host {
namespace {

using ::testing::ElementsAre;

// A small US keyboard with the usual modifier layout, plus a Cyrillic key and a media key.
constexpr unsigned kA = 38;
constexpr unsigned kCyrillicEf = 39;  // where a US keyboard has S
constexpr unsigned kSpaceKeysym = 65;
constexpr unsigned kShiftL = 50;
constexpr unsigned kShiftR = 62;
constexpr unsigned kControlL = 37;
constexpr unsigned kAltL = 64;
constexpr unsigned kSuperL = 133;
constexpr unsigned kNumLock = 77;
constexpr unsigned kCapsLock = 66;
constexpr unsigned kVolumeUp = 123;
constexpr unsigned kF1Keysym = 67;

X11Keymap testKeymap() {
    X11Keymap::KeysymTable keysyms{};
    keysyms[kA] = XK_a;
    keysyms[kCyrillicEf] = XK_Cyrillic_ef;
    keysyms[kSpaceKeysym] = XK_space;
    keysyms[kShiftL] = XK_Shift_L;
    keysyms[kShiftR] = XK_Shift_R;
    keysyms[kControlL] = XK_Control_L;
    keysyms[kAltL] = XK_Alt_L;
    keysyms[kSuperL] = XK_Super_L;
    keysyms[kNumLock] = XK_Num_Lock;
    keysyms[kCapsLock] = XK_Caps_Lock;
    keysyms[kVolumeUp] = 0x1008ff13;  // XF86AudioRaiseVolume
    keysyms[kF1Keysym] = XK_F1;
    X11Keymap::ModifierKeys modifiers;
    modifiers[ShiftMapIndex] = {kShiftL, kShiftR};
    modifiers[LockMapIndex] = {kCapsLock};
    modifiers[ControlMapIndex] = {kControlL};
    modifiers[Mod1MapIndex] = {kAltL};
    modifiers[Mod2MapIndex] = {kNumLock};
    modifiers[Mod4MapIndex] = {kSuperL};
    return X11Keymap(keysyms, modifiers);
}

TEST(X11KeymapTest, KeysAreNamedBySymbolThenByPlace) {
    const X11Keymap keymap = testKeymap();
    EXPECT_EQ(keymap.keyCode(kA), *macOSKeyCodeForLegacyKeyCode('A'));
    EXPECT_EQ(keymap.keyCode(kSpaceKeysym), kSpaceKeyCode);
    EXPECT_EQ(keymap.keyCode(kF1Keysym), *macOSKeyCodeForLegacyKeyCode(112));
    // A Cyrillic layout's key still answers to the Latin letter on its place.
    EXPECT_EQ(keymap.keyCode(kCyrillicEf), *macOSKeyCodeForLegacyKeyCode('S'));
    // Keys the table does not know match nothing, and are told apart.
    EXPECT_EQ(keymap.keyCode(kVolumeUp), X11Keymap::kUnknownKeyBase + kVolumeUp);
    EXPECT_EQ(keymap.keyCode(200), X11Keymap::kUnknownKeyBase + 200);
    EXPECT_THAT(keymap.xKeycodes(kSpaceKeyCode), ElementsAre(kSpaceKeysym));

    EXPECT_EQ(keymap.numLockMask(), static_cast<unsigned>(Mod2Mask));
    EXPECT_EQ(keymap.lockMasks(), static_cast<unsigned>(Mod2Mask | LockMask));
    EXPECT_EQ(keymap.modifierMask(HotkeyModifiers{true, true, true, true}),
              static_cast<unsigned>(ControlMask | ShiftMask | Mod1Mask | Mod4Mask));
}

std::string describe(const ObservedKeyEvent& event) {
    const char* type = event.type == KeyEventType::keyDown ? "down"
                       : event.type == KeyEventType::keyUp ? "up"
                                                           : "flags";
    std::string modifiers;
    modifiers += event.modifiers.control ? "C" : "";
    modifiers += event.modifiers.shift ? "S" : "";
    modifiers += event.modifiers.alt ? "A" : "";
    modifiers += event.modifiers.meta ? "M" : "";
    return std::string(type) + " " + std::to_string(event.keyCode) + " " + modifiers + " " +
           std::to_string(event.modifierFlags);
}

TEST(X11KeyTranslatorTest, ModifierKeysChangeTheModifiersTheOtherKeysCarry) {
    X11KeyTranslator translator;
    translator.setKeymap(testKeymap());
    // Shift was already down when watching began.
    X11KeyTranslator::KeyVector down{};
    down[kShiftL / 8] = static_cast<std::uint8_t>(1U << (kShiftL % 8));
    translator.setKeysDown(down);

    std::vector<std::string> seen;
    const auto key = [&](bool press, unsigned xKeycode) {
        seen.push_back(describe(translator.translate(press, xKeycode, 1.0)));
    };
    key(true, kShiftR);
    key(false, kShiftL);  // the other Shift is still down
    key(true, kA);
    key(false, kShiftR);
    key(true, kCapsLock);  // locks count for nothing
    key(true, kControlL);
    key(true, kAltL);
    key(true, kSuperL);
    key(false, kA);
    EXPECT_THAT(seen,
                ElementsAre("flags 60 S 131072", "flags 56 S 131072", "down 0 S 131072",
                            "flags 60  0", "flags 57  0", "flags 59 C 262144", "flags 58 CA 786432",
                            "flags 55 CAM 1835008", "up 0 CAM 1835008"));
}

}  // namespace
}  // namespace corvane::host
