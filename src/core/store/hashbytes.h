#pragma once

#include <QtGlobal>
#include <cstring>

namespace pelu {

// A quick hash of a few dozen bytes (texts of table fields) for tables of distinct values; not for
// input that an attacker picks to collide, which only makes the lookups slower.
inline size_t hashBytes(const void *data, size_t size)
{
    const char *bytes = static_cast<const char *>(data);
    quint64 hash = quint64(size) * 0x9E3779B97F4A7C15ull;
    const auto mix = [&hash](quint64 word) {
        hash = (hash ^ word) * 0x9E3779B97F4A7C15ull;
        hash ^= hash >> 32;
    };
    size_t at = 0;
    for (; at + 8 <= size; at += 8) {
        quint64 word;
        std::memcpy(&word, bytes + at, 8);
        mix(word);
    }
    if (at < size) {
        quint64 word = 0;
        for (size_t i = at; i < size; ++i)
            word = (word << 8) | static_cast<unsigned char>(bytes[i]);
        mix(word);
    }
    return size_t(hash ^ (hash >> 29));
}

} // namespace pelu
