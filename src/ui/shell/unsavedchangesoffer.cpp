#include "unsavedchangesoffer.h"

#include "dialogs.h"
#include "terminationsignals.h"
#include "unsavedchanges.h"

namespace pelu {

void offerUnsavedChanges(RecoveryJournal &journal, const ReplayRules &rules)
{
    const UnsavedChangesFound found = FindUnsavedChanges(journal);
    if (!found.warning.isEmpty())
        dialogs().warning(found.warning);
    if (found.question.isEmpty())
        return;
    const bool bringBack = dialogs().confirm(found.question);
    // Asked to end while the question was open: nothing was answered, the journal waits for the next start.
    if (TerminationSignals::endRequested())
        return;
    for (const QString &warning : AnswerUnsavedChanges(journal, bringBack, rules))
        dialogs().warning(warning);
}

} // namespace pelu
