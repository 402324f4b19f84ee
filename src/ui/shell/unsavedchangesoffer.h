#pragma once

namespace pelu {

class RecoveryJournal;
class ReplayRules;

// At start, once the store has loaded and before the main window shows: offers back the changes that
// a run ended by a kill left in the journal, with a question, and shows the warnings of a journal set
// aside or not wholly applied. Asked to end while the question is open, it leaves the journal for the
// next start. The rules are those the changes brought back meet.
void offerUnsavedChanges(RecoveryJournal &journal, const ReplayRules &rules);

} // namespace pelu
