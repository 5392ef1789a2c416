#pragma once

#include <QtGlobal>
#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

// Runs body(i) for every i below count on up to `workers` threads (one per core
// unless the caller knows better) and returns when all are done. Own threads
// rather than a shared pool, so a caller that itself runs on a pool thread never
// waits for a slot of that pool.
inline void parallelFor(qsizetype count, const std::function<void(qsizetype)>& body,
                        qsizetype workers = qsizetype(std::thread::hardware_concurrency())) {
    workers = std::min(count, std::max<qsizetype>(1, workers));
    if (workers <= 1) {
        for (qsizetype i = 0; i < count; ++i)
            body(i);
        return;
    }
    std::atomic<qsizetype> next{0};
    std::vector<std::thread> threads;
    threads.reserve(size_t(workers));
    for (qsizetype w = 0; w < workers; ++w)
        threads.emplace_back([&] {
            for (qsizetype i = next++; i < count; i = next++)
                body(i);
        });
    for (auto& t : threads)
        t.join();
}
