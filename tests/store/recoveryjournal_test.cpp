/*
 * Makes changes to a small store, ends the run without a save, starts the store again and checks
 * what the offer of the unsaved changes brings back, refuses or sets aside. The fixture seeds the
 * store files in a working folder, killedAfter leaves a journal beside them, and a second StoreRun
 * takes that journal up. Paths are relative to the current folder, so helpers act on whichever
 * WorkingFolder was entered last. A recovering run has to load first, then offer the changes, then
 * start recording. ScriptedDialogs plays the user: the answer is queued before the offer, and
 * questions and messages are taken after it. Later tests damage or craft the journal's bytes to
 * fix what is replayed and how entries are laid out.
 */
#include "atomicfile.h"
#include "configstore.h"
#include "datetimetext.h"
#include "journalformat.h"
#include "journalrowrules.h"
#include "recoveryjournal.h"
#include "scripteddialogs.h"
#include "storetestutil.h"
#include "terminationsignals.h"
#include "unsavedchanges.h"
#include "unsavedchangesoffer.h"
#include "workingfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <QThread>
#include <QtEndian>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <sys/wait.h>
#include <unistd.h>

using namespace pelu;
using namespace pelu::test;

namespace {

using Kind = Dialogs::Kind;
using Session = std::function<void(ConfigStore &store, RecoveryJournal &journal)>;

// Relative on purpose: the same constant names the journal of whichever working folder is current,
// also after savedAfter or a copy test has entered another one.
const QString JournalPath = QStringLiteral("data/.unsaved-changes");

// A run of the store in the current folder, recording its changes as the main window does.
struct StoreRun
{
    // Pass false where a journal may already lie in the folder, and call startRecording only after
    // offerUnsavedChanges has dealt with it. Seeding passes false too, so that its rows leave no
    // journal behind.
    explicit StoreRun(bool recording = true)
    {
        store.LoadStore();
        if (recording)
            journal.startRecording();
    }
    // The store is declared first because the journal and the rules are built with a reference to
    // it; members are destroyed in reverse order, so it also outlives them.
    ConfigStore store;
    RecoveryJournal journal{store};
    JournalRowRules rules{store};
};

// One value for both files, so a single comparison shows a change in either. The separator keeps
// bytes at the end of the first file from passing as the start of the second.
QByteArray storeFiles()
{
    return readFile(QStringLiteral("data/Database.xml")) + "\n--\n" + readFile(QStringLiteral("data/KeysDatabase.xml"));
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    // WriteOnly truncates, so a shorter journal leaves nothing of a longer one behind it. The
    // bytes are flushed when the QFile goes out of scope, before the caller opens the path again.
    // A failed ASSERT returns from this helper only; the test itself goes on.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray randomBytes(qsizetype size, quint32 seed)
{
    // The size has to be a multiple of 4: size / 4 whole words are filled, and up to 3 bytes
    // beyond them would stay uninitialized. The same seed gives the same bytes in every run, so a
    // failure can be repeated.
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator random(seed);
    random.fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
    return bytes;
}

void addSettings(Table &settings, const QString &name, const QVariant &memo)
{
    // A null memo stays null rather than becoming an empty text, and the journal writes the two
    // differently. The remaining fields are the same for every row, so rows differ by name and
    // memo only.
    settings.append();
    settings.setValue(u"DeviceConfigID", name);
    settings.setValue(u"Memo", memo);
    settings.setValue(u"DeviceModel", QStringLiteral("PELU-20USB"));
    settings.setValue(u"MaxKeys", 512);
    settings.setValue(u"Mode", 1);
    settings.setValue(u"OnTime", 3);
    settings.setValue(u"MinOffTime", 10);
    settings.post();
}

void addKey(Table &keys, const QString &config, int serial, int group, const QString &owner)
{
    // The id has the form CC-SSSSSSSSSSSS-FF that the row rules ask for. Serial 60 gives 60 % 256
    // = 3c in hex, then eight zeros and 0060, and after toUpper "3C-000000000060-01". Serials have
    // to stay below 10000, or the middle part grows beyond 12 digits.
    keys.append();
    keys.setValue(u"DeviceConfigID", config);
    keys.setValue(u"KeyID", QStringLiteral("%1-00000000%2-01")
                                .arg(serial % 256, 2, 16, QLatin1Char('0'))
                                .arg(serial, 4, 10, QLatin1Char('0'))
                                .toUpper());
    keys.setValue(u"Group", group);
    keys.setValue(u"Owner", owner);
    keys.post();
}

void addPair(Table &register_, const QString &keyId, const QString &owner, const QVariant &created)
{
    // The trailing underscore is there because register is a reserved word in C++. Owner and
    // Created may be empty or null, which the register sessions use.
    register_.append();
    register_.setValue(u"KeyID", keyId);
    register_.setValue(u"Owner", owner);
    register_.setValue(u"Created", created);
    register_.post();
}

// The store the sessions start from, saved in the current folder: two configurations with keys
// (one key in both, so that the order of equal rows shows) and a register of two pairs.
void seedStore()
{
    // The old files go first, so the load below starts without rows and the seed can be laid again
    // after a session was saved. The journal is left alone here.
    QFile::remove(QStringLiteral("data/Database.xml"));
    QFile::remove(QStringLiteral("data/KeysDatabase.xml"));
    StoreRun seed(false);
    addSettings(seed.store.cdsConfigSettings(), QStringLiteral("Ulaz"), QStringLiteral("Glavni ulaz"));
    addSettings(seed.store.cdsConfigSettings(), QStringLiteral("Garaza"), QVariant());
    // Serials 1, 3 and 5 go to Ulaz and 2, 4 and 6 to Garaza, with groups 1, 2, 0, 1, 2, 0. With
    // the repeated key below, the store starts with 7 key rows, 3 in Ulaz and 4 in Garaza; later
    // counts build on that.
    for (int serial = 1; serial <= 6; ++serial)
        addKey(seed.store.cdsConfigKeys(), serial % 2 ? QStringLiteral("Ulaz") : QStringLiteral("Garaza"), serial,
               serial % 3, QStringLiteral("Vlasnik %1").arg(serial));
    addKey(seed.store.cdsConfigKeys(), QStringLiteral("Garaza"), 1, 1, QStringLiteral("Vlasnik 1"));
    // The time has milliseconds, and its clock reading is one that Belgrade skips on that day.
    // Given in UTC it is still a single, definite moment.
    const QDateTime created(QDate(2024, 3, 31), QTime(2, 30, 15, 250), Qt::UTC);
    addPair(seed.store.cdsKeysDatabase(), QStringLiteral("01-000000000001-01"), QStringLiteral("Vlasnik 1"), created);
    addPair(seed.store.cdsKeysDatabase(), QStringLiteral("02-000000000002-01"), QStringLiteral("Vlasnik 2"), created);
    seed.store.SaveStore();
}

// Moves the table to its row whose field holds the text.
void moveToValue(Table &table, QStringView field, const QString &text)
{
    // Goes through the view in its present order and stops at the first match, so with equal
    // owners the index decides which row is current. The edit or remove that follows acts on that
    // row.
    for (table.first(); !table.eof(); table.next()) {
        if (table.value(field).toString() == text)
            return;
    }
    // FAIL leaves this helper only. The session goes on with the table at its end, so failures
    // reported after this one may merely follow from it.
    FAIL() << "no row with " << text.toStdString();
}

// Other tests pick sessions by position (0, 1, 2 and 5) and count on their entries: three from 0
// and 1, four from 2. Put new sessions at the end, and keep the commitEntry calls of the existing
// ones. A session's last step has no such call; the wait in killedAfter brings it into the
// journal.
struct SessionCase
{
    const char *name;
    Session session;
};

// Sessions that together make every kind of change the working tables know, each committed as the
// loop commits a step.
const SessionCase Sessions[] = {
    {"configurations added, described and deleted",
     [](ConfigStore &store, RecoveryJournal &journal) {
         Table &settings = store.cdsConfigSettings();
         // The memo mixes a line break, quotes, letters outside ASCII and a character that takes
         // two UTF-16 units, so it has to survive both the journal's encoding and the XML of the
         // save.
         addSettings(settings, QStringLiteral("Nova"), QStringLiteral("Red 1\r\nRed \"2\" Đorđe 😀"));
         journal.commitEntry();
         moveToValue(settings, u"DeviceConfigID", QStringLiteral("Ulaz"));
         settings.edit();
         settings.setValue(u"Memo", QStringLiteral("drugi opis"));
         settings.setValue(u"OnTime", 250);
         settings.post();
         journal.commitEntry();
         moveToValue(settings, u"DeviceConfigID", QStringLiteral("Garaza"));
         // Two seeded configurations, one added and one deleted leave two, which is the count a
         // test expects after replaying this session.
         settings.remove();
     }},
    {"keys added, changed and deleted in one step and in several",
     [](ConfigStore &store, RecoveryJournal &journal) {
         Table &keys = store.cdsConfigKeys();
         // Four posts before one commitEntry make one entry, so the question counts them as a
         // single change.
         for (int serial = 10; serial < 14; ++serial)
             addKey(keys, QStringLiteral("Ulaz"), serial, 7, QStringLiteral("Novi"));
         journal.commitEntry();
         moveToValue(keys, u"Owner", QStringLiteral("Vlasnik 3"));
         keys.edit();
         keys.setValue(u"Owner", QStringLiteral("O'Brien"));
         // 99 is the highest group the row rules accept, so a replay has to let it through; the
         // byte test uses 65535 because it does not replay.
         keys.setValue(u"Group", 99);
         keys.post();
         journal.commitEntry();
         moveToValue(keys, u"Owner", QStringLiteral("Vlasnik 4"));
         keys.remove();
     }},
    {"each kind of change taken back, the newest and an older one",
     [](ConfigStore &store, RecoveryJournal &journal) {
         Table &keys = store.cdsConfigKeys();
         moveToValue(keys, u"Owner", QStringLiteral("Vlasnik 2"));
         keys.remove();
         // The id is read straight after the remove, because lastChangeId moves on with the next
         // change. The undo two steps later needs this one.
         const Table::ChangeId deleted = keys.lastChangeId();
         journal.commitEntry();
         moveToValue(keys, u"Owner", QStringLiteral("Vlasnik 5"));
         keys.edit();
         keys.setValue(u"Owner", QStringLiteral("Promenjen"));
         keys.post();
         // Has to be read before addKey below, whose post would make the new key the last change.
         const Table::ChangeId edited = keys.lastChangeId();
         addKey(keys, QStringLiteral("Ulaz"), 20, 1, QStringLiteral("Dodat"));
         journal.commitEntry();
         // Both changes are older than the added key, so they are taken back out of order, by id
         // and not from the end of the log.
         ASSERT_TRUE(keys.undoChange(deleted));
         ASSERT_TRUE(keys.undoChange(edited));
         journal.commitEntry();
         // With the delete and the edit already taken back, the change left to undo is the added
         // key. Thus a delete, an edit and an add have each been undone once.
         ASSERT_TRUE(keys.undoLastChange());
     }},
    {"every key of a configuration deleted in one step",
     [](ConfigStore &store, RecoveryJournal &) {
         Table &keys = store.cdsConfigKeys();
         // The filter narrows the view to Garaza's 4 rows, and removeViewRows takes what the view
         // shows. It is switched off again so that the table ends the session with its full view.
         keys.setFilter(ConfigStore::configurationFilter(QStringLiteral("Garaza")));
         keys.setFiltered(true);
         keys.removeViewRows();
         keys.setFiltered(false);
     }},
    {"one key deleted from every configuration in one step",
     [](ConfigStore &store, RecoveryJournal &) {
         // Chooses rows by a predicate instead of a filter. Position 3 is Owner in the field order
         // DeviceConfigID, KeyID, Group, Owner. The seed holds this owner twice, once in each
         // configuration, so one step removes two rows.
         const std::vector<Table::ChangeId> changes = store.cdsConfigKeys().removeStoredRows(
             [](RowView row) { return row[3].toString() == QStringLiteral("Vlasnik 1"); });
         ASSERT_FALSE(changes.empty());
     }},
    {"a read from the device saved with its keys",
     [](ConfigStore &store, RecoveryJournal &) {
         // The configuration comes before its keys, because a replay checks that the configuration
         // a key belongs to exists.
         addSettings(store.cdsConfigSettings(), QStringLiteral("Procitano"), QVariant());
         // insertRows takes the cells of all rows end to end: 512 rows of 4 cells make 2048
         // values, in field order. slot % 100 keeps the groups within 0 to 99, and slot 7 gives
         // the key "FF-000000000007-01".
         std::vector<QVariant> cells;
         for (int slot = 0; slot < 512; ++slot)
             cells.insert(cells.end(),
                          {QStringLiteral("Procitano"), QStringLiteral("FF-%1-01").arg(slot, 12, 10, QLatin1Char('0')),
                           slot % 100, QStringLiteral("Slot %1").arg(slot)});
         store.cdsConfigKeys().insertRows(std::move(cells));
     }},
    {"register pairs written and deleted, times to the millisecond",
     [](ConfigStore &store, RecoveryJournal &journal) {
         Table &register_ = store.cdsKeysDatabase();
         // This pair and the next stand at the two ends of the range, the start of year 1 and the
         // last millisecond of year 9999, so a narrower time format in the journal would show.
         addPair(register_, QStringLiteral("03-000000000003-01"), QStringLiteral("Treci"),
                 QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC));
         addPair(register_, QStringLiteral("04-000000000004-01"), QStringLiteral("Cetvrti"),
                 QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999), Qt::UTC));
         journal.commitEntry();
         moveToValue(register_, u"Owner", QStringLiteral("Vlasnik 1"));
         register_.remove();
         journal.commitEntry();
         // The merge comes after the delete was committed and before another add, so the replay
         // has to merge at the same point to end with the same change log.
         register_.mergeChangeLog();
         addPair(register_, QStringLiteral("05-000000000005-01"), QString(), QVariant());
     }},
    {"the key list put in another order",
     [](ConfigStore &store, RecoveryJournal &) {
         // No row changes here, yet the order is recorded as an operation of its own, holding this
         // very text. Without it a recovered run would lack the index.
         store.cdsConfigKeys().setIndexFieldNames(QStringLiteral("Owner; KeyID"));
     }},
};

