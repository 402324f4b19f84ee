#include "changelog.h"
#include "configcommands.h"
#include "configexport.h"
#include "configimport.h"
#include "configstore.h"
#include "keylistcommands.h"
#include "qstringprinter.h"
#include "readingstore.h"
#include "transferkeys.h"
#include "workingfolder.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace pelu;

namespace {

const QString kKey = test::validKey(7);
// The first session's lines that name kKey or a configuration.
const QStringList kFirstSession{"konfiguracija dodata Ulaz / ", "dodat Ulaz / "};

// A store folder whose first session made configuration Ulaz with kKey (group 1, Ana) and another key.
class SessionLogTest : public ::testing::Test
{
protected:
    SessionLogTest()
    {
        m_store.LoadStore();
        NewConfiguration(m_store, "Ulaz", QString());
        m_store.keyRows().append({{"Ulaz", kKey, 1, "Ana"}, {"Ulaz", test::validKey(8), 1, "Bora"}});
        save();
    }

    void save()
    {
        m_store.SaveStore();
        EXPECT_EQ(m_store.changeLogFailure(), QString());
    }

    // Makes the configuration current and the key list show its keys, as the main window does.
    void select(const QString &name)
    {
        Table &settings = m_store.cdsConfigSettings();
        for (settings.first(); !settings.eof() && settings.value(u"DeviceConfigID").toString() != name;)
            settings.next();
        m_store.cdsConfigKeys().setFilter(ConfigStore::configurationFilter(name));
        m_store.cdsConfigKeys().setFiltered(true);
    }

    // The log's lines of the key and of configurations: "<kind> <configuration> [<configuration
    // before>] / <label>".
    QStringList logged(const QString &keyId = kKey)
    {
        QStringList lines;
        for (const ChangeLogEntry &entry : ReadChangeLogOfKey(m_folder.file("data"), keyId).entries) {
            const StoreChange &change = entry.change;
            lines << ChangeKindText(change.kind) + u' ' + change.configuration +
                         (change.configurationBefore.isEmpty() ? QString() : u' ' + change.configurationBefore) +
                         QStringLiteral(" / ") + entry.label;
        }
        return lines;
    }

    test::WorkingFolder m_folder;
    ConfigStore m_store;
};

} // namespace

TEST_F(SessionLogTest, EachCommandLabelsTheChangesItMakes)
{
    ASSERT_EQ(logged(), kFirstSession);
    select("Ulaz");
    ExportCurrentConfiguration(m_store, m_folder.file("Ulaz.puc"));
    CopyCurrentConfiguration(m_store, "Kopija", QDateTime::currentDateTime());
    select("Ulaz");
    DeleteCurrentConfiguration(m_store);
    ConfigurationImport(m_store, m_folder.file("Ulaz.puc")).apply([](const QString &) { FAIL(); });

    DeviceReading reading;
    reading.identification = "Kapija 2";
    Table keysRead(QStringLiteral("keys"), KeysInDeviceFields());
    keysRead.createDataSet();
    keysRead.insertRows(std::vector<QVariant>{kKey, 4, QStringLiteral("Ana")});
    StoreReading(m_store, reading, keysRead, "Citano", QString(), false);

    // A configuration renamed with its keys is one change.
    select("Citano");
    ConfigurationRecord renamed = m_store.settingsRows().current();
    renamed.DeviceConfigID = "Dvoriste";
    m_store.settingsRows().postCurrent(renamed);
    Table &keys = m_store.cdsConfigKeys();
    keys.first();
    keys.edit();
    keys.setValue(u"DeviceConfigID", QStringLiteral("Dvoriste"));
    keys.post();
    save();

    // At the deletion the copy held the key: removed, not revoked.
    EXPECT_EQ(logged(), kFirstSession + QStringList({"konfiguracija dodata Kopija / kopiranje konfiguracije Ulaz",
                                                     "dodat Kopija / kopiranje konfiguracije Ulaz",
                                                     "uklonjen Ulaz / brisanje konfiguracije",
                                                     "konfiguracija obrisana Ulaz / brisanje konfiguracije",
                                                     "konfiguracija dodata Ulaz / uvoz iz datoteke Ulaz.puc",
                                                     "dodat Ulaz / uvoz iz datoteke Ulaz.puc",
                                                     "konfiguracija dodata Citano / citanje iz uredjaja Kapija 2",
                                                     "dodat Citano / citanje iz uredjaja Kapija 2",
                                                     "konfiguracija preimenovana Dvoriste Citano / "}));
}

