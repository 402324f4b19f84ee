#include "commanderror.h"
#include "configstore.h"
#include "datapacket.h"
#include "storetestutil.h"
#include "workingfolder.h"

#include <QDateTime>
#include <QFile>
#include <gtest/gtest.h>

using namespace pelu;
using namespace pelu::test;

namespace {

// Adds one row and posts it. Fields not named in values stay null, and the writer then leaves out
// their attributes.
void appendRow(Table &table, const QList<std::pair<const char *, QVariant>> &values)
{
    table.append();
    for (const auto &[field, value] : values)
        table.setValue(QString::fromLatin1(field), value);
    table.post();
}

// createDataSet opens the table, which is inactive when constructed, so that callers can append
// rows at once.
std::unique_ptr<Table> storeTable()
{
    auto table = std::make_unique<Table>(QStringLiteral("cdsConfigs"), ConfigStore::storeRowFields());
    table->createDataSet();
    return table;
}

// The fields stand in the order KeyID, Owner, Created. Tests below rely on it: valueAt(row, 1) is
// the owner and valueAt(row, 2) the date-time.
std::unique_ptr<Table> registerTable()
{
    auto table = std::make_unique<Table>(QStringLiteral("cdsKeysDatabase"), ConfigStore::registerFields());
    table->createDataSet();
    return table;
}

// Holds characters that need escaping in an attribute. The reader turns raw line breaks and tabs
// into spaces, so these have to go out as character references to survive.
const QString SettingsMemo = QStringLiteral("Red 1\r\nRed \"2\" <&> 'x'\t\\");
// All letters but the last exist in windows-1250; the Cyrillic one does not and has to be written
// as the numeric reference 1046.
const QString Owner = QString::fromUtf8("Đorđe Šćepanović Ж");

// One row of each kind that the store mixes in a single table; each leaves the other kind's fields
// null. Group 0 shows that a zero is written and not dropped, MinOffTime -20 that the sign
// survives.
void appendSampleConfiguration(Table &table)
{
    appendRow(table, {{"DeviceConfigID", "Ulaz"},
                      {"DataType", "Settings"},
                      {"Memo", SettingsMemo},
                      {"DeviceModel", "PELU-20USB"},
                      {"MaxKeys", 512},
                      {"Mode", 1},
                      {"OnTime", 50},
                      {"MinOffTime", -20}});
    appendRow(table, {{"DeviceConfigID", "Ulaz"},
                      {"DataType", "Keys"},
                      {"KeyID", "F6-000012345678-01"},
                      {"Group", 0},
                      {"Owner", Owner}});
}

const QByteArray StoreFieldList =
    "<FIELDS><FIELD attrname=\"DeviceConfigID\" fieldtype=\"string\" WIDTH=\"32\"/>"
    "<FIELD attrname=\"DataType\" fieldtype=\"string\" WIDTH=\"16\"/>"
    "<FIELD attrname=\"KeyID\" fieldtype=\"string\" WIDTH=\"18\"/><FIELD attrname=\"Group\" fieldtype=\"ui2\"/>"
    "<FIELD attrname=\"Owner\" fieldtype=\"string\" WIDTH=\"30\"/>"
    "<FIELD attrname=\"Memo\" fieldtype=\"bin.hex\" SUBTYPE=\"Text\" WIDTH=\"128\"/>"
    "<FIELD attrname=\"DeviceModel\" fieldtype=\"string\" WIDTH=\"16\"/>"
    "<FIELD attrname=\"MaxKeys\" fieldtype=\"ui2\"/><FIELD attrname=\"Mode\" fieldtype=\"ui2\"/>"
    "<FIELD attrname=\"OnTime\" fieldtype=\"i4\"/><FIELD attrname=\"MinOffTime\" fieldtype=\"i4\"/></FIELDS>";

// The bytes are windows-1250, although the declaration names no encoding: D0 is Đ, F0 đ, 8A Š and
// E6 ć. The literals are split after some escapes because a following e would be taken as another
// hex digit.
const QByteArray SampleRows =
    "<ROW DeviceConfigID=\"Ulaz\" DataType=\"Settings\" "
    "Memo=\"Red 1&#013;&#010;Red &quot;2&quot; &lt;&amp;&gt; &apos;x&apos;&#009;&#092;\" DeviceModel=\"PELU-20USB\" "
    "MaxKeys=\"512\" Mode=\"1\" OnTime=\"50\" MinOffTime=\"-20\"/>"
    "<ROW DeviceConfigID=\"Ulaz\" DataType=\"Keys\" KeyID=\"F6-000012345678-01\" Group=\"0\" "
    "Owner=\"\xD0or\xF0"
    "e \x8A\xE6"
    "epanovi\xE6 &#1046;\"/>";

TEST(PacketWriter, WritesTheStoreLayoutByteForByte)
{
    auto table = storeTable();
    appendSampleConfiguration(*table);
    // Makes the appended rows plain content. Without it each would carry RowState 4 and PARAMS a
    // CHANGE_LOG, and the comparison would fail.
    table->mergeChangeLog();
    const QByteArray expected = "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA>" +
                                StoreFieldList + "<PARAMS/></METADATA><ROWDATA>" + SampleRows +
                                "</ROWDATA></DATAPACKET>\r\n";
    EXPECT_EQ(packetBytes(*table), expected);
}

// The time is dropped at exact midnight only. One millisecond later it is kept: T00:00:00001,
// where the last three digits are milliseconds with no separator before them.
TEST(PacketWriter, WritesDateTimesWithTheirTimeUnlessAtMidnight)
{
    auto table = registerTable();
    const QDate day(2024, 1, 31);
    for (const QTime &time : {QTime(12, 34, 56), QTime(0, 0), QTime(0, 0, 0, 1), QTime(23, 59, 59, 999)})
        appendRow(*table, {{"KeyID", "A"}, {"Created", QDateTime(day, time)}});
    appendRow(*table, {{"KeyID", "B"}});
    table->mergeChangeLog();
    const QByteArray bytes = packetBytes(*table);
    EXPECT_TRUE(bytes.contains("<FIELD attrname=\"Created\" fieldtype=\"dateTime\"/></FIELDS>"));
    EXPECT_TRUE(bytes.contains("<ROWDATA><ROW KeyID=\"A\" Created=\"20240131T12:34:56000\"/>"
                               "<ROW KeyID=\"A\" Created=\"20240131\"/>"
                               "<ROW KeyID=\"A\" Created=\"20240131T00:00:00001\"/>"
                               "<ROW KeyID=\"A\" Created=\"20240131T23:59:59999\"/>"
                               "<ROW KeyID=\"B\"/></ROWDATA>"))
        << bytes.constData();
}

// The log is read in groups of three: 1 0 8 marks the first written row as modified, 3 0 4 the
// third as inserted. B is gone from both rows and log, so D counts as row 3 although it was
// appended fourth.
TEST(PacketWriter, MarksPendingChangesAndWritesNoDeletedRow)
{
    auto table = registerTable();
    appendRow(*table, {{"KeyID", "A"}});
    appendRow(*table, {{"KeyID", "B"}});
    appendRow(*table, {{"KeyID", "C"}});
    // Turns the first three rows into the unchanged base; otherwise C would be marked as inserted
    // too.
    table->mergeChangeLog();
    table->first();
    table->edit();
    table->setValue(u"Owner", "Ana");
    table->post();
    table->next();
    table->remove();
    appendRow(*table, {{"KeyID", "D"}});
    const QByteArray bytes = packetBytes(*table);
    EXPECT_TRUE(bytes.contains("<PARAMS CHANGE_LOG=\"1 0 8 3 0 4\"/>")) << bytes.constData();
    EXPECT_TRUE(bytes.contains("<ROWDATA><ROW RowState=\"8\" KeyID=\"A\" Owner=\"Ana\"/><ROW KeyID=\"C\"/>"
                               "<ROW RowState=\"4\" KeyID=\"D\"/></ROWDATA>"))
        << bytes.constData();
}

// The rows are never merged, so the packet carries change marks. The reader must take the values
// and drop the marks, which the final changeCount of 0 confirms.
TEST(PacketReader, ReadsBackEveryValueItsWriterWrote)
{
    auto written = storeTable();
    appendSampleConfiguration(*written);
    // Edge values in one row: an empty text beside fields left null, the largest ui2, a zero, a
    // character above U+FFFF and half a surrogate pair.
    appendRow(*written, {{"DeviceConfigID", ""},
                         {"DataType", "Keys"},
                         {"Group", 65535},
                         {"OnTime", 0},
                         {"Owner", QString::fromUtf8("emoji \U0001F600 and a lone ") + QChar(0xD800)}});
    auto read = storeTable();
    // This row must vanish: a load replaces the content, so the count below is 3 and not 4.
    appendRow(*read, {{"DeviceConfigID", "previous content"}});
    loadPacket(*read, packetBytes(*written));
    ASSERT_EQ(read->recordCount(), 3);
    for (int row = 0; row < 3; ++row) {
        for (int field = 0; field < read->fields().size(); ++field) {
            QVariant expected = written->valueAt(row, field);
            // Field 4 is the Owner with the lone surrogate. It is no character by itself and comes
            // back as U+FFFD, while the emoji's full pair is kept.
            if (row == 2 && field == 4)
                expected = QString::fromUtf8("emoji \U0001F600 and a lone \uFFFD");
            EXPECT_EQ(read->valueAt(row, field), expected) << "row " << row << " field " << field;
            // Checked on its own so that the empty DeviceConfigID has to return as an empty text
            // and the unset KeyID as null.
            EXPECT_EQ(read->valueAt(row, field).isNull(), expected.isNull()) << "row " << row << " field " << field;
        }
    }
    EXPECT_EQ(read->changeCount(), 0);
}

TEST(PacketReader, AcceptsWhatOtherWritersOfTheFormatProduce)
{
    auto store = storeTable();
    loadPacketFile(*store, testDataFile("store/exported-utf8.puc"));
    EXPECT_EQ(viewColumn(*store, "DataType"), (QStringList{"Settings", "Keys", "Keys"}));
    EXPECT_EQ(viewColumn(*store, "Memo").first(), QStringLiteral("Prvi red\r\ndrugi \"red\""));
    EXPECT_EQ(viewColumn(*store, "Owner"),
              (QStringList{"<null>", QString::fromUtf8("Đorđe Šćepanović"), "Petar & sin"}));
    EXPECT_EQ(viewColumn(*store, "Group"), (QStringList{"<null>", "2", "1"}));

    auto keys = registerTable();
    loadPacketFile(*keys, testDataFile("store/register-windows1250.xml"));
    EXPECT_EQ(viewColumn(*keys, "Owner"), (QStringList{QString::fromUtf8("Đorđe Šćepanović"), "Petar"}));
    // Date-times are held as UTC with the clock's digits unchanged. An expectation in local time
    // would be another moment wherever the zone is not UTC.
    EXPECT_EQ(keys->valueAt(0, 2).toDateTime(), QDateTime(QDate(2024, 1, 31), QTime(12, 34, 56), Qt::UTC));
    EXPECT_EQ(keys->valueAt(1, 2).toDateTime(), QDateTime(QDate(2024, 1, 31), QTime(0, 0), Qt::UTC));
}

TEST(PacketReader, AcceptsVariantsOfTheOutline)
{
    // Has neither a declaration nor a PARAMS element; the reader must do without both.
    const QByteArray head = "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                            "<FIELD attrname=\"KeyID\" fieldtype=\"string\" WIDTH=\"18\"/>"
                            "<FIELD attrname=\"Owner\" fieldtype=\"string\" WIDTH=\"30\"/>"
                            "<FIELD attrname=\"Created\" fieldtype=\"dateTime\"/></FIELDS></METADATA><ROWDATA>";
    const QByteArray tail = "</ROWDATA></DATAPACKET>";
    struct Variant
    {
        QByteArray packet;
        QString owner;
    };
    // The letter Š arrives as reference 352 or hex 160, as byte 8A in windows-1250, C5 A0 in UTF-8
    // and A9 in ISO-8859-2. A byte order mark alone is enough to select UTF-8. Each raw line break
    // or tab inside a value becomes one space, and CR LF together a single one.
    const Variant variants[] = {
        {head + "<ROW Owner=\"a&#x160;b&#352;\"/>" + tail, QString::fromUtf8("aŠbŠ")},
        {"<?xml version='1.0' encoding='windows-1250'?>" + head + "<ROW Owner=\"\x8A\"/>" + tail,
         QString::fromUtf8("Š")},
        {"<?xml version=\"1.0\" encoding=\"utf-8\"?>" + head + "<ROW Owner=\"\xC5\xA0\"/>" + tail,
         QString::fromUtf8("Š")},
        {"\xEF\xBB\xBF" + head + "<ROW Owner=\"\xC5\xA0\"/>" + tail, QString::fromUtf8("Š")},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?>" + head + "<ROW Owner=\"\xA9\"/>" + tail,
         QString::fromUtf8("Š")},
        {head + "<ROW\n  Owner = \"line\nbreak\r\nand\ttab\"\n/>" + tail, QStringLiteral("line break and tab")},
        {head + "<ROW Owner=\"\"/>" + tail, QString()},
    };
    for (const Variant &variant : variants) {
        auto table = registerTable();
        try {
            loadPacket(*table, variant.packet);
        } catch (const CommandError &error) {
            ADD_FAILURE() << error.what() << "\n" << variant.packet.constData();
            continue;
        }
        ASSERT_EQ(table->recordCount(), 1) << variant.packet.constData();
        // An empty and a null QString compare equal, so the last variant asks only for a text of
        // no characters.
        EXPECT_EQ(table->valueAt(0, 1).toString(), variant.owner) << variant.packet.constData();
    }
}

