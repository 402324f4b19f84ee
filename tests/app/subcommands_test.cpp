/*
 * Starts the built pelu-admin as a process of its own and checks its exit status, its two output
 * streams and what it leaves in the store folder. Subcommands writes a sample store into a
 * temporary folder, run() starts the program there and gathers an Answer, and storeBytes() shows
 * whether the store was changed. DeviceSubcommands builds on the same folder and adds an emulated
 * device. Where a test needs another folder, a shell or a closed stream, it sets up its own
 * QProcess; where it needs the window, it starts a RunningAdmin and waits until that is ready.
 */
#include "runningadmin.h"
#include "samplestore.h"
#include "statefile.h"
#include "storelock.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pelu::test {
namespace {

// The build gives the path. The shell cases pass it as the argument after the script, where sh
// makes it $0.
const QString kAdmin = QStringLiteral(PELU_ADMIN_PATH);

struct Answer
{
    // Stays -1 when the process crashed or ran out of time, so that a comparison with 0, 1 or 2
    // fails.
    int exitCode = -1;
    QString out, err;
};

// A folder with the sample store.
class Subcommands : public ::testing::Test
{
protected:
    // GoogleTest makes a new fixture for each test, so each one starts from an untouched sample
    // store.
    void SetUp() override { WriteSampleStore(m_folder.path()); }

    QString path(const QString &name) const { return QDir(m_folder.path()).filePath(name); }

