// The sort by key that puts a million clockings in order: the same result as a stable
// comparison sort, whatever the keys and the order they come in.

#include "core/keysort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace core {
namespace {

using Items = std::vector<std::pair<std::uint64_t, std::uint32_t>>;

/// The keys given, each with its place as the item's second half.
Items numbered(const std::vector<std::uint64_t>& keys)
{
    Items items;
    for (std::size_t i = 0; i < keys.size(); ++i)
        items.emplace_back(keys[i], static_cast<std::uint32_t>(i));
    return items;
}

std::vector<std::uint64_t> randomKeys(std::size_t n, std::uint64_t range, std::uint64_t base)
{
    std::mt19937_64 random(n + range);
    std::uniform_int_distribution<std::uint64_t> pick(0, range - 1);
    std::vector<std::uint64_t> keys(n);
    for (auto& k : keys)
        k = base + pick(random);
    return keys;
}

TEST(KeySort, AgreesWithAStableComparisonSort)
{
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    struct Case {
        std::string name;
        std::vector<std::uint64_t> keys;
    };
    std::vector<std::uint64_t> ascending(5000);
    for (std::size_t i = 0; i < ascending.size(); ++i)
        ascending[i] = i * 7;
    std::vector<std::uint64_t> descending(ascending.rbegin(), ascending.rend());
    const std::vector<Case> cases{
        {"none", {}},
        {"one", {42}},
        {"all the same key, in the order given", std::vector<std::uint64_t>(300, 9)},
        {"only the highest bits differ",
         {std::uint64_t{1} << 63, 0, std::uint64_t{1} << 62, 0, std::uint64_t{1} << 63}},
        {"the whole range of keys", {kMax, 0, kMax - 1, 1, kMax, 0, std::uint64_t{1} << 33}},
        {"ascending already", ascending},
        {"descending", descending},
        // Moments of a month packed as the clock pass packs them: a few days, many equal.
        {"many keys, many equal", randomKeys(200'000, 3000, std::uint64_t{739'000} << 30)},
        {"many keys across 64 bits", randomKeys(50'000, kMax, 0)},
    };
    for (const Case& c : cases) {
        Items got = numbered(c.keys);
        Items want = got;
        std::stable_sort(want.begin(), want.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        stableSortByKey(got);
        EXPECT_EQ(got, want) << c.name;
    }
}

} // namespace
} // namespace core
