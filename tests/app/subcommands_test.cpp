/*
 * Runs pelu-admin as a child process on a temporary store folder and judges it from outside: by
 * exit status, standard output, standard error and the files it leaves. SetUp fills the store
 * through ConfigStore in this process; after that one process runs per command, so what a command
 * changed reaches the next only through the folder. Some tests keep a second program open on the
 * same folder to see which commands its hold refuses. The device tests add an emulated device
 * whose memory is a file there, which links a write to the read after it.
 */
#include "configstore.h"
#include "runningadmin.h"
#include "statefile.h"
#include "storelock.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace pelu::test {
namespace {

const QString kAdmin = QStringLiteral(PELU_ADMIN_PATH);
// Keys whose check byte holds.
const QString kAna = QStringLiteral("F6-000000598E16-01");
const QString kBora = QStringLiteral("0A-000000000001-01");

struct Answer
{
    // Stays -1 when the process did not end in time or crashed, a value no test expects, so
    // neither can pass for an ordinary failure with status 1.
    int exitCode = -1;
    QString out, err;
};

// A store folder with Garaza (one key) and Ulaz (two keys, one of them Garaza's, capacity 4).
class Subcommands : public ::testing::Test
{
protected:
    // ConfigStore is given no folder, so the temporary one is made current while the store is
    // filled and saved. The inner block destroys the store before the old directory returns. A
    // failed ASSERT here keeps the test body from running.
    void SetUp() override
    {
        const QString previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(m_folder.path()));
        {
            ConfigStore store;
            store.LoadStore();
            store.settingsRows().append(std::vector<ConfigurationRecord>{{.DeviceConfigID = "Garaza",
                                                                          .DeviceModel = "PELU-20USB",
                                                                          .MaxKeys = 512,
                                                                          .Mode = 1,
                                                                          .OnTime = 3,
                                                                          .MinOffTime = 10},
                                                                         {.DeviceConfigID = "Ulaz",
                                                                          .Memo = "Glavni\r\nulaz",
                                                                          .DeviceModel = "PELU-20USB",
                                                                          .MaxKeys = 4,
                                                                          .Mode = 0,
                                                                          .OnTime = 50,
                                                                          .MinOffTime = 0}});
            // Ana's key goes in before Bora's although it sorts after it (F6 after 0A). The
            // expected outputs list Bora first, which shows that the program orders the keys and
            // does not repeat the order of entry.
            store.keyRows().append(
                std::vector<KeyRecord>{{.DeviceConfigID = "Garaza", .KeyID = kAna, .Group = 2, .Owner = "Ana"},
                                       {.DeviceConfigID = "Ulaz", .KeyID = kAna, .Group = 1, .Owner = "Ana"},
                                       {.DeviceConfigID = "Ulaz", .KeyID = kBora, .Group = 0, .Owner = "=Bora"}});
            store.SaveStore();
        }
        ASSERT_TRUE(QDir::setCurrent(previous));
    }

    QString path(const QString &name) const { return QDir(m_folder.path()).filePath(name); }