// One packet that must be refused. The label only goes into failure output; the reason is matched
// against the error, so a refusal on other grounds fails the test.
struct BadPacket
{
    const char *what;
    QByteArray packet;
    const char *reason; // a part of the error text
};

// Inserts rows and fields exactly as given, without escaping, so that callers can pass broken
// markup. An empty fields argument selects the three register fields, so this helper cannot build
// an empty field list.
QByteArray registerPacket(const QByteArray &rows, const QByteArray &fields = {})
{
    return "<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>" +
           (fields.isEmpty() ? QByteArray("<FIELD attrname=\"KeyID\" fieldtype=\"string\" WIDTH=\"18\"/>"
                                          "<FIELD attrname=\"Owner\" fieldtype=\"string\" WIDTH=\"30\"/>"
                                          "<FIELD attrname=\"Created\" fieldtype=\"dateTime\"/>")
                             : fields) +
           "</FIELDS><PARAMS/></METADATA><ROWDATA>" + rows + "</ROWDATA></DATAPACKET>";
}

// A refusal must leave the row that was there before. A reader that filled the table while parsing
// would fail: where the fault is in row 2, the first row has already been read.
TEST(PacketReader, RefusesBrokenPacketsAndLeavesTheTableAsItWas)
{
    const QByteArray good = registerPacket("<ROW KeyID=\"A\" Owner=\"Ana\"/>");
    // Several values sit just past a limit: F6-000012345678-01 fills the 18 characters of KeyID
    // and one X more is refused, and hex 110000 is one above the last code point. Cutting 20 bytes
    // from the good packet leaves the end tag of ROWDATA unfinished. Rows in the messages count
    // from 1.
    const BadPacket cases[] = {
        {"not XML", "Ovo nije XML fajl.", "not well-formed XML"},
        {"empty file", "", "not well-formed XML"},
        {"truncated", good.left(good.size() - 20), "not well-formed XML"},
        {"other root", "<PACKET/>", "root element is not DATAPACKET"},
        {"no METADATA", "<DATAPACKET><ROWDATA/></DATAPACKET>", "no METADATA"},
        {"no FIELDS", "<DATAPACKET><METADATA/><ROWDATA/></DATAPACKET>", "no FIELDS"},
        {"no ROWDATA", registerPacket("").replace("<ROWDATA></ROWDATA>", ""), "no ROWDATA"},
        {"date-time broken", registerPacket("<ROW Created=\"20240231\"/>"), "not a valid dateTime value"},
        {"date-time cut", registerPacket("<ROW Created=\"20240131T12:34\"/>"), "not a valid dateTime value"},
        {"time out of range", registerPacket("<ROW Created=\"20240131T24:00:00000\"/>"), "dateTime"},
        {"text too wide", registerPacket("<ROW KeyID=\"F6-000012345678-01X\"/>"), "longer than 18"},
        {"unknown entity", registerPacket("<ROW Owner=\"&nbsp;\"/>"), "entity &nbsp; is not known"},
        {"bare ampersand", registerPacket("<ROW Owner=\"Petar & sin\"/>"), "starts no entity"},
        {"bad reference", registerPacket("<ROW Owner=\"&#x110000;\"/>"), "character reference"},
        {"surrogate reference", registerPacket("<ROW Owner=\"&#xD800;\"/>"), "character reference"},
        {"value of no field", registerPacket("<ROW KeyID=\"A\" Vlasnik=\"Ana\"/>"), "Vlasnik"},
        {"value twice", registerPacket("<ROW KeyID=\"A\" KeyID=\"B\"/>"), "two values for KeyID"},
        {"other element in ROWDATA", registerPacket("<RED/>"), "ROWDATA holds an element RED"},
        {"field missing", registerPacket("", "<FIELD attrname=\"KeyID\" fieldtype=\"string\" WIDTH=\"18\"/>"),
         "no field Owner"},
        {"other type", registerPacket("", "<FIELD attrname=\"KeyID\" fieldtype=\"i4\"/>"), "another type"},
        {"other width", registerPacket("", "<FIELD attrname=\"KeyID\" fieldtype=\"string\" WIDTH=\"20\"/>"),
         "another width"},
        {"unknown type", registerPacket("", "<FIELD attrname=\"KeyID\" fieldtype=\"r8\"/>"), "\"r8\""},
        {"UTF-16", "\xFF\xFE<\0D\0", "UTF-16"},
        {"unknown encoding", "<?xml version=\"1.0\" encoding=\"klingon\"?>" + good, "klingon"},
        {"windows-1250 bytes after a byte order mark",
         "\xEF\xBB\xBF" + registerPacket("<ROW Owner=\"Ana\"/><ROW KeyID=\"A\" Owner=\"\x8A"
                                         "ef\"/>"),
         "row 2, field Owner: the text is not valid UTF-8"},
        {"windows-1250 bytes in a file declared UTF-8",
         registerPacket("<ROW Owner=\"\xD0or\xF0"
                        "e\"/>")
             .replace("standalone", "encoding=\"UTF-8\" standalone"),
         "row 1, field Owner: the text is not valid UTF-8"},
        {"a field name not valid UTF-8",
         "\xEF\xBB\xBF" + registerPacket("", "<FIELD attrname=\"Vlasni\xE8ki\" fieldtype=\"string\" WIDTH=\"30\"/>"),
         "field list: the text is not valid UTF-8"},
        {"bytes of no character in the declared encoding",
         "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>" + registerPacket("<ROW Owner=\"\x81\x20\"/>"),
         "not valid shift_jis"},
        {"document type", readFile(testDataFile("store/entities-dtd.xml")), "document type declaration"},
        {"another layout", readFile(testDataFile("store/exported-utf8.puc")), "DeviceConfigID"},
    };
    for (const BadPacket &c : cases) {
        auto table = registerTable();
        appendRow(*table, {{"KeyID", "kept"}});
        try {
            loadPacket(*table, c.packet);
            ADD_FAILURE() << "accepted: " << c.what;
        } catch (const CommandError &error) {
            EXPECT_TRUE(error.message().contains(QString::fromUtf8(c.reason))) << c.what << ": " << error.what();
        }
        EXPECT_EQ(viewColumn(*table, "KeyID"), QStringList{"kept"}) << c.what;
    }
}

