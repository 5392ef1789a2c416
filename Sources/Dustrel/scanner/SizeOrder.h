#pragma once

#include "model/PathUtil.h"

#include <QString>
#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

// Largest first; equal sizes keep the order in which they were assembled.
template <typename List, typename SizeOf> void sortLargestFirst(List& list, SizeOf sizeOf) {
    std::stable_sort(list.begin(), list.end(),
                     [&](const auto& a, const auto& b) { return sizeOf(a) > sizeOf(b); });
}

template <typename List> void sortLargestFirst(List& list) {
    sortLargestFirst(list, [](const auto& x) { return x.size; });
}

// Runs body(0) … body(count - 1) on up to `threads` threads and returns when all are done.
inline void parallelFor(qsizetype count, int threads, const std::function<void(qsizetype)>& body) {
    if (count <= 0) return;
    std::atomic<qsizetype> next{0};
    auto work = [&] {
        for (qsizetype i = next++; i < count; i = next++)
            body(i);
    };
    std::vector<std::thread> pool;
    for (int t = 1; t < std::min<qsizetype>(count, threads); ++t)
        pool.emplace_back(work);
    work();
    for (auto& t : pool)
        t.join();
}

// Threads for the parallel loops of the scanner.
inline int loopThreads() {
    return std::clamp(int(std::thread::hardware_concurrency()), 2, 8);
}

// Sum of the sizes of a list of entries or artifacts.
template <typename List> qint64 totalSize(const List& list) {
    qint64 total = 0;
    for (const auto& x : list)
        total += x.size;
    return total;
}

using PathUtil::lastComponent;