// What an undo took back never reached the store files, so the log does not tell it; an undo that
// leaves the row otherwise than before its change is a change of its own.
TEST_F(SessionLogTest, WhatAnUndoTookBackIsNotLogged)
{
    KeyClipboard clipboard;
    KeyUndoList undoList;
    KeyListCommands commands(m_store, clipboard, undoList);
    select("Ulaz");
    const auto selectKey = [&](const QString &keyId) {
        Table &keys = m_store.cdsConfigKeys();
        for (keys.first(); !keys.eof() && keys.value(u"KeyID").toString() != keyId;)
            keys.next();
    };
    selectKey(kKey);
    commands.changeCurrentKey("Ana Marija", 2);
    commands.undo();
    selectKey(kKey);
    commands.deleteCurrentKey();
    commands.undo();
    ASSERT_EQ(m_store.cdsConfigKeys().recordCount(), 2);
    commands.addKey(test::validKey(9), 1, "Vera");
    ASSERT_TRUE(m_store.cdsConfigKeys().undoLastChange());
    selectKey(kKey);
    commands.changeCurrentKey("Ana", 3); // kept
    EXPECT_FALSE(m_store.sessionChanges().isEmpty());
    save();

    EXPECT_EQ(logged(), kFirstSession + QStringList{"izmenjen Ulaz / "});
    EXPECT_EQ(logged(test::validKey(9)), QStringList{"konfiguracija dodata Ulaz / "});

    // A session whose every change was taken back adds nothing.
    const qint64 size = QFileInfo(ChangeLogPath(m_folder.file("data"))).size();
    selectKey(kKey);
    commands.deleteCurrentKey();
    commands.undo();
    EXPECT_TRUE(m_store.sessionChanges().isEmpty());
    save();
    EXPECT_EQ(QFileInfo(ChangeLogPath(m_folder.file("data"))).size(), size);
}

// The log is the user's only, is renamed aside once full, and a log that cannot be written never
// stops the save.
TEST_F(SessionLogTest, TheLogIsPrivateRotatesAndNeverStopsTheSave)
{
    const QString log = ChangeLogPath(m_folder.file("data"));
    struct stat status = {};
    ASSERT_EQ(::stat(QFile::encodeName(log).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    QFile full(log);
    ASSERT_TRUE(full.resize(kChangeLogRotateBytes));
    m_store.keyRows().append({{"Ulaz", test::validKey(9), 1, "Vera"}});
    save();
    EXPECT_EQ(QFileInfo(m_folder.file("data/Istorija_promena.1.txt")).size(), kChangeLogRotateBytes);
    EXPECT_EQ(ReadChangeLogOfKey(m_folder.file("data"), test::validKey(9)).entries.size(), 2u);

    ASSERT_TRUE(QFile::remove(log));
    ASSERT_TRUE(QDir().mkdir(log)); // not a file that can be appended to
    m_store.keyRows().append({{"Ulaz", test::validKey(10), 1, "Zoran"}});
    m_store.SaveStore();
    EXPECT_TRUE(m_store.changeLogFailure().startsWith(log + ": ")) << m_store.changeLogFailure().toStdString();
    ConfigStore saved;
    saved.LoadStore(ConfigStore::Access::ReadOnly);
    EXPECT_EQ(saved.cdsConfigKeys().recordCount(), 4);
}
