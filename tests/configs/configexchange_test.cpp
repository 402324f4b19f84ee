/*
 * Exports configurations to .puc files and imports them again through the main form, with scripted
 * answers in place of the dialogs. Answers have to be queued before a command is triggered; the
 * questions, messages and beeps it caused are taken out afterwards and compared. Both directions
 * use one scratch table of the store, and the tests check that it is closed and empty after
 * success, refusal and failure alike. Input files are exports, packets built row by row, damaged
 * copies of a good packet, or stored test data.
 */
#include "atomicfile.h"
#include "configexchange.h"
#include "configexport.h"
#include "datapacket.h"
#include "mainformfixture.h"
#include "qstringprinter.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace pelu::test {
namespace {

const QString kFilter = QStringLiteral("Pelu Config files (*.puc)|*.puc|All files (*.*)|*.*");
const QString kLoadFailed = QStringLiteral("\rNemoguce je ucitati konfiguraciju!");

QString question(int count)
{
    return QStringLiteral("Procitan je konfiguracioni fajl u kojem\rse nalazi ukupno %1 konfiguracija!\r\r"
                          "Zelite li da nastavite sa ucitavanjem")
        .arg(count);
}

QString existsWarning(const QString &name)
{
    return QStringLiteral("U listi konfiguracija vec postoji konfiguracija sa imenom:\r\r\"") + name +
           QStringLiteral("\"\r\rUcitavanje konfiguracije je obustavljeno!");
}

// A file that cannot be opened gives the same empty result as an empty file, so a comparison with
// expected content fails in both cases.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed ASSERT leaves just this helper and the calling test goes on. The file is closed on
// return, so its bytes can be read right afterwards.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// One store row of a configuration file: a settings row when keyId is empty, otherwise a key row.
struct FileRow
{
    QString name;
    QString keyId = {};
    int group = 0;
    QString owner = {};
};

// A configuration file with these rows in this order; settings rows get fixed settings.
void writeConfigFile(const QString &path, const QList<FileRow> &rows)
{
    // Takes the field list from the store itself, so that the file has the layout the import
    // expects.
    Table table(QStringLiteral("cdsConfigs"), ConfigStore::storeRowFields());
    table.createDataSet();
    for (const FileRow &row : rows) {
        table.append();
        table.setValue(u"DeviceConfigID", row.name);
        if (row.keyId.isEmpty()) {
            table.setValue(u"DataType", QStringLiteral("Settings"));
            // The memo carries the configuration's name, which lets a test see whose settings row
            // was imported.
            table.setValue(u"Memo", QStringLiteral("opis ") + row.name);
            table.setValue(u"DeviceModel", QStringLiteral("PELU-20USB"));
            table.setValue(u"MaxKeys", 512);
            table.setValue(u"Mode", 2);
            table.setValue(u"OnTime", 50);
            table.setValue(u"MinOffTime", 20);
        } else {
            table.setValue(u"DataType", QStringLiteral("Keys"));
            table.setValue(u"KeyID", row.keyId);
            table.setValue(u"Group", row.group);
            table.setValue(u"Owner", row.owner);
        }
        table.post();
    }
    savePacketFile(table, path);
}

class ConfigExchange : public MainFormTest
{
protected:
    // The form has to be started first, because the rows are put into the store that it owns.
    void startWith(const QList<ConfigRow> &configs, const QList<KeyRow> &keyRows = {})
    {
        startMainForm();
        fillStore(configs, keyRows);
    }
    QString currentName() { return settings().value(u"DeviceConfigID").toString(); }
    // Runs the import of the file, answering the question with yes.
    void importFile(const QString &path, bool answer = true)
    {
        // Both answers are queued before the trigger, since the command asks for them while
        // trigger() is still running.
        m_dialogs->answerFileName(path);
        m_dialogs->answerConfirm(answer);
        form().action("actFileImport")->trigger();
    }
    void expectScratchTableClosed()
    {
        // The table is shared by import and export, so rows left in it, or the table left open,
        // would reach the next command.
        EXPECT_FALSE(form().store().cdsConfigs().isActive());
        EXPECT_EQ(form().store().cdsConfigs().recordCount(), 0);
    }
    QString exchangeFolder() const { return m_folder->file("Konfiguracije"); }
};

TEST_F(ConfigExchange, ExportWritesTheSettingsRowThenTheKeysInListOrder)
{
    startWith({{"Ulaz", 1, 50, 20, "Prvi red\r\nDrugi \"red\""}, {"Izlaz"}},
              {{"Ulaz", "F6-000012345678-01", 2, "Ana"},
               {"Izlaz", "00-000000000000-00", 1, "Niko"},
               {"Ulaz", "A1-000000000001-01", 1, QString::fromUtf8("Šćepan")}});
    // Configurations are sorted by name, so the last one is Ulaz even though it was added first.
    settings().last();
    // Moves the key list away from its first row; otherwise the check at the end that it is back
    // there would prove nothing.
    keys().last();
    ASSERT_EQ(currentName(), "Ulaz");
    // The folder must not exist yet, so that its presence later shows that the export made it.
    ASSERT_FALSE(QFileInfo::exists(exchangeFolder()));
    const QString path = exchangeFolder() + "/Ulaz.puc";
    m_dialogs->answerFileName(path);
    // The date is passed in, which fixes the suggested file name. The chosen path differs from the
    // suggestion, and the chosen one is returned.
    EXPECT_EQ(AskAndExportCurrentConfiguration(form().store(), QDate(2024, 1, 31)), path);

    const QList<FileDialogRequest> requests = m_dialogs->takeFileRequests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].title, "Snimi konfiguraciju na disk:");
    EXPECT_EQ(requests[0].folder, exchangeFolder());
    EXPECT_EQ(requests[0].fileName, "Konfiguracija_Ulaz_31-01-2024.puc");
    EXPECT_EQ(requests[0].filter, kFilter);
    EXPECT_TRUE(QFileInfo(exchangeFolder()).isDir()) << "the exchange folder is created";
    // One beep marks a finished export.
    EXPECT_EQ(m_dialogs->takeBeeps(), 1);
    // Saved without merging: every row is a pending insert, in the change log too.
    const QByteArray expected =
        "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
        "<FIELD attrname=\"DeviceConfigID\" fieldtype=\"string\" WIDTH=\"32\"/>"
        "<FIELD attrname=\"DataType\" fieldtype=\"string\" WIDTH=\"16\"/>"
        "<FIELD attrname=\"KeyID\" fieldtype=\"string\" WIDTH=\"18\"/>"
        "<FIELD attrname=\"Group\" fieldtype=\"ui2\"/>"
        "<FIELD attrname=\"Owner\" fieldtype=\"string\" WIDTH=\"30\"/>"
        "<FIELD attrname=\"Memo\" fieldtype=\"bin.hex\" SUBTYPE=\"Text\" WIDTH=\"128\"/>"
        "<FIELD attrname=\"DeviceModel\" fieldtype=\"string\" WIDTH=\"16\"/>"
        "<FIELD attrname=\"MaxKeys\" fieldtype=\"ui2\"/>"
        "<FIELD attrname=\"Mode\" fieldtype=\"ui2\"/>"
        "<FIELD attrname=\"OnTime\" fieldtype=\"i4\"/>"
        "<FIELD attrname=\"MinOffTime\" fieldtype=\"i4\"/>"
        "</FIELDS><PARAMS CHANGE_LOG=\"1 0 4 2 0 4 3 0 4\"/></METADATA><ROWDATA>"
        "<ROW RowState=\"4\" DeviceConfigID=\"Ulaz\" DataType=\"Settings\" "
        "Memo=\"Prvi red&#013;&#010;Drugi &quot;red&quot;\" DeviceModel=\"PELU-20USB\" MaxKeys=\"512\" Mode=\"1\" "
        "OnTime=\"50\" MinOffTime=\"20\"/>"
        "<ROW RowState=\"4\" DeviceConfigID=\"Ulaz\" DataType=\"Keys\" KeyID=\"A1-000000000001-01\" Group=\"1\" "
        "Owner=\"\x8A\xE6"
        "epan\"/>"
        "<ROW RowState=\"4\" DeviceConfigID=\"Ulaz\" DataType=\"Keys\" KeyID=\"F6-000012345678-01\" Group=\"2\" "
        "Owner=\"Ana\"/>"
        "</ROWDATA></DATAPACKET>\r\n";
    // CHANGE_LOG has a group of three numbers for each of the three rows: 1 0 4, 2 0 4 and 3 0 4.
    // The keys come in the order of their IDs, A1 before F6, and Izlaz's key is left out. The
    // bytes 8A and E6 are "Š" and "ć" in Windows-1250. The literal is split after E6 because the
    // "e" of "epan" would otherwise be read as another hex digit of the escape.
    EXPECT_EQ(fileBytes(path), expected);
    expectScratchTableClosed();
    EXPECT_EQ(keys().recNo(), 0) << "the key list is back at its first row";
    // Ulaz has two keys; the third row belongs to Izlaz.
    EXPECT_EQ(child<QLineEdit>("ledtUkupnoVlasnika")->text(), "2");
}

