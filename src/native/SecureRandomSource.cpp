/*
 * Fills 64-bit words from the kernel and reduces them to a range, drawing again where a plain
 * remainder would favour small results.
 */
#include "native/SecureRandomSource.h"

#include <sys/random.h>

#include <cerrno>
#include <limits>
#include <system_error>

namespace corvane {
namespace {

std::uint64_t randomWord() {
    std::uint64_t word = 0;
    auto* bytes = reinterpret_cast<unsigned char*>(&word);
    std::size_t filled = 0;
    // getrandom may give fewer bytes than asked, so each round continues at the filled offset.
    while (filled < sizeof(word)) {
        const ssize_t got = getrandom(bytes + filled, sizeof(word) - filled, 0);
        if (got < 0) {
            // A signal interrupted the call: ask again. Other errors throw, so a partly filled
            // word is not returned.
            if (errno == EINTR) {
                continue;
            }
            throw std::system_error(errno, std::generic_category(), "getrandom");
        }
        filled += static_cast<std::size_t>(got);
    }
    return word;
}

}  // namespace

std::uint64_t SecureRandomSource::uniformBelow(std::uint64_t bound) {
    // Words at or above the largest multiple of `bound` are drawn again, so every residue is
    // equally likely.
    const std::uint64_t limit = std::numeric_limits<std::uint64_t>::max() -
                                std::numeric_limits<std::uint64_t>::max() % bound;
    // For bound 10 the limit is 18446744073709551610, so only the six highest words are redrawn.
    for (;;) {
        const std::uint64_t word = randomWord();
        if (word < limit) {
            return word % bound;
        }
    }
}

}  // namespace corvane
