#pragma once

#include <QByteArrayView>
#include <QString>
#include <QVariant>
#include <array>
#include <optional>
#include <span>
#include <vector>

namespace pelu {

class SessionChanges;
class Table;

// The ids of the rows one journal entry added or changed, per table by its number.
struct EntryRows
{
    std::array<std::vector<int>, 3> written;
};

// What rows made again from a journal must meet beyond their fields' types and widths: the rules
// of the windows and imports that made them. The journal is outside input as much as a store file
// is. Each answer is the reason of a refusal, in the user's words, empty when there is none.
class ReplayRules
{
public:
    virtual ~ReplayRules() = default;
    // One row's values, in field order, before they reach the table with this number.
    [[nodiscard]] virtual QString refusedRow(int table, std::span<const QVariant> row) const = 0;
    // After the whole entry was made, what its rows are among the others.
    [[nodiscard]] virtual QString refusedEntry(const EntryRows &rows) const = 0;
};

// Makes the operations of one journal entry on the tables it names by their number; the labels of
// its changes go to session for as long as the entry is made. Returns why it cannot be
// made whole (an operation that cannot be read, a row that is not there, an unknown change, a value
// the rules or the field refuse), empty when it was. A refused entry may have been made in part: the
// caller takes it back.
[[nodiscard]] QString applyJournalEntry(QByteArrayView payload, std::span<Table *const> tables,
                                        const ReplayRules &rules, SessionChanges &session);
// The time an entry's first change was made (milliseconds since the epoch); nothing when the
// payload is too short to hold it.
[[nodiscard]] std::optional<qint64> journalEntryTime(QByteArrayView payload);

} // namespace pelu