TEST(DefaultExportFileName, TheDateAsDayMonthYearAndNoCharacterThatAFileSystemRefuses)
{
    const QDate date(2024, 1, 31);
    // Each refused character is replaced by one underscore, control characters included, so CR LF
    // becomes two. Blanks, full stops and letters such as "Č" stay. An empty name leaves two
    // underscores next to each other.
    const struct
    {
        QString name;
        QString fileName;
    } cases[] = {
        {"Ulaz", "Konfiguracija_Ulaz_31-01-2024.puc"},
        {"Ulaz/Izlaz: 2", "Konfiguracija_Ulaz_Izlaz_ 2_31-01-2024.puc"},
        {"a\\b*c?d\"e<f>g|h", "Konfiguracija_a_b_c_d_e_f_g_h_31-01-2024.puc"},
        {QString::fromUtf8("Čačak\tšuma\r\n.x"), QString::fromUtf8("Konfiguracija_Čačak_šuma__.x_31-01-2024.puc")},
        {"", "Konfiguracija__31-01-2024.puc"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DefaultExportFileName(c.name, date), c.fileName) << c.name.toStdString();
    // Day and month have two digits, so the 5th is written as 05.
    EXPECT_EQ(DefaultExportFileName("X", QDate(2025, 12, 5)), "Konfiguracija_X_05-12-2025.puc");
}

TEST_F(ConfigExchange, ExportCancelledOrWithoutConfigurationWritesNothing)
{
    startWith({});
    form().action("actFileExport")->setEnabled(true); // the command beeps even when reached
    form().action("actFileExport")->trigger();
    EXPECT_EQ(m_dialogs->takeBeeps(), 1);
    EXPECT_TRUE(m_dialogs->takeFileRequests().isEmpty());

    fillStore({{"Ulaz"}}, {{"Ulaz", "F6-000012345678-01", 2, "Ana"}});
    // An empty file name stands for a cancelled dialog.
    m_dialogs->answerFileName(QString());
    form().action("actFileExport")->trigger();
    EXPECT_EQ(m_dialogs->takeFileRequests().size(), 1);
    EXPECT_EQ(m_dialogs->takeBeeps(), 0);
    EXPECT_TRUE(QDir(exchangeFolder()).isEmpty());
    EXPECT_EQ(configNames(), QStringList{"Ulaz"});
    EXPECT_EQ(allKeys(), QStringList{"Ulaz/F6-000012345678-01/2/Ana"});
    // The export walks through the keys without leaving a pending change on them.
    EXPECT_EQ(keys().changeCount(), 0);
    expectScratchTableClosed();
}

TEST_F(ConfigExchange, ExportFailuresLeaveNoFileAndTheScratchTableClosed)
{
    startWith({{"Ulaz"}}, {{"Ulaz", "F6-000012345678-01", 2, "Ana"}});
    // A file where the exchange folder should be.
    writeFile(exchangeFolder(), "x");
    // No file name is queued, because the command fails before it gets to the dialog.
    form().action("actFileExport")->trigger();
    m_dialogs->expectMessages({{Dialogs::Kind::Error, "Neuspelo pravljenje direktorijuma: " +
                                                          QDir::toNativeSeparators(exchangeFolder()) + "."}});
    expectScratchTableClosed();

    // With the blocking file gone the folder can be made, so the second failure comes from the
    // write itself: the folder "nema" in the chosen path does not exist.
    QFile::remove(exchangeFolder());
    const QString unwritable = m_folder->file("nema/Ulaz.puc");
    m_dialogs->answerFileName(unwritable);
    form().action("actFileExport")->trigger();
    const QList<ScriptedDialogs::Message> messages = m_dialogs->takeMessages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].kind, Dialogs::Kind::Error);
    // Just the path is looked for; the rest of the text is not fixed here.
    EXPECT_TRUE(messages[0].text.contains(unwritable)) << messages[0].text.toStdString();
    EXPECT_EQ(m_dialogs->takeBeeps(), 0);
    EXPECT_FALSE(QFileInfo::exists(unwritable));
    expectScratchTableClosed();
}

