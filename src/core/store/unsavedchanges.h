#pragma once

#include <QDateTime>
#include <QString>

namespace pelu {

class RecoveryJournal;

// At start, once the store has loaded and before the main window shows: offers the changes that a
// run ended by a kill left in the journal beside the store. Yes makes them again on the working
// tables (the files are written at the next save); No sets the journal aside under a dated name. A
// journal of other store files, of another program version or damaged is set aside with a message
// and never applied.
void offerUnsavedChanges(RecoveryJournal &journal);

// "Pronadjeno je 5 nesacuvanih izmena od <date time>.\r\rDa li zelite da ih vratite?", the number's
// words agreeing with it.
QString UnsavedChangesQuestion(int changes, const QDateTime &since);

} // namespace pelu
