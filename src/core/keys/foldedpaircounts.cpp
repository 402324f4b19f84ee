#include "foldedpaircounts.h"

#include "prefetch.h"

#include <QChar>
#include <algorithm>
#include <array>
#include <bit>

namespace pelu {

namespace {

// The folded characters of the Latin letters, Serbian's among them, looked up once: the character
// tables are not visited for every letter of every pair.
constexpr char32_t LatinEnd = 0x180;
const char32_t *latinFolded()
{
    // Filled on the first call; the language runs this initialisation once even when several
    // threads arrive together.
    static const std::array<char32_t, LatinEnd> folded = [] {
        std::array<char32_t, LatinEnd> characters{};
        for (char32_t c = 0; c < LatinEnd; ++c)
            characters[c] = QChar::toCaseFolded(c);
        return characters;
    }();
    return folded.data();
}

// Gives the folded characters of a text one by one.
class FoldedCharacters
{
public:
    explicit FoldedCharacters(QStringView text) : m_text(text), m_latin(latinFolded()) {}
    bool atEnd() const { return m_at >= m_text.size(); }
    // Must not be called at the end of the text: it reads first and checks nothing.
    char32_t next()
    {
        char32_t c = m_text[m_at++].unicode();
        if (c < LatinEnd)
            return m_latin[c];
        // A surrogate pair is folded as one character and moves the position by two units; a lone
        // surrogate goes on to the folding as it stands.
        if (QChar::isHighSurrogate(c) && m_at < m_text.size() && m_text[m_at].isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), m_text[m_at++].unicode());
        return QChar::toCaseFolded(c);
    }

private:
    QStringView m_text;
    const char32_t *m_latin;
    qsizetype m_at = 0;
};

bool sameFolded(QStringView a, QStringView b)
{
    // Most pairs found again are written as they were.
    if (a == b)
        return true;
    FoldedCharacters left(a);
    FoldedCharacters right(b);
    while (!left.atEnd() && !right.atEnd()) {
        if (left.next() != right.next())
            return false;
    }
    // One text may be the beginning of the other: for "ab" and "abc" the loop finds no difference,
    // but the right one still has a character left.
    return left.atEnd() && right.atEnd();
}

constexpr size_t FnvPrime = 0x100000001B3ull;

// An FNV-1a style hash that takes a whole folded character per step instead of a byte. The
// starting value is passed in, so the second text of a pair can carry on from the first.
size_t foldedHash(QStringView text, size_t hash)
{
    for (FoldedCharacters characters(text); !characters.atEnd();)
        hash = (hash ^ characters.next()) * FnvPrime;
    return hash;
}

size_t pairHash(QStringView first, QStringView second)
{
    // A mark between the two texts keeps apart pairs whose texts run on into each other.
    const size_t hash = foldedHash(first, 0xCBF29CE484222325ull);
    // With the mark, "ab" and "c" are hashed as a, b, 1F, c, while "a" and "bc" are hashed as a,
    // 1F, b, c.
    return foldedHash(second, (hash ^ 0x1F) * FnvPrime);
}

// The low bits of a multiplying hash depend on the low bits of the characters only: mixed, every
// bit of the hash counts in the slot.
size_t slotHash(size_t hash)
{
    // This shift, and the tags taken from bit 32 upwards, need a size_t of 64 bits.
    hash ^= hash >> 33;
    hash *= 0xFF51AFD7ED558CCDull;
    hash ^= hash >> 33;
    return hash;
}

} // namespace

// The three go together: slots hold indexes into the entries, and entries hold positions in the
// units. The look-ups take an empty slot table to mean that there are no pairs.
void FoldedPairCounts::clear()
{
    m_units.clear();
    m_entries.clear();
    m_slots.clear();
}

void FoldedPairCounts::reserveMore(size_t pairs)
{
    m_entries.reserve(m_entries.size() + pairs);
    makeRoom(pairs);
}

void FoldedPairCounts::makeRoom(size_t pairs)
{
    // At most half the slots are taken.
    const size_t wanted = (m_entries.size() + pairs) * 2;
    // The size is a power of two, so that a mask can stand for the remainder, and it at least
    // doubles. With 8 entries in 16 slots, one more pair wants 18, and the table grows to 32; the
    // first pair of all gives 16.
    if (wanted > m_slots.size())
        growSlots(std::bit_ceil(std::max<size_t>({wanted, m_slots.size() * 2, 16})));
}

QStringView FoldedPairCounts::firstOf(const Entry &entry) const
{
    return QStringView(m_units.data() + entry.start, qsizetype(entry.split - entry.start));
}