    // pelu-admin in the store folder, without a display.
    Answer run(const QStringList &arguments, const QByteArray &input = {}) const
    {
        QProcess process;
        process.setWorkingDirectory(m_folder.path());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // With these gone the child finds no display and no device setting from the developer's
        // own session. HOME is pointed at the test folder for the same reason: nothing of the
        // user's files should influence the result.
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "PELU_DEVICE"})
            environment.remove(QString::fromLatin1(name));
        environment.insert(QStringLiteral("HOME"), m_folder.path());
        process.setProcessEnvironment(environment);
        process.start(kAdmin, arguments);
        process.write(input);
        // Closing the channel gives the child an end of input, so a command that reads standard
        // input gets what was written, or nothing, and does not wait for more until the time
        // limit.
        process.closeWriteChannel();
        Answer answer;
        // On a timeout the default answer is returned with its -1 and empty texts; the QProcess
        // destructor then kills the child.
        if (!process.waitForFinished(60000))
            return answer;
        answer.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        answer.out = QString::fromUtf8(process.readAllStandardOutput());
        answer.err = QString::fromUtf8(process.readAllStandardError());
        return answer;
    }

    QByteArray storeBytes() const
    {
        QFile file(path("data/Database.xml"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // googletest makes a new fixture object for each test, so each starts with its own folder,
    // which is removed with the object. No change made by one test reaches another.
    QTemporaryDir m_folder;
};

TEST_F(Subcommands, LooksPrintOneRecordALineOrJson)
{
    // The last column of a key is its place in its configuration's ordered list:
    // F6-000000598E16-01 is 1 in Garaza, where it is alone, and 2 in Ulaz, after
    // 0A-000000000001-01. The memo's line break is printed as the characters \r\n, which keeps the
    // record on one line. A key is found in lower case too, and one that nobody holds gives empty
    // output with status 0.
    const struct
    {
        QStringList arguments;
        const char *out;
    } cases[] = {
        {{"list"}, "Garaza\t1\t512\tPELU-20USB\nUlaz\t2\t4\tPELU-20USB\n"},
        {{"show", "Ulaz"},
         "DeviceConfigID\tUlaz\nDeviceModel\tPELU-20USB\nMaxKeys\t4\nMode\t0\nOnTime\t50\nMinOffTime\t0\n"
         "Memo\tGlavni\\r\\nulaz\nKey\t0A-000000000001-01\t0\t=Bora\t1\nKey\tF6-000000598E16-01\t1\tAna\t2\n"},
        {{"find-key", "f6-000000598e16-01"},
         "Garaza\tF6-000000598E16-01\t2\tAna\t1\nUlaz\tF6-000000598E16-01\t1\tAna\t2\n"},
        {{"find-key", "00-000000000000-00"}, ""},
    };
    for (const auto &c : cases) {
        const Answer answer = run(c.arguments);
        EXPECT_EQ(answer.exitCode, 0) << c.arguments.join(' ').toStdString() << answer.err.toStdString();
        EXPECT_EQ(answer.out, QString::fromUtf8(c.out)) << c.arguments.join(' ').toStdString();
    }

    // The option is taken both after and before the command. JSON carries the memo with its real
    // line break, unlike the escaped form of the plain output.
    const QJsonArray list = QJsonDocument::fromJson(run({"list", "--json"}).out.toUtf8()).array();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[1].toObject()["name"].toString(), "Ulaz");
    EXPECT_EQ(list[1].toObject()["keys"].toInt(), 2);
    const QJsonObject shown = QJsonDocument::fromJson(run({"--json", "show", "Ulaz"}).out.toUtf8()).object();
    EXPECT_EQ(shown["Memo"].toString(), "Glavni\r\nulaz");
    EXPECT_EQ(shown["keys"].toArray()[0].toObject()["owner"].toString(), "=Bora");
}

TEST_F(Subcommands, WrongCommandLinesGiveStatusTwoAndFailuresStatusOne)
{
    // Opening a pipe that has no writer blocks the reader. The import must therefore refuse it by
    // its kind before opening it, or the command would hang until run() gives up and the status
    // would be -1.
    ASSERT_EQ(mkfifo(path("pipe.csv").toLocal8Bit().constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkpath(path("folder.puc")));
    const QByteArray before = storeBytes();
    // Status 2 means the line itself cannot be understood; status 1 means it was understood but
    // the work failed. 'ulaz' fails because names are matched by case. The row with both an
    // unknown configuration and a missing CSV expects the file's error, so the file is checked
    // first. Each error is a substring of standard error, and standard output must stay empty.
    const struct
    {
        QStringList arguments;
        int status;
        const char *error;
    } cases[] = {
        {{"lists"}, 2, "pelu-admin: nepoznata komanda 'lists'"},
        {{"show"}, 2, "pelu-admin: komanda 'show' trazi: show NAZIV"},
        {{"export", "Ulaz"}, 2, "trazi: export NAZIV DATOTEKA.puc"},
        {{"devices"}, 2, "nepoznata komanda 'devices'"},
        {{"--json"}, 2, "--json, --yes i --password-file idu samo uz komandu"},
        {{"-x", "list"}, 2, "nepoznata opcija 'x'"},
        {{"show", "ulaz"}, 1, "pelu-admin: Nema konfiguracije sa imenom 'ulaz'\n"},
        {{"export", "Ulaz", path("folder.puc")}, 1, "Nije obicna datoteka: "},
        {{"import", path("missing.puc")}, 1, "Datoteka ne postoji: "},
        {{"import", path("folder.puc")}, 1, "Nije obicna datoteka: "},
        {{"import-csv", "Ulaz", path("pipe.csv")}, 1, "Nije obicna datoteka: "},
        {{"import-csv", "Nema", path("missing.csv")}, 1, "Datoteka ne postoji: "},
        {{"report", "Ulaz", path("folder.puc")}, 1, "Nije obicna datoteka: "},
    };
    for (const auto &c : cases) {
        const Answer answer = run(c.arguments);
        EXPECT_EQ(answer.exitCode, c.status) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(answer.err.contains(QString::fromUtf8(c.error))) << answer.err.toStdString();
        EXPECT_TRUE(answer.out.isEmpty()) << c.arguments.join(' ').toStdString();
    }
    EXPECT_EQ(storeBytes(), before) << "nothing changed";

    // A folder without a store: the look must fail with status 1 and leave the folder as empty as
    // it was.
    QTemporaryDir empty;
    QProcess process;
    process.setWorkingDirectory(empty.path());
    process.start(kAdmin, {"list"});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_TRUE(QDir(empty.path()).isEmpty()) << "a look creates no store";
}

TEST_F(Subcommands, AKeyListGoesThroughCsvIntoAnotherDoorAndAReportIsDrawnWithoutADisplay)
{
    ASSERT_EQ(run({"export-csv", "Ulaz", path("ulaz.csv")}).exitCode, 0);
    QFile csv(path("ulaz.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    // The file starts with a UTF-8 byte order mark and uses semicolons and CRLF. Bora's owner
    // begins with an equals sign, which a spreadsheet would take for a formula, so the export puts
    // an apostrophe before it. The import below must take it off again, as the later show prints
    // =Bora.
    EXPECT_EQ(csv.readAll(),
              "\xEF\xBB\xBFKeyID;Group;Owner\r\n0A-000000000001-01;0;'=Bora\r\nF6-000000598E16-01;1;Ana\r\n");

    // Garaza holds Ana's key: its line is refused, and nothing goes in without --yes.
    const Answer refused = run({"import-csv", "Garaza", path("ulaz.csv")});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(path("ulaz.csv") + ":3: kljuc je vec u konfiguraciji"))
        << refused.err.toStdString();
    // Only key lines match, since in MaxKeys an s stands before the tab. One match means that
    // Bora's valid line was held back as well.
    EXPECT_TRUE(run({"show", "Garaza"}).out.count("Key\t") == 1);
    const Answer imported = run({"import-csv", "--yes", "Garaza", path("ulaz.csv")});
    EXPECT_EQ(imported.exitCode, 0) << imported.err.toStdString();
    // With --yes the good line goes in and the bad one is passed over: Bora's key is the one
    // added, Ana's the one refused.
    EXPECT_EQ(imported.out, "1\t1\n");
    EXPECT_TRUE(run({"show", "Garaza"}).out.contains("Key\t0A-000000000001-01\t0\t=Bora\t1\n"));

    ASSERT_EQ(run({"export", "Garaza", path("garaza.puc")}).exitCode, 0);
    const Answer again = run({"import", path("garaza.puc")});
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_TRUE(again.err.contains("Garaza")) << "a name the store holds is skipped with a warning";

    const Answer report = run({"report", "Garaza", path("garaza.pdf")});
    EXPECT_EQ(report.exitCode, 0) << report.err.toStdString();
    QFile pdf(path("garaza.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
}

TEST_F(Subcommands, WhileTheWindowHoldsTheStoreChangesAreRefusedAndLooksGoOn)
{
    RunningAdmin window({.workingFolder = m_folder.path()});
    // The commands may start only once the window is up and holds the store; before that a change
    // could still get through.
    ASSERT_TRUE(window.waitsForTheUser());
    const QByteArray before = storeBytes();
    ASSERT_EQ(run({"export-csv", "Ulaz", path("ulaz.csv")}).exitCode, 0);
    // The first change would succeed on a free store, as the test before shows, so here the
    // window's hold is what stops it. The second names a file that does not exist and must fail
    // with a message too.
    for (const QStringList &change : {QStringList{"import-csv", "--yes", "Garaza", path("ulaz.csv")},
                                      QStringList{"import", path("missing-but-checked-later.puc")}}) {
        const Answer answer = run(change);
        EXPECT_EQ(answer.exitCode, 1);
        EXPECT_FALSE(answer.err.isEmpty());
    }
    const Answer held = run({"import-csv", "--yes", "Garaza", path("ulaz.csv")});
    // The window was started by this test and runs under the same user, so the test's own user
    // name is the one the message has to contain.
    EXPECT_TRUE(held.err.contains(StoreLockHolder::ofThisProcess().user))
        << "the message names who holds it: " << held.err.toStdString();
    EXPECT_EQ(storeBytes(), before);
    EXPECT_EQ(run({"list"}).exitCode, 0);
}

} // namespace
} // namespace pelu::test

namespace pelu::test {
namespace {

// Waiting for the user proves that the program came up and did not end over an option it does not
// know. The two lists cover values given as the next argument and after an equals sign, an option
// without a value (-reverse), and the program's own --user-folder between Qt's options, which
// needs the store in a subfolder.
TEST(QtOptions, QtsOwnOptionsAreTakenBesideOurs)
{
    for (const QStringList &arguments :
         {QStringList{"-platform", "offscreen", "-reverse", "-style", "fusion"},
          QStringList{"--platform=offscreen", "-stylesheet", "x.qss", "--user-folder", "-qwindowtitle", "PELU"}}) {
        RunningAdmin admin(
            {.arguments = arguments,
             .storeSubfolder = arguments.contains("--user-folder") ? QStringLiteral("PELU-20USB") : QString()});
        EXPECT_TRUE(admin.waitsForTheUser()) << arguments.join(' ').toStdString();
    }
}

} // namespace
} // namespace pelu::test

namespace pelu::test {
namespace {

// The emulated device keeps its memory in a file, so that one command after the other meets it.
class DeviceSubcommands : public Subcommands
{
protected:
    // Works as run() does, but names the emulator and its memory file through PELU_DEVICE and
    // allows twice the time, 120 seconds.
    Answer runOnDevice(QStringList arguments, const QByteArray &input = {}) const
    {
        QProcess process;
        process.setWorkingDirectory(m_folder.path());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DISPLAY"));
        environment.insert(QStringLiteral("PELU_DEVICE"), QStringLiteral("emulator:") + path("device.json"));
        process.setProcessEnvironment(environment);
        process.start(kAdmin, arguments);
        process.write(input);
        process.closeWriteChannel();
        Answer answer;
        if (!process.waitForFinished(120000))
            return answer;
        answer.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        answer.out = QString::fromUtf8(process.readAllStandardOutput());
        answer.err = QString::fromUtf8(process.readAllStandardError());
        return answer;
    }
};

TEST_F(DeviceSubcommands, AScriptReadsTheDeviceAndWritesAConfigurationOnlyWhenConfirmed)
{
    const Answer info = runOnDevice({"device", "info"});
    EXPECT_EQ(info.exitCode, 0) << info.err.toStdString();
    EXPECT_TRUE(info.out.startsWith("model\tPELU-20USB\ncapacity\t")) << info.out.toStdString();

    // Without --yes the command still reads the device and reports a snapshot of it, then stops
    // before writing and returns 1, so a script cannot take it for done.
    const Answer unconfirmed = runOnDevice({"device", "write", "Ulaz"});
    EXPECT_EQ(unconfirmed.exitCode, 1);
    EXPECT_TRUE(unconfirmed.err.contains("Snimak uredjaja: ")) << unconfirmed.err.toStdString();
    EXPECT_TRUE(unconfirmed.err.contains("Nista nije upisano: potvrdite upis sa --yes"));

    const Answer written = runOnDevice({"device", "write", "--yes", "Ulaz"});
    EXPECT_EQ(written.exitCode, 0) << written.err.toStdString();
    EXPECT_TRUE(written.out.startsWith("provereno\t")) << written.out.toStdString();
    QFile history(path("Konfiguracije/Uredjaji/Istorija_upisa.txt"));
    ASSERT_TRUE(history.open(QIODevice::ReadOnly));
    EXPECT_TRUE(history.readAll().contains("Ulaz"));

    // Confirmation does not help a configuration that the store does not hold.
    EXPECT_EQ(runOnDevice({"device", "write", "--yes", "Nema"}).exitCode, 1);

    const Answer read = runOnDevice({"device", "read", path("procitano.puc")});
    EXPECT_EQ(read.exitCode, 0) << read.err.toStdString();
    EXPECT_EQ(read.out, path("procitano.puc") + "\t2\n") << "the two keys written";
    const Answer imported = run({"import", path("procitano.puc")});
    EXPECT_EQ(imported.exitCode, 0) << imported.err.toStdString();
    // Three lines are Garaza, Ulaz and the configuration read back. It must have come under a name
    // of its own, because an import skips names that the store already holds.
    EXPECT_EQ(run({"list"}).out.count('\n'), 3) << "the device's configuration joined the store";
}

// A device with a password opens to the one given in a file or on standard input, never to another.
TEST_F(DeviceSubcommands, TheDevicesPasswordComesFromAFileOrStandardInput)
{
    emulator::DeviceState device;
    device.setPassword("tajna");
    QString error;
    // Saved at the path runOnDevice() passes on, before the first command runs, so each command
    // meets a device that already has its password.
    ASSERT_TRUE(emulator::SaveDeviceState(path("device.json"), device, error)) << error.toStdString();
    QFile passwordFile(path("lozinka.txt"));
    ASSERT_TRUE(passwordFile.open(QIODevice::WriteOnly));
    // The line end is not part of the password; the first case would be refused if it were.
    passwordFile.write("tajna\n");
    passwordFile.close();

    struct Case
    {
        QStringList options;
        QByteArray input;
        int exitCode;
    };
    // In order: the right password from a file, the right one on standard input, a wrong one, none
    // at all, and an unreadable file with the right one on standard input. The last must fail: a
    // named file is not replaced by standard input. The wrong password comes after two successful
    // writes, so it also shows that a write leaves the device's password in place.
    const Case cases[] = {
        {{"--password-file", path("lozinka.txt")}, {}, 0},     {{}, "tajna\n", 0}, {{}, "druga\n", 1}, {{}, {}, 1},
        {{"--password-file", path("nema.txt")}, "tajna\n", 1},
    };
    for (const Case &c : cases) {
        const Answer written =
            runOnDevice(QStringList{"device", "write", "--yes"} + c.options + QStringList{"Ulaz"}, c.input);
        EXPECT_EQ(written.exitCode, c.exitCode)
            << c.options.join(' ').toStdString() << " / " << c.input.toStdString() << ": " << written.err.toStdString();
        // A failure may come from either side: the password could not be read, or the device did
        // not accept it. Both texts count, since the cases mix the two.
        if (c.exitCode == 0)
            EXPECT_TRUE(written.out.startsWith("provereno\t")) << written.out.toStdString();
        else
            EXPECT_TRUE(written.err.contains("Lozinka se ne moze procitati") ||
                        written.err.contains("lozinka nije prihvacena"))
                << written.err.toStdString();
    }
}

} // namespace
} // namespace pelu::test
