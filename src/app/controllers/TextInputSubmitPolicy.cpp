/*
 * Builds the key handler that ends inline text editing. The handler judges each event alone, keeps
 * no state between keys and runs the callback before it reports the key as handled.
 */
#include "app/controllers/TextInputSubmitPolicy.h"

#include <utility>

namespace corvane {

TextInputSubmitPolicy::KeyHandler TextInputSubmitPolicy::submitOnEnter(
    std::function<void()> finish) {
    return [finish = std::move(finish)](const TextInputKeyEvent& event) {
        const bool enter = event.key == TextInputKeyEvent::Key::enter ||
                           event.key == TextInputKeyEvent::Key::numpadEnter;
        const bool ends =
            (enter && !event.shiftHeld) || event.key == TextInputKeyEvent::Key::escape;
        if (event.phase != TextInputKeyEvent::Phase::down || !ends) {
            return KeyEventResult::ignored;
        }
        // An empty `finish` still consumes the key; calling it would throw std::bad_function_call.
        if (finish) {
            finish();
        }
        return KeyEventResult::handled;
    };
}

}  // namespace corvane
