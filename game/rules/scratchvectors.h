// The searches' work arrays hold a value per hex of the map, a few hundred
// kilobytes on the largest one. Allocating and freeing blocks of that size
// costs more on this platform than the search that fills them, and the
// searches run thousands of times a turn, so each thread keeps the arrays of
// the searches that have finished for the next ones.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace scratch_detail {

// More arrays than a thread's searches hold at once are let go.
constexpr std::size_t kMaxSpare = 16;

template <typename T>
std::vector<std::vector<T>>& spares()
{
    thread_local std::vector<std::vector<T>> spare;
    return spare;
}

}  // namespace scratch_detail

// An empty array, with the capacity of one that a search gave back.
template <typename T>
std::vector<T> takeScratchVector()
{
    std::vector<std::vector<T>>& spare = scratch_detail::spares<T>();
    if (spare.empty()) return {};
    std::vector<T> v = std::move(spare.back());
    spare.pop_back();
    return v;
}

template <typename T>
void giveBackScratchVector(std::vector<T>& v)
{
    std::vector<std::vector<T>>& spare = scratch_detail::spares<T>();
    if (v.capacity() == 0 || spare.size() >= scratch_detail::kMaxSpare) return;
    v.clear();
    spare.push_back(std::move(v));
    v = {};
}
