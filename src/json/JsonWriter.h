#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// A text the writer was told to refuse rather than mend (see `JsonWriter::InvalidText`).
class JsonWriteError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Writes JSON text straight into one buffer, as the application's files have it: two-space
// indentation, one member or element per line, "key": value, empty containers as {} and [], no
// final line feed. Reals take the shortest digits that read back to the same double ("0.1",
// "1e+21", "-0.0", "2.0"); one that is not finite is written as null and remembered, so that a
// caller can refuse the text. The caller keeps the nesting right (a key before each member of an
// object); the writer does not check it.
class JsonWriter {
  public:
    // What to do with a text (a key or a value) that is not UTF-8.
    enum class InvalidText : std::uint8_t {
        replace,  // write U+FFFD in place of each maximal bad sequence
        refuse,   // throw JsonWriteError naming the bad byte
    };

    explicit JsonWriter(InvalidText invalidText = InvalidText::replace)
        : invalidText_(invalidText) {}

    void beginObject() { open('{'); }
    void endObject() { close('}'); }
    void beginArray() { open('['); }
    void endArray() { close(']'); }

    void key(std::string_view name);

    void text(std::string_view value);
    void integer(std::int64_t value);
    void unsignedInteger(std::uint64_t value);
    void real(double value);
    void boolean(bool value);
    void null();
    // A number literal written exactly as given, such as one beyond the range of a double that a
    // reader kept; the caller vouches that it is a JSON number.
    void numberLiteral(std::string_view literal);

    bool wroteNonFiniteReal() const { return wroteNonFiniteReal_; }

    const std::string& output() const { return out_; }
    std::string take() { return std::move(out_); }
    // Room for `bytes` more, for a caller that knows about how much it will write.
    void reserve(std::size_t bytes) { out_.reserve(out_.size() + bytes); }

  private:
    void beforeValue();
    void open(char bracket);
    void close(char bracket);
    void newLine();
    void quoted(std::string_view value);

    InvalidText invalidText_;
    std::string out_;
    // Per open container: whether it holds anything yet.
    std::vector<bool> filled_;
    bool afterKey_ = false;
    bool wroteNonFiniteReal_ = false;
};

}  // namespace corvane
