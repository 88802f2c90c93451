#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace core {

/// Sorts items by their key, keeping the order in which items of the same key were given
/// (a radix sort: the time does not depend on the order the items come in, which a million
/// clockings read in table order would make expensive for a comparison sort).
void stableSortByKey(std::vector<std::pair<std::uint64_t, std::uint32_t>>& items);

} // namespace core