// What the files hold after the session was made on the seed store and saved, made in a folder of
// its own.
QByteArray savedAfter(const Session &session)
{
    // The folder is declared before the run, so the run is closed first and the folder left after
    // it. The expected bytes come from an uninterrupted run of the same session rather than from a
    // fixed text, and so follow any change of the file format.
    WorkingFolder reference;
    seedStore();
    StoreRun run;
    session(run.store, run.journal);
    run.store.SaveStore();
    return storeFiles();
}

// Every row of the three working tables, as they hold them, for comparing two runs.
QList<QVariantList> tableRows(ConfigStore &store)
{
    // Each table's rows are followed by one more row with its index and its number of changes. Two
    // runs thus compare equal only if their change logs are equally long too, which plain cell
    // values would not show.
    QList<QVariantList> rows;
    for (Table *table : {&store.cdsConfigSettings(), &store.cdsConfigKeys(), &store.cdsKeysDatabase()}) {
        table->forEachStoredRow([&rows](RowView values, Table::RowChange) {
            // The kind of change passed with each row is not compared; the change count below
            // stands for the log.
            const RowValues row = values.values();
            rows.append(QVariantList(row.begin(), row.end()));
        });
        rows.append({table->indexFieldNames(), table->changeCount()});
    }
    return rows;
}

class RecoveryJournalTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // m_folder is already constructed at this point, so the relative paths of the seed lead
        // into it. The bytes kept next let a test prove that nothing but a save touches the store
        // files.
        seedStore();
        m_seedFiles = storeFiles();
    }

    // A run that made the session and ended without a save, as a kill ends it; the journal's bytes.
    QByteArray killedAfter(const Session &session)
    {
        StoreRun run;
        session(run.store, run.journal);
        // The wait is needed before reading: it takes in the step the session left open and
        // returns when the bytes are in the file. The run then ends without SaveStore or discard,
        // which is what leaves the journal for the next start.
        run.journal.waitUntilWritten();
        return readFile(JournalPath);
    }

    // The one file set aside beside the store; empty when there is none.
    QString keptAside() const
    {
        // The Hidden flag is needed because the name starts with a dot, and the dash in the
        // pattern leaves out the journal itself. QDir::Files leaves out folders.
        const QStringList kept =
            QDir(QStringLiteral("data")).entryList({QStringLiteral(".unsaved-changes-*")}, QDir::Files | QDir::Hidden);
        // Two or more files give an empty text as well, so tests that loop over cases remove the
        // kept file after each one.
        return kept.size() == 1 ? QStringLiteral("data/") + kept.front() : QString();
    }

    WorkingFolder m_folder;
    QByteArray m_seedFiles;
};

TEST_F(RecoveryJournalTest, YesMakesTheSessionAgainAndTheSaveWritesWhatItWouldHaveWritten)
{
    for (const SessionCase &c : Sessions) {
        SCOPED_TRACE(c.name);
        // Made before the kill and in a folder of its own, so it leaves neither a journal nor
        // saved files in the fixture's folder.
        const QByteArray expected = savedAfter(c.session);
        killedAfter(c.session);
        ASSERT_EQ(storeFiles(), m_seedFiles) << "nothing is written to the store files before a save";

        {
            ScriptedDialogs dialogs;
            dialogs.answerConfirm(true);
            // Loads without recording: the journal of the killed run has to be offered before
            // startRecording begins a new stretch of changes.
            StoreRun recovered(false);
            offerUnsavedChanges(recovered.journal, recovered.rules);
            recovered.journal.startRecording();
            ASSERT_EQ(dialogs.takeQuestions().size(), 1);
            EXPECT_EQ(storeFiles(), m_seedFiles) << "the files are written at the next save only";
            recovered.store.SaveStore();
            // Follows the save: once the files hold the changes, a journal left in place would
            // stand for changes already saved.
            recovered.journal.discard();
        }
        EXPECT_EQ(storeFiles(), expected);
        EXPECT_FALSE(QFileInfo::exists(JournalPath));
        // The save above changed the store files, so the next session gets the seed again, and the
        // bytes to compare with are read anew.
        seedStore();
        m_seedFiles = storeFiles();
    }
}

TEST_F(RecoveryJournalTest, TheQuestionCountsTheChangesAndNamesTheFirst)
{
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    killedAfter(Sessions[1].session);
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);
    ScriptedDialogs dialogs;
    dialogs.answerConfirm(false);
    StoreRun next(false);
    const RecoveryJournal::Found found = next.journal.inspect();
    // Entries are counted, not rows: the session adds 4 keys in one step, edits one in the next
    // and deletes one in the last, so 6 rows make 3 changes.
    EXPECT_EQ(found.changes, 3);
    EXPECT_LE(before, found.since);
    EXPECT_LE(found.since, after);
    // The offer reads the file again after inspect did and asks about the same changes, so
    // inspecting uses nothing up.
    offerUnsavedChanges(next.journal, next.rules);
    EXPECT_EQ(dialogs.takeQuestions(), QStringList{UnsavedChangesQuestion(3, found.since)});
}

TEST(UnsavedChangesQuestion, TheWordsAgreeWithTheNumber)
{
    const QDateTime since(QDate(2026, 12, 21), QTime(5, 14, 59));
    // The wording follows the last digit unless the last two are in the teens. 1 and 21 take the
    // singular, 2, 4 and 23 the form for few, and 5, 11, 12, 111 and 10000 the form for many. 111
    // ends in 1 but counts as an 11.
    const struct
    {
        int changes;
        const char *start;
    } cases[] = {
        {1, "Pronadjena je 1 nesacuvana izmena od "},      {2, "Pronadjene su 2 nesacuvane izmene od "},
        {4, "Pronadjene su 4 nesacuvane izmene od "},      {5, "Pronadjeno je 5 nesacuvanih izmena od "},
        {11, "Pronadjeno je 11 nesacuvanih izmena od "},   {12, "Pronadjeno je 12 nesacuvanih izmena od "},
        {21, "Pronadjena je 21 nesacuvana izmena od "},    {23, "Pronadjene su 23 nesacuvane izmene od "},
        {111, "Pronadjeno je 111 nesacuvanih izmena od "}, {10000, "Pronadjeno je 10000 nesacuvanih izmena od "},
    };
    for (const auto &c : cases)
        EXPECT_TRUE(UnsavedChangesQuestion(c.changes, since).startsWith(QString::fromUtf8(c.start))) << c.changes;
}