// The ends of the unsigned 16-bit and signed 32-bit ranges are accepted; 70000, -1 and 2147483648
// fall outside and are refused.
TEST(PacketReader, RefusesNumbersThatDoNotFitTheirField)
{
    const QByteArray fields =
        "<FIELD attrname=\"Group\" fieldtype=\"ui2\"/><FIELD attrname=\"OnTime\" fieldtype=\"i4\"/>";
    const QList<FieldDef> numbers = {{"Group", FieldType::Word, 0}, {"OnTime", FieldType::Integer, 0}};
    // References are resolved before the number is parsed: 49 is the digit 1, so the third row
    // reads as 12. The number must fill the whole attribute, without spaces or an exponent, and an
    // empty one is refused where an empty text would pass.
    const std::pair<const char *, bool> cases[] = {
        {"Group=\"0\" OnTime=\"-2147483648\"", true},
        {"Group=\"65535\" OnTime=\"2147483647\"", true},
        {"Group=\"&#049;2\"", true},
        {"Group=\"abc\"", false},
        {"Group=\"70000\"", false},
        {"Group=\"-1\"", false},
        {"Group=\"\"", false},
        {"Group=\" 1\"", false},
        {"OnTime=\"2147483648\"", false},
        {"OnTime=\"1e3\"", false},
        {"OnTime=\"99999999999999999999\"", false},
        {"OnTime=\"-\"", false},
    };
    for (const auto &[row, accepted] : cases) {
        // Not opened with createDataSet: a good load opens the table itself, and a refused one
        // must leave it inactive.
        Table table(QStringLiteral("cdsNumbers"), numbers);
        const QByteArray packet = registerPacket("<ROW " + QByteArray(row) + "/>", fields);
        if (accepted) {
            EXPECT_NO_THROW(loadPacket(table, packet)) << row;
            EXPECT_EQ(table.recordCount(), 1) << row;
        } else {
            EXPECT_THROW(loadPacket(table, packet), CommandError) << row;
            EXPECT_FALSE(table.isActive()) << row;
        }
    }
}

