/*
 * Exercises ConfigStore against real files in temporary working folders: what loading creates or
 * refuses, what saving writes, and what is left after a failure. A test usually plants rows with
 * storePacket and writeFile, runs LoadStore, edits the tables, runs SaveStore, then compares the
 * bytes or reads them back with storeFileRows. The WorkingFolder has to exist before the store,
 * because the store finds its data folder under the current folder. Failures are provoked with
 * obstacles on disk or with a write step hook, and a refused load is followed by a save to show
 * that it leaves the data file alone.
 */
#include "atomicfile.h"
#include "commanderror.h"
#include "configstore.h"
#include "datapacket.h"
#include "fileownership.h"
#include "filepermissions.h"
#include "otheruser.h"
#include "storetestutil.h"
#include "workingfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <new>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace pelu;
using namespace pelu::test;

namespace {

// Replaces whatever the file held, since WriteOnly truncates. A failed ASSERT here ends this
// helper but not the calling test, which goes on with the file unwritten. The bytes reach the disk
// when the QFile is destroyed on return.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Store rows as "name|kind|key|group|owner|memo" with empty parts left null.
QByteArray storePacket(const QStringList &rows)
{
    // Built from the store's own field list, so the planted packet has the same metadata as one
    // the store writes.
    Table table(QStringLiteral("cdsConfigs"), ConfigStore::storeRowFields());
    table.createDataSet();
    for (const QString &row : rows) {
        const QStringList parts = row.split(u'|');
        table.append();
        const char *fields[] = {"DeviceConfigID", "DataType", "KeyID", "Group", "Owner", "Memo"};
        // Parts are matched to columns by position, so a row may stop early but must not have more
        // than six parts. "b|Keys|K3|2|Ana" sets the first five columns and leaves Memo null.
        for (int i = 0; i < parts.size(); ++i) {
            if (!parts.at(i).isEmpty())
                table.setValue(QString::fromLatin1(fields[i]), parts.at(i));
        }
        // The match is exact, and value(1) gives an empty string when the part is missing. The
        // numbers set here come back in the byte comparison of the last test, so changing one
        // means changing its settingsTail too.
        if (parts.value(1) == u"Settings") {
            table.setValue(u"DeviceModel", "PELU-20USB");
            table.setValue(u"MaxKeys", 512);
            table.setValue(u"Mode", 1);
            table.setValue(u"OnTime", 50);
            table.setValue(u"MinOffTime", 20);
        }
        table.post();
    }
    // Folds the appended rows into the plain data first, so the packet does not present them as
    // pending inserts.
    table.mergeChangeLog();
    return packetBytes(table);
}

// Reads the file back through a table of its own, independent of any ConfigStore, and returns the
// rows in file order. Null fields become empty text, which is why a settings row reads
// "a|Settings|||".
QStringList storeFileRows(const QString &path)
{
    Table table(QStringLiteral("cdsConfigs"), ConfigStore::storeRowFields());
    loadPacketFile(table, path);
    QStringList rows;
    for (int row = 0; row < table.recordCount(); ++row) {
        QStringList parts;
        // Column positions in storeRowFields: name, kind, key, group and owner. Memo and the
        // device settings are left out, so a test that cares about those has to check them
        // separately.
        for (int field : {0, 1, 2, 3, 4})
            parts << table.valueAt(row, field).toString();
        rows << parts.join(u'|');
    }
    return rows;
}

// Makes the data folder up front, so a test can plant files in it before the first LoadStore.
// Tests about the creation of that folder use a plain TEST with their own WorkingFolder instead.
class StoreFolder : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(QDir(m_folder.path()).mkdir("data")); }
    QString storeFile() const { return m_folder.file("data/Database.xml"); }
    QString registerFile() const { return m_folder.file("data/KeysDatabase.xml"); }

    WorkingFolder m_folder;
};