TEST_F(ConfigExchange, AnExportKilledDuringItsWriteLeavesItsTemporaryOnlyUntilTheNextStart)
{
    startWith({{"Ulaz"}}, {{"Ulaz", "F6-000012345678-01", 2, "Ana"}});
    const QString path = exchangeFolder() + "/Ulaz.puc";
    // The export runs in a child process because the kill has to be a real one, and the parent
    // must survive to look at what is left.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Queued in the child's copy of the dialogs, so the parent has no answer left over.
        m_dialogs->answerFileName(path);
        // SIGKILL cannot be caught, so no destructor gets to remove the temporary file. If the
        // hook were never reached, the child would leave through _exit(0) and the signal check in
        // the parent would fail.
        setWriteStepHook([](WriteStep step) {
            if (step == WriteStep::Write)
                ::raise(SIGKILL);
            return 0;
        });
        static_cast<void>(AskAndExportCurrentConfiguration(form().store(), QDate(2024, 1, 31)));
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    const QStringList left = QDir(exchangeFolder()).entryList(QDir::Files);
    // The single file is the temporary; nothing stands under the final name Ulaz.puc.
    ASSERT_EQ(left.size(), 1);
    EXPECT_TRUE(left.first().startsWith("Ulaz.puc.saving-")) << left.first().toStdString();
    // Has the pattern of a temporary, but no write of this program put it on the list. It has to
    // survive, which shows that the cleanup goes by the list and not by the pattern.
    writeFile(exchangeFolder() + "/Izlaz.puc.saving-Tudji1", "not this program's");

    // A second start of the form on the same folder is what runs the cleanup.
    startMainForm();
    EXPECT_EQ(QDir(exchangeFolder()).entryList(QDir::Files), QStringList{"Izlaz.puc.saving-Tudji1"});
}

