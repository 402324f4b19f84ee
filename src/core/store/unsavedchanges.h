#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace pelu {

class RecoveryJournal;
class ReplayRules;

// At start, once the store has loaded and before the main window shows, the changes that a run ended
// by a kill left in the journal beside the store are offered back, in two steps.

// What the journal holds for the start: nothing; a journal that is never applied (of other store
// files, of another program version, damaged or unreadable), already set aside under a dated name,
// with the warning that says so; or changes, with the question whether to bring them back.
struct UnsavedChangesFound
{
    QString warning;
    QString question;
};
[[nodiscard]] UnsavedChangesFound FindUnsavedChanges(RecoveryJournal &journal);

// The answer to the question: Yes makes the changes again on the working tables (the files are
// written at the next save), each entry whole or not at all under the rules; No sets the journal
// aside under a dated name. Returns the warnings to show, in order (the entry that could not be
// made, a journal that could not be moved or rewritten).
[[nodiscard]] QStringList AnswerUnsavedChanges(RecoveryJournal &journal, bool bringBack, const ReplayRules &rules);

// "Pronadjeno je 5 nesacuvanih izmena od <date time>.\r\rDa li zelite da ih vratite?", the number's
// words agreeing with it.
QString UnsavedChangesQuestion(int changes, const QDateTime &since);

} // namespace pelu