TEST(ConfigStoreStart, AFirstStartLeavesTwoEmptyPacketsBehind)
{
    WorkingFolder folder;
    ConfigStore store;
    store.LoadStore();
    EXPECT_TRUE(store.isLoaded());
    EXPECT_EQ(store.WorkingFolder(), QDir::currentPath());
    EXPECT_EQ(store.storeFilePath(), folder.path() + "/data/Database.xml");
    EXPECT_EQ(store.exchangeFolder(), folder.path() + "/Konfiguracije");
    EXPECT_TRUE(store.cdsConfigSettings().isEmpty());
    EXPECT_TRUE(store.cdsConfigSettings().isActive());
    EXPECT_TRUE(store.cdsKeysDatabase().isActive());
    // cdsConfigs is a scratch table, and a finished load leaves it closed.
    EXPECT_FALSE(store.cdsConfigs().isActive());

    const QByteArray store0 = readFile(folder.file("data/Database.xml"));
    EXPECT_TRUE(store0.startsWith("<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\">"));
    // MinOffTime is the last column, so this one string also pins that the parameters and the row
    // data directly after it are empty.
    EXPECT_TRUE(store0.contains("<FIELD attrname=\"MinOffTime\" fieldtype=\"i4\"/></FIELDS><PARAMS/></METADATA>"
                                "<ROWDATA></ROWDATA>"));
    const QByteArray register0 = readFile(folder.file("data/KeysDatabase.xml"));
    EXPECT_TRUE(register0.contains("<FIELDS><FIELD attrname=\"KeyID\" fieldtype=\"string\" WIDTH=\"18\"/>"
                                   "<FIELD attrname=\"Owner\" fieldtype=\"string\" WIDTH=\"30\"/>"
                                   "<FIELD attrname=\"Created\" fieldtype=\"dateTime\"/></FIELDS>"));
    EXPECT_TRUE(register0.contains("<ROWDATA></ROWDATA>"));
}