TEST_F(ConfigExchange, AnExportedFileImportsIntoAnotherStoreOnceOnly)
{
    startWith({{"Prazna", 0, 3, 10}, {"Ulaz", 2, 655, 864000, "opis\r\nu dva reda"}},
              {{"Ulaz", "F6-000012345678-01", 2, "Ana"}, {"Ulaz", "A1-000000000001-01", 1, "Bora"}});
    // Sorted by name, Ulaz is last and Prazna first, so these moves choose which configuration is
    // exported.
    settings().last();
    const QTemporaryDir carried; // the files go from one store to another
    const QString exported = carried.filePath("Ulaz.puc");
    const QString empty = carried.filePath("Prazna.puc");
    m_dialogs->answerFileName(exported);
    form().action("actFileExport")->trigger();
    settings().first();
    m_dialogs->answerFileName(empty);
    form().action("actFileExport")->trigger();
    EXPECT_EQ(m_dialogs->takeBeeps(), 2);
    m_dialogs->takeFileRequests();

    // Another installation: a fresh working folder with a store of its own.
    m_form.reset();
    // The old folder is let go before the new one is built; an assignment alone would build the
    // new one first. The form went before it, because its store lies in that folder.
    m_folder.reset();
    m_folder = std::make_unique<WorkingFolder>();
    startWith({{"Izlaz"}}, {{"Izlaz", "00-000000000000-00", 1, "Niko"}});
    importFile(exported);
    // The question counts configurations, not rows: the file has one settings row and two key
    // rows.
    EXPECT_EQ(m_dialogs->takeQuestions(), QStringList{question(1)});
    const QList<FileDialogRequest> requests = m_dialogs->takeFileRequests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].title, "Ucitaj konfiguraciju sa diska:");
    EXPECT_EQ(requests[0].folder, exchangeFolder());
    EXPECT_EQ(requests[0].fileName, "");
    EXPECT_EQ(requests[0].filter, kFilter);
    EXPECT_TRUE(QFileInfo(exchangeFolder()).isDir());
    EXPECT_EQ(m_dialogs->takeBeeps(), 1);
    EXPECT_EQ(configNames(), (QStringList{"Izlaz", "Ulaz"}));
    EXPECT_EQ(currentName(), "Ulaz");
    // The whole record is compared, so a field lost on the way through the file shows up, as do
    // the line break in the memo and the large times.
    EXPECT_EQ(form().store().settingsRows().current(), (ConfigurationRecord{.DeviceConfigID = "Ulaz",
                                                                            .Memo = "opis\r\nu dva reda",
                                                                            .DeviceModel = "PELU-20USB",
                                                                            .MaxKeys = 512,
                                                                            .Mode = 2,
                                                                            .OnTime = 655,
                                                                            .MinOffTime = 864000}));
    // The key list is sorted by key ID: Bora's A1 comes before Ana's F6 although Ana's was added
    // first.
    EXPECT_EQ(keyListColumn(2), (QStringList{"Bora", "Ana"}));
    EXPECT_EQ(child<QLineEdit>("ledtUkupnoVlasnika")->text(), "2");
    EXPECT_TRUE(form().action("actFileExport")->isEnabled());
    expectScratchTableClosed();

    // The same file again: refused, and the existing configuration is shown.
    settings().first();
    importFile(exported);
    EXPECT_EQ(m_dialogs->takeQuestions(), QStringList{question(1)});
    m_dialogs->takeFileRequests();
    m_dialogs->expectMessages({{Dialogs::Kind::Warning, existsWarning("Ulaz")}});
    // One beep for the refused name and one for the end of the import.
    EXPECT_EQ(m_dialogs->takeBeeps(), 2);
    EXPECT_EQ(configNames(), (QStringList{"Izlaz", "Ulaz"}));
    EXPECT_EQ(currentName(), "Ulaz");
    // Niko's, Ana's and Bora's keys: the second import added none of them twice.
    EXPECT_EQ(allKeys().size(), 3);

    // A configuration without keys travels as its settings row alone.
    importFile(empty);
    m_dialogs->takeQuestions();
    m_dialogs->takeFileRequests();
    m_dialogs->takeBeeps();
    EXPECT_EQ(currentName(), "Prazna");
    EXPECT_EQ(child<QLineEdit>("ledtUkupnoVlasnika")->text(), "0");
    EXPECT_EQ(allKeys().size(), 3);

    // The imported rows are saved with the store at close.
    ASSERT_TRUE(form().close());
    const QByteArray store = fileBytes(m_folder->file("data/Database.xml"));
    EXPECT_TRUE(store.contains("DeviceConfigID=\"Ulaz\" DataType=\"Keys\" KeyID=\"F6-000012345678-01\""));
    // An export marks its rows as pending inserts with RowState, while the saved store has its
    // changes merged and carries no such mark.
    EXPECT_FALSE(store.contains("RowState"));
}

