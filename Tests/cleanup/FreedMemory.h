#pragma once

// Makes a read of freed memory show every time. While a FreedMemory::Scope
// lives, every block its thread frees through `delete` is overwritten and kept
// from reuse until the scope ends: a node still reading a parent that went
// away reads a parent whose own path is "/freed", whatever the allocator
// would have done with the block meanwhile.
//
// It replaces the program's global operator new and delete, so include it in
// one source of a test program only. Built with AddressSanitizer it does
// nothing: the sanitizer keeps freed memory from reuse itself and reports any
// read of it.

#include <QString>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define DUSTREL_FREED_MEMORY_CHECKED_BY_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DUSTREL_FREED_MEMORY_CHECKED_BY_SANITIZER 1
#endif
#endif

#ifndef DUSTREL_FREED_MEMORY_CHECKED_BY_SANITIZER
#include <malloc.h>
#endif

namespace FreedMemory {

// What a freed folder node's parent link reads: a path of its own (low bit
// set), this one.
inline const QString& decoyPath() {
    static const QString path = QStringLiteral("/freed");
    return path;
}

struct Kept {
    void** blocks = nullptr;
    std::size_t count = 0;
    std::size_t capacity = 0;
    bool active = false;
};

inline thread_local Kept kept;

class Scope {
public:
    Scope() {
        decoyPath();
        kept.active = true;
    }
    ~Scope() {
        kept.active = false;
        for (std::size_t i = 0; i < kept.count; ++i)
            std::free(kept.blocks[i]);
        std::free(kept.blocks);
        kept = Kept();
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
};

#ifndef DUSTREL_FREED_MEMORY_CHECKED_BY_SANITIZER
// Keeps `block` overwritten; false when it cannot be kept (then it is freed).
inline bool keep(void* block) {
    if (!kept.active || !block) return false;
    if (kept.count == kept.capacity) {
        const std::size_t grown = kept.capacity ? kept.capacity * 2 : 4096;
        void* more = std::realloc(kept.blocks, grown * sizeof(void*));
        if (!more) return false;
        kept.blocks = static_cast<void**>(more);
        kept.capacity = grown;
    }
    const std::uintptr_t word = reinterpret_cast<std::uintptr_t>(&decoyPath()) | 1;
    const std::size_t words = malloc_usable_size(block) / sizeof word;
    for (std::size_t i = 0; i < words; ++i)
        std::memcpy(static_cast<char*>(block) + i * sizeof word, &word, sizeof word);
    kept.blocks[kept.count++] = block;
    return true;
}
#endif

} // namespace FreedMemory

#ifndef DUSTREL_FREED_MEMORY_CHECKED_BY_SANITIZER
void* operator new(std::size_t size) {
    if (void* block = std::malloc(size ? size : 1)) return block;
    throw std::bad_alloc();
}
void operator delete(void* block) noexcept {
    if (!FreedMemory::keep(block)) std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    if (!FreedMemory::keep(block)) std::free(block);
}
#endif
