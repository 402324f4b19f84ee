#pragma once

namespace pelu {

class RecoveryJournal;

// At start, once the store has loaded and before the main window shows: offers back the changes that
// a run ended by a kill left in the journal, with a question, and shows the warnings of a journal set
// aside or not wholly applied. Asked to end while the question is open, it leaves the journal for the
// next start.
void offerUnsavedChanges(RecoveryJournal &journal);

} // namespace pelu
