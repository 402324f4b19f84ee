/*
 * Runs the commands that work on the stored configurations and checks their output, their exit
 * status and the bytes of the store. Commands that change the store are tried without yes, where
 * nothing may change, and then with it. Two tests imitate a run that was killed, one by cutting a
 * file write short and one by leaving a journal without a save, and look at what the next start
 * does. The last test follows a change and its undoing through the backups that saving keeps.
 */
#include "atomicfile.h"
#include "clirun.h"
#include "configstore.h"
#include "recoveryjournal.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <sys/stat.h>

namespace pelu::test {
namespace {

using StoreCommands = CommandTest;

TEST_F(StoreCommands, LooksPrintOneRecordALineOrJson)
{
    // The last column of a key is its slot, which follows the key IDs: Ana's key was stored first,
    // yet Bora's 0A comes before her F6 and gets slot 1. The memo's line break is printed as \r\n
    // in letters so that the record stays on one line. A key that nobody holds gives empty output
    // and still status 0.
    const struct
    {
        QStringList command;
        const char *out;
    } cases[] = {
        {{"list"}, "Garaza\t1\t512\tPELU-20USB\nUlaz\t2\t4\tPELU-20USB\n"},
        {{"show", "Ulaz"},
         "DeviceConfigID\tUlaz\nDeviceModel\tPELU-20USB\nMaxKeys\t4\nMode\t0\nOnTime\t50\nMinOffTime\t0\n"
         "Memo\tGlavni\\r\\nulaz\nKey\t0A-000000000001-01\t0\t=Bora\t1\nKey\tF6-000000598E16-01\t1\tAna\t2\n"},
        {{"find-key", "f6-000000598e16-01"},
         "Garaza\tF6-000000598E16-01\t2\tAna\t1\nUlaz\tF6-000000598E16-01\t1\tAna\t2\n"},
        {{"find-key", "00-000000000000-00"}, ""},
    };
    for (const auto &c : cases) {
        const Answer answer = run({c.command});
        EXPECT_EQ(answer.exitCode, 0) << c.command.join(' ').toStdString() << answer.err.toStdString();
        EXPECT_EQ(answer.out, QString::fromUtf8(c.out)) << c.command.join(' ').toStdString();
    }

    const QJsonArray list = QJsonDocument::fromJson(run({.command = {"list"}, .json = true}).out.toUtf8()).array();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[1].toObject()["name"].toString(), "Ulaz");
    EXPECT_EQ(list[1].toObject()["keyCount"].toInt(), 2);
    const QJsonObject shown =
        QJsonDocument::fromJson(run({.command = {"show", "Ulaz"}, .json = true}).out.toUtf8()).object();
    // JSON gives the memo with its real line break, not with the escaped letters of the text
    // output.
    EXPECT_EQ(shown["settings"].toObject()["memo"].toString(), "Glavni\r\nulaz");
    EXPECT_EQ(shown["keys"].toArray()[0].toObject()["owner"].toString(), "=Bora");
}

TEST_F(StoreCommands, FailuresGiveStatusOneAndChangeNothing)
{
    // Opening a pipe for reading waits until a writer comes, and none does here: the command has
    // to refuse it by its file type, or the test would hang.
    ASSERT_EQ(mkfifo(path("pipe.csv").toLocal8Bit().constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkpath(path("folder.puc")));
    const QByteArray before = storeBytes();
    // Configuration names are matched with their letter case, so "ulaz" does not find Ulaz. Where
    // both the configuration and the file are missing, the file is the one reported.
    const struct
    {
        QStringList command;
        const char *error;
    } cases[] = {
        {{"show", "ulaz"}, "pelu-admin: Nema konfiguracije sa imenom 'ulaz'\n"},
        {{"export", "Ulaz", path("folder.puc")}, "Nije obicna datoteka: "},
        {{"import", path("missing.puc")}, "Datoteka ne postoji: "},
        {{"import", path("folder.puc")}, "Nije obicna datoteka: "},
        {{"import-csv", "Ulaz", path("pipe.csv")}, "Nije obicna datoteka: "},
        {{"import-csv", "Nema", path("missing.csv")}, "Datoteka ne postoji: "},
        {{"report", "Ulaz", path("folder.puc")}, "Nije obicna datoteka: "},
    };
    for (const auto &c : cases) {
        const Answer answer = run({c.command});
        EXPECT_EQ(answer.exitCode, 1) << c.command.join(' ').toStdString();
        // Looks for a part of the text, because the path follows it in most cases.
        EXPECT_TRUE(answer.err.contains(QString::fromUtf8(c.error))) << answer.err.toStdString();
        EXPECT_TRUE(answer.out.isEmpty()) << c.command.join(' ').toStdString();
    }
    EXPECT_EQ(storeBytes(), before) << "nothing changed";
}

TEST_F(StoreCommands, AKeyListGoesThroughCsvIntoAnotherDoorAndAReportIsDrawn)
{
    ASSERT_EQ(run({{"export-csv", "Ulaz", path("ulaz.csv")}}).exitCode, 0);
    QFile csv(path("ulaz.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    // The file starts with the UTF-8 byte order mark and ends its lines with CR LF. The owner
    // "=Bora" gets an apostrophe in front so that a spreadsheet does not take it for a formula.
    EXPECT_EQ(csv.readAll(),
              "\xEF\xBB\xBFKeyID;Group;Owner\r\n0A-000000000001-01;0;'=Bora\r\nF6-000000598E16-01;1;Ana\r\n");

    // Garaza holds Ana's key: its line is refused, and nothing goes in without --yes.
    const Answer refused = run({{"import-csv", "Garaza", path("ulaz.csv")}});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(path("ulaz.csv") + ":3: kljuc je vec u konfiguraciji"))
        << refused.err.toStdString();
    // Bora's line has no fault, but it stays out too as long as the run is not confirmed.
    EXPECT_EQ(run({{"show", "Garaza"}}).out.count("Key\t"), 1);
    const Answer imported = run({.command = {"import-csv", "Garaza", path("ulaz.csv")}, .yes = true});
    EXPECT_EQ(imported.exitCode, 0) << imported.err.toStdString();
    // One line taken and one refused.
    EXPECT_EQ(imported.out, "1\t1\n");
    // The apostrophe of the CSV file is gone again, and the new key takes slot 1 ahead of Ana's.
    EXPECT_TRUE(run({{"show", "Garaza"}}).out.contains("Key\t0A-000000000001-01\t0\t=Bora\t1\n"));

    ASSERT_EQ(run({{"export", "Garaza", path("garaza.puc")}}).exitCode, 0);
    const Answer again = run({{"import", path("garaza.puc")}});
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_TRUE(again.err.contains("Garaza")) << "a name the store holds is skipped with a warning";

    const Answer report = run({{"report", "Garaza", path("garaza.pdf")}});
    EXPECT_EQ(report.exitCode, 0) << report.err.toStdString();
    QFile pdf(path("garaza.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
}

// An export, a report or a walk list cut short by a kill leaves its temporary listed, as the window's
// do, so the next start removes it.
TEST_F(StoreCommands, AnExportOrAReportCutShortLeavesItsTemporaryForTheNextStartToRemove)
{
    for (const QStringList &command :
         {QStringList{"export-csv", "Ulaz", path("ulaz.csv")}, QStringList{"report", "Ulaz", path("ulaz.pdf")},
          QStringList{"walk-list", path("obilazak.pdf")}}) {
        SCOPED_TRACE(command.front().toStdString());
        // The write ends just before the rename: the temporary exists, but it has not yet taken
        // the name of the target.
        const WriteShortening previous = setWriteShortening({.endBefore = WriteStep::Rename});
        EXPECT_EQ(run({command}).exitCode, 1);
        // Put back before anything else is written, or later writes would be cut short as well.
        setWriteShortening(previous);
        const QString file = QFileInfo(command.back()).fileName();
        // The end of the temporary's name varies, so it is found by its pattern.
        const QStringList left = QDir(m_folder.path()).entryList({file + ".saving-*"});
        ASSERT_EQ(left.size(), 1);
        QFile list(path("data/.unfinished-writes"));
        ASSERT_TRUE(list.open(QIODevice::ReadOnly));
        EXPECT_TRUE(list.readAll().contains(QFile::encodeName(left.front())));
        {
            ConfigStore next;
            // Opening the store for writing is what removes the listed temporaries. The enclosing
            // block closes this store again before the next command runs.
            next.LoadStore(ConfigStore::Access::Write, m_folder.path());
        }
        EXPECT_TRUE(QDir(m_folder.path()).entryList({file + ".saving-*"}).isEmpty());
    }
}

// A run killed before its save left its changes in the journal: a command that changes the store
// would write over them, so it is refused and the store stays as it was; a look goes on.
TEST_F(StoreCommands, ChangesAreRefusedOverAKilledRunsUnsavedChanges)
{
    // Written before the interrupted run, so that import-csv has a file to read and can only be
    // refused because of the journal.
    ASSERT_EQ(run({{"export-csv", "Ulaz", path("ulaz.csv")}}).exitCode, 0);
    {
        ConfigStore killed;
        // The block imitates the killed run: the change is recorded and reaches the disk, and the
        // store then goes out of scope without SaveStore().
        killed.LoadStore(ConfigStore::Access::Write, m_folder.path());
        RecoveryJournal journal(killed);
        // Recording has to start before the row is added, otherwise the journal would miss it.
        journal.startRecording();
        killed.keyRows().append(
            std::vector<KeyRecord>{{.DeviceConfigID = "Garaza", .KeyID = kBora, .Group = 5, .Owner = "Nesacuvan"}});
        journal.commitEntry();
        // The journal file must be complete before the block ends, as the commands below look for
        // it.
        journal.waitUntilWritten();
    }
    const QByteArray before = storeBytes();
    for (const QStringList &change :
         {QStringList{"import-csv", "Garaza", path("ulaz.csv")}, QStringList{"import", path("garaza.puc")}}) {
        // An export only reads the store, so it still works over the journal. It also gives the
        // import an existing file, which rules out a missing one as the reason for the refusal.
        ASSERT_EQ(run({{"export", "Garaza", path("garaza.puc")}}).exitCode, 0);
        const Answer answer = run({.command = change, .yes = true});
        EXPECT_EQ(answer.exitCode, 1) << change.join(' ').toStdString();
        EXPECT_TRUE(answer.err.contains("Program je prekinut pre cuvanja izmena")) << answer.err.toStdString();
    }
    EXPECT_EQ(storeBytes(), before);
    EXPECT_TRUE(QFile::exists(path("data/.unsaved-changes")));
    const Answer look = run({{"list"}});
    EXPECT_EQ(look.exitCode, 0);
    EXPECT_EQ(look.err, QStringLiteral("pelu-admin: napomena: %1 ima nesacuvane izmene programa koji radi sa ovim "
                                       "podacima ili je prekinut; rezultati su prema podacima kako su poslednji put "
                                       "sacuvani.\n")
                            .arg(path("data/.unsaved-changes")))
        << "the results are as last saved";
}

} // namespace
} // namespace pelu::test

namespace pelu::test {
namespace {

// A saved mistake (a door's only configuration revoked away) is undone from the backup its save kept,
// and that restore is undone in turn by the backup it kept.
TEST_F(StoreCommands, ASavedMistakeIsUndoneFromABackup)
{
    const QByteArray before = storeBytes();
    ASSERT_EQ(run({.command = {"revoke", kAna}, .yes = true}).exitCode, 0);
    const QByteArray mistake = storeBytes();

    const Answer listed = run({{"backups"}});
    EXPECT_EQ(listed.exitCode, 0) << listed.err.toStdString();
    ASSERT_TRUE(listed.out.startsWith("1\t")) << listed.out.toStdString();
    // The backup holds the store from before the revoke: two configurations and three keys.
    EXPECT_TRUE(listed.out.section('\n', 0, 0).endsWith("\t2\t3")) << listed.out.toStdString();

    const Answer unconfirmed = run({{"restore-backup", "1"}});
    EXPECT_EQ(unconfirmed.exitCode, 1);
    // Ana's key was taken out of two configurations, so going back adds two keys and removes none.
    EXPECT_TRUE(unconfirmed.err.contains("Kljuceva u konfiguracijama: +2 -0")) << unconfirmed.err.toStdString();
    EXPECT_EQ(storeBytes(), mistake);
    EXPECT_EQ(run({.command = {"restore-backup", "9"}, .yes = true}).exitCode, 1);

    const Answer restored = run({.command = {"restore-backup", "1"}, .yes = true});
    EXPECT_EQ(restored.exitCode, 0) << restored.err.toStdString();
    EXPECT_EQ(storeBytes(), before);
    // The restore saved a backup of its own, which is now number 1, so the same command brings the
    // mistake back.
    ASSERT_EQ(run({.command = {"restore-backup", "1"}, .yes = true}).exitCode, 0);
    EXPECT_EQ(storeBytes(), mistake);
}

} // namespace
} // namespace pelu::test
