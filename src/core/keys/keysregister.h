#pragma once

#include "keyid.h"
#include "recordtable.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <optional>

namespace pelu {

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

    // The identifier and the owner as the register compares them: the texts as they are, their
    // letter case folded by the hash and the comparison as they go, so that no folded copy is made.
    struct PairKey
    {
        QString keyId;
        QString owner;
        friend bool operator==(const PairKey &a, const PairKey &b);
    };

private:
    static PairKey pairKey(const std::optional<QString> &keyId, const std::optional<QString> &owner);
    // Rebuilds the index when the table changed since the index last followed it.
    void follow();
    void followed();

    RecordTable<RegisterRecord> &m_rows;
    QHash<PairKey, int> m_pairs; // rows holding each pair
    quint64 m_followedRevision = 0;
    bool m_indexed = false;
};

size_t qHash(const KeysRegister::PairKey &key, size_t seed = 0) noexcept;

// The register's search filter for what the key window's fields hold: the identifier typed so far
// and the owner, each as a prefix. Empty when both are empty.
QString RegisterSearchFilter(const KeyIdParts &parts, const QString &owner);

} // namespace pelu
