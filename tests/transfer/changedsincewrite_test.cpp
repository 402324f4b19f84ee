#include "changedsincewrite.h"
#include "configstore.h"
#include "configurationsource.h"
#include "keylistcommands.h"
#include "qstringprinter.h"
#include "safewrite.h"
#include "snapshotfile.h"
#include "transferkeys.h"
#include "workingfolder.h"

#include <QFile>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace pelu;

namespace {

const QDateTime kMonday(QDate(2027, 1, 4), QTime(8, 0, 0));

// The names in order, as one text.
QString sorted(const QSet<QString> &names)
{
    QStringList list(names.begin(), names.end());
    list.sort();
    return list.join(QStringLiteral(", "));
}

// Three doors of three keys each; Ulaz and Izlaz were written into a device as they are, Garaza never.
// The owners do not follow the order the keys were added in.
void fillDoors(ConfigStore &store)
{
    std::vector<KeyRecord> keys;
    int key = 0;
    for (const QString door : {"Garaza", "Izlaz", "Ulaz"}) {
        store.settingsRows().append({{.DeviceConfigID = door,
                                      .Memo = QStringLiteral("Vrata"),
                                      .DeviceModel = QStringLiteral("PELU-20USB"),
                                      .MaxKeys = 512,
                                      .Mode = 1,
                                      .OnTime = 50,
                                      .MinOffTime = 20}});
        for (const QString owner : {"Cveta", "Ana", "Boban"})
            keys.push_back({door, test::validKey(++key), key, owner});
    }
    store.keyRows().append(keys);
    store.cdsConfigKeys().mergeChangeLog();
}

struct Doors
{
    Doors()
    {
        store.LoadStore();
        twin.LoadStore(ConfigStore::Access::ReadOnly);
        fillDoors(store);
        fillDoors(twin);
        write("Izlaz");
        write("Ulaz");
    }

    // A verified write of the door as the store holds it now.
    void write(const QString &door)
    {
        const WriteDigests digests = DigestsOfWrite(ConfigurationsToWrite(store, {door}).value(door), {true, true});
        const WriteHistoryEntry line{
            kMonday,   "Vrata " + door,         "PELU-20USB",     "1.5",       door, "podesavanja i kljucevi",
            QString(), {WriteResult::Verified}, digests.settings, digests.keys};
        ASSERT_EQ(AppendWriteHistory(historyPath(), line), QString());
    }

    QString historyPath() const { return WriteHistoryPath(DevicesFolder(store.exchangeFolder())); }

    // The key list of the door, as the main window shows it.
    void show(const QString &door)
    {
        Table &settings = store.cdsConfigSettings();
        for (settings.first(); !settings.eof() && settings.value(u"DeviceConfigID").toString() != door; settings.next())
            ;
        store.cdsConfigKeys().setFilter(ConfigStore::configurationFilter(door));
        store.cdsConfigKeys().setFiltered(true);
        store.cdsConfigKeys().first();
    }

    void editCurrent(Table &table, QStringView field, const QVariant &value)
    {
        table.edit();
        table.setValue(field, value);
        table.post();
    }

    test::WorkingFolder folder;
    ConfigStore store;
    ConfigStore twin; // the same rows, for a swap
    KeyClipboard clipboard;
    KeyUndoList undoList;
    KeyListCommands commands{store, clipboard, undoList};
};

} // namespace