TEST_F(ConfigExchange, NamesAlreadyInTheStoreAreSkippedWhateverTheirLetterCase)
{
    startWith({{"Ulaz"}, {"B"}}, {{"B", "BB-000000000001-01", 1, "Stari"}});
    const QString file = m_folder->file("ab.puc");
    // ULAZ differs from a stored name just in its letter case, B is a stored name, and A is new.
    // The last row belongs to "a", which has no settings row of its own.
    writeConfigFile(file, {{"ULAZ"},
                           {"A"},
                           {"B"},
                           {"ULAZ", "11-000000000001-01", 1, "U"},
                           {"A", "AA-000000000001-01", 3, "Ana"},
                           {"B", "BB-000000000002-01", 2, "Novi"},
                           {"A", "AA-000000000002-01", 2, "Bora"},
                           {"a", "AA-000000000003-01", 1, "malo a"}});
    importFile(file);
    EXPECT_EQ(m_dialogs->takeQuestions(), QStringList{question(3)});
    m_dialogs->takeFileRequests();
    // The warnings follow the order of the file and show the names as the file spells them.
    m_dialogs->expectMessages(
        {{Dialogs::Kind::Warning, existsWarning("ULAZ")}, {Dialogs::Kind::Warning, existsWarning("B")}});
    // Two refused names and the end of the import.
    EXPECT_EQ(m_dialogs->takeBeeps(), 3);
    EXPECT_EQ(configNames(), (QStringList{"A", "B", "Ulaz"}));
    EXPECT_EQ(currentName(), "B") << "the last refused name was made current";
    // The refused B keeps the key it had; "Novi" from the file is not mixed into it.
    EXPECT_EQ(keyListColumn(2), QStringList{"Stari"});
    // Key rows are taken by their exact name, in file order.
    EXPECT_EQ(allKeys(), (QStringList{"A/AA-000000000001-01/3/Ana", "A/AA-000000000002-01/2/Bora",
                                      "B/BB-000000000001-01/1/Stari"}));
    // A sorts first; its memo shows that the settings came from its own row of the file.
    settings().first();
    EXPECT_EQ(settings().value(u"Memo").toString(), "opis A");
    EXPECT_EQ(settings().value(u"Mode").toInt(), 2);
    expectScratchTableClosed();
}

