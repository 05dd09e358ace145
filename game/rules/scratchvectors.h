// The searches' work arrays hold a value per hex of the map, a few hundred
// kilobytes on the largest one. Allocating and freeing blocks of that size
// costs more on this platform than the search that fills them, and the
// searches run thousands of times a turn, so the arrays of finished searches
// are kept for the next ones.
#pragma once

#include <cstddef>
#include <mutex>
#include <utility>
#include <vector>

namespace scratch_detail {

// More arrays than the searches hold at once are let go.
constexpr std::size_t kMaxSpare = 16;

template <typename T>
struct Pool {
    std::mutex lock;
    std::vector<std::vector<T>> spare;
};

// Shared by every thread, and never destroyed: nothing of it runs when a
// thread or the program ends (a per-thread pool's clean-up there could
// stall a thread's exit).
template <typename T>
Pool<T>& pool()
{
    static Pool<T>* const p = new Pool<T>();
    return *p;
}

}  // namespace scratch_detail

// An empty array, with the capacity of one that a search gave back.
template <typename T>
std::vector<T> takeScratchVector()
{
    scratch_detail::Pool<T>& p = scratch_detail::pool<T>();
    std::lock_guard<std::mutex> hold(p.lock);
    if (p.spare.empty()) return {};
    std::vector<T> v = std::move(p.spare.back());
    p.spare.pop_back();
    return v;
}

template <typename T>
void giveBackScratchVector(std::vector<T>& v)
{
    if (v.capacity() == 0) return;
    v.clear();
    scratch_detail::Pool<T>& p = scratch_detail::pool<T>();
    std::lock_guard<std::mutex> hold(p.lock);
    if (p.spare.size() < scratch_detail::kMaxSpare) p.spare.push_back(std::move(v));
    v = {};
}
