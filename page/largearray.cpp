// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "page/largearray.h"

#include <cstdint>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

namespace LargeMemory {

#ifdef Q_OS_LINUX

namespace {

constexpr size_t LargePage = size_t(2) << 20;
// Address space taken at once, of which only what is written takes memory: the array then grows in
// place, without a copy that would write its values once more into memory that is new again.
constexpr size_t Reservation = size_t(1) << 30;

// Maps one large page more than asked and gives back the ends, so that the memory starts at a large
// page's boundary: only there can the system place them.
void* map(size_t size, int flags)
{
    void* const mapped = mmap(nullptr, size + LargePage, PROT_READ | PROT_WRITE, flags, -1, 0);
    if (mapped == MAP_FAILED) {
        return nullptr;
    }
    char* const raw = static_cast<char*>(mapped);
    const uintptr_t address = reinterpret_cast<uintptr_t>(raw);
    char* const start = raw + (((address + LargePage - 1) & ~uintptr_t(LargePage - 1)) - address);
    if (start > raw) {
        munmap(raw, size_t(start - raw));
    }
    const size_t tail = LargePage - size_t(start - raw);
    if (tail > 0) {
        munmap(start + size, tail);
    }
    madvise(start, size, MADV_HUGEPAGE);
    return start;
}

} // namespace

// Where the system keeps account of all address space taken, the reservation may be refused:
// then the memory is as large as asked.
void* allocate(size_t bytes, size_t* granted)
{
    const size_t size = (bytes + LargePage - 1) & ~(LargePage - 1);
    if (size < Reservation) {
        if (void* const reserved = map(Reservation, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE)) {
            *granted = Reservation;
            return reserved;
        }
    }
    void* const memory = map(size, MAP_PRIVATE | MAP_ANONYMOUS);
    *granted = memory ? size : 0;
    return memory;
}

void release(void* memory, size_t bytes)
{
    munmap(memory, bytes);
}

#else

void* allocate(size_t bytes, size_t* granted)
{
    *granted = bytes;
    return std::malloc(bytes);
}

void release(void* memory, size_t)
{
    std::free(memory);
}

#endif

} // namespace LargeMemory
