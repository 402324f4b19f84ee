/*
 * Numbers the distinct values of one field through an open-addressing hash table, then turns those
 * numbers into sort ranks. Each value becomes a sort key, which a small cache of text pointers or
 * the hash table maps to its number. Once the rows are numbered, a single sort of the distinct
 * values gives the ranks, so rows can be ordered by comparing integers.
 */
#include "distinctvalues.h"

#include "hashbytes.h"

#include <QString>
#include <algorithm>
#include <bit>

namespace pelu {

namespace {

// Slots for this many values at most half full.
size_t slotCountFor(size_t values)
{
    // A power of two, so that a mask can replace a modulo: 100 values ask for 200 slots and get
    // 256. The table never grows, so probing relies on the announced count to find a free slot.
    return std::bit_ceil(std::max<size_t>(16, values * 2));
}

} // namespace

DistinctValues::DistinctValues(FieldType type, size_t valueCount)
    : m_type(type), m_sharedTexts(isText() ? SharedTextSlots : 0), m_slots(slotCountFor(valueCount)),
      m_mask(m_slots.size() - 1)
{
}

size_t DistinctValues::hashOf(const SortKey &key) const
{
    if (isText())
        return hashBytes(key.text, size_t(key.size) * sizeof(char16_t));
    const quint64 mixed = key.number * 0x9E3779B97F4A7C15ull;
    // The slot mask keeps only low bits, so the high ones are folded into them.
    return size_t(mixed ^ (mixed >> 31));
}

bool DistinctValues::equal(const SortKey &left, const SortKey &right) const
{
    if (left.number != right.number)
        return false;
    if (!isText())
        return true;
    return left.size == right.size &&
           (left.text == right.text || std::equal(left.text, left.text + left.size, right.text));
}

quint32 DistinctValues::numberOf(const QVariant &value)
{
    const SortKey key = sortKey(m_type, value);
    if (key.null || (isText() && !key.text))
        return 0;
    SharedText *shared = nullptr;
    if (isText()) {
        // The same address and length prove the same text without reading it; a collision just
        // overwrites the entry and costs a lookup later.
        shared = &m_sharedTexts[(reinterpret_cast<quintptr>(key.text) >> 4) & (SharedTextSlots - 1)];
        if (shared->text == key.text && shared->size == key.size)
            return shared->number;
    }
    const quint32 number = lookUp(key);
    if (shared)
        *shared = {key.text, key.size, number};
    return number;
}

quint32 DistinctValues::lookUp(const SortKey &key)
{
    for (size_t slot = hashOf(key) & m_mask;; slot = (slot + 1) & m_mask) {
        const quint32 number = m_slots[slot];
        if (number == 0) {
            m_values.push_back(key);
            m_slots[slot] = quint32(m_values.size());
            return quint32(m_values.size());
        }
        if (equal(m_values[number - 1], key))
            return number;
    }
}

std::vector<quint32> DistinctValues::ranks() const
{
    // Values sort by their first eight code units (or their number), packed, and texts by the rest when those tie.
    struct Ranked
    {
        quint64 head[2];
        quint32 index;
    };
    std::vector<Ranked> byValue(m_values.size());
    for (quint32 index = 0; index < byValue.size(); ++index) {
        const SortKey &key = m_values[index];
        Ranked &entry = byValue[index];
        entry.index = index;
        entry.head[0] = key.number;
        entry.head[1] = 0;
        if (isText()) {
            // Units past the end count as 0; texts whose heads tie go to the full comparison
            // below.
            for (qsizetype unit = 4; unit < 8; ++unit)
                entry.head[1] = (entry.head[1] << 16) | (unit < key.size ? key.text[unit] : 0);
        }
    }
    std::sort(byValue.begin(), byValue.end(), [&](const Ranked &a, const Ranked &b) {
        if (a.head[0] != b.head[0])
            return a.head[0] < b.head[0];
        if (a.head[1] != b.head[1])
            return a.head[1] < b.head[1];
        return isText() && compareSortKeys(m_values[a.index], m_values[b.index]) < 0;
    });
    // Indexed by number: values 30, 10, 20 numbered 1, 2, 3 give {0, 3, 1, 2}.
    std::vector<quint32> rank(m_values.size() + 1, 0);
    for (size_t position = 0; position < byValue.size(); ++position)
        rank[byValue[position].index + 1] = quint32(position + 1);
    return rank;
}

} // namespace pelu