// Each way the rows change between two looks leaves the marks as a first look at the store finds
// them: the doors whose rows a write takes now differ from what was written.
TEST(ChangedSinceWriteTest, EveryChangeOfTheRowsMakesTheMarksRight)
{
    struct Case
    {
        const char *name;
        std::function<void(Doors &)> change;
        QString marked;
    };
    const Case cases[] = {
        {"nothing", [](auto &) {}, ""},
        {"an owner edited",
         [](auto &t) {
             t.show("Ulaz");
             t.commands.changeCurrentKey("Drugi", 7);
         },
         "Ulaz"},
        {"an edit undone",
         [](auto &t) {
             t.show("Ulaz");
             t.commands.changeCurrentKey("Drugi", 7);
             t.commands.undo();
         },
         ""},
        {"a key pasted into another door",
         [](auto &t) {
             t.show("Garaza");
             t.commands.copyCurrentKey();
             t.show("Izlaz");
             ASSERT_TRUE(t.commands.pasteKey());
         },
         "Izlaz"},
        {"a key deleted",
         [](auto &t) {
             t.show("Izlaz");
             t.commands.deleteCurrentKey();
         },
         "Izlaz"},
        {"a delete undone",
         [](auto &t) {
             t.show("Izlaz");
             t.commands.deleteCurrentKey();
             t.commands.undo();
         },
         ""},
        {"every key deleted",
         [](auto &t) {
             t.show("Ulaz");
             t.commands.deleteAllKeys();
         },
         "Ulaz"},
        {"a key moved to another door",
         [](auto &t) {
             t.show("Ulaz");
             t.editCurrent(t.store.cdsConfigKeys(), u"DeviceConfigID", "Izlaz");
         },
         "Izlaz, Ulaz"},
        {"a door never written changed",
         [](auto &t) {
             t.show("Garaza");
             t.commands.deleteCurrentKey();
         },
         ""},
        {"a description changed",
         [](auto &t) {
             t.show("Ulaz");
             t.editCurrent(t.store.cdsConfigSettings(), u"Memo", "Drugi opis");
         },
         ""},
        {"the settings changed",
         [](auto &t) {
             t.show("Izlaz");
             t.editCurrent(t.store.cdsConfigSettings(), u"OnTime", 60);
         },
         "Izlaz"},
        {"the key list ordered by owner", [](auto &t) { t.store.cdsConfigKeys().setIndexFieldNames("Owner"); },
         "Izlaz, Ulaz"},
        {"the rows swapped for rows of the same revision",
         [](auto &t) {
             // The tables have been through the same steps: a number that told the rows apart
             // before the swap would tell nothing after it.
             t.show("Garaza");
             t.commands.changeCurrentKey("Drugi", 7);
             Table &twinKeys = t.twin.cdsConfigKeys();
             twinKeys.setFilter(ConfigStore::configurationFilter("Ulaz"));
             twinKeys.setFiltered(true);
             twinKeys.first();
             t.editCurrent(twinKeys, u"Owner", "Drugi");
             ASSERT_EQ(t.store.cdsConfigKeys().revision(), twinKeys.revision());
             ChangedSinceWrite seen;
             ASSERT_TRUE(seen.of(t.store).isEmpty());
             t.store.cdsConfigKeys().swapContents(twinKeys);
             EXPECT_EQ(sorted(seen.of(t.store)), "Ulaz");
         },
         "Ulaz"},
        {"a door written again after a change",
         [](auto &t) {
             t.show("Ulaz");
             t.commands.changeCurrentKey("Drugi", 7);
             t.show("Izlaz");
             t.commands.changeCurrentKey("Drugi", 7);
             t.write("Ulaz");
         },
         "Izlaz"},
        {"the history gone", [](auto &t) { ASSERT_TRUE(QFile::remove(t.historyPath())); }, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Doors t;
        ChangedSinceWrite marks;
        ASSERT_TRUE(marks.of(t.store).isEmpty()) << "written as they are";
        c.change(t);
        EXPECT_EQ(sorted(marks.of(t.store)), c.marked);
        EXPECT_EQ(sorted(ChangedSinceWrite().of(t.store)), c.marked) << "a first look agrees";
    }
}

// A line written within the file's last time and size tick is read when the history is forgotten.
TEST(ChangedSinceWriteTest, AForgottenHistoryIsReadAgainWhateverItsFile)
{
    Doors t;
    ChangedSinceWrite marks;
    t.show("Ulaz");
    t.commands.changeCurrentKey("Drugi", 7);
    ASSERT_EQ(sorted(marks.of(t.store)), "Ulaz");

    // The history written again in place, to its old size and time to the nanosecond, now with the
    // door as it is.
    const QByteArray path = QFile::encodeName(t.historyPath());
    struct stat before = {};
    ASSERT_EQ(::stat(path.constData(), &before), 0);
    QFile file(t.historyPath());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray lines = file.readAll();
    const QByteArray keysDigest =
        DigestsOfWrite(ConfigurationsToWrite(t.store, {"Ulaz"}).value("Ulaz"), {true, true}).keys.toUtf8();
    const qsizetype lastField = lines.lastIndexOf('\t') + 1;
    ASSERT_EQ(lines.size() - lastField - 1, keysDigest.size());
    ASSERT_TRUE(file.seek(lastField));
    ASSERT_EQ(file.write(keysDigest), keysDigest.size());
    file.close();
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.constData(), times, 0), 0);

    marks.forgetHistory();
    EXPECT_TRUE(marks.of(t.store).isEmpty());
}
