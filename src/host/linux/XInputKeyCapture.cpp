/*
 * Feeds raw key events through the translator to the handler and takes a passive grab on the hold
 * key to keep it from other programs. Watching and withholding are separate: observe switches the
 * raw events on while monitors or tap want them, and withholdHoldKey alone keeps a lasting grab,
 * recorded in grabbed_. Both depend on the keymap, which the constructor loads before it connects
 * any callback. The connection is borrowed and must outlive this object, whose destructor still
 * uses it.
 */
#include "host/linux/XInputKeyCapture.h"

#include <QGuiApplication>

#include <algorithm>

#include "host/linux/XInputConnection.h"

// After Qt, whose headers Xlib's macros (Bool, Status) would spoil.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace corvane::host {

XInputKeyCapture::XInputKeyCapture(XInputConnection& connection,
                                   std::function<bool()> accessibilityGranted)
    : connection_(connection),
      accessibilityGranted_(std::move(accessibilityGranted)),
      focusContext_(std::make_unique<QObject>()) {
    loadKeymap();
    connection_.onRawKey = [this](const RawKeyEvent& event) {
        // Without a handler the event does not reach the translator either.
        if (onKeyEvent_) {
            onKeyEvent_(translator_.translate(event.press, event.xKeycode, event.timestamp));
        }
    };
    // Fires on gaining and on losing activation alike; the handler has to ask
    // applicationIsActive() which it was. Tied to focusContext_, the connection ends with this
    // object.
    QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, focusContext_.get(),
                     [this] {
                         if (onActivationChanged_) {
                             onActivationChanged_();
                         }
                     });
    connection_.onKeymapChanged = [this] {
        loadKeymap();
        // The combination may sit on other key codes now.
        if (const auto combination = grabbed_) {
            ungrab(*combination);
            grabbed_.reset();
            withholdHoldKey(combination);
        }
    };
}

XInputKeyCapture::~XInputKeyCapture() {
    // The callbacks capture `this`, so they are cleared before anything else is taken down.
    connection_.onRawKey = nullptr;
    connection_.onKeymapChanged = nullptr;
    destroyEventTap();
    removeKeyMonitors();
}

void XInputKeyCapture::setHandlers(std::function<void(const ObservedKeyEvent&)> onKeyEvent,
                                   std::function<void()> onActivationChanged) {
    onKeyEvent_ = std::move(onKeyEvent);
    onActivationChanged_ = std::move(onActivationChanged);
}