// Both packets carry a value of 50 MiB. The kind of field decides: Owner is limited to 30
// characters and refuses it, while a memo is not bounded by its 128.
TEST(PacketReader, AHugeAttributeIsRefusedOrReadWithoutTrouble)
{
    const QByteArray huge(50 * 1024 * 1024, 'x');
    auto table = registerTable();
    EXPECT_THROW(loadPacket(*table, registerPacket("<ROW Owner=\"" + huge + "\"/>")), CommandError);

    Table memo(QStringLiteral("cdsMemo"), {{"Memo", FieldType::Memo, 128}});
    // The FIELD element gives no WIDTH although the definition has 128, and the packet must load
    // all the same.
    loadPacket(memo, registerPacket("<ROW Memo=\"" + huge + "\"/>",
                                    "<FIELD attrname=\"Memo\" fieldtype=\"bin.hex\" SUBTYPE=\"Text\"/>"));
    EXPECT_EQ(memo.valueAt(0, 0).toString().size(), huge.size());
}

TEST(PacketReader, ErrorsQuoteNamesAndValuesShortly)
{
    // A name or a value of a megabyte: the error quotes its start only.
    const QByteArray huge(1024 * 1024, 'N');
    const QByteArray field = "<FIELD attrname=\"KeyID\" fieldtype=\"string\" WIDTH=\"18\"/>";
    const std::pair<const char *, QByteArray> cases[] = {
        {"element in FIELDS", registerPacket("", field + "<" + huge + "/>")},
        {"field name", registerPacket("", "<FIELD attrname=\"" + huge + "\" fieldtype=\"i4\"/>")},
        {"field type", registerPacket("", "<FIELD attrname=\"KeyID\" fieldtype=\"" + huge + "\"/>")},
        {"element in ROWDATA", registerPacket("<" + huge + "/>")},
        {"attribute of a row", registerPacket("<ROW " + huge + "=\"1\"/>")},
        {"date-time value", registerPacket("<ROW Created=\"" + huge + "\"/>")},
        {"encoding", "<?xml version=\"1.0\" encoding=\"" + huge + "\"?>" + registerPacket("")},
    };
    for (const auto &[what, packet] : cases) {
        auto table = registerTable();
        try {
            loadPacket(*table, packet);
            ADD_FAILURE() << "accepted: " << what;
        } catch (const CommandError &error) {
            EXPECT_LT(error.message().size(), 200) << what;
            // Case is ignored because an encoding name is quoted in lower case, as shift_jis is in
            // the refusals above. The ten letters before the dots show that the start of the name
            // is still quoted.
            EXPECT_TRUE(error.message().contains("NNNNNNNNNN...", Qt::CaseInsensitive))
                << what << ": " << error.message().left(200).toStdString();
        }
    }
}

