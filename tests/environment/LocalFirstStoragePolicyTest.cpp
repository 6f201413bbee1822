/*
 * Compares the storage policy's table with a copy written out here, row by row, then checks how a
 * row's relative path is joined to a root folder. The order of the expected rows matters, since
 * each is compared by index with the policy's own table.
 */
#include "environment/LocalFirstStoragePolicy.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace corvane {
namespace {

TEST(LocalFirstStoragePolicyTest, EachKindHasItsOwnRowInTableOrder) {
    const struct {
        LocalDataKind kind;
        LocalStorageRoot root;
        std::string_view relativePath;
        bool userVisible;
    } expected[] = {
        {LocalDataKind::settings, LocalStorageRoot::applicationSupport, "Corvane Board/settings",
         false},
        {LocalDataKind::diagnosticsLog, LocalStorageRoot::applicationSupport, "Corvane Board/logs",
         false},
        {LocalDataKind::boardSession, LocalStorageRoot::userDocuments, "Corvane Board/Sessions",
         true},
        {LocalDataKind::boardExport, LocalStorageRoot::userDocuments, "Corvane Board/Exports",
         true},
        {LocalDataKind::recording, LocalStorageRoot::userRecordings, "Corvane Board Recordings",
         true},
    };
    const auto& targets = LocalFirstStoragePolicy::targets();
    // An assertion rather than an expectation, because the loop indexes both tables with the same
    // counter.
    ASSERT_EQ(targets.size(), std::size(expected));
    std::set<std::string_view> paths;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& row = LocalFirstStoragePolicy::targetFor(expected[i].kind);
        // Compares addresses, not contents: targetFor must hand out the table's own row, and that
        // row must sit at the same index.
        EXPECT_EQ(&row, &targets[i]);
        EXPECT_EQ(row.kind, expected[i].kind);
        EXPECT_EQ(row.root, expected[i].root);
        EXPECT_EQ(row.relativePath, expected[i].relativePath);
        EXPECT_EQ(row.userVisible, expected[i].userVisible);
        paths.insert(row.relativePath);
    }
    // A set drops duplicates, so equal sizes prove that no two kinds share a relative path.
    EXPECT_EQ(paths.size(), targets.size());
    EXPECT_EQ(LocalFirstStoragePolicy::version(), 1);
}

TEST(LocalFirstStoragePolicyTest, FolderIsTheRelativePathUnderTheRootFolder) {
    const auto& settings = LocalFirstStoragePolicy::targetFor(LocalDataKind::settings);
    EXPECT_EQ(settings.folderUnder("/home/ada/.local/share"),
              std::filesystem::path("/home/ada/.local/share/Corvane Board/settings"));
}

}  // namespace
}  // namespace corvane
