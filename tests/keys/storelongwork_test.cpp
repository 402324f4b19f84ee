/*
 * Runs the slow steps of the store (deleting, saving, loading, refreshing the register) over ten
 * thousand key rows and checks the progress that each reports. A table pairs the announced text
 * with the step; the loop gives each step a new folder and a filled store, starts listening and
 * then runs it. A RecordingLongWork collects the reports as lines of text in heard.
 */
#include "configcommands.h"
#include "configstore.h"
#include "keylistcommands.h"
#include "keysregister.h"
#include "keytestutil.h"
#include "recordinglongwork.h"
#include "workingfolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

using namespace pelu;
using namespace pelu::test;

namespace {

constexpr int Keys = 10000;

// The work over every row of a large store is announced by its name, tells how far it has come and
// ends, once each, so that the window can show it.
TEST(StoreLongWork, EveryLongStepOfTheStoreIsShownByItsName)
{
    struct Case
    {
        const char *name;
        std::function<void(ConfigStore &)> work;
    };
    KeyClipboard clipboard;
    KeyUndoList undoList;
    const Case cases[] = {
        {"Brisanje konfiguracije...", [](ConfigStore &store) { DeleteCurrentConfiguration(store); }},
        {"Brisanje kljuceva...",
         [&](ConfigStore &store) { KeyListCommands(store, clipboard, undoList).deleteAllKeys(); }},
        {"Snimanje podataka...", [](ConfigStore &store) { store.SaveStore(); }},
        {"Ucitavanje podataka...",
         [](ConfigStore &store) {
             {
                 // Takes the reports of this save, so that the outer observer hears the load
                 // alone; the block ends its life before the load begins.
                 RecordingLongWork unheard;
                 store.SaveStore();
             }
             // Another folder with the same files: the store's own folder is locked while it is open.
             QDir().mkpath(QStringLiteral("copy/data"));
             for (const char *file : {"data/Database.xml", "data/KeysDatabase.xml"})
                 ASSERT_TRUE(
                     QFile::copy(QString::fromLatin1(file), QStringLiteral("copy/") + QString::fromLatin1(file)));
             QDir::setCurrent(QStringLiteral("copy"));
             ConfigStore().LoadStore();
         }},
        {"Osvezavanje baze kljuceva...",
         [](ConfigStore &store) {
             KeysRegister keysRegister(store.registerRows());
             ASSERT_EQ(keysRegister.refreshFrom(store.keyRows(), QDateTime::currentDateTime()), Keys);
         }},
    };
    for (const Case &c : cases) {
        WorkingFolder folder;
        ConfigStore store;
        store.LoadStore();
        store.settingsRows().append(ConfigurationRecord{.DeviceConfigID = QStringLiteral("Ulaz"), .MaxKeys = 512});
        std::vector<KeyRecord> keys;
        // Different serial numbers give different identifiers, so no two rows form the same pair
        // and the refresh must find as many new pairs as there are rows.
        for (int serial = 0; serial < Keys; ++serial)
            keys.push_back({.DeviceConfigID = QStringLiteral("Ulaz"),
                            .KeyID = validKeyId(quint64(serial)),
                            .Group = serial % 7,
                            .Owner = QStringLiteral("Vlasnik %1").arg(serial % 100)});
        store.keyRows().append(keys);
        store.cdsConfigKeys().setFilter(ConfigStore::configurationFilter(QStringLiteral("Ulaz")));
        store.cdsConfigKeys().setFiltered(true);

        // Created after the store is filled, so that the load above is not heard.
        RecordingLongWork observer;
        c.work(store);
        // A start, at least one advance and an end. Stopping here also keeps front(), back() and
        // heard[1] off a list too short for them.
        ASSERT_GE(observer.heard.size(), 3u) << c.name;
        EXPECT_EQ(observer.heard.front(), std::string("started ") + c.name);
        EXPECT_EQ(observer.heard.back(), "finished") << c.name;
        EXPECT_EQ(std::count(observer.heard.begin(), observer.heard.end(), "finished"), 1) << c.name;
        EXPECT_TRUE(observer.heard[1].starts_with("advanced ")) << c.name;
    }
}

} // namespace