TEST_F(ConfigExchange, TwoSettingsRowsOfOneNameImportTheFirstWithTheKeysOfBoth)
{
    startWith({});
    const QString file = m_folder->file("twice.puc");
    // The first settings row brings in the key rows named "Ulaz" from the whole file, including
    // the one after the second settings row. By the time the second row is reached the name is in
    // the store, so that row is refused, and "ulaz" is refused as the same name in other letters.
    writeConfigFile(file, {{"Ulaz"},
                           {"Ulaz", "11-000000000001-01", 1, "Prvi"},
                           {"Ulaz"},
                           {"Ulaz", "22-000000000002-01", 2, "Drugi"},
                           {"ulaz"}});
    importFile(file);
    // Repeated settings rows are counted too, so the question says 3 although one configuration
    // goes in.
    EXPECT_EQ(m_dialogs->takeQuestions(), QStringList{question(3)});
    m_dialogs->takeFileRequests();
    m_dialogs->expectMessages(
        {{Dialogs::Kind::Warning, existsWarning("Ulaz")}, {Dialogs::Kind::Warning, existsWarning("ulaz")}});
    EXPECT_EQ(m_dialogs->takeBeeps(), 3);
    EXPECT_EQ(configNames(), QStringList{"Ulaz"});
    EXPECT_EQ(keyListColumn(2), (QStringList{"Prvi", "Drugi"}));
    // The keys were in the store when the warnings showed it.
    EXPECT_EQ(keys().changeCount(), 2);
    expectScratchTableClosed();
}

