// What the program writes, it reads back: every text and every date-time a table can hold survives a
// save and a load unchanged, in every time zone, and a store saved at close loads at the next start.
#include "commanderror.h"
#include "configstore.h"
#include "datapacket.h"
#include "storetestutil.h"
#include "workingfolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace pelu;
using namespace pelu::test;

namespace {

const QList<FieldDef> TextFields = {{"Owner", FieldType::String, 30}, {"Memo", FieldType::Memo, 128}};

// Loads what the table's writer wrote into a fresh table of the same fields and gives both files.
std::pair<QByteArray, QByteArray> saveAndLoad(const Table &table, Table &loaded)
{
    const QByteArray written = packetBytes(table);
    loadPacket(loaded, written);
    return {written, packetBytes(loaded)};
}

void expectSameValues(const Table &expected, const Table &actual)
{
    ASSERT_EQ(actual.recordCount(), expected.recordCount());
    for (int row = 0; row < expected.recordCount(); ++row) {
        for (int field = 0; field < expected.fields().size(); ++field) {
            const QVariant want = expected.valueAt(row, field);
            const QVariant got = actual.valueAt(row, field);
            EXPECT_EQ(got.isNull(), want.isNull()) << "row " << row << " field " << field;
            EXPECT_EQ(got, want) << "row " << row << " field " << field;
        }
    }
}

TEST(PacketRoundTrip, EveryCharacterALoadedTextCanHoldComesBack)
{
    // Rows as a loaded packet puts them into a table, where NUL and the other controls can stand.
    std::vector<QVariant> cells = {QString::fromUtf8("Petar\0\0\0", 8), QString::fromUtf8("\0", 1)};
    QString chunk;
    for (char32_t c = 0; c <= 0x10FFFF; c = c == 0xD7FF ? 0xE000 : c < 0x10000 ? c + 1 : c + 0x3F1) {
        chunk += QString::fromUcs4(&c, 1);
        if (chunk.size() >= 4096) {
            cells.insert(cells.end(), {QVariant(), chunk});
            chunk.clear();
        }
    }
    cells.insert(cells.end(), {QVariant(), chunk});
    Table table(QStringLiteral("cdsTexts"), TextFields);
    table.createDataSet();
    table.appendRows(cells);

    Table loaded(QStringLiteral("cdsTexts"), TextFields);
    const auto [written, rewritten] = saveAndLoad(table, loaded);
    expectSameValues(table, loaded);
    EXPECT_EQ(rewritten, written);
}

// Date-times in a table of one field, as the reader takes and the writer gives them.
QByteArray momentsPacket(const QList<QByteArray> &moments)
{
    QByteArray rows;
    for (const QByteArray &moment : moments)
        rows += "<ROW Created=\"" + moment + "\"/>";
    return "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
           "<FIELD attrname=\"Created\" fieldtype=\"dateTime\"/></FIELDS><PARAMS/></METADATA><ROWDATA>" +
           rows + "</ROWDATA></DATAPACKET>\r\n";
}

TEST(PacketRoundTrip, EveryDateTimeComesBackInEveryTimeZone)
{
    const QList<QByteArray> moments = {
        "20240331T02:30:00000", // in Belgrade's gap
        "20241027T02:30:00000", // twice in Belgrade
        "20181104",             // midnight in Sao Paulo's gap
        "20241006T02:15:00001", // in Lord Howe's half-hour gap
        "20111230T12:00:00000", // a day Apia skipped
        "00010101",
        "99991231T23:59:59999",
    };
    const QByteArray packet = momentsPacket(moments);
    const QList<FieldDef> fields = {{"Created", FieldType::DateTime, 0}};
    for (const char *zone : JumpingTimeZones) {
        const ScopedTimeZone timeZone(zone);
        Table loaded(QStringLiteral("cdsMoments"), fields);
        try {
            loadPacket(loaded, packet);
        } catch (const CommandError &error) {
            ADD_FAILURE() << zone << ": " << error.what();
            continue;
        }
        EXPECT_EQ(packetBytes(loaded), packet) << zone;

        // The same moments set by a window, from the clock's local date and time.
        Table entered(QStringLiteral("cdsMoments"), fields);
        entered.createDataSet();
        for (int row = 0; row < loaded.recordCount(); ++row) {
            const QDateTime moment = loaded.valueAt(row, 0).toDateTime();
            entered.append();
            entered.setValue(0, QDateTime(moment.date(), moment.time()));
            entered.post();
        }
        entered.mergeChangeLog();
        EXPECT_EQ(packetBytes(entered), packet) << zone;
    }
}

TEST(PacketRoundTrip, AStoreSavedAtCloseLoadsAtTheNextStart)
{
    const ScopedTimeZone timeZone("Europe/Belgrade");
    WorkingFolder folder;
    ASSERT_TRUE(QDir(folder.path()).mkdir("data"));
    {
        // A register time in the summer-time gap, as an earlier run wrote it.
        QFile file(folder.file("data/KeysDatabase.xml"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                   "<FIELD attrname=\"KeyID\" fieldtype=\"string\" WIDTH=\"18\"/>"
                   "<FIELD attrname=\"Owner\" fieldtype=\"string\" WIDTH=\"30\"/>"
                   "<FIELD attrname=\"Created\" fieldtype=\"dateTime\"/></FIELDS><PARAMS/></METADATA><ROWDATA>"
                   "<ROW KeyID=\"F6-000012345678-01\" Owner=\"Ana\" Created=\"20240331T02:30:00000\"/>"
                   "</ROWDATA></DATAPACKET>\r\n");
    }
    {
        ConfigStore store;
        ASSERT_NO_THROW(store.LoadStore());
        Table &keys = store.cdsConfigKeys();
        keys.append();
        keys.setValue(u"DeviceConfigID", "Ulaz");
        keys.setValue(u"KeyID", "F6-000012345678-01");
        keys.setValue(u"Owner", QString::fromUtf8("Petar\0\0\0", 8)); // as the device pads it
        keys.post();
        Table &keysRegister = store.cdsKeysDatabase();
        keysRegister.append();
        keysRegister.setValue(u"Owner", QString::fromUtf8("Pe\0ra\x01", 6));
        keysRegister.setValue(u"Created", QDateTime(QDate(2024, 3, 31), QTime(2, 45)));
        keysRegister.post();
        store.SaveStore();
    }
    ConfigStore store;
    ASSERT_NO_THROW(store.LoadStore());
    EXPECT_EQ(viewColumn(store.cdsConfigKeys(), "Owner"), QStringList{"Petar"});
    EXPECT_EQ(viewColumn(store.cdsKeysDatabase(), "Owner"), (QStringList{"Ana", "Pera"}));
    const QByteArray saved = readFile(folder.file("data/KeysDatabase.xml"));
    EXPECT_TRUE(
        saved.contains("Created=\"20240331T02:30:00000\"/><ROW Owner=\"Pera\" Created=\"20240331T02:45:00000\"/>"))
        << saved.constData();
}

} // namespace
