#include "textpool.h"

#include "hashbytes.h"

#include <algorithm>
#include <array>
#include <numeric>

namespace pelu {

namespace {

size_t hashOf(QStringView text)
{
    return hashBytes(text.utf16(), size_t(text.size()) * sizeof(char16_t));
}

bool sameUnits(QStringView a, QStringView b)
{
    // Texts that differ mostly differ at once: the first unit is compared before the rest.
    return a.size() == b.size() &&
           (a.isEmpty() || (a[0] == b[0] && std::equal(a.utf16(), a.utf16() + a.size(), b.utf16())));
}

} // namespace

bool TextPool::isNewest(QStringView text) const
{
    return size() > 0 && sameUnits(this->text(Id(size())), text);
}

void TextPool::makeRoom(size_t texts)
{
    while ((size() + texts) * 2 > m_slots.size())
        grow();
}

TextPool::Id TextPool::intern(QStringView text)
{
    if (isNewest(text))
        return Id(size());
    makeRoom(1);
    return internHashed(text, quint32(hashOf(text)));
}

void TextPool::internAll(std::span<const QStringView> texts, std::span<Id> ids)
{
    constexpr size_t Ahead = 16;
    std::array<quint32, Ahead> hashes;
    for (size_t from = 0; from < texts.size(); from += Ahead) {
        const size_t count = std::min(Ahead, texts.size() - from);
        makeRoom(count); // the slots stay where they are until the group is placed
        const size_t mask = m_slots.size() - 1;
        for (size_t i = 0; i < count; ++i) {
            hashes[i] = quint32(hashOf(texts[from + i]));
            prefetchForRead(&m_slots[hashes[i] & mask]);
        }
        for (size_t i = 0; i < count; ++i) {
            const QStringView text = texts[from + i];
            ids[from + i] = isNewest(text) ? Id(size()) : internHashed(text, hashes[i]);
        }
    }
}

TextPool::Id TextPool::internHashed(QStringView text, quint32 hash)
{
    const size_t mask = m_slots.size() - 1;
    // A slot holds its text's hash beside the id, so that a text met for the first time, as most
    // identifiers are, is told apart without reading any other text.
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const Slot held = m_slots[slot];
        if (held.id == NoText) {
            m_units.insert(m_units.end(), text.utf16(), text.utf16() + text.size());
            m_ends.push_back(m_units.size());
            m_slots[slot] = {hash, Id(size())};
            return Id(size());
        }
        if (held.hash == hash && sameUnits(this->text(held.id), text))
            return held.id;
    }
}

void TextPool::grow()
{
    std::vector<Slot> table(std::max<size_t>(64, m_slots.size() * 2));
    const size_t mask = table.size() - 1;
    for (const Slot &held : m_slots) {
        if (held.id == NoText)
            continue;
        size_t slot = held.hash & mask;
        while (table[slot].id != NoText)
            slot = (slot + 1) & mask;
        table[slot] = held;
    }
    m_slots = std::move(table);
}

void TextPool::clear()
{
    m_units.clear();
    m_units.shrink_to_fit();
    m_ends.assign(1, 0);
    m_ends.shrink_to_fit();
    m_slots.clear();
    m_slots.shrink_to_fit();
}

std::vector<quint32> TextPool::ranks() const
{
    std::vector<Id> ids(size());
    std::iota(ids.begin(), ids.end(), Id(1));
    // The first four code units packed in a number settle most comparisons without reading the texts.
    std::vector<quint64> heads(size() + 1, 0);
    for (Id id : ids) {
        const QStringView units = text(id);
        quint64 head = 0;
        for (qsizetype i = 0; i < 4; ++i)
            head = (head << 16) | (i < units.size() ? units[i].unicode() : 0);
        heads[id] = head;
    }
    std::sort(ids.begin(), ids.end(), [&](Id a, Id b) {
        if (heads[a] != heads[b])
            return heads[a] < heads[b];
        return compareCodeUnits(text(a), text(b)) < 0;
    });
    std::vector<quint32> rank(size() + 1, 0);
    for (size_t place = 0; place < ids.size(); ++place)
        rank[ids[place]] = quint32(place + 1);
    return rank;
}

} // namespace pelu