    // pelu-admin in the store folder, without a display.
    Answer run(const QStringList &arguments, const QByteArray &input = {}) const
    {
        QProcess process;
        process.setWorkingDirectory(m_folder.path());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // These would be inherited from the desktop or the test runner. A QT_QPA_PLATFORM of
        // offscreen, for example, would let the window start where a test expects that it cannot.
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "PELU_DEVICE"})
            environment.remove(QString::fromLatin1(name));
        // Whatever is looked up through HOME falls into the test's folder and not into the home of
        // whoever runs the tests.
        environment.insert(QStringLiteral("HOME"), m_folder.path());
        process.setProcessEnvironment(environment);
        process.start(kAdmin, arguments);
        process.write(input);
        // Gives the program the end of its input once the bytes are written. Without it a command
        // that reads to the end would wait until the time limit.
        process.closeWriteChannel();
        Answer answer;
        // After a minute the answer goes back with -1 and empty texts; the destructor of QProcess
        // kills what still runs.
        if (!process.waitForFinished(60000))
            return answer;
        // QProcess's exit code means something only after a normal exit, so a crash is turned into
        // -1.
        answer.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        answer.out = QString::fromUtf8(process.readAllStandardOutput());
        answer.err = QString::fromUtf8(process.readAllStandardError());
        return answer;
    }

    // Reads the file anew at each call, so a copy taken before a command can be compared with one
    // taken after it.
    QByteArray storeBytes() const
    {
        QFile file(path("data/Database.xml"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_folder;
};

TEST_F(Subcommands, WrongCommandLinesGiveStatusTwoAndALookCreatesNoStore)
{
    // Taken before the first command; the one comparison after the loop covers all the wrong lines
    // together.
    const QByteArray before = storeBytes();
    const struct
    {
        QStringList arguments;
        int status;
        // Looked for anywhere in the error text, so a part of the message is enough.
        const char *error;
    } cases[] = {
        {{"lists"}, 2, "pelu-admin: nepoznata komanda 'lists'"},
        {{"show"}, 2, "pelu-admin: komanda 'show' trazi: show NAZIV"},
        {{"export", "Ulaz"}, 2, "trazi: export NAZIV DATOTEKA.puc"},
        {{"device"}, 2, "nepoznata komanda 'device'"},
        {{"revoke"}, 2, "trazi: revoke ID"},
        {{"--json"}, 2, "--json, --yes, --password-file i --wait idu samo uz komandu"},
        {{"-x", "list"}, 2, "nepoznata opcija 'x'"},
    };
    for (const auto &c : cases) {
        const Answer answer = run(c.arguments);
        EXPECT_EQ(answer.exitCode, c.status) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(answer.err.contains(QString::fromUtf8(c.error))) << answer.err.toStdString();
        // A refused line prints nothing on standard output, where a script would take it for a
        // result.
        EXPECT_TRUE(answer.out.isEmpty()) << c.arguments.join(' ').toStdString();
    }
    EXPECT_EQ(storeBytes(), before) << "nothing changed";

    // The line itself is right here, but the folder has no store: the status is 1, for a command
    // that failed, and not 2, for a line that was not understood.
    QTemporaryDir empty;
    QProcess process;
    process.setWorkingDirectory(empty.path());
    process.start(kAdmin, {"list"});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_TRUE(QDir(empty.path()).isEmpty()) << "a look creates no store";
}

// The commands themselves are tested in the test process (tests/cli); here the process around them:
// its streams and a report drawn without a display.
TEST_F(Subcommands, AWholeProcessPrintsOnItsStreamsAndDrawsWithoutADisplay)
{
    const Answer list = run({"list"});
    EXPECT_EQ(list.exitCode, 0) << list.err.toStdString();
    EXPECT_EQ(list.out, "Garaza\t1\t512\tPELU-20USB\nUlaz\t2\t4\tPELU-20USB\n");

    // The output file is the last argument of both commands, which is how the loop finds it again.
    for (const QStringList &drawing :
         {QStringList{"report", "Garaza", path("garaza.pdf")}, QStringList{"walk-list", path("obilazak.pdf")}}) {
        const Answer answer = run(drawing);
        EXPECT_EQ(answer.exitCode, 0) << answer.err.toStdString();
        QFile pdf(drawing.last());
        ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
        // The signature at the start of the file tells that a PDF was made; the drawing itself is
        // not compared.
        EXPECT_TRUE(pdf.read(5) == "%PDF-");
    }

    const Answer missing = run({"show", "Nema"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err, "pelu-admin: Nema konfiguracije sa imenom 'Nema'\n");
}

TEST_F(Subcommands, TheCommandLineKeepsTheConventionsOfAUnixProgram)
{
    // The usage of one command, asked either way; a wrong line is one line and where help is.
    for (const QStringList &asked : {QStringList{"help", "export-csv"}, QStringList{"export-csv", "--help"}}) {
        // Help that was asked for is a result: status 0 and standard output. The usage hint after
        // a wrong line goes to the error stream with status 2.
        const Answer help = run(asked);
        EXPECT_EQ(help.exitCode, 0);
        EXPECT_TRUE(help.out.startsWith("Upotreba: pelu-admin [opcije] export-csv NAZIV DATOTEKA.csv\n"))
            << help.out.toStdString();
    }
    EXPECT_TRUE(run({"help", "import-csv"}).out.contains("--wait SEKUNDE"));
    EXPECT_EQ(run({"show"}).err, "pelu-admin: komanda 'show' trazi: show NAZIV\nPomoc: pelu-admin help show\n");
    EXPECT_EQ(run({"help", "nema"}).exitCode, 2);

    // "--" ends the options, and Qt's options are Qt's only before the command.
    const Answer dashed = run({"show", "--", "-style"});
    // Status 1 shows that "-style" was taken as a configuration's name and looked up. Taken as an
    // option, it would have ended with 2 or been swallowed by Qt.
    EXPECT_EQ(dashed.exitCode, 1);
    EXPECT_EQ(dashed.err, "pelu-admin: Nema konfiguracije sa imenom '-style'\n");
    EXPECT_EQ(run({"export-csv", "--", "-name", path("out.csv")}).exitCode, 1);
    // The same word on both sides of the command: after "list" it is an unknown option and gives
    // 2, before it Qt takes it and the listing succeeds.
    EXPECT_EQ(run({"list", "-reverse"}).exitCode, 2);
    EXPECT_EQ(run({"-reverse", "list"}).exitCode, 0);

    // -C and --directory run on the store of another folder, as if started there.
    QTemporaryDir elsewhere;
    // The process starts in a folder without a store, so the two expected lines can only come from
    // the folder named in the arguments.
    for (const QStringList &arguments :
         {QStringList{"-C", m_folder.path(), "list"}, QStringList{"--directory=" + m_folder.path(), "list"}}) {
        QProcess process;
        process.setWorkingDirectory(elsewhere.path());
        process.start(kAdmin, arguments);
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();
        EXPECT_EQ(process.readAllStandardOutput(), "Garaza\t1\t512\tPELU-20USB\nUlaz\t2\t4\tPELU-20USB\n");
    }
    EXPECT_EQ(run({"-C", path("nema"), "list"}).exitCode, 1);

    // A name the system's encoding cannot hold is refused before a wrong file is made.
    QProcess process;
    process.setWorkingDirectory(m_folder.path());
    // A shell is needed because QProcess encodes its arguments from QString and could not pass a
    // lone raw byte. printf turns \350 into the byte 0xE8, which is not valid UTF-8 before a dot.
    // With exec the program takes the shell's place, so the status read below is its own.
    process.start(QStringLiteral("/bin/sh"),
                  {"-c", "exec \"$0\" export-csv Ulaz \"$(printf 'caf\\350.csv')\"", kAdmin});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 2) << process.readAllStandardError().constData();
    // Searches all names for the ending, so a file made under a garbled name is found too.
    EXPECT_FALSE(QDir(m_folder.path()).entryList().join(' ').contains(".csv")) << "no file written";
}

TEST_F(Subcommands, ResultsThatReachNobodyAreAFailureAndTheWindowNeedsADisplay)
{
    // Writing to /dev/full fails with "no space left", and >&- starts the program with its
    // standard output closed. Even --help must then report failure, since nobody could read it.
    for (const char *shell : {"exec \"$0\" list >/dev/full", "exec \"$0\" list >&-", "exec \"$0\" --help >&-"}) {
        QProcess process;
        process.setWorkingDirectory(m_folder.path());
        process.start(QStringLiteral("/bin/sh"), {"-c", QString::fromUtf8(shell), kAdmin});
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 1) << shell;
        EXPECT_EQ(process.readAllStandardError().count('\n'), 1) << shell;
    }
    // No arguments ask for the window, and run() has taken the display's variables away.
    const Answer window = run({});
    EXPECT_EQ(window.exitCode, 1);
    EXPECT_EQ(window.err.count('\n'), 1) << window.err.toStdString();
    EXPECT_TRUE(window.err.contains("nema ekrana")) << window.err.toStdString();
}

TEST_F(Subcommands, WhileTheWindowHoldsTheStoreChangesAreRefusedAndLooksGoOn)
{
    RunningAdmin window({.workingFolder = m_folder.path()});
    // The commands below may start only when the window is up and holds the store; earlier they
    // could get the lock themselves.
    ASSERT_TRUE(window.waitsForTheUser());
    const QByteArray before = storeBytes();
    // An export only reads the store, so it passes while the window holds it. It also makes the
    // file that the imports below name.
    ASSERT_EQ(run({"export-csv", "Ulaz", path("ulaz.csv")}).exitCode, 0);
    for (const QStringList &change : {QStringList{"import-csv", "--yes", "Garaza", path("ulaz.csv")},
                                      QStringList{"import", path("missing-but-checked-later.puc")}}) {
        // Only the failure and the presence of a message are checked for both changes; the text is
        // checked on the import-csv below.
        const Answer answer = run(change);
        EXPECT_EQ(answer.exitCode, 1);
        EXPECT_FALSE(answer.err.isEmpty());
    }
    const Answer held = run({"import-csv", "--yes", "Garaza", path("ulaz.csv")});
    // The window was started by this process and so runs as the same user, which gives the name to
    // expect.
    EXPECT_TRUE(held.err.contains(StoreLockHolder::ofThisProcess().user))
        << "the message names who holds it: " << held.err.toStdString();
    EXPECT_EQ(storeBytes(), before);
    EXPECT_EQ(run({"list"}).exitCode, 0);
}

} // namespace
} // namespace pelu::test

