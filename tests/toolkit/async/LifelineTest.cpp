/*
 * Checks that a watch yields its owner's address while the line is alive, and null once the line
 * was ended by hand or the owner destroyed.
 */
#include "toolkit/async/Lifeline.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace toolkit {
namespace {

struct Owner {
    Lifeline<Owner> line{this};
};

TEST(LifelineTest, WatchesSeeTheOwnerUntilTheLineEndsOrTheOwnerIsGone) {
    auto ended = std::make_unique<Owner>();
    const Lifeline<Owner>::Watch early = ended->line.watch();
    EXPECT_EQ(early.get(), ended.get());
    ended->line.end();
    EXPECT_FALSE(ended->line.alive());
    EXPECT_EQ(early.get(), nullptr);
    // A watch taken after the end never sees the owner either.
    EXPECT_EQ(ended->line.watch().get(), nullptr);

    // Declared outside the block so that the watch outlives the owner it looks at.
    std::optional<Lifeline<Owner>::Watch> watch;
    {
        Owner destroyed;
        watch = destroyed.line.watch();
        EXPECT_EQ(watch->get(), &destroyed);
        EXPECT_TRUE(destroyed.line.alive());
    }
    EXPECT_EQ(watch->get(), nullptr);
}

}  // namespace
}  // namespace toolkit
