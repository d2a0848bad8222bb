/*
 * Tests sortByName() under different default locales. The helper turns plain names into records,
 * sorts them and takes the names out again. The locale is set for the whole process, so the
 * fixture puts the system's back after each test.
 */
#include "catalog/NameOrder.hpp"

#include <QLocale>
#include <gtest/gtest.h>

namespace kvip {
namespace {

std::vector<std::string> namesSorted(std::vector<std::string> names) {
    std::vector<InstalledApp> apps;
    for (const auto& name : names) {
        apps.push_back(InstalledApp{"id." + name, name, "/apps/" + name + ".desktop"});
    }
    sortByName(apps);
    std::vector<std::string> sorted;
    for (const auto& app : apps) {
        EXPECT_EQ(app.appID, "id." + app.name); // records move whole
        sorted.push_back(app.name);
    }
    return sorted;
}

class NameOrder : public testing::Test {
protected:
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

// Compared character by character, "App 10" would come before "app 9"; by value, 9 is less than
// 10.
TEST_F(NameOrder, IgnoresCaseAndComparesDigitsByValue) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(namesSorted({"banana", "App 10", "Apple", "app 9", "App 1"}),
              (std::vector<std::string>{"App 1", "app 9", "App 10", "Apple", "banana"}));
}

// Danish sorts Æ after Z and takes "Aa" as Å, its last letter, while English places both near A.
TEST_F(NameOrder, FollowsTheUsersLocale) {
    QLocale::setDefault(QLocale(QLocale::Danish, QLocale::Denmark));
    EXPECT_EQ(namesSorted({"Æble", "Zebra", "Aa", "Banan"}),
              (std::vector<std::string>{"Banan", "Zebra", "Æble", "Aa"}));

    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(namesSorted({"Æble", "Zebra", "Aa", "Banan"}),
              (std::vector<std::string>{"Aa", "Æble", "Banan", "Zebra"}));
}

} // namespace
} // namespace kvip