namespace pelu::test {
namespace {

// Each line mixes single-dash and double-dash spellings, and the second puts --user-folder between
// Qt's options. A start that waits for the user shows that none of the words was refused.
TEST(QtOptions, QtsOwnOptionsAreTakenBesideOurs)
{
    for (const QStringList &arguments :
         {QStringList{"-platform", "offscreen", "-reverse", "-style", "fusion"},
          QStringList{"--platform=offscreen", "-stylesheet", "x.qss", "--user-folder", "-qwindowtitle", "PELU"}}) {
        // Only the line with --user-folder has its store laid in a PELU-20USB subfolder.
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
    // Works as run() does, but with a device: each call names the same device.json, so a process
    // finds what the one before it left there. The time limit is two minutes instead of one.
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

// The process's standard input gives the device's password; the emulated device of PELU_DEVICE
// keeps its memory in a file.
TEST_F(DeviceSubcommands, TheDevicesPasswordComesFromStandardInput)
{
    emulator::DeviceState device;
    device.setPassword("tajna");
    QString error;
    // The state must be on disk before the first command, which then meets a device that already
    // has a password.
    ASSERT_TRUE(emulator::SaveDeviceState(path("device.json"), device, error)) << error.toStdString();
    const Answer refused = runOnDevice({"device", "write", "--yes", "Ulaz"}, "druga\n");
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains("lozinka nije prihvacena")) << refused.err.toStdString();
    // The right password comes after a refused one on the same device, so this also shows that one
    // wrong try does not shut the user out.
    const Answer written = runOnDevice({"device", "write", "--yes", "Ulaz"}, "tajna\n");
    EXPECT_EQ(written.exitCode, 0) << written.err.toStdString();
    // The login's information on the results' stream, without the prefix of an error.
    EXPECT_TRUE(written.out.startsWith(
        "Autorizacija je uspesno izvrsena!\n\nPonovite postupak i nastavite sa administracijom uredjaja!\nprovereno\t"))
        << written.out.toStdString();
    EXPECT_FALSE(written.err.contains("pelu-admin: Autorizacija"));
}

} // namespace
} // namespace pelu::test