TEST(UnsavedChangesQuestion, WritesItsMomentOneWayUnderEveryLocale)
{
    const QDateTime since(QDate(2027, 1, 3), QTime(18, 38, 15));
    // A default-constructed QLocale holds the current default. That default is shared by the whole
    // process, so it is put back at the end, and the loop uses EXPECT so that a failure cannot
    // skip that step.
    const QLocale previous;
    for (const QLocale &locale :
         {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German, QLocale::Germany)}) {
        QLocale::setDefault(locale);
        EXPECT_EQ(UnsavedChangesQuestion(2, since),
                  "Pronadjene su 2 nesacuvane izmene od 3.1.2027. 18:38:15.\r\rDa li zelite da ih vratite?")
            << locale.name().toStdString();
    }
    QLocale::setDefault(previous);
}

TEST_F(RecoveryJournalTest, NoSetsTheJournalAsideAndStartsFromTheStoreFiles)
{
    const QByteArray journalBytes = killedAfter(Sessions[0].session);
    {
        ScriptedDialogs dialogs;
        dialogs.answerConfirm(false);
        StoreRun next(false);
        offerUnsavedChanges(next.journal, next.rules);
        next.journal.startRecording();
        EXPECT_EQ(dialogs.takeQuestions().size(), 1);
        // The two seeded configurations: neither the added one nor the deletion of the killed
        // session has come in.
        EXPECT_EQ(next.store.cdsConfigSettings().recordCount(), 2);
        next.store.SaveStore();
        next.journal.discard();
    }
    EXPECT_EQ(storeFiles(), m_seedFiles);
    EXPECT_FALSE(QFileInfo::exists(JournalPath));
    ASSERT_FALSE(keptAside().isEmpty());
    // The answer No loses nothing: the same bytes lie under another name, where the next start no
    // longer takes them for its journal.
    EXPECT_EQ(readFile(keptAside()), journalBytes);
    ScriptedDialogs quiet; // the next start asks nothing
    StoreRun third(false);
    offerUnsavedChanges(third.journal, third.rules);
}

TEST_F(RecoveryJournalTest, AChangeAfterACleanSaveStartsAJournalOfTheSavedFiles)
{
    {
        StoreRun run;
        addKey(run.store.cdsConfigKeys(), QStringLiteral("Ulaz"), 30, 1, QStringLiteral("Prvi"));
        run.journal.waitUntilWritten();
        ASSERT_TRUE(QFileInfo::exists(JournalPath));
        run.store.SaveStore();
        // The save and the discard end the first journal. The next change has to begin a file tied
        // to the store files as just saved; one tied to the files as loaded would be refused at
        // the next start as belonging to another store.
        run.journal.discard();
        EXPECT_FALSE(QFileInfo::exists(JournalPath));
        addKey(run.store.cdsConfigKeys(), QStringLiteral("Ulaz"), 31, 1, QStringLiteral("Drugi"));
        run.journal.waitUntilWritten();
    }
    ScriptedDialogs dialogs;
    dialogs.answerConfirm(true);
    StoreRun next(false);
    offerUnsavedChanges(next.journal, next.rules);
    EXPECT_EQ(dialogs.takeQuestions().size(), 1);
    // 7 seeded keys, one from the saved file and one from the journal make 9. A replay that
    // brought the first key back again would give 10.
    EXPECT_EQ(next.store.cdsConfigKeys().recordCount(), 9);
}

TEST_F(RecoveryJournalTest, AnEntryCutShortAtAnyByteLeavesTheCompleteOnesToReplay)
{
    const QByteArray whole = killedAfter(Sessions[2].session);
    const journal::Frames frames = journal::completeFrames(QByteArrayView(whole).sliced(journal::kHeaderSize));
    ASSERT_EQ(frames.payloads.size(), 4u);
    // The last entry starts one frame before the end, a frame being its head and its payload. This
    // entry takes back one change and has 30 bytes: 8 of head, 8 of time, 4 for the count, 2 for
    // operation and table, 8 for the change id.
    const qsizetype lastStart =
        journal::kHeaderSize + frames.completeSize - journal::kFrameHeadSize - frames.payloads.back().size();
    const QByteArray complete = whole.left(lastStart);

    // What three whole entries give is found by replaying a file of just those three, so the cut
    // files are compared with a real replay. The block ends the reference run before the loop
    // opens another.
    QList<QVariantList> expected;
    {
        writeFile(JournalPath, complete);
        ScriptedDialogs dialogs;
        dialogs.answerConfirm(true);
        StoreRun reference(false);
        offerUnsavedChanges(reference.journal, reference.rules);
        EXPECT_EQ(dialogs.takeQuestions().size(), 1);
        expected = tableRows(reference.store);
    }
    // Runs from a cut that leaves nothing of the last entry to one that lacks a single byte, so
    // the cut falls within the length, the check sum and the payload in turn.
    for (qsizetype cut = lastStart; cut < whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        writeFile(JournalPath, whole.left(cut));
        ScriptedDialogs dialogs;
        dialogs.answerConfirm(true);
        StoreRun recovered(false);
        offerUnsavedChanges(recovered.journal, recovered.rules);
        ASSERT_EQ(dialogs.takeQuestions().size(), 1);
        EXPECT_EQ(tableRows(recovered.store), expected);
        EXPECT_EQ(readFile(JournalPath), complete) << "the damaged tail is dropped, the rest rewritten as it was";
        EXPECT_EQ(storeFiles(), m_seedFiles);
    }
}