// Returns the permission bits with setuid, setgid and sticky, without the file type. A path that
// cannot be examined gives 0, which differs from each mode expected below, so a missing file fails
// the comparison.
mode_t modeOf(const QString &path)
{
    struct stat status = {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// A key's identifier is what opens the door: what the program makes for the store is its user's only,
// while what the user exports keeps the umask.
TEST(ConfigStoreStart, TheStoreIsPrivateWhileExportsKeepTheUmask)
{
    // The umask belongs to the whole process, so it is fixed here and put back at the end. With
    // 022 a folder made with 0777 becomes 0755 and a file made with 0666 becomes 0644, whatever
    // the shell had set.
    const mode_t previousMask = ::umask(022);
    {
        // Not the StoreFolder fixture: the data folder has to be made by the store itself for its
        // mode to mean anything.
        WorkingFolder folder;
        ConfigStore store;
        store.LoadStore();
        const struct
        {
            const char *path;
            mode_t mode;
        } made[] = {
            {"data", 0700}, {"data/Database.xml", 0600}, {"data/KeysDatabase.xml", 0600}, {"data/.store.lock", 0600}};
        for (const auto &entry : made)
            EXPECT_EQ(modeOf(folder.file(QString::fromLatin1(entry.path))), entry.mode) << entry.path;

        // Shared on purpose, a replaced file keeps what its user gave it.
        ASSERT_EQ(::chmod(QFile::encodeName(store.storeFilePath()).constData(), 0640), 0);
        store.SaveStore();
        // 0640 is neither the 0600 of a newly made store file nor the 0644 the umask would give,
        // so it can only have been carried over from the replaced file.
        EXPECT_EQ(modeOf(store.storeFilePath()), mode_t(0640));

        // OwnerOnly applies to the last folder of the path. Its parent is checked to have the
        // ordinary 0755. An empty string from makeFolder means success.
        ASSERT_EQ(makeFolder(store.exchangeFolder() + QStringLiteral("/Uredjaji"), FolderAccess::OwnerOnly), QString());
        EXPECT_EQ(modeOf(store.exchangeFolder()), mode_t(0755));
        EXPECT_EQ(modeOf(store.exchangeFolder() + QStringLiteral("/Uredjaji")), mode_t(0700));
        const QString exported = store.exchangeFolder() + QStringLiteral("/Ulaz.puc");
        ASSERT_EQ(writeFileAtomically(exported, "izvoz"), QString());
        EXPECT_EQ(modeOf(exported), mode_t(0644));
    }
    ::umask(previousMask);
}

TEST_F(StoreFolder, LoadSplitsSortsAndSaveWritesSettingsThenKeysInTheKeyListOrder)
{
    // The rows are out of order on purpose. "Other" and the lower-case "keys" must not be taken
    // for keys, while K4 must be kept although no settings row is named "orphan".
    writeFile(storeFile(),
              storePacket({"b|Settings", "b|Keys|K3|2|Ana", "a|Settings", "a|Keys|K1|1|Zoran", "a|Keys|K2|1|Ana",
                           "x|Other|K9|1|Nobody", "a|keys|K8|1|Nobody", "orphan|Keys|K4|0|Niko"}));
    ConfigStore store;
    store.LoadStore();
    Table &settings = store.cdsConfigSettings();
    Table &keys = store.cdsConfigKeys();
    EXPECT_EQ(viewColumn(settings, "DeviceConfigID"), (QStringList{"a", "b"}));
    EXPECT_EQ(settings.recNo(), 0);
    EXPECT_EQ(settings.value(u"MaxKeys").toInt(), 512);
    // Sorted by group, then owner, then key: K4 is in group 0, K2 and K1 share group 1 with Ana
    // before Zoran, and K3 is in group 2.
    EXPECT_EQ(viewColumn(keys, "KeyID"), (QStringList{"K4", "K2", "K1", "K3"}));
    EXPECT_EQ(keys.value(u"KeyID").toString(), QStringLiteral("K4")); // the last key row read stays current
    EXPECT_EQ(keys.indexFieldNames(), QStringLiteral("Group; Owner; KeyID"));

    // The filter hides K3 and K4, and the new index starts with KeyID. The save has to ignore the
    // first and follow the second.
    keys.setFilter("DeviceConfigID = 'a'");
    keys.setFiltered(true);
    keys.setIndexFieldNames("KeyID; Group; Owner");
    store.SaveStore();
    // Settings come first, by name, then the keys from K1 to K4 in the order of the current index,
    // hidden ones included. K9 and K8 were not loaded, so the save drops them from the file.
    EXPECT_EQ(storeFileRows(storeFile()), (QStringList{"a|Settings|||", "b|Settings|||", "a|Keys|K1|1|Zoran",
                                                       "a|Keys|K2|1|Ana", "b|Keys|K3|2|Ana", "orphan|Keys|K4|0|Niko"}));
    EXPECT_FALSE(store.cdsConfigs().isActive());
    EXPECT_TRUE(keys.controlsDisabled());
}

TEST_F(StoreFolder, SameNamedConfigurationsAndDescriptionsSurviveASaveAndLoad)
{
    // Two equal names and one differing in case: a name is no unique key, and loading must not
    // merge such rows.
    writeFile(storeFile(), storePacket({"Ulaz|Settings|||", "Ulaz|Settings|||", "ulaz|Settings"}));
    {
        ConfigStore store;
        store.LoadStore();
        Table &settings = store.cdsConfigSettings();
        EXPECT_EQ(viewColumn(settings, "DeviceConfigID"), (QStringList{"Ulaz", "Ulaz", "ulaz"}));
        settings.edit();
        // Characters that XML has to escape in an attribute. A raw line break there would be read
        // back as a space, so the CR LF survives only if it is written as character references.
        settings.setValue(u"Memo", QStringLiteral("Glavni ulaz\r\n\"Zgrada B\" & <dvoriste>"));
        settings.post();
        store.SaveStore();
    }
    ConfigStore store;
    store.LoadStore();
    // The description was given to the first of the two equal names, and it is again on the
    // current row after loading, so the equal rows kept their order.
    EXPECT_EQ(store.cdsConfigSettings().value(u"Memo").toString(),
              QStringLiteral("Glavni ulaz\r\n\"Zgrada B\" & <dvoriste>"));
    EXPECT_EQ(store.cdsConfigSettings().recordCount(), 3);
}

TEST_F(StoreFolder, TheRegisterIsSavedWholeWhateverItsFilter)
{
    {
        ConfigStore store;
        store.LoadStore();
        Table &keysRegister = store.cdsKeysDatabase();
        // Both rows carry the same KeyID, which the register has to accept and keep.
        for (const char *owner : {"Petar", "Ana"}) {
            keysRegister.append();
            keysRegister.setValue(u"KeyID", "F6-000012345678-01");
            keysRegister.setValue(u"Owner", owner);
            keysRegister.setValue(u"Created", QDateTime(QDate(2024, 1, 31), QTime(12, 34, 56)));
            keysRegister.post();
        }
        // The pattern ignores case and takes * as a wildcard, so 'pe*' leaves Petar visible and
        // hides Ana.
        keysRegister.setFilter("Owner = 'pe*'");
        keysRegister.setFiltered(true);
        ASSERT_EQ(keysRegister.recordCount(), 1);
        store.cdsConfigs().createDataSet(); // a command that forgot to close the scratch table
        store.SaveStore();
        // A successful save also settles the pending changes in memory, so the two appended rows
        // no longer count as changes.
        EXPECT_EQ(keysRegister.changeCount(), 0);
    }
    ConfigStore reopened;
    reopened.LoadStore();
    EXPECT_EQ(viewColumn(reopened.cdsKeysDatabase(), "Owner"), (QStringList{"Petar", "Ana"}));
}

TEST(ConfigStoreFailures, ADataFolderThatCannotBeMadeStopsTheStart)
{
    WorkingFolder folder;
    // A regular file with the folder's name makes creating the folder impossible, for root as
    // well.
    writeFile(folder.file("data"), "not a folder");
    ConfigStore store;
    try {
        store.LoadStore();
        ADD_FAILURE() << "loaded";
    } catch (const CommandError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("Cannot create DATA directory!"));
    }
    EXPECT_FALSE(store.isLoaded());
    // Called outside the try block, so an exception here would fail the test: saving a store that
    // did not load has to return quietly and touch nothing.
    store.SaveStore();
    EXPECT_EQ(readFile(folder.file("data")), QByteArray("not a folder"));
}

TEST_F(StoreFolder, AStoreThatFailedToLoadIsNeverOverwritten)
{
    // The packet stays well-formed XML and just the group of the key row is no number. The failure
    // therefore comes while the values are read, after a good settings row.
    const QByteArray broken =
        storePacket({"Ulaz|Settings", "Ulaz|Keys|K1|1|Ana"}).replace("Group=\"1\"", "Group=\"x\"");
    for (const char *file : {"data/Database.xml", "data/KeysDatabase.xml"}) {
        SCOPED_TRACE(file);
        // Both files go before each pass, so the one under test is the only data file the load
        // finds.
        QFile::remove(storeFile());
        QFile::remove(registerFile());
        writeFile(m_folder.file(file), QByteArray(file).contains("Keys") ? "<DATAPACKET>" : broken);
        ConfigStore store;
        try {
            store.LoadStore();
            ADD_FAILURE() << "loaded";
        } catch (const CommandError &error) {
            EXPECT_TRUE(error.message().contains(m_folder.file(file))) << error.what();
        }
        EXPECT_FALSE(store.cdsConfigs().isActive());
        // The settings row in front of the broken key row must not remain in memory as a
        // half-loaded store.
        EXPECT_TRUE(store.cdsConfigSettings().isEmpty());
        // Read after the failed load, so the comparison below covers what the save does and
        // nothing else.
        const QByteArray before = readFile(m_folder.file(file));
        store.SaveStore();
        EXPECT_EQ(readFile(m_folder.file(file)), before);
    }
}

TEST_F(StoreFolder, ADataFileThatIsNoRegularFileIsRefusedWithoutWaiting)
{
    for (const char *file : {"data/Database.xml", "data/KeysDatabase.xml"}) {
        for (const char *kind : {"named pipe", "folder"}) {
            SCOPED_TRACE(std::string(file) + " as a " + kind);
            const QString path = m_folder.file(file);
            QFile::remove(storeFile());
            QFile::remove(registerFile());
            // A pipe without a writer would keep a reader waiting for ever.
            ASSERT_TRUE(kind == std::string("folder") ? QDir().mkdir(path)
                                                      : ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
            ConfigStore store;
            try {
                store.LoadStore();
                ADD_FAILURE() << "loaded";
            } catch (const CommandError &error) {
                EXPECT_EQ(error.message(), QStringLiteral("Cannot open %1: it is not a regular file").arg(path));
            }
            EXPECT_FALSE(store.isLoaded());
            store.SaveStore();
            // A save that went ahead would have put a regular file in place of the pipe or folder.
            EXPECT_FALSE(QFileInfo(path).isFile());
            // Two calls because the kinds need different ones: rmdir removes the folder and fails
            // on the pipe, and remove then deletes the pipe.
            QDir().rmdir(path);
            QFile::remove(path);
        }
    }
}

// A file that exists and cannot be read is no missing file: loading an empty store in its place and
// saving that at close would lose it (a link to a share that is not mounted, a file of another user).
TEST_F(StoreFolder, ADataFileThatCannotBeReadIsRefusedWithItsNameAndKept)
{
    const struct
    {
        const char *kind;
        QString reason; // after "Cannot open <file>: " or "Cannot read <file> as a data packet: "
    } cases[] = {
        {"link to nothing",
         QStringLiteral("it is a link to %1, which does not exist").arg(m_folder.file("share/x.xml"))},
        {"closed file", QStringLiteral("Permission denied")},
        // Root reads any file whatever its permissions, but not one whose reading fails.
        {"link to a failing read", QStringLiteral("the file cannot be read: Input/output error")},
    };
    for (const char *file : {"data/Database.xml", "data/KeysDatabase.xml"}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(file) + ", " + c.kind);
            const QString path = m_folder.file(file);
            QFile::remove(storeFile());
            QFile::remove(registerFile());
            const std::string kind = c.kind;
            if (kind == "link to nothing") {
                ASSERT_TRUE(QFile::link(m_folder.file("share/x.xml"), path));
            } else if (kind == "closed file") {
                writeFile(path, storePacket({}));
                ASSERT_TRUE(QFile::setPermissions(path, QFile::Permissions()));
            } else {
                // On Linux this file opens normally, but reading from offset 0 fails because
                // nothing is mapped at that address. That gives a read error where opening
                // succeeded.
                ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/mem"), path));
            }
            // Empty for the closed file, which is no link. For the two links it shows afterwards
            // that the save did not replace the link with a file.
            const QString linkBefore = QFileInfo(path).symLinkTarget();
            {
                FilePermissionsEnforced enforced;
                ConfigStore store;
                try {
                    store.LoadStore();
                    ADD_FAILURE() << "loaded";
                } catch (const CommandError &error) {
                    // The wording depends on the step that failed: the dangling link and the
                    // closed file fail at opening, the third case at reading.
                    const QString opening =
                        kind == "link to a failing read" ? "Cannot read %1 as a data packet: %2" : "Cannot open %1: %2";
                    EXPECT_EQ(error.message(), opening.arg(path, c.reason));
                }
                EXPECT_FALSE(store.isLoaded());
                store.SaveStore();
            }
            EXPECT_EQ(QFileInfo(path).symLinkTarget(), linkBefore);
            // The size is compared because the file still has no read permission, while its size
            // can be had without opening it.
            if (kind == "closed file") {
                EXPECT_EQ(QFileInfo(path).size(), storePacket({}).size());
            }
            QFile::remove(path);
        }
    }
}