// Control characters in a data file read from disk, as the start reads the store: a file is read a
// piece at a time, so each case stands near the start and again past the first pieces, and the
// file gives what the same bytes give in memory.
TEST(PacketFiles, ControlCharactersInAFileOnDiskReadAsInMemory)
{
    WorkingFolder folder;
    // 12000 rows of about 50 bytes make some 640 kB, which pushes the tested row well into the
    // file.
    QByteArray padding;
    for (int row = 0; row < 12000; ++row)
        padding += "<ROW KeyID=\"P" + QByteArray::number(row) + "\" Owner=\"Vlasnik kljuca broj " +
                   QByteArray::number(row) + "\"/>";
    // A raw NUL is refused, while the other control bytes and a reference to NUL are read as they
    // are. The texts with a NUL need the explicit length 3, since a plain C string would end after
    // A. Escapes are split before B because B is a hex digit.
    const struct
    {
        const char *what;
        QByteArray owner;   // the raw bytes of the Owner attribute
        const char *reason; // the refusal, or nothing when the value is read
        QString read;       // the value read otherwise
    } cases[] = {
        {"NUL", QByteArray("A\0B", 3), "a NUL byte", {}},
        {"SOH",
         "A\x01"
         "B",
         nullptr,
         QStringLiteral("A\x01"
                        "B")},
        {"unit separator",
         "A\x1F"
         "B",
         nullptr,
         QStringLiteral("A\x1F"
                        "B")},
        {"DEL",
         "A\x7F"
         "B",
         nullptr,
         QStringLiteral("A\x7F"
                        "B")},
        {"escape",
         "A\x1B"
         "B",
         nullptr,
         QStringLiteral("A\x1B"
                        "B")},
        {"a character reference of a control", "A&#1;B", nullptr,
         QStringLiteral("A\x01"
                        "B")},
        {"a reference of NUL", "A&#0;B", nullptr, QString::fromUtf16(u"A\0B", 3)},
    };
    for (const auto &c : cases) {
        for (const bool far : {false, true}) {
            const std::string what = std::string(c.what) + (far ? ", past the first pieces" : ", near the start");
            const QByteArray packet =
                registerPacket((far ? padding : QByteArray()) + "<ROW KeyID=\"X\" Owner=\"" + c.owner + "\"/>");
            const QString path = folder.file(QStringLiteral("KeysDatabase.xml"));
            QFile file(path);
            // The path is reused and a short packet follows each padded one, so old bytes must not
            // remain past its end.
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(file.write(packet), packet.size());
            // Closed before the load so that no written bytes are still waiting in the buffer.
            file.close();
            for (const bool fromDisk : {false, true}) {
                auto table = registerTable();
                try {
                    if (fromDisk)
                        loadPacketFile(*table, path);
                    else
                        loadPacket(*table, packet);
                    EXPECT_EQ(c.reason, nullptr) << what << (fromDisk ? ", from disk" : ", in memory");
                    // Row X is the last one with or without padding, and value reads the current
                    // row.
                    table->last();
                    EXPECT_EQ(table->value(u"Owner").toString(), c.read) << what;
                } catch (const CommandError &error) {
                    // Stops on a null reason: fromUtf8 would make it an empty text, which contains
                    // finds in any message, and the next check would pass.
                    ASSERT_NE(c.reason, nullptr) << what << ": " << error.what();
                    EXPECT_TRUE(error.message().contains(QString::fromUtf8(c.reason))) << what << ": " << error.what();
                    // Only the load by path knows the file, and its message has to name it.
                    if (fromDisk) {
                        EXPECT_TRUE(error.message().contains(path)) << what << ": " << error.what();
                    }
                }
            }
        }
    }
}