TEST_F(ConfigExchange, AFileWithoutSettingsRowsOrAnsweredNoImportsNothing)
{
    startWith({{"Ulaz"}});
    const QString file = m_folder->file("keys.puc");
    writeConfigFile(file, {{"Izlaz", "11-000000000001-01", 1, "Ana"}});
    importFile(file);
    // The question is asked even for a count of 0, and after a yes the import ends with its usual
    // beep.
    EXPECT_EQ(m_dialogs->takeQuestions(), QStringList{question(0)});
    m_dialogs->takeFileRequests();
    EXPECT_EQ(m_dialogs->takeBeeps(), 1);
    EXPECT_EQ(configNames(), QStringList{"Ulaz"});
    EXPECT_TRUE(allKeys().isEmpty()) << "key rows without a settings row are never read";
    expectScratchTableClosed();

    // The same path now gets a settings row too, so the answer no is what keeps the configuration
    // out.
    writeConfigFile(file, {{"Izlaz"}, {"Izlaz", "11-000000000001-01", 1, "Ana"}});
    importFile(file, false);
    EXPECT_EQ(m_dialogs->takeQuestions(), QStringList{question(1)});
    m_dialogs->takeFileRequests();
    // Declining ends the command without the closing beep.
    EXPECT_EQ(m_dialogs->takeBeeps(), 0);
    EXPECT_EQ(configNames(), QStringList{"Ulaz"});
    expectScratchTableClosed();

    // importFile() is not used here: a cancelled dialog leads to no question, and the queued yes
    // would be left over.
    m_dialogs->answerFileName(QString());
    form().action("actFileImport")->trigger();
    m_dialogs->takeFileRequests();
    EXPECT_EQ(m_dialogs->takeBeeps(), 0);
    expectScratchTableClosed();
}

TEST_F(ConfigExchange, AFileThatIsNoPacketOfStoreRowsImportsNothing)
{
    startWith({{"Ulaz"}}, {{"Ulaz", "F6-000012345678-01", 2, "Ana"}});
    const QString good = m_folder->file("good.puc");
    writeConfigFile(good, {{"Novi"}, {"Novi", "11-000000000001-01", 1, "Ana"}});
    // The damaged cases below are made from these bytes with a single change each, so a refusal
    // can be traced to that change.
    const QByteArray goodBytes = fileBytes(good);
    // One character more than the 30 that the Owner field holds.
    const QString tooLong = QString(31, QLatin1Char('x'));
    // The closing tags with the line end take 25 bytes, so cutting 40 also damages the last row. A
    // word ends at 65535, which 70000 exceeds. The entity &xxe; is declared nowhere in the packet.
    const struct
    {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"a text file", "Ovo nije konfiguracija.\r\n"},
        {"an empty file", ""},
        {"a truncated packet", goodBytes.left(goodBytes.size() - 40)},
        {"another layout", fileBytes(testDataFile("store/other-layout.puc"))},
        {"an owner longer than its field",
         QByteArray(goodBytes).replace("Owner=\"Ana\"", "Owner=\"" + tooLong.toLatin1() + "\"")},
        {"a group outside a word", QByteArray(goodBytes).replace("Group=\"1\"", "Group=\"70000\"")},
        {"a value that is no number", QByteArray(goodBytes).replace("MaxKeys=\"512\"", "MaxKeys=\"puno\"")},
        {"an unknown entity", QByteArray(goodBytes).replace("Ana", "&xxe;")},
    };
    for (const auto &c : cases) {
        const QString path = m_folder->file("bad.puc");
        writeFile(path, c.bytes);
        m_dialogs->answerFileName(path);
        form().action("actFileImport")->trigger();
        m_dialogs->takeFileRequests();
        // The message is the same whatever is wrong with the file.
        m_dialogs->expectMessages(
            {{Dialogs::Kind::Error, "Greska pri ucitavanju: " + QDir::toNativeSeparators(path) + kLoadFailed}});
        // The file is refused before the question, so the user is never asked about rows that
        // cannot be loaded.
        EXPECT_TRUE(m_dialogs->takeQuestions().isEmpty()) << c.what;
        EXPECT_EQ(m_dialogs->takeBeeps(), 0) << c.what;
        EXPECT_EQ(configNames(), QStringList{"Ulaz"}) << c.what;
        EXPECT_EQ(allKeys(), QStringList{"Ulaz/F6-000012345678-01/2/Ana"}) << c.what;
        expectScratchTableClosed();
    }
    // A missing file gives the same message as a damaged one.
    const QString missing = m_folder->file("nema.puc");
    m_dialogs->answerFileName(missing);
    form().action("actFileImport")->trigger();
    m_dialogs->takeFileRequests();
    m_dialogs->expectMessages(
        {{Dialogs::Kind::Error, "Greska pri ucitavanju: " + QDir::toNativeSeparators(missing) + kLoadFailed}});
}

