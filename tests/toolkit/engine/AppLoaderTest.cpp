/*
 * Checks that the library path is worked out from the executable's path alone, and that loading
 * from a missing path returns an AppLoadError in the variant.
 */
#include <gtest/gtest.h>

#include <variant>

#include "toolkit/engine/AppLoader.h"

using toolkit::AppLoader;

TEST(AppLoaderTest, TheLibraryLivesInTheLibFolderBesideTheExecutablesFolder) {
    EXPECT_EQ(AppLoader::libraryPathFor("/opt/corvane/bin/corvane-board"),
              std::filesystem::path("/opt/corvane/lib/libApp.so"));
}

TEST(AppLoaderTest, AMissingLibraryIsAnErrorValue) {
    const auto result = AppLoader::load("/nonexistent/lib/libApp.so");
    ASSERT_TRUE(std::holds_alternative<toolkit::AppLoadError>(result));
    EXPECT_NE(std::get<toolkit::AppLoadError>(result).message.find("missing"), std::string::npos);
}
