#include "unsavedchanges.h"

#include "datetimetext.h"
#include "dialogs.h"
#include "recoveryjournal.h"
#include "terminationsignals.h"

#include <QDir>

namespace pelu {

namespace {

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// The message for a journal that is not applied, and where it went.
void refuse(RecoveryJournal &journal, const QString &why)
{
    QString failure;
    const QString keptAs = journal.setAside(&failure);
    const QString where = keptAs.isEmpty()
                              ? QStringLiteral("Datoteka ne moze da se premesti (%1); ostaje gde jeste.").arg(failure)
                              : QStringLiteral("Datoteka je sacuvana kao %1.").arg(shown(keptAs));
    dialogs().warning(why + QLatin1Char('\r') + where);
}

} // namespace

QString UnsavedChangesQuestion(int changes, const QDateTime &since)
{
    // Serbian counts: 1, 21, 31... take the singular; 2-4, 22-24... the paucal; the rest the genitive.
    const int lastTwo = changes % 100;
    const int last = changes % 10;
    QString counted;
    if (last == 1 && lastTwo != 11)
        counted = QStringLiteral("Pronadjena je %1 nesacuvana izmena");
    else if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14))
        counted = QStringLiteral("Pronadjene su %1 nesacuvane izmene");
    else
        counted = QStringLiteral("Pronadjeno je %1 nesacuvanih izmena");
    return counted.arg(changes) + QStringLiteral(" od %1.\r\rDa li zelite da ih vratite?").arg(dateTimeText(since));
}

void offerUnsavedChanges(RecoveryJournal &journal)
{
    const RecoveryJournal::Found found = journal.inspect();
    const QString file = shown(journal.filePath());
    switch (found.kind) {
    case RecoveryJournal::Found::Kind::None:
        return;
    case RecoveryJournal::Found::Kind::OtherStore:
        refuse(journal, QStringLiteral("Nesacuvane izmene u datoteci %1 ne pripadaju ovoj bazi podataka i nisu "
                                       "vracene.")
                            .arg(file));
        return;
    case RecoveryJournal::Found::Kind::OtherLayout:
        refuse(journal,
               QStringLiteral("Nesacuvane izmene u datoteci %1 zapisala je druga verzija programa i nisu vracene.")
                   .arg(file));
        return;
    case RecoveryJournal::Found::Kind::Damaged:
        refuse(journal, QStringLiteral("Datoteka nesacuvanih izmena %1 je ostecena i nije primenjena.").arg(file));
        return;
    case RecoveryJournal::Found::Kind::Unreadable:
        refuse(journal,
               QStringLiteral("Datoteka nesacuvanih izmena %1 ne moze da se procita: %2.").arg(file, found.reason));
        return;
    case RecoveryJournal::Found::Kind::Changes:
        break;
    }
    const bool bringBack = dialogs().confirm(UnsavedChangesQuestion(found.changes, found.since));
    // Asked to end while the question was open: nothing was answered, the journal waits for the next start.
    if (TerminationSignals::endRequested())
        return;
    if (!bringBack) {
        QString failure;
        if (journal.setAside(&failure).isEmpty())
            dialogs().warning(
                QStringLiteral("Datoteka nesacuvanih izmena %1 ne moze da se premesti: %2.").arg(file, failure));
        return;
    }
    const RecoveryJournal::Replay replay = journal.replay();
    if (replay.applied < replay.found) {
        dialogs().warning(QStringLiteral("Vraceno je %1 od %2 nesacuvanih izmena; ostale ne odgovaraju ovoj bazi "
                                         "podataka.\rCela datoteka je sacuvana kao %3.")
                              .arg(replay.applied)
                              .arg(replay.found)
                              .arg(shown(replay.keptAs)));
    }
    if (!replay.failure.isEmpty())
        dialogs().warning(QStringLiteral("Vracene izmene ne mogu da se zapisu u datoteku %1: %2.\rBice sacuvane "
                                         "tek pri zatvaranju programa.")
                              .arg(file, replay.failure));
}

} // namespace pelu
