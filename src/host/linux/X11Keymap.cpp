/*
 * Resolves X key codes to platform key codes when the map is built, by symbol first and by place
 * second, and stores the results per key. The constructor also records the modifier bits of each
 * key in the bit order of the core X masks, so the held modifiers are found by combining stored
 * bits. Nothing here asks the server: the caller supplies both tables, and a mapping change needs
 * a new object.
 */
#include "host/linux/X11Keymap.h"

#include <X11/X.h>
#include <X11/keysym.h>

#include <optional>

namespace corvane::host {

namespace {

struct KeyName {
    std::uint32_t keysym;
    std::int64_t keyCode;
};

// Keysyms of the first level and the platform key codes of the keys that carry them.
constexpr KeyName kKeysyms[] = {
    {XK_space, 49},
    {XK_Return, 36},
    {XK_Tab, 48},
    {XK_BackSpace, 51},
    {XK_Escape, 53},
    {XK_Delete, 117},
    {XK_Insert, 114},
    {XK_Home, 115},
    {XK_End, 119},
    {XK_Prior, 116},
    {XK_Next, 121},
    {XK_Left, 123},
    {XK_Right, 124},
    {XK_Down, 125},
    {XK_Up, 126},
    {XK_minus, 27},
    {XK_equal, 24},
    {XK_bracketleft, 33},
    {XK_bracketright, 30},
    {XK_backslash, 42},
    {XK_semicolon, 41},
    {XK_apostrophe, 39},
    {XK_grave, 50},
    {XK_comma, 43},
    {XK_period, 47},
    {XK_slash, 44},
    {XK_KP_Enter, 76},
    {XK_Shift_L, 56},
    {XK_Shift_R, 60},
    {XK_Control_L, 59},
    {XK_Control_R, 62},
    {XK_Alt_L, 58},
    {XK_Alt_R, 61},
    {XK_Meta_L, 58},
    {XK_Meta_R, 61},
    {XK_Super_L, 55},
    {XK_Super_R, 54},
    {XK_Caps_Lock, 57},
    {XK_0, 29},
    {XK_1, 18},
    {XK_2, 19},
    {XK_3, 20},
    {XK_4, 21},
    {XK_5, 23},
    {XK_6, 22},
    {XK_7, 26},
    {XK_8, 28},
    {XK_9, 25},
    {XK_a, 0},
    {XK_b, 11},
    {XK_c, 8},
    {XK_d, 2},
    {XK_e, 14},
    {XK_f, 3},
    {XK_g, 5},
    {XK_h, 4},
    {XK_i, 34},
    {XK_j, 38},
    {XK_k, 40},
    {XK_l, 37},
    {XK_m, 46},
    {XK_n, 45},
    {XK_o, 31},
    {XK_p, 35},
    {XK_q, 12},
    {XK_r, 15},
    {XK_s, 1},
    {XK_t, 17},
    {XK_u, 32},
    {XK_v, 9},
    {XK_w, 13},
    {XK_x, 7},
    {XK_y, 16},
    {XK_z, 6},
    {XK_F1, 122},
    {XK_F2, 120},
    {XK_F3, 99},
    {XK_F4, 118},
    {XK_F5, 96},
    {XK_F6, 97},
    {XK_F7, 98},
    {XK_F8, 100},
    {XK_F9, 101},
    {XK_F10, 109},
    {XK_F11, 103},
    {XK_F12, 111},
    {XK_F13, 105},
    {XK_F14, 107},
    {XK_F15, 113},
    {XK_F16, 106},
    {XK_F17, 64},
    {XK_F18, 79},
    {XK_F19, 80},
    {XK_F20, 90},
};

// Where the X server numbers keys after the kernel's input codes (key code = input code + 8,
// the usual case), the letter, digit and space keys by their place on a US keyboard.
struct KeyPlace {
    unsigned xKeycode;
    std::int64_t keyCode;
};
// For example, the A place has input code 30, so it arrives as 38 and gives key code 0.
constexpr KeyPlace kPlaces[] = {
    {10, 18}, {11, 19}, {12, 20}, {13, 21}, {14, 23}, {15, 22}, {16, 26}, {17, 28},
    {18, 25}, {19, 29}, {24, 12}, {25, 13}, {26, 14}, {27, 15}, {28, 17}, {29, 16},
    {30, 32}, {31, 34}, {32, 31}, {33, 35}, {38, 0},  {39, 1},  {40, 2},  {41, 3},
    {42, 5},  {43, 4},  {44, 38}, {45, 40}, {46, 37}, {52, 6},  {53, 7},  {54, 8},
    {55, 9},  {56, 11}, {57, 45}, {58, 46}, {65, 49},
};

// A miss is an empty optional, not 0, because 0 is the real code of XK_a. Letters are listed in
// lower case only, as the first level carries them.
std::optional<std::int64_t> keyCodeOfKeysym(std::uint32_t keysym) {
    for (const KeyName& name : kKeysyms) {
        if (name.keysym == keysym) {
            return name.keyCode;
        }
    }
    return std::nullopt;
}

std::optional<std::int64_t> keyCodeOfPlace(unsigned xKeycode) {
    for (const KeyPlace& place : kPlaces) {
        if (place.xKeycode == xKeycode) {
            return place.keyCode;
        }
    }
    return std::nullopt;
}

// Symbols of Latin-1 and the keyboard's function page: what the table above can name.
bool isLatinOrFunction(std::uint32_t keysym) {
    // Keysym 0, a key without a symbol, passes too and so gets no code by place.
    return keysym < 0x100 || (keysym >= 0xff00 && keysym <= 0xffff);
}

constexpr unsigned kModifierBitCount = 8;

}  // namespace

X11Keymap::X11Keymap(const KeysymTable& keysyms, const ModifierKeys& modifierKeys) {
    for (unsigned xKeycode = 0; xKeycode < kKeycodeCount; ++xKeycode) {
        const std::uint32_t keysym = keysyms[xKeycode];
        std::optional<std::int64_t> code = keyCodeOfKeysym(keysym);
        // With a Cyrillic layout, key 38 carries keysym 0x6c6, which is in neither range, so its
        // place gives 0, the code of A. On a French layout key 11 carries 0xe9 (e acute): place
        // would make it the 2 key, so it gets 0x8000 + 11 = 0x800b instead.
        if (!code && !isLatinOrFunction(keysym)) {
            code = keyCodeOfPlace(xKeycode);
        }
        keyCodes_[xKeycode] = code.value_or(kUnknownKeyBase + xKeycode);
    }
    for (unsigned bit = 0; bit < kModifierBitCount; ++bit) {
        for (const std::uint8_t xKeycode : modifierKeys[bit]) {
            // The server pads its modifier lists with key code 0, which is no key.
            if (xKeycode == 0) {
                continue;
            }
            // Combined rather than assigned, since one key may sit on several modifiers.
            modifierBits_[xKeycode] =
                static_cast<std::uint8_t>(modifierBits_[xKeycode] | 1U << bit);
            // Num Lock has no fixed modifier, so it is found by its symbol: on bit 4 (Mod2) the
            // mask becomes 0x10. It stays 0 when no modifier has the key.
            if (keysyms[xKeycode] == XK_Num_Lock) {
                numLockMask_ |= 1U << bit;
            }
        }
    }
    capsLockMask_ = LockMask;
}

std::int64_t X11Keymap::keyCode(unsigned xKeycode) const {
    return xKeycode < kKeycodeCount ? keyCodes_[xKeycode] : kUnknownKeyBase;
}

// Several keys can share a code, as Alt_L and Meta_L both give 58; the result is in ascending
// order, and empty when nothing matches.
std::vector<unsigned> X11Keymap::xKeycodes(std::int64_t keyCode) const {
    std::vector<unsigned> found;
    for (unsigned xKeycode = 0; xKeycode < kKeycodeCount; ++xKeycode) {
        if (keyCodes_[xKeycode] == keyCode) {
            found.push_back(xKeycode);
        }
    }
    return found;
}

bool X11Keymap::isModifierKey(unsigned xKeycode) const {
    return xKeycode < kKeycodeCount && modifierBits_[xKeycode] != 0;
}

HotkeyModifiers X11Keymap::modifiersHeld(const std::array<bool, kKeycodeCount>& down) const {
    unsigned mask = 0;
    for (unsigned xKeycode = 0; xKeycode < kKeycodeCount; ++xKeycode) {
        if (down[xKeycode]) {
            // Left and right Shift set the same bit, so releasing one while the other is down
            // keeps shift held.
            mask |= modifierBits_[xKeycode];
        }
    }
    return HotkeyModifiers{(mask & ControlMask) != 0, (mask & ShiftMask) != 0,
                           (mask & Mod1Mask) != 0, (mask & Mod4Mask) != 0};
}

// The reverse of modifiersHeld: control with alt gives 0x04 | 0x08 = 0x0c. Lock bits are left to
// lockMasks().
unsigned X11Keymap::modifierMask(HotkeyModifiers modifiers) const {
    return (modifiers.control ? ControlMask : 0U) | (modifiers.shift ? ShiftMask : 0U) |
           (modifiers.alt ? Mod1Mask : 0U) | (modifiers.meta ? Mod4Mask : 0U);
}

}  // namespace corvane::host