TEST(PacketFiles, ErrorsNameTheFileAndAFailedSaveKeepsTheOldFile)
{
    WorkingFolder folder;
    auto table = registerTable();
    try {
        loadPacketFile(*table, folder.file("missing.xml"));
        ADD_FAILURE() << "a missing file was read";
    } catch (const CommandError &error) {
        EXPECT_TRUE(error.message().contains(folder.file("missing.xml"))) << error.what();
    }
    // Saving does not create missing folders; it reports them as a CommandError.
    EXPECT_THROW(savePacketFile(*table, folder.file("no/such/folder/KeysDatabase.xml")), CommandError);

    appendRow(*table, {{"KeyID", "A"}});
    const QString path = folder.file("KeysDatabase.xml");
    savePacketFile(*table, path);
    const QByteArray saved = readFile(path);
    // The file holds exactly what packetBytes gives, with no line ends changed on the way to disk.
    EXPECT_EQ(saved, packetBytes(*table));
    // No temporary or backup file may stay beside the saved one.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"KeysDatabase.xml"});
}

// A packet larger than the pieces it is written in: the file holds the same bytes as the packet made
// in memory, the save's hash is the hash of the file's bytes, as the next load takes it, and the
// load gives back every row.
TEST(PacketFiles, ALargePacketIsSavedInPiecesAsItIsMadeWhole)
{
    WorkingFolder folder;
    auto table = storeTable();
    for (int key = 0; key < 20000; ++key)
        appendRow(*table, {{"DeviceConfigID", "Ulaz"},
                           {"DataType", "Keys"},
                           {"KeyID", QStringLiteral("F6-%1-01").arg(key, 12, 10, QLatin1Char('0'))},
                           {"Group", key % 100},
                           {"Owner", Owner}});
    const QString path = folder.file("Database.xml");
    const ContentHash hash = savePacketFile(*table, path);
    const QByteArray saved = readFile(path);
    EXPECT_GT(saved.size(), 1024 * 1024);
    EXPECT_EQ(saved, packetBytes(*table));
    EXPECT_EQ(hash, contentHashOf(saved));
    // Read back, its rows go in a batch at a time, each row's texts as they were.
    auto loaded = storeTable();
    loadPacketFile(*loaded, path);
    table->mergeChangeLog();
    EXPECT_EQ(packetBytes(*loaded), packetBytes(*table));
}

} // namespace
