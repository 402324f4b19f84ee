/*
 * Turns what the recovery journal reports into texts for the user and carries out the user's
 * answer. FindUnsavedChanges inspects the journal: a kind that cannot be applied is set aside at
 * once and gives a warning, while usable changes stay in place and give a question.
 * AnswerUnsavedChanges then either sets the journal aside or replays it and words what went wrong.
 * Each failure becomes text in the result, with '\r' as the line break.
 */
#include "unsavedchanges.h"

#include "datetimetext.h"
#include "recoveryjournal.h"

#include <QDir>

namespace pelu {

namespace {

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// The warning for a journal that is not applied, and where it went.
UnsavedChangesFound refuse(RecoveryJournal &journal, const QString &why)
{
    QString failure;
    // An empty name means that the move failed, and only then is the reason in failure put into
    // the text.
    const QString keptAs = journal.setAside(&failure);
    const QString where = keptAs.isEmpty()
                              ? QStringLiteral("Datoteka ne moze da se premesti (%1); ostaje gde jeste.").arg(failure)
                              : QStringLiteral("Datoteka je sacuvana kao %1.").arg(shown(keptAs));
    return {.warning = why + QLatin1Char('\r') + where, .question = {}};
}

} // namespace

QString UnsavedChangesQuestion(int changes, const QDateTime &since)
{
    // Serbian counts: 1, 21, 31... take the singular; 2-4, 22-24... the paucal; the rest the genitive.
    const int lastTwo = changes % 100;
    // 21 ends in 1 and takes the singular, but 11 does not; 22 takes the paucal, but 12 and 112
    // (last two digits 12) fall through to the genitive, as do 0 and 5.
    const int last = changes % 10;
    QString counted;
    if (last == 1 && lastTwo != 11)
        counted = QStringLiteral("Pronadjena je %1 nesacuvana izmena");
    else if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14))
        counted = QStringLiteral("Pronadjene su %1 nesacuvane izmene");
    else
        counted = QStringLiteral("Pronadjeno je %1 nesacuvanih izmena");
    // Each half fills its own %1 before they are joined; arg on the joined text would put the
    // count in both places.
    return counted.arg(changes) + QStringLiteral(" od %1.\r\rDa li zelite da ih vratite?").arg(dateTimeText(since));
}

UnsavedChangesFound FindUnsavedChanges(RecoveryJournal &journal)
{
    const RecoveryJournal::Found found = journal.inspect();
    // Taken before a refusal moves the journal, so the warning names the place where it was found.
    const QString file = shown(journal.filePath());
    switch (found.kind) {
    case RecoveryJournal::Found::Kind::None:
        return {};
    case RecoveryJournal::Found::Kind::OtherStore:
        return refuse(journal, QStringLiteral("Nesacuvane izmene u datoteci %1 ne pripadaju ovoj bazi podataka i nisu "
                                              "vracene.")
                                   .arg(file));
    case RecoveryJournal::Found::Kind::OtherLayout:
        return refuse(journal, QStringLiteral(
                                   "Nesacuvane izmene u datoteci %1 zapisala je druga verzija programa i nisu vracene.")
                                   .arg(file));
    case RecoveryJournal::Found::Kind::Damaged:
        return refuse(journal,
                      QStringLiteral("Datoteka nesacuvanih izmena %1 je ostecena i nije primenjena.").arg(file));
    case RecoveryJournal::Found::Kind::Unreadable:
        // Both texts go in with one arg call, so a percent sign with a digit in the path is not
        // taken for the second place.
        return refuse(
            journal,
            QStringLiteral("Datoteka nesacuvanih izmena %1 ne moze da se procita: %2.").arg(file, found.reason));
    case RecoveryJournal::Found::Kind::Changes:
        break;
    }
    return {.warning = {}, .question = UnsavedChangesQuestion(found.changes, found.since)};
}

QStringList AnswerUnsavedChanges(RecoveryJournal &journal, bool bringBack, const ReplayRules &rules)
{
    const QString file = shown(journal.filePath());
    if (!bringBack) {
        QString failure;
        if (journal.setAside(&failure).isEmpty())
            return {QStringLiteral("Datoteka nesacuvanih izmena %1 ne moze da se premesti: %2.").arg(file, failure)};
        return {};
    }
    QStringList warnings;
    const RecoveryJournal::Replay replay = journal.replay(rules);
    // An interrupted replay ends here without a warning, even when fewer changes were applied than
    // found.
    if (replay.interrupted)
        return warnings;
    // With 5 found and 2 applied, entry 3 is the one refused, and entries 3 to 5 were not made.
    if (replay.applied < replay.found) {
        warnings << QStringLiteral("Vraceno je %1 od %2 nesacuvanih izmena. Izmena %3 od %4 ne moze da se vrati: "
                                   "%5; ni ona ni izmene posle nje nisu vracene.\rCela datoteka je sacuvana kao %6.")
                        .arg(replay.applied)
                        .arg(replay.found)
                        .arg(replay.applied + 1)
                        .arg(dateTimeText(replay.refusedTime), replay.refusal, shown(replay.keptAs));
    }
    // Independent of the check above: both warnings can come from one replay, the refused entry
    // first.
    if (!replay.failure.isEmpty())
        warnings << QStringLiteral("Vracene izmene ne mogu da se zapisu u datoteku %1: %2.\rBice sacuvane "
                                   "tek pri zatvaranju programa.")
                        .arg(file, replay.failure);
    return warnings;
}

} // namespace pelu