TEST_F(ConfigExchange, AChosenPathThatIsNoPlainFileIsRefusedWithoutOpeningIt)
{
    startWith({{"Ulaz"}});
    const QString pipe = m_folder->file("pipe.puc");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString folder = m_folder->file("folder.puc");
    ASSERT_TRUE(QDir().mkdir(folder));
    // A reader of the pipe would wait for a writer for ever: this writer shows whether one came.
    std::atomic<bool> importDone = false;
    // Written by the thread and read by the test, hence atomic, as is the flag that goes the other
    // way.
    std::atomic<bool> pipeOpened = false;
    std::thread writer([&] {
        while (!importDone) {
            // Opening the writing end with O_NONBLOCK fails as long as nobody has the pipe open
            // for reading. Success therefore proves that the import opened it. It also releases a
            // reader that is waiting, so the test would fail instead of hanging.
            const int fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                pipeOpened = true;
                ::close(fd);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    for (const QString &path : {pipe, folder}) {
        m_dialogs->answerFileName(path);
        form().action("actFileImport")->trigger();
        m_dialogs->takeFileRequests();
        m_dialogs->expectMessages(
            {{Dialogs::Kind::Error, "Greska pri ucitavanju: " + QDir::toNativeSeparators(path) + kLoadFailed}});
        EXPECT_TRUE(m_dialogs->takeQuestions().isEmpty()) << path.toStdString();
        EXPECT_EQ(configNames(), QStringList{"Ulaz"}) << path.toStdString();
        expectScratchTableClosed();
    }
    // Has to be set before join(), because the thread loops until it sees the flag.
    importDone = true;
    writer.join();
    EXPECT_FALSE(pipeOpened);
}

TEST_F(ConfigExchange, AFileOfTheEarlierToolImports)
{
    startWith({{"Ulaz"}});
    importFile(testDataFile("configs/earlier-tool.puc"));
    EXPECT_EQ(m_dialogs->takeQuestions(), QStringList{question(1)});
    m_dialogs->takeFileRequests();
    EXPECT_EQ(m_dialogs->takeBeeps(), 1);
    // The name, the memo and the owners have letters outside ASCII, so these checks also cover how
    // the file's text is decoded.
    const QString name = QString::fromUtf8("Magacin Čačak");
    EXPECT_EQ(currentName(), name);
    EXPECT_EQ(settings().value(u"Memo").toString(), QString::fromUtf8("Ulaz iz dvorišta\r\nKljuč kod čuvara \"Žika\""));
    EXPECT_EQ(settings().value(u"OnTime").toInt(), 655);
    EXPECT_EQ(settings().value(u"MinOffTime").toInt(), 864000);
    EXPECT_EQ(keyListColumn(2), (QStringList{QString::fromUtf8("Žarko Ćirić"), QString::fromUtf8("Đorđe Šćepanović")}));
    expectScratchTableClosed();
}

TEST_F(ConfigExchange, AnExchangeFolderThatCannotBeMadeStopsTheImport)
{
    startWith({{"Ulaz"}});
    // An ordinary file takes the place of the folder, so the folder cannot be made.
    writeFile(exchangeFolder(), "x");
    form().action("actFileImport")->trigger();
    m_dialogs->expectMessages({{Dialogs::Kind::Error, "Neuspelo pravljenje direktorijuma: " +
                                                          QDir::toNativeSeparators(exchangeFolder()) + "."}});
    // The command stops before the file dialog, which is why no answer was queued.
    EXPECT_TRUE(m_dialogs->takeFileRequests().isEmpty());
}

} // namespace
} // namespace pelu::test
