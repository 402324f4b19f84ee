#pragma once

#include <QByteArrayView>
#include <optional>
#include <span>

namespace pelu {

class Table;

// Makes the operations of one journal entry on the tables it names by their number; false at the
// first that cannot be read or does not apply to them (a row that is not there, an unknown change),
// with the operations before it made.
[[nodiscard]] bool applyJournalEntry(QByteArrayView payload, std::span<Table *const> tables);
// The time an entry's first change was made (milliseconds since the epoch); nothing when the
// payload is too short to hold it.
[[nodiscard]] std::optional<qint64> journalEntryTime(QByteArrayView payload);

} // namespace pelu