TEST_F(RecoveryJournalTest, AJournalThatIsNotThisStoresIsSetAsideWithAMessageAndNeverApplied)
{
    const QByteArray genuine = killedAfter(Sessions[1].session);
    // A well-formed journal of the same session, recorded over a store with 8 keys instead of 7.
    // Only what it says of its store files sets it apart from the genuine one.
    QByteArray otherStore;
    {
        // The same store with one key more.
        WorkingFolder elsewhere;
        seedStore();
        {
            // The block closes this run before killedAfter opens its own in the same folder.
            StoreRun other(false);
            addKey(other.store.cdsConfigKeys(), QStringLiteral("Ulaz"), 50, 1, QStringLiteral("Drugi"));
            other.store.SaveStore();
        }
        otherStore = killedAfter(Sessions[1].session);
    }
    // The same journal with another layout or format number, its header's check made good again.
    const auto withHeaderField = [&genuine](qsizetype at, quint32 value) {
        // Changes one byte and computes the check anew over everything but the header's last 4
        // bytes, where it is kept. With the old check the file would be reported as damaged, and
        // the refusal for another version would not be reached.
        QByteArray bytes = genuine;
        bytes[at] = char(value);
        QByteArray header = bytes.left(journal::kHeaderSize - 4);
        journal::Writer(header).u32(journal::crc32(header));
        return header + bytes.mid(journal::kHeaderSize);
    };
    const QByteArray header = genuine.left(journal::kHeaderSize);
    const QString file = QDir::toNativeSeparators(m_folder.file(JournalPath));
    const QString damaged = QStringLiteral("Datoteka nesacuvanih izmena %1 je ostecena i nije primenjena.").arg(file);
    // Three reasons are told apart: damage, another store and another version of the program.
    // Flipping one bit of byte 20 while the old check stays has to count as damage.
    const struct
    {
        const char *name;
        QByteArray bytes;
        QString message;
    } cases[] = {
        {"bytes that are no journal", randomBytes(4096, 1), damaged},
        {"a header followed by bytes that are no entry", header + randomBytes(4096, 2), damaged},
        {"100 MB of random bytes", randomBytes(100 * 1024 * 1024, 3), damaged},
        {"a header with a bad check", genuine.left(20) + char(genuine[20] ^ 1) + genuine.mid(21), damaged},
        {"written for other store files", otherStore,
         QStringLiteral("Nesacuvane izmene u datoteci %1 ne pripadaju ovoj bazi podataka i nisu vracene.").arg(file)},
        {"written for other tables", withHeaderField(12, 0x5A),
         QStringLiteral("Nesacuvane izmene u datoteci %1 zapisala je druga verzija programa i nisu vracene.")
             .arg(file)},
        {"written in another format", withHeaderField(8, 2),
         QStringLiteral("Nesacuvane izmene u datoteci %1 zapisala je druga verzija programa i nisu vracene.")
             .arg(file)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(JournalPath, c.bytes);
        {
            ScriptedDialogs dialogs;
            QList<QVariantList> offered;
            QString kept;
            {
                StoreRun next(false);
                offerUnsavedChanges(next.journal, next.rules);
                const QList<ScriptedDialogs::Message> messages = dialogs.takeMessages();
                ASSERT_EQ(messages.size(), 1);
                EXPECT_EQ(messages.front().kind, Kind::Warning);
                kept = keptAside();
                ASSERT_FALSE(kept.isEmpty());
                EXPECT_EQ(messages.front().text, c.message + QStringLiteral("\rDatoteka je sacuvana kao %1.")
                                                                 .arg(QDir::toNativeSeparators(m_folder.file(kept))));
                EXPECT_EQ(readFile(kept), c.bytes);
                // Taken while this run is open and compared below with a run that loads the files
                // alone, so even one row applied from a refused journal would show.
                offered = tableRows(next.store);
            }
            // One run of the store at a time: the folder's lock allows no other.
            StoreRun fromFiles(false);
            EXPECT_EQ(offered, tableRows(fromFiles.store));
            // keptAside gives a name only when there is exactly one such file, so this one goes
            // before the next case.
            QFile::remove(kept);
        }
        EXPECT_FALSE(QFileInfo::exists(JournalPath));
        EXPECT_EQ(storeFiles(), m_seedFiles);
    }
}

// The journal knows its store by the files' content: a folder copied, moved or restored with it is
// the same store, whatever files hold the bytes now.
TEST_F(RecoveryJournalTest, AFolderCopiedWithItsJournalOffersItsChanges)
{
    const QByteArray expected = savedAfter(Sessions[1].session);
    killedAfter(Sessions[1].session);
    // From here on the relative paths lead into the copy, while m_folder.file still names the
    // original's files. The data folder is made by hand because the files are copied before any
    // run has opened the store here.
    WorkingFolder copy;
    ASSERT_TRUE(QDir().mkdir(QStringLiteral("data")));
    for (const QString &file :
         {QStringLiteral("Database.xml"), QStringLiteral("KeysDatabase.xml"), QStringLiteral(".unsaved-changes")})
        ASSERT_TRUE(
            QFile::copy(m_folder.file(QStringLiteral("data/") + file), copy.file(QStringLiteral("data/") + file)));
    {
        ScriptedDialogs dialogs;
        dialogs.answerConfirm(true);
        StoreRun recovered(false);
        offerUnsavedChanges(recovered.journal, recovered.rules);
        ASSERT_EQ(dialogs.takeQuestions().size(), 1);
        recovered.store.SaveStore();
        recovered.journal.discard();
    }
    EXPECT_EQ(storeFiles(), expected);
}

TEST_F(RecoveryJournalTest, RandomBytesAfterTheEntriesLeaveEveryCompleteOneToReplay)
{
    // Three whole entries stand before the random bytes, so the tail is cut off and the rest
    // offered. With no whole entry before such bytes, as in the test of refused journals, the file
    // is set aside as damaged instead.
    const QByteArray genuine = killedAfter(Sessions[0].session);
    writeFile(JournalPath, genuine + randomBytes(1024, 4));
    ScriptedDialogs dialogs;
    dialogs.answerConfirm(true);
    StoreRun recovered(false);
    offerUnsavedChanges(recovered.journal, recovered.rules);
    const QStringList questions = dialogs.takeQuestions();
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions.front().startsWith(QStringLiteral("Pronadjene su 3 nesacuvane izmene")))
        << questions.front().toStdString();
    EXPECT_EQ(readFile(JournalPath), genuine);
    EXPECT_EQ(recovered.store.cdsConfigSettings().recordCount(), 2);
}

// The journal's file goes through the atomic writer's steps, so a test sees every write and sync.
class JournalSteps
{
public:
    // The hook sees each step before its outcome is settled: returning ENOSPC makes a write fail
    // as on a full disk, and 0 lets the step go on. The mutex is there so that steps may come from
    // another thread than the test's.
    JournalSteps()
        : m_previous(setWriteStepHook([this](WriteStep step) {
              std::lock_guard lock(m_mutex);
              m_steps.push_back(step);
              return m_failing && step == WriteStep::Write ? ENOSPC : 0;
          }))
    {
    }
    // The hook holds a pointer to this object, so the earlier hook is put back before the members
    // go. Tests declare this object ahead of the StoreRun, whose journal is then closed while the
    // hook is still valid.
    ~JournalSteps() { setWriteStepHook(m_previous); }
    std::vector<WriteStep> take()
    {
        std::lock_guard lock(m_mutex);
        // Hands over the steps so far and leaves the list empty, so each call gives just what
        // happened since the one before.
        return std::exchange(m_steps, {});
    }
    void failWrites(bool failing)
    {
        std::lock_guard lock(m_mutex);
        m_failing = failing;
    }

private:
    // m_previous has to stay the last member: its initializer installs the hook, and the mutex,
    // the list and the flag must already exist when the first step arrives.
    std::mutex m_mutex;
    std::vector<WriteStep> m_steps;
    bool m_failing = false;
    WriteStepHook m_previous;
};

TEST_F(RecoveryJournalTest, EveryEntryIsWrittenAndThenSyncedTheFirstWithItsFolder)
{
    JournalSteps steps;
    StoreRun run;
    addKey(run.store.cdsConfigKeys(), QStringLiteral("Ulaz"), 60, 1, QStringLiteral("Prvi"));
    run.journal.waitUntilSynced();
    // The new file's folder is synced as well, because syncing a file alone does not ensure that
    // its name in the folder survives a power cut. The second entry goes into the existing file
    // and needs only its own write and sync.
    EXPECT_EQ(steps.take(),
              (std::vector<WriteStep>{WriteStep::Create, WriteStep::Write, WriteStep::Sync, WriteStep::FolderSync}));
    addKey(run.store.cdsConfigKeys(), QStringLiteral("Ulaz"), 61, 1, QStringLiteral("Drugi"));
    run.journal.waitUntilSynced();
    EXPECT_EQ(steps.take(), (std::vector<WriteStep>{WriteStep::Write, WriteStep::Sync}));
    EXPECT_EQ(run.journal.syncedEntries(), 2);
}

