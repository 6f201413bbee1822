/*
 * Walks a JSON text byte by byte and gives the offset and wording of its first syntax fault, or
 * nothing when it meets none. One loop holds the grammar: it tracks the open brackets and what may
 * come next, while small methods move a shared position over strings, escapes, numbers and
 * literals. A fault is thrown from wherever it is met and turned into the result at the entry
 * function, so the methods return no error codes. The text must already be valid UTF-8, since
 * characters shown in messages are measured by their first byte alone.
 */
#include "json/JsonSyntaxProblem.h"

#include <cstdint>
#include <cstdio>
#include <utility>
#include <vector>

namespace corvane {
namespace {

// Ends the walk at the first fault; caught in findJsonSyntaxProblem.
struct Found {
    JsonSyntaxProblem problem;
};

bool isWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Where a number or a literal written without quotes stops.
bool endsBareToken(char c) {
    // A letter does not end a token, so `12abc` is reported whole as an invalid number. A quote
    // does, so in `12"a"` the number passes and the fault is the quote after it.
    return isWhiteSpace(c) || c == ',' || c == ':' || c == '[' || c == ']' || c == '{' ||
           c == '}' || c == '"';
}

std::string codePoint(unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", value);
    return text;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Good for one run: the position starts at 0 and is not reset.
class Walk {
  public:
    explicit Walk(std::string_view text) : text_(text) {}

    void run() {
        // What the next character must begin. With the open brackets kept in a vector instead of
        // recursive calls, nesting costs no call stack, and no depth limit applies here. Each turn
        // of the loop moves forward, returns or throws, so it ends.
        enum class Next : std::uint8_t { value, memberName, afterValue };
        std::vector<char> open;  // the '[' and '{' not yet closed
        Next next = Next::value;
        for (;;) {
            skipWhiteSpace();
            // Tested before the end of input, because a finished root value is the one state in
            // which the text may end. Empty text is still waiting for a value and fails at offset
            // 0.
            if (next == Next::afterValue && open.empty()) {
                if (at_ < text_.size()) {
                    fail(at_, "unexpected content after the value");
                }
                return;
            }
            if (at_ >= text_.size()) {
                fail(text_.size(), "unexpected end of input");
            }
            const char c = text_[at_];
            switch (next) {
                case Next::value:
                    if (c == '[' || c == '{') {
                        open.push_back(c);
                        ++at_;
                        skipWhiteSpace();
                        // An empty container is closed here and not in the states below, so a
                        // closing bracket after a comma stays a fault: `[1,]` fails at offset 3
                        // with "unexpected ']', expected a value".
                        if (at_ < text_.size() && text_[at_] == (c == '[' ? ']' : '}')) {
                            open.pop_back();
                            ++at_;
                            next = Next::afterValue;
                        } else {
                            next = c == '[' ? Next::value : Next::memberName;
                        }
                        break;
                    }
                    value(c);
                    next = Next::afterValue;
                    break;
                case Next::memberName:
                    if (c != '"') {
                        unexpected("a member name in double quotes");
                    }
                    string();
                    skipWhiteSpace();
                    if (at_ >= text_.size()) {
                        fail(text_.size(), "unexpected end of input");
                    }
                    if (text_[at_] != ':') {
                        unexpected("':'");
                    }
                    ++at_;
                    next = Next::value;
                    break;
                case Next::afterValue: {
                    // A bracket is open here, as the test at the top of the loop has dealt with an
                    // empty stack. `[1}` fails at offset 2, expecting ',' or ']'.
                    const char close = open.back() == '[' ? ']' : '}';
                    if (c == ',') {
                        ++at_;
                        next = open.back() == '[' ? Next::value : Next::memberName;
                    } else if (c == close) {
                        open.pop_back();
                        ++at_;
                    } else {
                        unexpected(close == ']' ? "',' or ']'" : "',' or '}'");
                    }
                    break;
                }
            }
        }
    }

  private:
    [[noreturn]] static void fail(std::size_t offset, std::string what) {
        throw Found{{offset, std::move(what)}};
    }

    // The character at the walk's place, as a message shows it; the text is UTF-8.
    std::string shown() const {
        // Unsigned, because a plain char may be negative from 0x80 up and would then pass for a
        // control character.
        const auto c = static_cast<unsigned char>(text_[at_]);
        if (c < 0x20 || c == 0x7F) {
            return codePoint(c);
        }
        if (c == '\'') {
            return "\"'\"";
        }
        return "'" + std::string(character()) + "'";
    }

    // The whole character at the walk's place.
    std::string_view character() const {
        const auto c = static_cast<unsigned char>(text_[at_]);
        return text_.substr(at_, c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2);
    }

    // Reads the character at the walk's place, so callers must have ruled out the end of the text.
    [[noreturn]] void unexpected(std::string_view expected) const {
        fail(at_, "unexpected " + shown() + ", expected " + std::string(expected));
    }

    void skipWhiteSpace() {
        while (at_ < text_.size() && isWhiteSpace(text_[at_])) {
            ++at_;
        }
    }

    // Does not move the walk, so a caller that rejects the token can still report where it starts.
    std::string_view bareToken() const {
        std::size_t end = at_;
        while (end < text_.size() && !endsBareToken(text_[end])) {
            ++end;
        }
        return text_.substr(at_, end - at_);
    }

    void value(char c) {
        if (c == '"') {
            string();
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            const std::string_view token = bareToken();
            const std::size_t length = jsonNumberLength(token);
            if (length != token.size()) {
                fail(at_, "invalid number '" + std::string(token) + "'");
            }
            at_ += length;
        } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            const std::string_view token = bareToken();
            if (token != "true" && token != "false" && token != "null") {
                fail(at_, "invalid literal '" + std::string(token) + "'");
            }
            at_ += token.size();
        } else {
            // `+1` and `.5` end here too, as a number may begin only with a minus or a digit.
            unexpected("a value");
        }
    }

    // From the opening quote to past the closing one.
    void string() {
        // In `"a\"b"` the escape starts at offset 2 and leaves the walk on 3, the escaped quote;
        // the loop then steps to 4, so that quote does not end the string.
        for (++at_; at_ < text_.size(); ++at_) {
            const auto c = static_cast<unsigned char>(text_[at_]);
            if (c == '"') {
                ++at_;
                return;
            }
            if (c < 0x20) {
                fail(at_, "control character " + codePoint(c) + " must be escaped");
            }
            if (c == '\\') {
                escape();
            }
        }
        fail(text_.size(), "unexpected end of input");
    }

    // The escape at the walk's place; leaves the walk on its last character.
    void escape() {
        // Kept so that a malformed escape is reported where it begins, not at the digit that broke
        // it.
        const std::size_t backslash = at_;
        if (++at_ >= text_.size()) {
            fail(text_.size(), "unexpected end of input");
        }
        const char c = text_[at_];
        if (c == '"' || c == '\\' || c == '/' || c == 'b' || c == 'f' || c == 'n' || c == 'r' ||
            c == 't') {
            return;
        }
        if (static_cast<unsigned char>(c) < 0x20) {
            fail(at_, "control character " + codePoint(static_cast<unsigned char>(c)) +
                          " must be escaped");
        }
        if (c != 'u') {
            fail(backslash, "invalid escape '\\" + std::string(character()) + "'");
        }
        const unsigned unit = codeUnit(backslash);
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
            fail(backslash, "surrogate " + codePoint(unit) +
                                " must follow a high surrogate (U+D800 to U+DBFF)");
        }
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            const std::string lonely = "surrogate " + codePoint(unit) +
                                       " must be followed by a low surrogate (U+DC00 to U+DFFF)";
            // The walk is on the last digit of the first unit, so the start is at most the text's
            // size and substr cannot throw; at the end it gives a shorter view, which differs.
            if (text_.substr(at_ + 1, 2) != "\\u") {
                fail(backslash, lonely);
            }
            const std::size_t second = ++at_;
            ++at_;
            const unsigned low = codeUnit(second);
            if (low < 0xDC00 || low > 0xDFFF) {
                fail(backslash, lonely);
            }
        }
    }

    // The four hexadecimal digits after the "u" at the walk's place, which is left on the last.
    unsigned codeUnit(std::size_t backslash) {
        unsigned unit = 0;
        for (int i = 0; i < 4; ++i) {
            if (++at_ >= text_.size()) {
                fail(text_.size(), "unexpected end of input");
            }
            const int digit = hexDigit(text_[at_]);
            if (digit < 0) {
                fail(backslash, "\\u must be followed by four hexadecimal digits");
            }
            // `00E9` gives 0, 0, 14, then 14 * 16 + 9 = 233.
            unit = unit * 16 + static_cast<unsigned>(digit);
        }
        return unit;
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

}  // namespace

// Nothing returned means only that this walk found no fault; the reader then falls back on the
// parser's own location and message.
std::optional<JsonSyntaxProblem> findJsonSyntaxProblem(std::string_view text) {
    try {
        Walk(text).run();
    } catch (Found& found) {
        return std::move(found.problem);
    }
    return std::nullopt;
}

}  // namespace corvane
