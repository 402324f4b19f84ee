/*
 * Drives a main window's store through repeatable editing steps and supplies what they need
 * without a user. Each step seeds its own generator from the session's seed and the step number,
 * picks the current rows, runs one command and shows the result again. The choice also depends on
 * what the store holds by then, so two sessions agree only if they begin alike and take the same
 * steps in the same order. The import file has to be written before a step imports it;
 * SessionDialogs hands its path to the command that asks for a file.
 */
#include "scriptedsession.h"

#include "commanderror.h"
#include "configcommands.h"
#include "configexchange.h"
#include "configstore.h"
#include "datapacket.h"
#include "deviceoperation.h"
#include "deviceread.h"
#include "dialogs.h"
#include "keyid.h"
#include "keylistcommands.h"
#include "keysregister.h"
#include "mainwindow.h"
#include "readingstore.h"

#include <QRandomGenerator>
#include <cstdio>

namespace pelu::test {

namespace {

// Byte 0 is fixed and the next six are random; the CRC comes last because it is calculated from
// the bytes before it.
QString keyId(QRandomGenerator &random)
{
    KeyBytes bytes{};
    bytes[0] = 0x01;
    for (int at = 1; at < 7; ++at)
        bytes[size_t(at)] = std::uint8_t(random.bounded(256));
    bytes[7] = Crc8(bytes.data());
    return KeyIdFromBytes(bytes);
}

// The apostrophe and the letters outside ASCII make the session pass through quoting and text
// encoding as well.
const QStringList Owners = {QStringLiteral("Ana"), QStringLiteral("Bora O'Neil"), QStringLiteral("Ceca"),
                            QString::fromUtf8("Đorđe Šćepanović")};

// An empty table is left alone and uses up no random number; otherwise the position is between 0
// and the count minus one.
void moveToSome(Table &table, QRandomGenerator &random)
{
    if (table.recordCount() > 0)
        table.moveTo(int(random.bounded(table.recordCount())));
}

} // namespace

ScriptedSession::ScriptedSession(MainWindow &window, quint32 seed, QString importFile)
    : m_window(window), m_seed(seed), m_importFile(std::move(importFile))
{
}

void ScriptedSession::step(int number)
{
    // As a command's error ends the command, shown by the application's error box.
    (void)runGuarded([&] { makeStep(number); });
}

void ScriptedSession::makeStep(int number)
{
    ConfigStore &store = m_window.store();
    Table &settings = store.cdsConfigSettings();
    Table &keys = store.cdsConfigKeys();
    // Unsigned arithmetic wraps around, so large seeds are fine: seed 1 and step 3 give 7922. A
    // new generator for each step keeps its draws independent of how many the earlier steps made.
    QRandomGenerator random(m_seed * 7919u + quint32(number));
    moveToSome(settings, random);
    m_window.ShowCurrentConfiguration();
    // The key is picked after the configuration has been chosen and shown, so that it is taken
    // from the key list as it stands then.
    moveToSome(keys, random);
    KeyListCommands commands(store, m_window.keyClipboard(), m_window.undoList());
    const QString owner = Owners.at(random.bounded(Owners.size()));
    // A fixed UTC time replaces the clock, so the dates stored are the same in every run.
    const QDateTime when(QDate(2026, 1, 1), QTime(8, 0), Qt::UTC);
    const bool hasConfiguration = !settings.isEmpty();
    const bool hasKey = !keys.isEmpty();

    // The kinds repeat every 15 steps: step 17 is of kind 2.
    switch (number % kKinds) {
    case 0:
        NewConfiguration(store, QStringLiteral("Nova %1 %2").arg(m_seed).arg(number),
                         QStringLiteral("Opis\r\nkorak %1").arg(number));
        break;
    case 1:
        if (hasConfiguration)
            CopyCurrentConfiguration(store, QStringLiteral("Kopija %1 %2").arg(m_seed).arg(number),
                                     when.addSecs(number));
        break;
    case 2:
        // Deletes only when there are three or more, so this step leaves at least two
        // configurations.
        if (settings.recordCount() > 2)
            DeleteCurrentConfiguration(store);
        break;
    case 3:
        if (hasConfiguration) {
            settings.edit();
            settings.setValue(u"Memo", QStringLiteral("Opis \"%1\"\r\ndrugi red").arg(number));
            settings.post();
        }
        break;
    case 4:
        if (hasConfiguration) {
            settings.edit();
            settings.setValue(u"Mode", int(random.bounded(3)));
            // The upper bound is excluded, so both times lie between 1 and 599, and the mode
            // between 0 and 2.
            settings.setValue(u"OnTime", int(random.bounded(1, 600)));
            settings.setValue(u"MinOffTime", int(random.bounded(1, 600)));
            settings.post();
        }
        break;
    case 5:
        if (hasConfiguration && commands.hasRoomForKey())
            commands.addKey(keyId(random), int(random.bounded(100)), owner);
        break;
    case 6:
        if (hasKey)
            commands.changeCurrentKey(owner, int(random.bounded(100)));
        break;
    case 7:
        if (hasKey)
            commands.deleteCurrentKey();
        break;
    case 8:
        if (hasKey)
            commands.cutCurrentKey();
        break;
    case 9:
        if (hasConfiguration && m_window.keyClipboard().held)
            (void)commands.pasteKey();
        break;
    case 10:
        if (!m_window.undoList().isEmpty())
            commands.undo();
        break;
    case 11:
        (void)m_window.keysRegister().notePair(keyId(random), owner, when.addSecs(60 * number));
        break;
    case 12:
        moveToSome(store.cdsKeysDatabase(), random);
        m_window.keysRegister().deleteCurrentRow();
        break;
    case 13: {
        Table read(QStringLiteral("cdsKeysInDevice"), KeysInDeviceFields());
        read.createDataSet();
        DeviceReading reading;
        ReadGauges gauges;
        DeviceOperation operation;
        // If the operation can't begin, the device is not read and the step stores nothing.
        if (!operation.begin())
            break;
        const TransferEnd end = ReadDeviceConfiguration(m_window.deviceLink(), reading, read, gauges, operation);
        // finish() gets the result before it is examined, so the operation is closed after a
        // failed reading too; only a completed one is stored.
        operation.finish(end);
        if (end == TransferEnd::Completed)
            StoreReading(store, reading, read, QStringLiteral("Uredjaj %1 %2").arg(m_seed).arg(number), QString(),
                         true);
        break;
    }
    case 14:
        static_cast<void>(AskAndImportConfigurations(store, [this] { m_window.ShowCurrentConfiguration(); }));
        break;
    }
    m_window.ShowCurrentConfiguration();
}

void writeSessionImportFile(const QString &path)
{
    Table rows(QStringLiteral("cdsConfigs"), ConfigStore::storeRowFields());
    rows.createDataSet();
    // The fixed seed gives the same keys in each file written.
    QRandomGenerator random(77);
    for (const QString &name : {QStringLiteral("Uvoz A"), QStringLiteral("Uvoz B")}) {
        rows.append();
        rows.setValue(u"DeviceConfigID", name);
        rows.setValue(u"DataType", QStringLiteral("Settings"));
        rows.setValue(u"Memo", QStringLiteral("uvezeno"));
        rows.setValue(u"DeviceModel", QStringLiteral("PELU-20USB"));
        rows.setValue(u"MaxKeys", 512);
        rows.setValue(u"Mode", 1);
        rows.setValue(u"OnTime", 30);
        rows.setValue(u"MinOffTime", 10);
        rows.post();
        // Settings and keys share one table and are told apart by DataType: each configuration has
        // one settings row and 20 key rows, 42 rows in all.
        for (int key = 0; key < 20; ++key) {
            rows.append();
            rows.setValue(u"DeviceConfigID", name);
            rows.setValue(u"DataType", QStringLiteral("Keys"));
            rows.setValue(u"KeyID", keyId(random));
            rows.setValue(u"Group", key);
            rows.setValue(u"Owner", Owners.at(key % Owners.size()));
            rows.post();
        }
    }
    savePacketFile(rows, path);
}

SessionDialogs::SessionDialogs(bool answer, QString importFile, bool printing)
    : m_answer(answer), m_importFile(std::move(importFile)), m_printing(printing)
{
}

void SessionDialogs::message(Kind, const QString &text)
{
    // A carriage return would send a terminal back to the start of the line, so it is printed as a
    // space.
    if (m_printing)
        std::printf("message %s\n", qPrintable(QString(text).replace(u'\r', u' ')));
}

bool SessionDialogs::confirm(const QString &text)
{
    // The question is noted whether or not it is printed.
    m_questions << text;
    if (m_printing)
        std::printf("question %s\n", qPrintable(QString(text).replace(u'\r', u' ')));
    return m_answer;
}

} // namespace pelu::test