TEST_F(RecoveryJournalTest, AFailedWriteIsToldAtOnceAndOnceAndTriedAgainWithTheNextChange)
{
    JournalSteps steps;
    steps.failWrites(true);
    QStringList shown;
    const auto shownSoon = [&shown](qsizetype count, int waits) {
        // Messages reach the test through the event loop, so it is run between short sleeps, up to
        // waits times 10 ms. The loop ends as soon as count messages have come.
        for (int wait = 0; wait < waits && shown.size() < count; ++wait) {
            QCoreApplication::processEvents();
            QThread::msleep(10);
        }
        return shown.size();
    };
    {
        StoreRun run;
        run.journal.setWriteFailureShown([&shown](const QString &message) { shown << message; });
        addKey(run.store.cdsConfigKeys(), QStringLiteral("Ulaz"), 60, 1, QStringLiteral("Prvi"));
        // Allows up to 5 seconds but goes on at the first message. No wait for the journal stands
        // before it, so the failure has to be reported without one.
        EXPECT_EQ(shownSoon(1, 500), 1) << "told without waiting for another change";
        EXPECT_EQ(shown.value(0),
                  QStringLiteral("Izmene ne mogu da se zapisu u datoteku %1: %2.\rDok zapis ne uspe, izmene nisu "
                                 "zasticene od pada programa; program pokusava ponovo pri svakoj izmeni i cuva ih pri "
                                 "zatvaranju.")
                      .arg(QDir::toNativeSeparators(m_folder.file(JournalPath)), qt_error_string(ENOSPC)));
        addKey(run.store.cdsConfigKeys(), QStringLiteral("Ulaz"), 61, 1, QStringLiteral("Drugi"));
        run.journal.waitUntilWritten();
        // Asks for a second message that must not come, so the full 200 ms pass before the count
        // is checked.
        EXPECT_EQ(shownSoon(2, 20), 1) << "told once";
        steps.failWrites(false);
        addKey(run.store.cdsConfigKeys(), QStringLiteral("Ulaz"), 62, 1, QStringLiteral("Treci"));
        run.journal.waitUntilSynced();
        // The two entries whose writes failed were kept and go out with the third, so 3 are synced
        // though only one change was made after writing worked again.
        EXPECT_EQ(run.journal.syncedEntries(), 3);
    }
    // Ended without a save, as a kill ends it: the next start finds every change, each once.
    StoreRun next(false);
    EXPECT_EQ(next.journal.inspect().changes, 3);
}

// A bit changed inside an entry, its length and check sum as written: the entry and those after
// it are dropped.
TEST_F(RecoveryJournalTest, AnEntryWhoseBytesChangedFailsItsCheckAndIsDropped)
{
    QByteArray bytes = killedAfter(Sessions[1].session);
    // The byte lies in the payload of the last entry. Its length still fits the file, so only the
    // check sum can tell; of the 3 entries 2 are left.
    bytes[bytes.size() - 3] = char(bytes[bytes.size() - 3] ^ 0x10);
    writeFile(JournalPath, bytes);
    StoreRun next(false);
    EXPECT_EQ(next.journal.inspect().changes, 2);
}

