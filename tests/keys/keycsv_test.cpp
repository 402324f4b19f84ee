#include "commanderror.h"
#include "configstore.h"
#include "keycsv.h"
#include "keylistcommands.h"
#include "keylistimport.h"
#include "keytestutil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>

using namespace pelu;
using namespace pelu::test;

namespace {

// The UTF-8 byte order mark, with which an exported list begins.
const QByteArray kMark("\xEF\xBB\xBF");

TEST(CsvText, RecordsFieldsQuotesAndLineNumbers)
{
    const struct
    {
        const char *text;
        QChar separator;
        std::vector<std::pair<int, QStringList>> records;
        bool unterminated;
    } cases[] = {
        {"a;b;c\r\nd;e;f\r\n", u';', {{1, {"a", "b", "c"}}, {2, {"d", "e", "f"}}}, false},
        {"a,b\nc,d", u',', {{1, {"a", "b"}}, {2, {"c", "d"}}}, false},
        {"a;b\rc;d\r", u';', {{1, {"a", "b"}}, {2, {"c", "d"}}}, false},
        {"a,b;c", u';', {{1, {"a,b", "c"}}}, false},
        {";;", u';', {{1, {"", "", ""}}}, false},
        {"\"x;y\";\"say \"\"hi\"\"\";\"\"", u';', {{1, {"x;y", "say \"hi\"", ""}}}, false},
        {"\"two\r\nlines\";b\nnext;c", u';', {{1, {"two\r\nlines", "b"}}, {3, {"next", "c"}}}, false},
        {"\"ab\"cd;e", u';', {{1, {"abcd", "e"}}}, false},
        {" a ;\t\" b \" ; c\t", u';', {{1, {"a", " b ", "c"}}}, false},
        {"a;\"open\nb;c\n", u';', {{1, {"a", "open\nb;c\n"}}}, true},
        {"", u';', {}, false},
    };
    for (const auto &c : cases) {
        const std::vector<CsvRecord> records = ParseCsv(QString::fromUtf8(c.text), c.separator);
        ASSERT_EQ(records.size(), c.records.size()) << c.text;
        for (size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(records[i].line, c.records[i].first) << c.text;
            EXPECT_EQ(records[i].fields, c.records[i].second) << c.text;
        }
        EXPECT_EQ(!records.empty() && records.back().unterminatedQuote, c.unterminated) << c.text;
    }
}

TEST(CsvText, MarkUtf8AndWindows1250)
{
    const QString name = QStringLiteral("Đorđe Žunić");
    EXPECT_EQ(DecodeCsvText(kMark + name.toUtf8()), name);
    EXPECT_EQ(DecodeCsvText(name.toUtf8()), name) << "UTF-8 without a mark";
    // D0 followed by an ordinary letter is not valid UTF-8, which is what sends these bytes to the
    // other encoding. The literal is split before the e because a hex escape would otherwise take
    // that letter as one more digit.
    EXPECT_EQ(DecodeCsvText(QByteArray("\xD0or\xF0"
                                       "e \x8Euni\xE6")),
              name)
        << "windows-1250 without a mark";
    // Plain ASCII has the same bytes in both encodings, so the choice makes no difference.
    EXPECT_EQ(DecodeCsvText("KeyID"), "KeyID");
}

TEST(CsvText, OwnersThatLookLikeFormulasAreWrittenAsTextAndReadBack)
{
    const struct
    {
        const char *owner;
        const char *written;
    } cases[] = {
        {"=cmd|' /C calc'!A0", "'=cmd|' /C calc'!A0"},
        {"+381 11", "'+381 11"},
        {"-Petar", "'-Petar"},
        {"@Ana", "'@Ana"},
        {"'=x", "''=x"},
        {"''=x", "'''=x"},
        {"O'Brien", "O'Brien"},
        {"'", "''"},
        {"'Ana", "''Ana"},
        {"''Ana", "'''Ana"},
        {"Ana-Marija", "Ana-Marija"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(CsvOwnerText(QString::fromUtf8(c.owner)), QString::fromUtf8(c.written));
        EXPECT_EQ(OwnerFromCsvText(QString::fromUtf8(c.written)), QString::fromUtf8(c.owner));
    }
}

ImportTarget target(int room = 512, QSet<QString> held = {})
{
    return {QStringLiteral("Ulaz"), std::move(held), room};
}

TEST(CsvKeyList, WrittenFileReadsBackWholeWithMarkHeaderAndCrLf)
{
    const std::vector<KeyRecord> keys{
        {.DeviceConfigID = "Ulaz", .KeyID = validKeyId(1), .Group = 0, .Owner = "=HYPERLINK(\"x\")"},
        {.DeviceConfigID = "Ulaz", .KeyID = validKeyId(2), .Group = 99, .Owner = "Petrović; Jovan"},
        {.DeviceConfigID = "Ulaz", .KeyID = validKeyId(3), .Group = 7, .Owner = "  Ana  "},
    };
    const QByteArray file = KeyListCsv(keys);
    EXPECT_TRUE(
        file.startsWith(kMark + "KeyID;Group;Owner\r\n" + validKeyId(1).toUtf8() + ";0;\"'=HYPERLINK(\"\"x\"\")\"\r\n"))
        << file.constData();
    const KeyListImportCheck check = CheckKeyList(file, target());
    EXPECT_TRUE(check.fileProblem.isEmpty());
    EXPECT_TRUE(check.refused.empty());
    ASSERT_EQ(check.accepted.size(), 3u);
    EXPECT_EQ(check.accepted[0], keys[0]);
    EXPECT_EQ(check.accepted[1], keys[1]);
    EXPECT_EQ(check.accepted[2], keys[2]) << "blanks inside quotes are the owner's";

    EXPECT_EQ(KeyListCsv({}), kMark + "KeyID;Group;Owner\r\n");
    EXPECT_TRUE(CheckKeyList(KeyListCsv({}), target()).accepted.empty());
}

TEST(CsvKeyList, EveryLineIsCheckedAndEachRefusalSaysWhy)
{
    const QString good = validKeyId(10);
    const QString held = validKeyId(11);
    const QString bad = good.left(17) + (good.endsWith(u'1') ? u'2' : u'1');
    const QString text = "KeyID,Group,Owner\n" +                             // 1, "," as separator
                         validKeyId(12).toLower().remove(u'-') + ",,Ana\n" + // 2 accepted, group 0
                         "F6-0000-01,1,Ana\n" +                              // 3
                         bad + ",1,Ana\n" +                                  // 4
                         "00-000000000000-00,1,Ana\n" +                      // 5
                         good + ",100,Ana\n" +                               // 6
                         good + ",x,Ana\n" +                                 // 7
                         good + ",1, \" \"\n" +                              // 8
                         good + ",1," + QString(31, u'a') + "\n" +           // 9
                         good + ",1,Ana \u0416\n" +                          // 10 Cyrillic
                         good + ",1,Ana\n" +                                 // 11 accepted
                         good + ",2,Bora\n" +                                // 12
                         held + ",1,Ana\n" +                                 // 13
                         good + ",1\n" +                                     // 14
                         ",,,,\n" +                                          // 15 skipped
                         "\n" +                                              // 16 skipped
                         validKeyId(13) + ",1,Zoran\n" +                     // 17 no room
                         validKeyId(15) + ",1,\n" +                          // 18 an empty owner
                         validKeyId(14) + ",1,\"open";                       // 19
    const KeyListImportCheck check = CheckKeyList(text.toUtf8(), target(2, {held}));
    ASSERT_EQ(check.accepted.size(), 2u);
    EXPECT_EQ(check.accepted[0], (KeyRecord{"Ulaz", validKeyId(12), 0, "Ana"}));
    EXPECT_EQ(check.accepted[1].KeyID, good);
    const std::vector<std::pair<int, QString>> expected{
        {3, "ID kljuca nije oblika CC-SSSSSSSSSSSS-FF"},
        {4, "kontrolni bajt (CRC) ID kljuca nije ispravan"},
        {5, "kontrolni bajt (CRC) ID kljuca nije ispravan"},
        {6, "grupa nije broj od 0 do 99"},
        {7, "grupa nije broj od 0 do 99"},
        {8, "nema imena vlasnika"},
        {9, "ime vlasnika je duze od 30 znakova"},
        {10, "ime vlasnika ima znak koji uredjaj ne moze da upamti"},
        {12, "isti ID kljuca je vec u redu 11"},
        {13, "kljuc je vec u konfiguraciji"},
        {14, "broj polja nije 3 (KeyID, Group, Owner)"},
        {17, "nema mesta u konfiguraciji (lista je puna)"},
        {18, "nema imena vlasnika"},
        {19, "navodnik nije zatvoren do kraja datoteke"},
    };
    std::vector<std::pair<int, QString>> refused;
    for (const RefusedCsvLine &line : check.refused)
        refused.emplace_back(line.line, line.reason);
    EXPECT_EQ(refused, expected);
}

// The twenty keys of the spreadsheet fixtures in tests/data/csv: the tool's export of them was opened
// and saved again by LibreOffice Calc and by gnumeric, in the ways tests/data/csv/README.md lists.
std::vector<KeyRecord> spreadsheetKeys()
{
    const char *const owners[] = {
        "Ana Petrovic",
        "'Ana",
        "''Ana",
        "=1+2",
        "=HYPERLINK(\"x\")",
        "+381 11 123",
        "-Petar",
        "@Ana",
        "'=x",
        "  Ana  ",
        " Bora",
        "Petrovic; Jovan",
        "Jovic, Mara",
        "O'Brien",
        "Đorđe Žunić",
        "say \"hi\"",
        "007",
        "1/2",
        "3e5",
        "Ana-Marija",
    };
    std::vector<KeyRecord> keys;
    for (int i = 0; i < 20; ++i)
        keys.push_back({.DeviceConfigID = "Ulaz",
                        .KeyID = validKeyId(quint64(1000 + i)),
                        .Group = i * 5,
                        .Owner = QString::fromUtf8(owners[i])});
    return keys;
}

TEST(CsvKeyList, KeyListsSavedBySpreadsheetsComeBackWhole)
{
    // What each program itself changed: numbers and dates it read in an owner's place, blanks it did
    // not quote, and the apostrophe gnumeric takes as a text mark where the owner had two.
    const std::map<int, const char *> libreOfficeNumbers{{16, "7"}, {17, "01/02/27"}, {18, "3.00E+05"}};
    const std::map<int, const char *> gnumericNumbers{
        {2, "'Ana"}, {8, "=x"}, {16, "7"}, {17, "2027/01/02"}, {18, "300000"}};
    const struct
    {
        const char *file;
        std::map<int, const char *> changed;
    } cases[] = {
        {"lo-semicolon.csv", libreOfficeNumbers},
        {"lo-comma.csv", libreOfficeNumbers},
        {"lo-windows1250.csv", libreOfficeNumbers},
        {"lo-unquoted.csv", {{9, "Ana"}, {10, "Bora"}, {16, "7"}, {17, "01/02/27"}, {18, "3.00E+05"}}},
        {"lo-owner-as-text.csv", {}},
        {"lo-trailing-columns.csv", libreOfficeNumbers},
        {"gnumeric-semicolon.csv", gnumericNumbers},
        {"gnumeric-comma.csv", gnumericNumbers},
        {"gnumeric-comma-quoted.csv", gnumericNumbers},
        {"gnumeric-windows1250.csv", gnumericNumbers},
        {"gnumeric-unix-lines.csv", gnumericNumbers},
        {"gnumeric-trailing-columns.csv", {{16, "7"}, {17, "2027/01/02"}, {18, "300000"}}},
    };
    const std::vector<KeyRecord> keys = spreadsheetKeys();
    EXPECT_EQ(CheckKeyList(KeyListCsv(keys), target()).accepted, keys) << "the export they were made from";
    for (const auto &c : cases) {
        const QByteArray file = ReadKeyListFile(QStringLiteral(PELU_TEST_DATA "/csv/") + QString::fromUtf8(c.file));
        const KeyListImportCheck check = CheckKeyList(file, target());
        EXPECT_TRUE(check.fileProblem.isEmpty()) << c.file;
        EXPECT_TRUE(check.refused.empty())
            << c.file << ": " << (check.refused.empty() ? "" : check.refused[0].reason.toStdString());
        ASSERT_EQ(check.accepted.size(), keys.size()) << c.file;
        for (size_t i = 0; i < keys.size(); ++i) {
            KeyRecord expected = keys[i];
            if (const auto changed = c.changed.find(int(i)); changed != c.changed.end())
                expected.Owner = QString::fromUtf8(changed->second);
            EXPECT_EQ(check.accepted[i], expected)
                << c.file << " line " << i + 2 << ": " << check.accepted[i].Owner.value_or(QString()).toStdString();
        }
    }
}

TEST(CsvKeyList, FilesThatAreNoKeyListAreRefusedWhole)
{
    // The last case has a correct header, so it is the bytes behind it that condemn the file. Its
    // length is given because a zero byte inside would otherwise cut it short.
    const struct
    {
        QByteArray bytes;
        const char *problem;
    } cases[] = {
        {"", "Prvi red datoteke mora biti zaglavlje KeyID;Group;Owner."},
        {"ID;Grupa;Vlasnik\r\n", "Prvi red datoteke mora biti zaglavlje KeyID;Group;Owner."},
        {QByteArray("KeyID;Group;Owner\r\n\x01\x00\xFF", 23), "Datoteka nije tekst (CSV): ima binarne bajtove."},
    };
    for (const auto &c : cases) {
        const KeyListImportCheck check = CheckKeyList(c.bytes, target());
        EXPECT_EQ(check.fileProblem, c.problem);
        // A problem with the whole file leaves both lists empty, so a caller never gets half a
        // result next to it.
        EXPECT_TRUE(check.accepted.empty() && check.refused.empty());
    }
}

TEST(CsvKeyList, AHundredThousandLinesAndALineOfTenMegabytes)
{
    QByteArray file = "KeyID;Group;Owner\n";
    for (int serial = 1; serial <= 100000; ++serial)
        file += validKeyId(quint64(serial)).toLatin1() + ";1;Stanar\n";
    const KeyListImportCheck check = CheckKeyList(file, target());
    EXPECT_EQ(check.accepted.size(), 512u);
    ASSERT_EQ(check.refused.size(), size_t(100000 - 512));
    EXPECT_EQ(check.refused.back().line, 100001);

    const QByteArray longLine = "KeyID;Group;Owner\n" + validKeyId(1).toLatin1() + ";1;" + QByteArray(10 << 20, 'x');
    const KeyListImportCheck wide = CheckKeyList(longLine, target());
    ASSERT_EQ(wide.refused.size(), 1u);
    EXPECT_EQ(wide.refused[0].reason, "ime vlasnika je duze od 30 znakova");
    EXPECT_LE(wide.refused[0].text.size(), 83) << "the report shows the beginning of the line";
}

TEST(CsvKeyList, OnlyARegularFileOfAKeyListsSizeIsRead)
{
    QTemporaryDir folder;
    const QDir dir(folder.path());
    // Opening a pipe for reading waits until someone opens it for writing, so the kind of file has
    // to be checked before opening; otherwise this test would hang.
    ASSERT_EQ(mkfifo(dir.filePath("pipe.csv").toLocal8Bit().constData(), 0600), 0);
    QFile big(dir.filePath("big.csv"));
    // resize() sets the length without writing 100 MB of data. The limit is 16 MB, so the size
    // alone has to lead to the refusal.
    ASSERT_TRUE(big.open(QIODevice::WriteOnly) && big.resize(100 << 20));
    big.close();
    const struct
    {
        const char *name;
        const char *message;
    } cases[] = {
        {"missing.csv", "Datoteka ne postoji: "},
        {"", "Nije obicna datoteka: "},
        {"pipe.csv", "Nije obicna datoteka: "},
        {"big.csv", "Datoteka je prevelika za listu kljuceva (najvise 16 MB): "},
    };
    for (const auto &c : cases) {
        const QString path = dir.filePath(QString::fromUtf8(c.name));
        // Coming back without an exception is a failure too. The message ends with the path; the
        // empty name stands for the folder itself, which exists but is no regular file.
        try {
            (void)ReadKeyListFile(path);
            ADD_FAILURE() << c.name;
        } catch (const CommandError &error) {
            EXPECT_EQ(error.message(), QString::fromUtf8(c.message) + path);
        }
    }
}

TEST(CsvKeyList, AcceptedLinesGoInAsOneChangeThatOneUndoTakesBack)
{
    ConfigStore store;
    store.settingsRows().append(ConfigurationRecord{.DeviceConfigID = "Ulaz", .MaxKeys = 4});
    store.keyRows().append(KeyRecord{.DeviceConfigID = "Ulaz", .KeyID = validKeyId(1), .Group = 1, .Owner = "Ana"});
    // The filter limits the key rows to Ulaz, so the record counts below are those of this
    // configuration.
    store.cdsConfigKeys().setFilter(ConfigStore::configurationFilter("Ulaz"));
    store.cdsConfigKeys().setFiltered(true);
    KeyClipboard clipboard;
    KeyUndoList undoList;

    const ImportTarget current = CurrentImportTarget(store);
    // Four keys are allowed and one is stored, which leaves room for three.
    EXPECT_EQ(current.room, 3);
    EXPECT_EQ(current.heldKeyIds, QSet<QString>{validKeyId(1)});
    const QByteArray file =
        "KeyID;Group;Owner\n" + validKeyId(2).toLatin1() + ";2;Bora\n" + validKeyId(3).toLatin1() + ";3;Ceca\n";
    ImportKeyList(store, undoList, CheckKeyList(file, current).accepted, "/tmp/stanari 2026.csv");
    EXPECT_EQ(store.cdsConfigKeys().recordCount(), 3);
    // The caption carries only the file's name, without its folder.
    EXPECT_EQ(undoList.newestCaption(), "Otkazi (Undo) -> Uvezi CSV (Import) -> Datoteka: 'stanari 2026.csv'");
    EXPECT_EQ(CheckKeyList(CurrentKeyListCsv(store), CurrentImportTarget(store)).refused.size(), 3u)
        << "its own export is refused as keys it holds";

    KeyListCommands(store, clipboard, undoList).undo();
    // One undo takes the count from 3 back to 1, and the undo list is then empty because both keys
    // went in as one entry.
    EXPECT_EQ(store.cdsConfigKeys().recordCount(), 1);
    EXPECT_TRUE(undoList.isEmpty());
}

} // namespace
