#pragma once

#include "prefetch.h"

#include <QStringView>
#include <QtGlobal>
#include <algorithm>
#include <span>
#include <vector>

namespace pelu {

// Orders two texts by their UTF-16 code units: negative, zero or positive.
inline int compareCodeUnits(QStringView left, QStringView right)
{
    const qsizetype common = std::min(left.size(), right.size());
    for (qsizetype i = 0; i < common; ++i) {
        if (left[i] != right[i])
            return left[i].unicode() < right[i].unicode() ? -1 : 1;
    }
    return left.size() < right.size() ? -1 : (left.size() > right.size() ? 1 : 0);
}

// The distinct texts of one column, each kept once: rows hold a text's id instead of the text, so
// a configuration's name or an owner that many rows share takes its room once. Texts are never
// changed or taken out; a row that gets another text gets another id. Ids count from 1 in the
// order the texts first came; 0 stands for no text at all (a null value), which is not the empty text.
class TextPool
{
public:
    using Id = quint32;
    static constexpr Id NoText = 0;

    // The id of the text, which is added when the pool does not hold it yet.
    Id intern(QStringView text);
    // The ids of the texts (ids holds one for each), as intern one after the other would give them.
    // Many at a time, so that the slots of the next texts come from memory while one is placed.
    void internAll(std::span<const QStringView> texts, std::span<Id> ids);
    // The text of an id; empty for NoText. Valid until the pool changes.
    QStringView text(Id id) const
    {
        return id == NoText ? QStringView()
                            : QStringView(m_units.data() + m_ends[id - 1], qsizetype(m_ends[id] - m_ends[id - 1]));
    }
    // Asks for what text(id) reads to come from memory ahead of its use: where the text lies, and,
    // once that is in, its code units (their first and last cache line, as a text may cross one).
    void prefetchPlace(Id id) const
    {
        if (id == NoText)
            return;
        prefetchForRead(m_ends.data() + id - 1);
        prefetchForRead(m_ends.data() + id);
    }
    void prefetchUnits(Id id) const
    {
        if (id == NoText || m_ends[id] == m_ends[id - 1])
            return;
        prefetchForRead(m_units.data() + m_ends[id - 1]);
        prefetchForRead(m_units.data() + m_ends[id] - 1);
    }
    // The number of texts held; ids run from 1 to size().
    size_t size() const { return m_ends.size() - 1; }
    void clear();
    // Room for this many texts more, so that adding them moves no slot.
    void reserve(size_t texts) { makeRoom(texts); }

    // Every id's place among the texts ordered by their UTF-16 code units, from 1 (NoText keeps 0).
    std::vector<quint32> ranks() const;

private:
    // The text of the row before, as rows often repeat it (a configuration's name in a file).
    bool isNewest(QStringView text) const;
    Id internHashed(QStringView text, quint32 hash);
    // Slots enough for this many texts more.
    void makeRoom(size_t texts);
    void grow();

    std::vector<char16_t> m_units;  // every text's code units, one text after the other
    std::vector<quint64> m_ends{0}; // where the text of each id ends in m_units; [id - 1] is where it starts
    struct Slot
    {
        quint32 hash = 0; // of the text
        Id id = NoText;
    };
    std::vector<Slot> m_slots; // ids by the hash of their text, NoText in a free slot
};

} // namespace pelu
