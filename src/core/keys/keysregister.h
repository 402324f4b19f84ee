#pragma once

#include "foldedpaircounts.h"
#include "keyid.h"
#include "recordtable.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

namespace pelu {

class LongWork;
class Table;

// The register of keys and owners: a pair is held once, its identifier and owner compared without
// regard to letter case. A look-up of a pair goes through an index kept beside the register's table
// (brought up to date whenever the table changed by other means), so no look-up visits every row.
class KeysRegister
{
public:
    explicit KeysRegister(RecordTable<RegisterRecord> &rows);

    [[nodiscard]] bool holdsPair(const QString &keyId, const QString &owner);
    // Appends the pair, entered at the given time, unless the register holds it; true when appended.
    [[nodiscard]] bool notePair(const QString &keyId, const QString &owner, const QDateTime &when);
    // Deletes the current row of the register as filtered; nothing to do when it shows no row.
    void deleteCurrentRow();
    // Notes the pair of every key row of every configuration, in the key rows' order, entered at
    // the given time. The key rows' filter is lifted for the visit and set again afterwards, with
    // their grids left alone until then. The number of pairs added; nothing when there is no key
    // row at all.
    [[nodiscard]] std::optional<int> refreshFrom(RecordTable<KeyRecord> &keys, const QDateTime &when);

private:
    // Rebuilds the index when the table changed since the index last followed it.
    void follow();
    void followed();
    // Finds the pair of every row of the key table in the index and counts as one row of the
    // register each pair no row of it holds: the register rows of those pairs, from the first key
    // row of each in view order, entered at the given time.
    TableColumns notePairsOf(const Table &keyTable, const QDateTime &when, LongWork &work);

    RecordTable<RegisterRecord> &m_rows;
    size_t m_keyIdField;
    size_t m_ownerField;
    FoldedPairCounts m_pairs; // rows holding each pair
    quint64 m_followedRevision = 0;
    bool m_indexed = false;
};

// The register's search filter for what the key window's fields hold: the identifier typed so far
// and the owner, each as a prefix. Empty when both are empty.
QString RegisterSearchFilter(const KeyIdParts &parts, const QString &owner);

} // namespace pelu
