#pragma once

#include <QStringView>
#include <QtGlobal>
#include <span>
#include <vector>

namespace pelu {

// Pairs of texts, each with the number of rows that hold it (none, for a pair only looked up by its
// number). A pair is compared without regard to letter case (simple case folding, character by
// character, as the register's filters ignore it) and never across the seam between its two texts.
// The texts of the pairs are copied one after the other into one block, so neither a look-up nor
// adding a pair allocates anything of its own.
class FoldedPairCounts
{
public:
    void clear();
    // Room for this many pairs more than it holds.
    void reserveMore(size_t pairs);

    [[nodiscard]] bool contains(QStringView first, QStringView second) const;
    // The pair's number, the pair taken in without rows when it is new. Numbers count from 0 in
    // the order the pairs came since the last clear.
    quint32 numberOf(QStringView first, QStringView second);
    struct Pair
    {
        QStringView first;
        QStringView second;
    };
    // The numbers of the pairs (numbers holds one for each), as numberOf one after the other would
    // give them. Many at a time, so that the slots of the next pairs come from memory while one
    // is looked up, instead of each pair waiting for its own.
    void numbersOf(std::span<const Pair> pairs, std::span<quint32> numbers);
    int rowsOf(quint32 pair) const { return m_entries[pair].count; }
    // One more row holds the pair.
    void addRow(quint32 pair) { ++m_entries[pair].count; }
    void add(QStringView first, QStringView second) { addRow(numberOf(first, second)); }
    // One row fewer holds the pair; nothing to do when no row holds it.
    void removeOne(QStringView first, QStringView second);

private:
    struct Entry
    {
        size_t hash;
        size_t start; // where the pair's first text starts in m_units
        size_t split; // where its second text starts; it ends where the next entry's starts
        int count;
    };
    static constexpr quint32 NoEntry = 0xFFFFFFFFu;
    // An entry and bits of its pair's hash, which tell most other pairs apart without a visit to
    // the entry.
    struct Slot
    {
        quint32 entry = NoEntry;
        quint32 tag = 0;
    };

    // The slot of the entry holding the pair, or the free slot where it belongs.
    size_t slotOf(size_t hash, QStringView first, QStringView second) const;
    quint32 numberOf(size_t hash, QStringView first, QStringView second);
    // Slots enough for this many pairs more.
    void makeRoom(size_t pairs);
    QStringView firstOf(const Entry &entry) const;
    QStringView secondOf(size_t entry) const;
    void growSlots(size_t slotCount);

    std::vector<char16_t> m_units;
    std::vector<Entry> m_entries; // a pair no row holds any more stays, with no rows
    std::vector<Slot> m_slots;    // entries by the hash of their pair
};

} // namespace pelu
