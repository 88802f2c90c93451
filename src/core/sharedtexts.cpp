/*
 * Holds each distinct text once and numbers it by first arrival, using texts_ and hashes_ side by
 * side per place and an open-addressing table slots_ that holds place + 1 and is probed linearly.
 * placeOf tries last_ first, grows the table so no more than half its slots are taken, then probes
 * and inserts if the text is new. find only probes. grow reinserts from the stored hashes, so no
 * text is hashed again.
 */
#include "core/sharedtexts.h"

#include <functional>

namespace core {

SharedTexts::SharedTexts(std::initializer_list<std::string_view> first)
{
    for (const std::string_view text : first)
        placeOf(text);
}

std::size_t SharedTexts::slotOf(std::string_view text, std::uint64_t hash) const
{
    const std::size_t mask = slots_.size() - 1;
    // The loop ends at the text or at an empty slot; the half-empty table placeOf keeps means an
    // empty slot always exists.
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const std::uint32_t held = slots_[i];
        if (held == 0 || (hashes_[held - 1] == hash && texts_[held - 1] == text))
            return i;
    }
}

void SharedTexts::grow()
{
    // The table starts at 64 slots and doubles; each place goes back into the slot its stored hash
    // leads to.
    slots_.assign(slots_.empty() ? 64 : slots_.size() * 2, 0);
    for (std::size_t place = 0; place < texts_.size(); ++place)
        slots_[slotOf(texts_[place], hashes_[place])] = static_cast<std::uint32_t>(place + 1);
}

std::uint32_t SharedTexts::placeOf(std::string_view text)
{
    // Items stored one after the other often share their text.
    if (last_ != 0 && texts_[last_ - 1] == text)
        return last_ - 1;
    // At most half the slots are taken, so a free one is always met.
    if ((texts_.size() + 1) * 2 > slots_.size())
        grow();
    const std::uint64_t hash = std::hash<std::string_view>{}(text);
    const std::size_t slot = slotOf(text, hash);
    // An empty slot means the text is new, so it gets the next place; a repeated text reuses its
    // old place.
    if (slots_[slot] == 0) {
        texts_.emplace_back(text);
        hashes_.push_back(hash);
        slots_[slot] = static_cast<std::uint32_t>(texts_.size());
    }
    last_ = slots_[slot];
    return last_ - 1;
}

std::optional<std::uint32_t> SharedTexts::find(std::string_view text) const
{
    if (slots_.empty())
        return std::nullopt;
    const std::uint32_t held = slots_[slotOf(text, std::hash<std::string_view>{}(text))];
    return held == 0 ? std::nullopt : std::optional<std::uint32_t>(held - 1);
}

std::vector<std::uint32_t> SharedTexts::takeIn(const SharedTexts& other)
{
    // here[i] is this table's place for the other table's place i; texts it already holds keep
    // their places.
    std::vector<std::uint32_t> here(other.size());
    for (std::size_t i = 0; i < other.size(); ++i)
        here[i] = placeOf(other.texts_[i]);
    return here;
}

} // namespace core