bool XInputKeyCapture::applicationIsActive() {
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

double XInputKeyCapture::uptime() {
    // The server's clock and not the local one, so that the result can be compared with the time
    // stamps of key events. Each call waits for the server.
    return connection_.serverTime();
}

bool XInputKeyCapture::physicalKeyIsDown(std::int64_t keyCode) {
    const auto keys = connection_.keysDown();
    // One key code can stand for several X key codes; any one of them being down counts.
    const auto codes = translator_.keymap().xKeycodes(keyCode);
    return std::any_of(codes.begin(), codes.end(),
                       [&](unsigned xKeycode) { return X11KeyTranslator::isDown(keys, xKeycode); });
}

void XInputKeyCapture::startKeyMonitors() {
    // Each of the four start and stop methods changes its own flag and passes the other on
    // unchanged.
    observe(true, tap_);
}

void XInputKeyCapture::removeKeyMonitors() {
    observe(false, tap_);
}

bool XInputKeyCapture::createEventTap(const std::optional<HoldKeyCombination>& holdKey) {
    // Another program's grab of the hold key would take its presses before ours: try it once.
    if (holdKey) {
        // A refusal returns before observe(), so the tap stays as it was.
        if (!grab(*holdKey)) {
            return false;
        }
        // The trial leaves nothing behind; the key is withheld only once withholdHoldKey() is
        // called.
        ungrab(*holdKey);
    }
    observe(monitors_, true);
    return true;
}

void XInputKeyCapture::destroyEventTap() {
    withholdHoldKey(std::nullopt);
    observe(monitors_, false);
}

bool XInputKeyCapture::withholdHoldKey(const std::optional<HoldKeyCombination>& combination) {
    // Covers asking for the same combination again and asking for none when none is held.
    if (grabbed_ == combination) {
        return true;
    }
    // The old grab goes first and does not come back: if the new one is refused, no key is
    // withheld and grabbed_ is empty.
    if (grabbed_) {
        ungrab(*grabbed_);
        grabbed_.reset();
    }
    if (combination) {
        if (!grab(*combination)) {
            return false;
        }
        grabbed_ = combination;
    }
    return true;
}

void XInputKeyCapture::observe(bool monitors, bool tap) {
    // Only the step between "nobody" and "somebody" matters: with monitors already on, adding the
    // tap neither reseeds the keys nor selects again, and removing it leaves the events flowing.
    const bool before = monitors_ || tap_;
    monitors_ = monitors;
    tap_ = tap;
    const bool now = monitors_ || tap_;
    if (now == before) {
        return;
    }
    if (now) {
        // Raw events say nothing about keys already down; start from the server's view.
        translator_.setKeysDown(connection_.keysDown());
    }
    connection_.selectKeyEvents(now);
}

void XInputKeyCapture::loadKeymap() {
    Display* display = connection_.display();
    X11Keymap::KeysymTable keysyms{};
    int minKeycode = 0;
    int maxKeycode = 0;
    XDisplayKeycodes(display, &minKeycode, &maxKeycode);
    // Clamped to the table as well as to the server's range, as the key code is used as an index.
    // Codes outside keep 0, which is NoSymbol.
    for (int xKeycode = std::max(minKeycode, 0);
         xKeycode <= std::min(maxKeycode, static_cast<int>(X11Keymap::kKeycodeCount) - 1);
         ++xKeycode) {
        keysyms[static_cast<std::size_t>(xKeycode)] = static_cast<std::uint32_t>(
            XkbKeycodeToKeysym(display, static_cast<KeyCode>(xKeycode), 0, 0));
    }
    X11Keymap::ModifierKeys modifierKeys;
    if (XModifierKeymap* map = XGetModifierMapping(display)) {
        for (std::size_t bit = 0; bit < modifierKeys.size(); ++bit) {
            for (int i = 0; i < map->max_keypermod; ++i) {
                // The map is one flat array with max_keypermod places for each modifier: with 4
                // places, bit 2 has entries 8 to 11. Unused places hold 0.
                const KeyCode xKeycode =
                    map->modifiermap[static_cast<int>(bit) * map->max_keypermod + i];
                if (xKeycode != 0) {
                    modifierKeys[bit].push_back(xKeycode);
                }
            }
        }
        XFreeModifiermap(map);
    }
    translator_.setKeymap(X11Keymap(keysyms, modifierKeys));
}

std::vector<unsigned> XInputKeyCapture::grabMasks(const HoldKeyCombination& combination) const {
    const X11Keymap& keymap = translator_.keymap();
    const unsigned base = keymap.modifierMask(combination.modifiers);
    // A passive grab matches the modifier state exactly, so with Caps Lock or Num Lock on, the
    // plain mask would miss. Control (4) with Caps Lock (2) and Num Lock on 16 gives 4, 6, 20 and
    // 22; without a Num Lock modifier only 4 and 6 remain.
    std::vector<unsigned> masks = {base, base | LockMask};
    if (const unsigned numLock = keymap.numLockMask(); numLock != 0 && numLock != LockMask) {
        masks.push_back(base | numLock);
        masks.push_back(base | numLock | LockMask);
    }
    return masks;
}

bool XInputKeyCapture::grab(const HoldKeyCombination& combination) {
    Display* display = connection_.display();
    const auto xKeycodes = translator_.keymap().xKeycodes(combination.keyCode);
    const auto masks = grabMasks(combination);
    // XGrabKey returns before the server has decided; a grab held by another client shows up only
    // as a BadAccess error, which checked() waits for.
    const int error = connection_.checked([&] {
        for (const unsigned xKeycode : xKeycodes) {
            for (const unsigned mask : masks) {
                // With owner_events False the grabbed key is reported to this connection alone.
                // The asynchronous modes keep keyboard and pointer events flowing during the grab,
                // where a synchronous one would freeze them until released.
                XGrabKey(display, static_cast<int>(xKeycode), mask, connection_.root(), False,
                         GrabModeAsync, GrabModeAsync);
            }
        }
    });
    if (error != 0) {
        // Some of the variants may have been taken before the refusal.
        ungrab(combination);
        return false;
    }
    return true;
}

void XInputKeyCapture::ungrab(const HoldKeyCombination& combination) {
    Display* display = connection_.display();
    const auto masks = grabMasks(combination);
    for (const unsigned xKeycode : translator_.keymap().xKeycodes(combination.keyCode)) {
        for (const unsigned mask : masks) {
            // Releases only this client's own grabs, and does nothing for a variant that was not
            // taken, so it also serves after a partly refused grab().
            XUngrabKey(display, static_cast<int>(xKeycode), mask, connection_.root());
        }
    }
    // No reply is awaited here, so without the flush the key could stay withheld until something
    // else sends the buffer.
    XFlush(display);
}

}  // namespace corvane::host
