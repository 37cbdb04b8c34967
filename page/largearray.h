// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QtGlobal>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <utility>

/// An array of plain values that may grow to millions of them, as a page's months do. Past a few
/// hundred kilobytes it lives in memory of its own, which the system is asked to give in large
/// pages and which grows in place: every small page first written costs a fault, and tens of
/// thousands of them took longer than reading the page. Below that it lives on the heap.
template <typename T> class LargeArray
{
    static_assert(std::is_trivially_copyable_v<T>);

public:
    LargeArray() = default;
    LargeArray(const LargeArray& other) { assign(other); }
    LargeArray(LargeArray&& other) noexcept
        : m_data(std::exchange(other.m_data, nullptr))
        , m_size(std::exchange(other.m_size, 0))
        , m_capacity(std::exchange(other.m_capacity, 0))
        , m_mappedBytes(std::exchange(other.m_mappedBytes, 0))
    {}
    LargeArray& operator=(LargeArray other) noexcept
    {
        swap(other);
        return *this;
    }
    ~LargeArray() { release(m_data, m_mappedBytes); }

    void swap(LargeArray& other) noexcept
    {
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
        std::swap(m_capacity, other.m_capacity);
        std::swap(m_mappedBytes, other.m_mappedBytes);
    }

    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    const T& operator[](qsizetype index) const
    {
        Q_ASSERT(index >= 0 && index < m_size);
        return m_data[index];
    }
    const T* data() const { return m_data; }

    void append(const T& value) { *grow(1) = value; }

    /// Makes room for count more values at the end and returns where they start; the caller
    /// writes all of them.
    T* grow(qsizetype count)
    {
        if (m_size + count > m_capacity) {
            reserve(m_size + count);
        }
        T* const room = m_data + m_size;
        m_size += count;
        return room;
    }

private:
    void assign(const LargeArray& other)
    {
        if (other.m_size > 0) {
            reserve(other.m_size);
            std::memcpy(static_cast<void*>(m_data), other.m_data, size_t(other.m_size) * sizeof(T));
            m_size = other.m_size;
        }
    }

    // At least twice the room, so that a value costs a copy and a half on average as it grows.
    void reserve(qsizetype count);
    static void release(T* data, size_t mappedBytes);

    T* m_data = nullptr;
    qsizetype m_size = 0;
    qsizetype m_capacity = 0;
    /// The size of the memory of its own, 0 while on the heap.
    size_t m_mappedBytes = 0;
};

namespace LargeMemory {
/// Memory for at least bytes bytes, in large pages where the system gives them; *granted tells
/// how much. nullptr when there is none.
void* allocate(size_t bytes, size_t* granted);
void release(void* memory, size_t bytes);
/// From this size on, LargeArray takes memory of its own.
constexpr size_t MappedFrom = size_t(256) << 10;
} // namespace LargeMemory

template <typename T> void LargeArray<T>::reserve(qsizetype count)
{
    const size_t bytes = size_t(std::max(count, 2 * m_capacity)) * sizeof(T);
    const size_t used = size_t(m_size) * sizeof(T);
    if (bytes < LargeMemory::MappedFrom && m_mappedBytes == 0) {
        void* const grown = std::realloc(static_cast<void*>(m_data), bytes);
        if (!grown) {
            qBadAlloc();
        }
        m_data = static_cast<T*>(grown);
        m_capacity = qsizetype(bytes / sizeof(T));
        return;
    }
    size_t granted = 0;
    void* const memory = LargeMemory::allocate(bytes, &granted);
    if (!memory) {
        qBadAlloc();
    }
    if (used > 0) {
        std::memcpy(memory, static_cast<const void*>(m_data), used);
    }
    release(m_data, m_mappedBytes);
    m_data = static_cast<T*>(memory);
    m_capacity = qsizetype(granted / sizeof(T));
    m_mappedBytes = granted;
}

template <typename T> void LargeArray<T>::release(T* data, size_t mappedBytes)
{
    if (mappedBytes > 0) {
        LargeMemory::release(data, mappedBytes);
    } else {
        std::free(static_cast<void*>(data));
    }
}