QStringView FoldedPairCounts::secondOf(size_t entry) const
{
    // The last entry has no successor, so its second text runs to the end of the block.
    const size_t end = entry + 1 < m_entries.size() ? m_entries[entry + 1].start : m_units.size();
    return QStringView(m_units.data() + m_entries[entry].split, qsizetype(end - m_entries[entry].split));
}

// Probes slot after slot from the hash's place, wrapping round at the end. The table must not be
// empty and must have a free slot, or the loop would have nowhere to stop. Since no entry leaves
// its slot between rebuilds, the first free slot proves that the pair is absent.
size_t FoldedPairCounts::slotOf(size_t hash, QStringView first, QStringView second) const
{
    const size_t mixed = slotHash(hash);
    const auto tag = quint32(mixed >> 32);
    const size_t mask = m_slots.size() - 1;
    for (size_t slot = mixed & mask;; slot = (slot + 1) & mask) {
        const Slot &held = m_slots[slot];
        if (held.entry == NoEntry)
            return slot;
        if (held.tag != tag)
            continue;
        const Entry &entry = m_entries[held.entry];
        // The full hash is compared before the texts, which are read only when it agrees.
        if (entry.hash == hash && sameFolded(firstOf(entry), first) && sameFolded(secondOf(held.entry), second))
            return slot;
    }
}

bool FoldedPairCounts::contains(QStringView first, QStringView second) const
{
    if (m_slots.empty())
        return false;
    const quint32 entry = m_slots[slotOf(pairHash(first, second), first, second)].entry;
    return entry != NoEntry && m_entries[entry].count > 0;
}

quint32 FoldedPairCounts::numberOf(QStringView first, QStringView second)
{
    // Growing moves the entries to other slots, so it has to happen before the slot is looked up.
    makeRoom(1);
    return numberOf(pairHash(first, second), first, second);
}

void FoldedPairCounts::numbersOf(std::span<const Pair> pairs, std::span<quint32> numbers)
{
    constexpr size_t Ahead = 16;
    std::array<size_t, Ahead> hashes;
    for (size_t from = 0; from < pairs.size(); from += Ahead) {
        const size_t count = std::min(Ahead, pairs.size() - from);
        makeRoom(count); // the slots stay where they are until the group is numbered
        const size_t mask = m_slots.size() - 1;
        for (size_t i = 0; i < count; ++i) {
            hashes[i] = pairHash(pairs[from + i].first, pairs[from + i].second);
            prefetchForRead(&m_slots[slotHash(hashes[i]) & mask]);
        }
        for (size_t i = 0; i < count; ++i)
            numbers[from + i] = numberOf(hashes[i], pairs[from + i].first, pairs[from + i].second);
    }
}

// Expects makeRoom to have run. The texts must not be views into m_units, because the inserts
// below can move that block.
quint32 FoldedPairCounts::numberOf(size_t hash, QStringView first, QStringView second)
{
    const size_t slot = slotOf(hash, first, second);
    if (const quint32 entry = m_slots[slot].entry; entry != NoEntry)
        return entry;
    const auto entry = quint32(m_entries.size());
    m_slots[slot] = {entry, quint32(slotHash(hash) >> 32)};
    const size_t start = m_units.size();
    m_units.insert(m_units.end(), first.utf16(), first.utf16() + first.size());
    const size_t split = m_units.size();
    m_units.insert(m_units.end(), second.utf16(), second.utf16() + second.size());
    m_entries.push_back({.hash = hash, .start = start, .split = split, .count = 0});
    return entry;
}

void FoldedPairCounts::removeOne(QStringView first, QStringView second)
{
    if (m_slots.empty())
        return;
    const quint32 entry = m_slots[slotOf(pairHash(first, second), first, second)].entry;
    // The count stops at 0 and the entry keeps its slot: freeing it would break the probe path of
    // entries placed further on.
    if (entry != NoEntry && m_entries[entry].count > 0)
        --m_entries[entry].count;
}

void FoldedPairCounts::growSlots(size_t slotCount)
{
    m_slots.assign(slotCount, Slot{});
    const size_t mask = slotCount - 1;
    // The kept hashes are enough to place the entries again. No texts are compared, since the
    // entries are known to be different pairs.
    for (size_t entry = 0; entry < m_entries.size(); ++entry) {
        const size_t mixed = slotHash(m_entries[entry].hash);
        size_t slot = mixed & mask;
        while (m_slots[slot].entry != NoEntry)
            slot = (slot + 1) & mask;
        m_slots[slot] = {quint32(entry), quint32(mixed >> 32)};
    }
}

} // namespace pelu
