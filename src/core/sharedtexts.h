#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core {

/// Texts that many items share (a million clockings of a few thousand clock numbers), each
/// held once; an item keeps its text's place, given in the order the texts first came.
class SharedTexts {
public:
    SharedTexts() = default;
    /// A table whose first places are these texts, in this order.
    SharedTexts(std::initializer_list<std::string_view> first);

    /// The text's place, the text taken in if it is new.
    std::uint32_t placeOf(std::string_view text);
    /// The text's place, when it is in the table.
    std::optional<std::uint32_t> find(std::string_view text) const;

    const std::string& operator[](std::uint32_t place) const { return texts_[place]; }
    std::size_t size() const { return texts_.size(); }

    /// Takes in another table's texts: what each of the other's places is here.
    std::vector<std::uint32_t> takeIn(const SharedTexts& other);

private:
    /// Where the text lies in slots_, or the empty slot where it would go.
    std::size_t slotOf(std::string_view text, std::uint64_t hash) const;
    void grow();

    std::vector<std::string> texts_;
    std::vector<std::uint64_t> hashes_; ///< of each place's text
    std::vector<std::uint32_t> slots_;  ///< open addressing: place + 1, 0 where empty
    std::uint32_t last_ = 0;            ///< place + 1 of the text asked for last
};

} // namespace core