// A start with sudo in the user's own folder: every file and folder it makes or replaces stays the
// user's, and the user's next start saves as before.
TEST(ConfigStoreOwnership, AStartAsRootInAUsersFolderLeavesEverythingToTheUser)
{
    if (const QString reason = otherUserUnavailable(); !reason.isEmpty())
        GTEST_SKIP() << reason.toStdString();
    WorkingFolder folder;
    ASSERT_TRUE(giveToOtherUser(folder.path()));
    // One complete run of the program: load, add a configuration, save, and close as the store
    // goes out of scope.
    const auto addConfiguration = [](const char *name) {
        ConfigStore store;
        store.LoadStore();
        store.cdsConfigSettings().append();
        store.cdsConfigSettings().setValue(u"DeviceConfigID", name);
        store.cdsConfigSettings().post();
        store.SaveStore();
    };
    // Hidden entries are listed too, so the lock file in the data folder is checked with the rest.
    // The exchange folders lie outside data and are added by name.
    const auto everyEntryIsTheUsers = [&] {
        QStringList entries{folder.file("data")};
        for (const QString &name :
             QDir(folder.file("data")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            entries << folder.file("data/" + name);
        entries << folder.file("Konfiguracije") << folder.file("Konfiguracije/Uredjaji");
        for (const QString &entry : entries) {
            const FileOwnership ownership = ownershipOf(entry);
            EXPECT_EQ(std::pair(ownership.user, ownership.group), std::pair(kOtherUser, kOtherGroup))
                << entry.toStdString();
        }
    };

    addConfiguration("Prva"); // the first start makes data and both files
    ASSERT_EQ(makeFolder(folder.file("Konfiguracije/Uredjaji")), QString());
    ASSERT_TRUE(QFile::setPermissions(folder.file("data/Database.xml"), QFile::ReadOwner | QFile::WriteOwner));
    addConfiguration("Druga"); // root replaces the user's files
    everyEntryIsTheUsers();
    EXPECT_EQ(ownershipOf(folder.file("data/Database.xml")).permissions, mode_t(0600));

    EXPECT_TRUE(runAsOtherUser([&] {
        // Turns a refused load or save into false and prints its reason, so the EXPECT_TRUE around
        // the call reports it.
        try {
            addConfiguration("Treca");
            return true;
        } catch (const CommandError &error) {
            std::fprintf(stderr, "%s\n", error.what());
            return false;
        }
    }));
    // Sorted by name, not in the order Prva, Druga, Treca in which they were added. The lambda
    // sets only the name, so the Settings kind was filled in by the store.
    EXPECT_EQ(storeFileRows(folder.file("data/Database.xml")),
              (QStringList{"Druga|Settings|||", "Prva|Settings|||", "Treca|Settings|||"}));
    everyEntryIsTheUsers();
}

TEST_F(StoreFolder, AFailedSaveStopsAtItsFileAndASecondCloseTriesAgain)
{
    ConfigStore store;
    store.LoadStore();
    Table &settings = store.cdsConfigSettings();
    settings.append();
    settings.setValue(u"DeviceConfigID", "Ulaz");
    settings.post();
    const QByteArray emptyStore = readFile(storeFile());
    const QByteArray emptyRegister = readFile(registerFile());

    // A folder in the way of the store file's replacement.
    ASSERT_TRUE(QFile::remove(storeFile()));
    // A folder with something in it at the target path: a file cannot be renamed over it, which
    // gives the "Is a directory" reason expected below.
    ASSERT_TRUE(QDir().mkpath(storeFile() + "/blocker"));
    try {
        store.SaveStore();
        ADD_FAILURE() << "saved";
    } catch (const CommandError &error) {
        EXPECT_EQ(error.message(), "Cannot save DataBase file!\rCannot write " + storeFile() + ": Is a directory");
    }
    EXPECT_EQ(readFile(registerFile()), emptyRegister);
    EXPECT_FALSE(store.cdsConfigs().isActive());

    // Moves the obstacle from the store file to the register, so the second attempt gets past the
    // first file.
    ASSERT_TRUE(QDir(storeFile()).removeRecursively());
    ASSERT_TRUE(QFile::remove(registerFile()));
    ASSERT_TRUE(QDir().mkpath(registerFile() + "/blocker"));
    try {
        store.SaveStore();
        ADD_FAILURE() << "saved";
    } catch (const CommandError &error) {
        EXPECT_EQ(error.message(),
                  "Cannot save KeysDataBase file!\rCannot write " + registerFile() + ": Is a directory");
    }
    // The store file is already in place although the register failed. The two files are replaced
    // one after the other, not as one unit.
    EXPECT_EQ(storeFileRows(storeFile()), QStringList{"Ulaz|Settings|||"});

    ASSERT_TRUE(QDir(registerFile()).removeRecursively());
    // With the obstacle gone the same store object saves normally, so a failure does not use up
    // its unsaved rows.
    store.SaveStore();
    EXPECT_EQ(readFile(registerFile()), emptyRegister);
    EXPECT_EQ(storeFileRows(storeFile()), QStringList{"Ulaz|Settings|||"});
    EXPECT_NE(readFile(storeFile()), emptyStore);
}

TEST_F(StoreFolder, AnyFailureAtTheSaveEndsInTheMessageOfItsFile)
{
    ConfigStore store;
    store.LoadStore();
    Table &settings = store.cdsConfigSettings();
    settings.append();
    settings.setValue(u"DeviceConfigID", "Ulaz");
    settings.post();
    const QByteArray emptyStore = readFile(storeFile());
    // An error code returned by the hook, then three exceptions: out of memory, a standard one
    // with text, and one that is no std::exception. The throwing lambdas need the written return
    // type, since without it they would return void and not fit std::function<int()>.
    const std::function<int()> failures[] = {
        [] { return EIO; },
        []() -> int { throw std::bad_alloc(); },
        []() -> int { throw std::runtime_error("broken"); },
        []() -> int { throw 42; },
    };
    // Matched to failures by index, so both lists must keep the same order and length.
    const QStringList reasons = {"Input/output error", "not enough memory", "broken", "unexpected failure"};
    // The store file is created first, the register second.
    for (int file : {1, 2}) {
        for (size_t kind = 0; kind < std::size(failures); ++kind) {
            SCOPED_TRACE(testing::Message() << "file " << file << ", failure " << kind);
            // The test for Create comes first, so other steps do not advance the counter. For file
            // 2 the first Create gets 0 and succeeds, and the second one fails. Each pass installs
            // a new hook whose counter starts at 0.
            const WriteStepHook previous = setWriteStepHook([&, creates = 0](WriteStep step) mutable {
                return step == WriteStep::Create && ++creates == file ? failures[kind]() : 0;
            });
            try {
                store.SaveStore();
                ADD_FAILURE() << "saved";
            } catch (const CommandError &error) {
                EXPECT_EQ(error.message(),
                          (file == 1 ? "Cannot save DataBase file!\rCannot write " + storeFile()
                                     : "Cannot save KeysDataBase file!\rCannot write " + registerFile()) +
                              ": " + reasons.at(qsizetype(kind)));
            }
            // The hook refers to this pass's loop variables, so it has to be taken out before they
            // go out of scope.
            setWriteStepHook(previous);
            // Unchanged when the store file itself failed, already replaced when it was the
            // register. The comparison must therefore be true for file 1 and false for file 2.
            EXPECT_EQ(readFile(storeFile()) == emptyStore, file == 1);
            // The unsaved row stays in memory and the table is usable again, which the next pass
            // and the final save depend on.
            EXPECT_EQ(viewColumn(settings, "DeviceConfigID"), QStringList{"Ulaz"});
            EXPECT_FALSE(settings.controlsDisabled());
            EXPECT_FALSE(store.cdsConfigs().isActive());
            // Puts the empty store back, so the check of the next pass again starts from a file
            // without Ulaz.
            ASSERT_TRUE(writeFileAtomically(storeFile(), emptyStore).isEmpty());
        }
    }
    store.SaveStore();
    EXPECT_EQ(storeFileRows(storeFile()), QStringList{"Ulaz|Settings|||"});
}

TEST_F(StoreFolder, ASaveKilledBeforeItsRenameLeavesNothingBehindAtTheNextStart)
{
    writeFile(storeFile(), storePacket({"Ulaz|Settings"}));
    // Its name begins like the store file's, so it shows that clearing up leftovers does not take
    // the user's files along.
    writeFile(m_folder.file("data/Database.xml.bak"), "the user's own copy");
    const QByteArray before = readFile(storeFile());
    // The save runs in a child process because SIGKILL cannot be caught: no destructor or clean-up
    // code gets to run, just as after a real kill.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ConfigStore store;
        store.LoadStore();
        store.cdsConfigSettings().append();
        store.cdsConfigSettings().setValue(u"DeviceConfigID", "Izlaz");
        // Installed after LoadStore, so the files made by the load are finished and the first
        // rename to be hit is that of the store file.
        setWriteStepHook([](WriteStep step) {
            if (step == WriteStep::Rename)
                ::raise(SIGKILL);
            return 0;
        });
        // Should the save return, the child leaves with status 0 through _exit, without running
        // the rest of the tests a second time, and the signal check in the parent fails.
        store.SaveStore();
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    // Hidden files are not listed, so the lock file does not count. By name the order is the
    // store, its .bak, the unfinished file and the register, which puts the unfinished one at
    // index 2.
    const QStringList left = QDir(m_folder.file("data")).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(left.size(), 4) << left.join(u' ').toStdString();
    EXPECT_TRUE(left.at(2).startsWith("Database.xml.saving-"));
    // Larger than the store, since it holds Izlaz beside Ulaz although that row was never posted.
    // The new content was written before the rename.
    EXPECT_GT(QFileInfo(m_folder.file("data/" + left.at(2))).size(), before.size());

    // Loading removes the unfinished file and does not adopt it, so the store keeps the state of
    // the last completed save.
    ConfigStore store;
    store.LoadStore();
    EXPECT_EQ(QDir(m_folder.file("data")).entryList(QDir::Files, QDir::Name),
              (QStringList{"Database.xml", "Database.xml.bak", "KeysDatabase.xml"}));
    EXPECT_EQ(readFile(storeFile()), before);
}

TEST(ConfigStoreStart, AnotherCurrentFolderOpensAnotherStore)
{
    WorkingFolder first;
    {
        ConfigStore store;
        store.LoadStore();
        store.cdsConfigSettings().append();
        store.cdsConfigSettings().setValue(u"DeviceConfigID", "Prvi");
        store.SaveStore();
    }
    // Becomes the current folder while the first one still exists, so the store below has to
    // follow the current folder and not the earlier one.
    WorkingFolder second;
    ConfigStore store;
    store.LoadStore();
    EXPECT_EQ(store.WorkingFolder(), second.path());
    EXPECT_TRUE(store.cdsConfigSettings().isEmpty());
}

} // namespace

// The bytes a save leaves in both files after edits that are still pending in memory: the saved
// rows are plain rows, exactly as they stand, with no trace of the changes that led to them.
TEST_F(StoreFolder, ASaveWritesTheRowsAsTheyStandWithoutTheirPendingChanges)
{
    writeFile(storeFile(), storePacket({"Ulaz|Settings", "Izlaz|Settings", "Ulaz|Keys|K1|1|Ana", "Ulaz|Keys|K2|2|Bora",
                                        "Izlaz|Keys|K3|1|Cica"}));
    ConfigStore store;
    store.LoadStore();
    Table &settings = store.cdsConfigSettings();
    Table &keys = store.cdsConfigKeys();
    Table &keysRegister = store.cdsKeysDatabase();

    settings.last(); // Ulaz: configurations are listed by name
    settings.edit();
    settings.setValue(u"Memo", QStringLiteral("Novi opis"));
    settings.post();
    settings.append();
    settings.setValue(u"DeviceConfigID", QStringLiteral("Garaza"));
    settings.setValue(u"DeviceModel", QStringLiteral("PELU-20USB"));
    settings.setValue(u"MaxKeys", 512);
    settings.setValue(u"Mode", 2);
    settings.setValue(u"OnTime", 3);
    settings.setValue(u"MinOffTime", 10);
    settings.post();
    keys.first(); // K1, the first by group and owner; K3 follows it
    keys.remove();
    // Removing K1 makes K3 the current row, so this edit changes the owner of K3 from Cica to
    // Bojan.
    keys.edit();
    keys.setValue(u"Owner", QStringLiteral("Bojan"));
    keys.post();
    appendKey(keys, "Garaza", "K4", 3, "Dara");
    appendKey(keys, "Garaza", "K5", 3, "Ema");
    // Takes back the append of K5, so K5 must not appear in the file.
    ASSERT_TRUE(keys.undoLastChange());
    for (const char *owner : {"Petar", "Marko"}) {
        keysRegister.append();
        keysRegister.setValue(u"KeyID", "F6-000012345678-01");
        keysRegister.setValue(u"Owner", owner);
        keysRegister.setValue(u"Created", QDateTime(QDate(2024, 1, 31), QTime(12, 34, 56)));
        keysRegister.post();
    }
    // Petar is removed, Marko becomes current and is renamed Mirko, and the undo then takes back
    // the renaming alone. One row with Marko is left.
    keysRegister.first();
    keysRegister.remove();
    keysRegister.edit();
    keysRegister.setValue(u"Owner", QStringLiteral("Mirko"));
    keysRegister.post();
    ASSERT_TRUE(keysRegister.undoLastChange());
    store.SaveStore();

    const QByteArray storeBytes = readFile(storeFile());
    const QByteArray registerBytes = readFile(registerFile());
    for (const QByteArray &bytes : {storeBytes, registerBytes}) {
        EXPECT_FALSE(bytes.contains("RowState")) << bytes.constData();
        EXPECT_FALSE(bytes.contains("CHANGE_LOG")) << bytes.constData();
        EXPECT_TRUE(bytes.contains("</FIELDS><PARAMS/></METADATA>")) << bytes.constData();
    }
    // The tail shared by the two planted configurations. Garaza has its own Mode, OnTime and
    // MinOffTime and is written out in full.
    const QByteArray settingsTail =
        "DeviceModel=\"PELU-20USB\" MaxKeys=\"512\" Mode=\"1\" OnTime=\"50\" MinOffTime=\"20\"/>";
    // Starting the match at ROWDATA pins the complete list of rows and their order. Keys follow by
    // group as K3, K2 and K4, and null fields such as the key columns of a settings row are
    // omitted altogether.
    EXPECT_TRUE(storeBytes.endsWith(
        "<ROWDATA>"
        "<ROW DeviceConfigID=\"Garaza\" DataType=\"Settings\" DeviceModel=\"PELU-20USB\" MaxKeys=\"512\" Mode=\"2\" "
        "OnTime=\"3\" MinOffTime=\"10\"/>"
        "<ROW DeviceConfigID=\"Izlaz\" DataType=\"Settings\" " +
        settingsTail + "<ROW DeviceConfigID=\"Ulaz\" DataType=\"Settings\" Memo=\"Novi opis\" " + settingsTail +
        "<ROW DeviceConfigID=\"Izlaz\" DataType=\"Keys\" KeyID=\"K3\" Group=\"1\" Owner=\"Bojan\"/>"
        "<ROW DeviceConfigID=\"Ulaz\" DataType=\"Keys\" KeyID=\"K2\" Group=\"2\" Owner=\"Bora\"/>"
        "<ROW DeviceConfigID=\"Garaza\" DataType=\"Keys\" KeyID=\"K4\" Group=\"3\" Owner=\"Dara\"/>"
        "</ROWDATA></DATAPACKET>\r\n"))
        << storeBytes.constData();
    // The time is written with three digits of milliseconds directly after the seconds, so
    // 12:34:56 becomes 12:34:56000.
    EXPECT_TRUE(registerBytes.endsWith("<ROWDATA><ROW KeyID=\"F6-000012345678-01\" Owner=\"Marko\" "
                                       "Created=\"20240131T12:34:56000\"/></ROWDATA></DATAPACKET>\r\n"))
        << registerBytes.constData();
}