// A request to end that comes while the start makes the changes again is acted on before the next
// entry: the program ends without a save, and the next start finds the file as it was. (In a
// process of its own, where the request stays.)
TEST_F(RecoveryJournalTest, ASignalDuringTheReplayStopsItBeforeTheNextEntryAndLeavesTheFileWhole)
{
    const QByteArray bytes = killedAfter(Sessions[1].session);
    // The child leaves through _exit, so the destructors copied from the parent do not run in it;
    // the fixture's would otherwise clean up the folder the parent still uses.
    const pid_t child = ::fork();
    if (child == 0) {
        // Has to exist before the signal is raised, since SIGTERM by default ends the process on
        // the spot.
        TerminationSignals signalsTaken;
        ::raise(SIGTERM);
        StoreRun recovered(false);
        // Calls replay directly, so no dialog is needed. The exit code is 0 only if the replay
        // reports the interruption, applied nothing and set no file aside.
        const RecoveryJournal::Replay replay = recovered.journal.replay(recovered.rules);
        ::_exit(replay.interrupted && replay.applied == 0 && replay.keptAs.isEmpty() ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child killed by the signal fails WIFEXITED, so a request that was not taken over cannot
    // pass as a good exit.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(readFile(JournalPath), bytes);
    EXPECT_TRUE(keptAside().isEmpty());
}

TEST_F(RecoveryJournalTest, AFileThatHoldsNoChangeIsRemovedWithoutAQuestion)
{
    // The session serves only as the source of a valid header for this store; the loop tries that
    // header without entries and a file without any bytes.
    const QByteArray header = killedAfter(Sessions[5].session).left(journal::kHeaderSize);
    for (const QByteArray &bytes : {QByteArray(), header}) {
        writeFile(JournalPath, bytes);
        ScriptedDialogs dialogs;
        StoreRun next(false);
        offerUnsavedChanges(next.journal, next.rules);
        next.journal.startRecording();
        EXPECT_FALSE(QFileInfo::exists(JournalPath));
        addKey(next.store.cdsConfigKeys(), QStringLiteral("Ulaz"), 40, 1, QStringLiteral("Novi"));
        next.journal.waitUntilSynced();
        EXPECT_EQ(next.journal.syncedEntries(), 1) << "the next change starts the file anew";
        next.journal.discard();
    }
}

// One operation of a crafted entry: what it writes after its kind and table.
struct CraftedOp
{
    journal::Op op;
    // The table's number in the file: 0 for the configurations, 1 for the keys, 2 for the
    // register.
    quint8 table;
    std::function<void(journal::Writer &)> body;
};

// An entry framed and checked as a genuine one, whatever it holds.
QByteArray craftedEntry(const std::vector<CraftedOp> &ops)
{
    // Leaves room for the head, which sealFrame can fill only once the payload is complete, as it
    // holds the payload's length and check sum.
    QByteArray entry(journal::kFrameHeadSize, '\0');
    journal::Writer writer(entry);
    // Time 0 is the start of 1970 in UTC, which makes the moment named in the refusal message
    // predictable.
    writer.i64(0);
    writer.u32(quint32(ops.size()));
    for (const CraftedOp &op : ops) {
        writer.u8(quint8(op.op));
        writer.u8(op.table);
        op.body(writer);
    }
    journal::sealFrame(entry);
    return entry;
}

// Key rows added in one operation as the key window's post (one row) or an import (more) adds them.
CraftedOp addedKeys(int firstRowId, const QList<QVariantList> &rows)
{
    // The lambda copies the id and the rows, because craftedEntry runs it after this function has
    // returned. Cells are written in field order with a type for each, so the type list below has
    // to follow the fields of the key table.
    return {
        journal::Op::Add, 1, [=](journal::Writer &writer) {
            writer.u8(1);
            writer.i32(firstRowId);
            writer.u32(quint32(rows.size()));
            for (const QVariantList &row : rows) {
                const FieldType types[] = {FieldType::String, FieldType::String, FieldType::Word, FieldType::String};
                for (int field = 0; field < 4; ++field)
                    writer.value(types[field], row[field]);
            }
        }};
}

TEST_F(RecoveryJournalTest, AnEntryThatCannotBeMadeWholeIsTakenBackWholeAndStopsTheReplayThere)
{
    // The genuine session's three entries, then a crafted one, then a genuine one again.
    const QByteArray genuine = killedAfter(Sessions[1].session);
    QList<QVariantList> expected;
    int nextKey = 0;
    {
        ScriptedDialogs dialogs;
        dialogs.answerConfirm(true);
        StoreRun reference(false);
        offerUnsavedChanges(reference.journal, reference.rules);
        dialogs.takeQuestions();
        // The state after the three genuine entries, which every case has to end with. The next
        // row id is taken here too, because an added row with another id is refused.
        expected = tableRows(reference.store);
        nextKey = reference.store.cdsConfigKeys().nextRowId();
    }
    // A row that passes every rule. The cases spoil one field at a time, so each refusal can have
    // only the cause it names.
    const QVariantList good = {QStringLiteral("Ulaz"), QStringLiteral("0A-000000000010-01"), 5, QStringLiteral("Pera")};
    const auto with = [&good](int field, const QVariant &value) {
        QVariantList row = good;
        row[field] = value;
        return row;
    };
    const CraftedOp missingRow = {journal::Op::Remove, 1, [](journal::Writer &writer) { writer.i32(100000); }};
    const CraftedOp rowTwice = {journal::Op::RemoveRows, 1, [](journal::Writer &writer) {
                                    writer.u32(2);
                                    writer.i32(0);
                                    writer.i32(0);
                                }};
    // The seed holds configurations 0 and 1, so id 2 is the right next one, and only the name is
    // refused, as "ulaz" differs from "Ulaz" in letter case alone. The six other fields are null;
    // a null is a single zero byte, so the type given for them does not matter.
    const CraftedOp settingsOf = {journal::Op::Add, 0, [](journal::Writer &writer) {
                                      writer.u8(1);
                                      writer.i32(2);
                                      writer.u32(1);
                                      writer.value(FieldType::String, QStringLiteral("ulaz"));
                                      for (int field = 1; field < 7; ++field)
                                          writer.value(FieldType::Integer, QVariant());
                                  }};
    // A group of 5000 fits the 16-bit field and is refused by the row rules, while 70000 exceeds
    // 65535 and is refused by the field itself. The emoji is named as U+D83D, the first of its two
    // UTF-16 units.
    const struct
    {
        const char *name;
        std::vector<CraftedOp> ops;
        QString refusal;
    } cases[] = {
        {"a delete of a row the store does not hold",
         {missingRow},
         QStringLiteral("redovi koje menja ne odgovaraju ovoj bazi podataka")},
        {"a bad key",
         {addedKeys(nextKey, {with(1, QStringLiteral("ZZ-NOT-A-KEY"))})},
         QStringLiteral("ID kljuca \"ZZ-NOT-A-KEY\" nije oblika CC-SSSSSSSSSSSS-FF")},
        {"group 5000",
         {addedKeys(nextKey, {with(2, 5000)})},
         QStringLiteral("grupa 5000 kljuca 0A-000000000010-01 nije broj od 0 do 99")},
        {"a group beyond the field's range",
         {addedKeys(nextKey, {with(2, 70000)})},
         QStringLiteral("vrednost 70000 nije dozvoljena u polju Group")},
        {"an owner of 300 characters",
         {addedKeys(nextKey, {with(3, QString(300, u'a'))})},
         QStringLiteral("polje Owner ima 300 znakova, a prima najvise 30")},
        {"an owner with NUL",
         {addedKeys(nextKey, {with(3, QStringLiteral("Pe") + QChar(0) + QStringLiteral("ra"))})},
         QStringLiteral("polje Owner ima znak koji baza podataka ne cuva")},
        {"a key for a configuration that does not exist",
         {addedKeys(nextKey, {with(0, QStringLiteral("Nema"))})},
         QStringLiteral("konfiguracija \"Nema\" kojoj kljuc pripada ne postoji")},
        {"a second configuration of a name in another letter case",
         {settingsOf},
         QStringLiteral("konfiguracija \"ulaz\" vec postoji")},
        {"a good key, then an operation that cannot apply",
         {addedKeys(nextKey, {good}), missingRow},
         QStringLiteral("redovi koje menja ne odgovaraju ovoj bazi podataka")},
        {"rows of an import whose third holds a value refused",
         {addedKeys(nextKey, {good, with(1, QStringLiteral("0B-000000000011-01")), with(3, QStringLiteral("Ana 😀"))})},
         QStringLiteral("ime vlasnika \"Ana 😀\" ima znak koji uredjaj ne moze da upamti (U+D83D)")},
        {"a bulk delete naming a row twice",
         {rowTwice},
         QStringLiteral("redovi koje menja ne odgovaraju ovoj bazi podataka")},
        {"a key added with an id other than the store's next",
         {addedKeys(nextKey + 5, {good})},
         QStringLiteral("redovi koje menja ne odgovaraju ovoj bazi podataka")},
    };
    // This entry would apply cleanly to the state after the genuine ones, so if the replay skipped
    // the refused entry and went on, the extra key would show.
    const QByteArray after = craftedEntry({addedKeys(nextKey, {good})});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = genuine + craftedEntry(c.ops) + after;
        writeFile(JournalPath, bytes);
        {
            ScriptedDialogs dialogs;
            dialogs.answerConfirm(true);
            StoreRun recovered(false);
            offerUnsavedChanges(recovered.journal, recovered.rules);
            EXPECT_EQ(dialogs.takeQuestions().size(), 1);
            const QList<ScriptedDialogs::Message> messages = dialogs.takeMessages();
            ASSERT_EQ(messages.size(), 1);
            const QString kept = keptAside();
            ASSERT_FALSE(kept.isEmpty());
            // The file has 3 genuine entries, the refused one and one after it, 5 in all. 3 are
            // made, the 4th is named, and the 5th is given up although it is good.
            EXPECT_EQ(messages.front().text,
                      QStringLiteral("Vraceno je 3 od 5 nesacuvanih izmena. Izmena 4 od %1 ne moze da se vrati: %2; ni "
                                     "ona ni izmene posle nje nisu vracene.\rCela datoteka je sacuvana kao %3.")
                          .arg(dateTimeText(QDateTime::fromMSecsSinceEpoch(0)), c.refusal,
                               QDir::toNativeSeparators(m_folder.file(kept))));
            EXPECT_EQ(readFile(kept), bytes);
            EXPECT_EQ(tableRows(recovered.store), expected) << "nothing of the refused entry is made";
            EXPECT_EQ(readFile(JournalPath), genuine) << "the journal holds what was made";
            QFile::remove(kept);
        }
        EXPECT_EQ(storeFiles(), m_seedFiles);
    }
}

// The entries a session leaves in the file, byte for byte as earlier versions wrote them, so that a
// journal left by a kill is still read after an update: each entry's length, CRC-32 and payload, the
// payload's first 8 bytes (the entry's time) aside.
TEST_F(RecoveryJournalTest, EveryKindOfChangeKeepsTheBytesItWasAlwaysWrittenAs)
{
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    const QByteArray bytes = killedAfter([](ConfigStore &store, RecoveryJournal &journal) {
        Table &keys = store.cdsConfigKeys();
        Table &register_ = store.cdsKeysDatabase();
        // The table keeps neither odd character as given: in the expected bytes the NUL is gone
        // and the lone surrogate has become U+FFFD (fdff). The memo is therefore 16 units long,
        // written as 10000000.
        addSettings(store.cdsConfigSettings(), QStringLiteral("Nova"),
                    QStringLiteral("Red 1\r\nĐorđe 😀") + QChar(0) + QChar(0xD800));
        addSettings(store.cdsConfigSettings(), QStringLiteral("Bez opisa"), QVariant());
        journal.commitEntry();
        moveToValue(keys, u"Owner", QStringLiteral("Vlasnik 3"));
        keys.edit();
        keys.setValue(u"Owner", QStringLiteral("O'Brien"));
        // The greatest value of the 16-bit field, seen in the expected bytes as ffff.
        keys.setValue(u"Group", 65535);
        keys.post();
        moveToValue(keys, u"Owner", QStringLiteral("Vlasnik 4"));
        keys.remove();
        journal.commitEntry();
        ASSERT_TRUE(keys.undoLastChange());
        addPair(register_, QStringLiteral("03-000000000003-01"), QStringLiteral("Treci"),
                QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC));
        // An empty QString is written as a text of length 0 (01 and four zero bytes), a null
        // QVariant as a single 00, so the two stay distinct in the file.
        addPair(register_, QStringLiteral("04-000000000004-01"), QString(), QVariant());
        register_.mergeChangeLog();
        journal.commitEntry();
        keys.setIndexFieldNames(QStringLiteral("Owner; KeyID"));
        register_.emptyDataSet();
    });
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    // Walks the frames by hand, without the journal's own reader, so a change made to writer and
    // reader alike still shows. A frame is 4 bytes of length, 4 of CRC-32 and then the payload,
    // numbers little-endian.
    QByteArrayView entries = QByteArrayView(bytes).sliced(journal::kHeaderSize);
    QByteArray payloads;
    while (!entries.isEmpty()) {
        // The sizes are asserted before the head and the payload are read, so a file cut short
        // ends the test instead of reading beyond its end.
        ASSERT_GE(entries.size(), 8);
        const quint32 length = qFromLittleEndian<quint32>(entries.data());
        ASSERT_LE(qsizetype(length), entries.size() - 8);
        const QByteArrayView payload = entries.sliced(8, length);
        EXPECT_EQ(qFromLittleEndian<quint32>(entries.data() + 4), journal::crc32(payload));
        const qint64 time = qFromLittleEndian<qint64>(payload.data());
        EXPECT_LE(before, time);
        EXPECT_LE(time, after);
        // Drops the time, which differs in every run, and puts each entry on a line of its own, so
        // the comparison also shows where entries begin and end.
        payloads += payload.sliced(8).toByteArray().toHex() + '\n';
        entries = entries.sliced(8 + length);
    }
    // Entries: the settings rows added; a key edited and another removed; the remove taken back,
    // register pairs added (one time at the range's start, one null) and merged; an index, the
    // register emptied.
    const char *const expected =
        "02000000010001020000000100000001040000004e006f00760061000110000000520065006400200031000d000a0010"
        "016f0072001101650020003dd800defdff010a000000500045004c0055002d0032003000550053004200010002000001"
        "010000000103000000010a00000001000103000000010000000109000000420065007a0020006f007000690073006100"
        "00010a000000500045004c0055002d0032003000550053004200010002000001010000000103000000010a000000\n"
        "02000000020100000000010400000055006c0061007a000112000000300033002d003000300030003000300030003000"
        "300030003000300033002d003000310001ffff000001070000004f00270042007200690065006e00030104000000\n"
        "040000000401090000000000000001020102000000010000000112000000300033002d00300030003000300030003000"
        "3000300030003000300033002d0030003100010500000054007200650063006900010028d3ed7cc7ffff010201030000"
        "00010000000112000000300034002d003000300030003000300030003000300030003000300034002d00300031000100"
        "000000000502\n"
        "0200000007010c0000004f0077006e00650072003b0020004b0065007900490044000602\n";
    EXPECT_EQ(payloads.toStdString(), expected);
}

