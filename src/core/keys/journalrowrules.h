#pragma once

#include "journalreplay.h"

#include <QSet>

namespace pelu {

class ConfigStore;

// The rules that rows made again from the recovery journal meet, as the key window, the settings
// and the imports make them: a configuration's name given and held by no other (in any letter
// case); a key's identifier of the form CC-SSSSSSSSSSSS-FF, its group 0 to 99, its owner of
// characters the device keeps (no NUL), its configuration existing. The check byte is not asked
// for: a read from the device may keep keys whose check fails.
class JournalRowRules : public ReplayRules
{
public:
    explicit JournalRowRules(ConfigStore &store);

    [[nodiscard]] QString refusedRow(int table, std::span<const QVariant> row) const override;
    [[nodiscard]] QString refusedEntry(const EntryRows &rows) const override;

private:
    QString refusedSettings(std::span<const QVariant> row) const;
    QString refusedKey(std::span<const QVariant> row) const;
    QString refusedPair(std::span<const QVariant> row) const;
    QString refusedOwner(const QString &text) const;

    ConfigStore &m_store;
    mutable QString m_lastGoodOwner; // many rows of an import share their owner
    // The configurations' names as of this revision of their table.
    mutable QSet<QString> m_names;
    mutable quint64 m_namesRevision = ~quint64(0);
};

} // namespace pelu
