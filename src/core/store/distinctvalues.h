#pragma once

#include "fieldvalue.h"
#include "table.h"

#include <vector>

namespace pelu {

// The distinct values of one field over many rows, for sorting a whole table: each value gets a
// number when it first appears, and ranks() orders the numbers as the index orders the values.
// Texts are held by pointer: the values must outlive this.
class DistinctValues
{
public:
    // For at most valueCount calls of numberOf.
    DistinctValues(FieldType type, size_t valueCount);

    // 0 for null (and for a text field's value that holds no text), otherwise the value's number from 1.
    quint32 numberOf(const QVariant &value);
    size_t count() const { return m_values.size(); }
    // The rank of every number: 0 stays 0, the values take 1 to count() in index order.
    std::vector<quint32> ranks() const;

private:
    bool isText() const { return m_type == FieldType::String || m_type == FieldType::Memo; }
    quint32 lookUp(const SortKey &key);
    size_t hashOf(const SortKey &key) const;
    bool equal(const SortKey &left, const SortKey &right) const;

    // Rows often share one string (texts a load read once): the numbers of texts met lately, by where
    // their code units are, found without reading them.
    struct SharedText
    {
        const char16_t *text = nullptr;
        qsizetype size = 0;
        quint32 number = 0;
    };
    static constexpr size_t SharedTextSlots = 256;

    FieldType m_type;
    std::vector<SharedText> m_sharedTexts;
    std::vector<SortKey> m_values;
    std::vector<quint32> m_slots; // a value's number, 0 for a free slot; open addressing
    size_t m_mask = 0;
};

} // namespace pelu