TEST(JournalCrc, GivesTheCheckValuesOfCrc32FromAnyByteOn)
{
    // The values 0 to 255 sixteen times over, so every byte value occurs in a longer input.
    QByteArray counting(4096, Qt::Uninitialized);
    for (qsizetype at = 0; at < counting.size(); ++at)
        counting[at] = char(at);
    const struct
    {
        QByteArray bytes;
        quint32 crc;
    } cases[] = {
        {"", 0},
        {"a", 0xE8B7BE43},
        {"123456789", 0xCBF43926},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339},
        {QByteArray(32, '\0'), 0x190A55AD},
        {counting, 0xA2912082},
    };
    for (const auto &c : cases) {
        // Starts the same bytes at 8 successive positions of a buffer, so the result may not
        // depend on how the data is aligned. The bytes put in front are sliced off and do not
        // count.
        for (qsizetype offset = 0; offset < 8; ++offset) {
            SCOPED_TRACE(offset);
            const QByteArray shifted = QByteArray(offset, 'x') + c.bytes;
            EXPECT_EQ(journal::crc32(QByteArrayView(shifted).sliced(offset)), c.crc) << c.bytes.left(20).constData();
        }
    }
}

TEST_F(RecoveryJournalTest, AJournalThatCannotBeReadIsNamedAndLeftAside)
{
    // A folder under the journal's name exists but cannot be read as a file. The message is
    // checked only up to the new name, as keptAside lists files and would not find a folder.
    QDir().mkdir(JournalPath);
    ScriptedDialogs dialogs;
    StoreRun next(false);
    offerUnsavedChanges(next.journal, next.rules);
    const QList<ScriptedDialogs::Message> messages = dialogs.takeMessages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.front().text.startsWith(
        QStringLiteral(
            "Datoteka nesacuvanih izmena %1 ne moze da se procita: not a regular file.\rDatoteka je sacuvana kao ")
            .arg(QDir::toNativeSeparators(m_folder.file(JournalPath)))))
        << messages.front().text.toStdString();
    // The name is free again, so the next journal can be created there.
    EXPECT_FALSE(QFileInfo::exists(JournalPath));
}

} // namespace
