#include "core/keysort.h"

#include <algorithm>
#include <array>

namespace core {

void stableSortByKey(std::vector<std::pair<std::uint64_t, std::uint32_t>>& items)
{
    if (items.size() < 2)
        return;
    // Only the bits in which the keys differ from the smallest are sorted on, a digit of
    // 11 bits at a time from the lowest, each pass a stable scatter into a second buffer.
    std::uint64_t lo = items.front().first;
    std::uint64_t hi = lo;
    for (const auto& item : items) {
        lo = std::min(lo, item.first);
        hi = std::max(hi, item.first);
    }
    const std::uint64_t span = hi - lo;
    constexpr int kBits = 11;
    constexpr std::size_t kBuckets = std::size_t{1} << kBits;
    std::vector<std::pair<std::uint64_t, std::uint32_t>> other(items.size());
    std::vector<std::pair<std::uint64_t, std::uint32_t>>* from = &items;
    std::vector<std::pair<std::uint64_t, std::uint32_t>>* to = &other;
    for (int shift = 0; shift < 64 && (span >> shift) != 0; shift += kBits) {
        std::array<std::size_t, kBuckets> start{};
        for (const auto& item : *from)
            ++start[((item.first - lo) >> shift) & (kBuckets - 1)];
        // A digit that is the same in every key leaves the order as it is.
        if (std::count(start.begin(), start.end(), items.size()) == 1)
            continue;
        std::size_t at = 0;
        for (std::size_t& s : start) {
            const std::size_t n = s;
            s = at;
            at += n;
        }
        for (const auto& item : *from)
            (*to)[start[((item.first - lo) >> shift) & (kBuckets - 1)]++] = item;
        std::swap(from, to);
    }
    if (from != &items)
        items.swap(other);
}

} // namespace core
