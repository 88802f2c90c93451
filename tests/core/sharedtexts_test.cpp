// The table of shared texts the clock pass keeps its clock numbers and statuses in: a place
// per text in the order the texts first came, the same place every time after, across the
// table's growth; another table's texts taken in.

#include "core/sharedtexts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace core {
namespace {

TEST(SharedTexts, EachTextHasOnePlaceInTheOrderTheyCame)
{
    SharedTexts table{"IN", "OUT"};
    EXPECT_EQ(table.placeOf("IN"), 0u);
    EXPECT_EQ(table.placeOf("OUT"), 1u);
    // Texts alike but for their length or case, and the empty text, are texts of their own.
    const std::vector<std::string> alike{"", "0820", "08200", "082", "in", "IN ", "OUT"};
    std::vector<std::uint32_t> places;
    for (const std::string& text : alike)
        places.push_back(table.placeOf(text));
    EXPECT_EQ(places, (std::vector<std::uint32_t>{2, 3, 4, 5, 6, 7, 1}));
    // Many more: the places stay as given while the table grows.
    std::vector<std::string> numbers;
    for (int i = 0; i < 20'000; ++i)
        numbers.push_back("7" + std::to_string(i * 7919 % 100'000)); // all different
    for (std::size_t i = 0; i < numbers.size(); ++i)
        ASSERT_EQ(table.placeOf(numbers[i]), 8 + i) << numbers[i];
    for (std::size_t i = numbers.size(); i-- > 0;) {
        ASSERT_EQ(table.placeOf(numbers[i]), 8 + i) << numbers[i];
        ASSERT_EQ(table.find(numbers[i]), std::optional<std::uint32_t>(8 + i));
        ASSERT_EQ(table[static_cast<std::uint32_t>(8 + i)], numbers[i]);
    }
    EXPECT_EQ(table.size(), 8 + numbers.size());
    EXPECT_EQ(table.find("7x"), std::nullopt);
    EXPECT_EQ(table.find("IN "), std::optional<std::uint32_t>(7));
    EXPECT_EQ(SharedTexts().find(""), std::nullopt);
}

TEST(SharedTexts, TakingInAnotherTableSaysWhereItsTextsLieHere)
{
    SharedTexts here{"IN", "OUT"};
    here.placeOf("0821");
    SharedTexts other{"IN", "OUT"};
    other.placeOf("BREAK");
    other.placeOf("0821");
    other.placeOf("0999");
    EXPECT_EQ(here.takeIn(other), (std::vector<std::uint32_t>{0, 1, 3, 2, 4}));
    EXPECT_EQ(here[3], "BREAK");
    EXPECT_EQ(here[4], "0999");
    EXPECT_EQ(here.size(), 5u);
}

} // namespace
} // namespace core
