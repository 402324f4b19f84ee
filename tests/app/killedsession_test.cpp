// The tool's main window killed with SIGKILL at random moments of a scripted session, then started
// again: answered Yes, the store saved at its close holds exactly what the killed run had accepted
// up to a change its journal holds (never fewer than the journal had synced); answered No, the
// store files are as they were before the session.
#include "emulateddevice.h"
#include "mainform.h"
#include "recoveryjournal.h"
#include "scriptedsession.h"
#include "workingfolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>
#include <unistd.h>

namespace pelu::test {
namespace {

// With the ten shards at the end this makes 21 * 10 = 210 kills.
constexpr int KillsPerShard = 21;
constexpr int Steps = 3 * ScriptedSession::kKinds;

const QStringList StoreFiles = {QStringLiteral("data/Database.xml"), QStringLiteral("data/KeysDatabase.xml")};
const QString ImportFile = QStringLiteral("Konfiguracije/uvoz.puc");

// A file that cannot be opened reads as "(none)", so a missing store file differs from an empty
// one when stores are compared.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
}

// Joins the store files in a fixed order with a divider after each, so that one comparison covers
// both.
QByteArray storeIn(const QString &folder)
{
    QByteArray bytes;
    for (const QString &file : StoreFiles)
        bytes += readAll(folder + u'/' + file) + "\n--\n";
    return bytes;
}

// A folder holding the store a session starts from and the file its imports take.
void prepareFolder(const QString &folder, const QString &seedFolder)
{
    QDir(folder).mkpath(QStringLiteral("data"));
    QDir(folder).mkpath(QStringLiteral("Konfiguracije"));
    for (const QString &file : StoreFiles)
        ASSERT_TRUE(QFile::copy(seedFolder + u'/' + file, folder + u'/' + file));
    writeSessionImportFile(folder + u'/' + ImportFile);
}

// The caller owns the returned process and has to wait for its start. Relative paths, the import
// file's among them, resolve in the given folder.
QProcess *startDriver(const QString &folder, const QStringList &arguments)
{
    auto *driver = new QProcess;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PELU_DEVICE"), QStringLiteral("emulator"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    driver->setProcessEnvironment(environment);
    driver->setWorkingDirectory(folder);
    // Error output goes straight to the test's own, so only standard output is left to be parsed.
    driver->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    driver->start(QStringLiteral(PELU_SESSION_DRIVER), arguments + QStringList{"--import", ImportFile});
    return driver;
}

// The highest counts the process reported. It may have gone further before the kill, so they are
// lower bounds of what it did.
struct Progress
{
    int committed = 0;
    int synced = 0;
};

// Reads the step, the committed and the synced count: "accepted 7 5 3" gives 5 and 3. Lines of
// another shape are ignored. As qMax never lowers a count, a last number cut short by the kill,
// such as 1 of 12, does no harm.
void take(Progress &progress, const QByteArray &line)
{
    const QList<QByteArray> parts = line.trimmed().split(' ');
    if (parts.size() == 4 && parts[0] == "accepted") {
        progress.committed = qMax(progress.committed, parts[2].toInt());
        progress.synced = qMax(progress.synced, parts[3].toInt());
    }
}

class KilledSession : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        // Shards 0 to 9 get the seeds 1 to 10. The killed process and the replay in
        // savedAfterEntries both use this seed, so that they run the same steps.
        m_seed = quint32(GetParam() + 1);
        // The session starts on a store of a few configurations with keys and a register.
        SessionDialogs quiet(true, m_seedFolder.file(ImportFile), false);
        // The dialogs are a local object, so they have to outlive the form and be uninstalled
        // before this function returns. The inner block sees to the first.
        Dialogs *previous = installDialogs(&quiet);
        EmulatedDevice device;
        {
            TmainForm form(device.link());
            ScriptedSession build(form, 1000 + m_seed, {});
            for (int number : {0, 15, 5, 20, 35, 5, 20, 11, 26})
                build.step(number);
            form.show();
            ASSERT_TRUE(form.close());
        }
        installDialogs(previous);
        // Read after the close has saved the store; the rounds answered No are compared with it.
        m_seedStore = storeIn(m_seedFolder.path());
    }

    // What the files hold after the session's first steps up to the given number of journal
    // entries, made here and saved by the window's close.
    QByteArray savedAfterEntries(int entries)
    {
        QTemporaryDir folder;
        prepareFolder(folder.path(), m_seedFolder.path());
        // The import path is relative, so the replay runs with its own folder as the current one,
        // which is put back before the return.
        const QString previousFolder = QDir::currentPath();
        QDir::setCurrent(folder.path());
        SessionDialogs quiet(true, ImportFile, false);
        Dialogs *previous = installDialogs(&quiet);
        EmulatedDevice device;
        {
            TmainForm form(device.link());
            ScriptedSession session(form, m_seed, ImportFile);
            // The loop asks the journal and does not count steps, because steps and entries need
            // not match one to one. Committing after each step brings the count up to date for the
            // condition. For 0 entries no step runs, and the close saves the starting store.
            for (int number = 1; number <= Steps && form.recoveryJournal().committedEntries() < entries; ++number) {
                session.step(number);
                form.recoveryJournal().commitEntry();
            }
            // Fails when the steps run out too early or one of them goes past the wanted number.
            EXPECT_EQ(form.recoveryJournal().committedEntries(), entries);
            form.show();
            EXPECT_TRUE(form.close());
        }
        installDialogs(previous);
        QDir::setCurrent(previousFolder);
        return storeIn(folder.path());
    }

    quint32 m_seed = 0;
    WorkingFolder m_seedFolder;
    QByteArray m_seedStore;
    int m_kills = 0;
    int m_lost = 0;
};

TEST_P(KilledSession, RestartedItBringsBackWhatTheJournalHeldOrStartsFromTheStoreFiles)
{
    QRandomGenerator random(m_seed);
    for (int kill = 0; kill < KillsPerShard; ++kill) {
        SCOPED_TRACE(kill);
        QTemporaryDir folder;
        prepareFolder(folder.path(), m_seedFolder.path());

        // The session, killed once it told of a step chosen at random and a moment after.
        const int killAfter = int(random.bounded(Steps + 1));
        std::unique_ptr<QProcess> session(
            startDriver(folder.path(), {"--seed", QString::number(m_seed), "--steps", QString::number(Steps)}));
        ASSERT_TRUE(session->waitForStarted());
        Progress progress;
        bool killed = false;
        // Stays -1 until the process says it has started, is 0 from then on, and later the last
        // accepted step. As killAfter ranges from 0 to Steps, a kill can also fall right after the
        // start.
        int told = -1;
        while (!killed && session->state() == QProcess::Running) {
            // Lines already buffered are looked for first, since waiting would look for new data
            // only. A silence of 30 s leaves the loop with killed still false, which the assertion
            // below reports.
            if (!session->canReadLine() && !session->waitForReadyRead(30000))
                break;
            while (session->canReadLine()) {
                const QByteArray line = session->readLine();
                take(progress, line);
                if (line.startsWith("started"))
                    told = 0;
                else if (line.startsWith("accepted"))
                    told = line.split(' ').value(1).toInt();
            }
            // Tested once the buffered lines are read, so told may already be past killAfter. The
            // pause of less than 3 ms lets the kill fall in the middle of later work.
            if (told >= killAfter) {
                ::usleep(useconds_t(random.bounded(3000)));
                ::kill(pid_t(session->processId()), SIGKILL);
                killed = true;
            }
        }
        ASSERT_TRUE(killed) << "the session ended before it was killed: "
                            << (session->exitStatus() == QProcess::CrashExit ? "crashed" : "exited") << " with "
                            << session->exitCode() << " after step " << told << " of " << killAfter;
        // Lines written before the kill may still be unread. Without them the committed count
        // could be too low, and the upper bound below would fail for no reason.
        session->waitForFinished();
        for (const QByteArray &line : session->readAllStandardOutput().split('\n'))
            take(progress, line);

        // Started again and answered.
        const bool yes = kill % 3 != 0;
        // Every third round, beginning with the first, answers No: 7 of the 21, against 14 with
        // Yes.
        std::unique_ptr<QProcess> restart(startDriver(folder.path(), {"--answer", yes ? "yes" : "no"}));
        ASSERT_TRUE(restart->waitForFinished(60000));
        EXPECT_EQ(restart->exitCode(), 0);
        const QString output = QString::fromUtf8(restart->readAllStandardOutput());
        // The restarted program names the number of changes it found in its question, in the
        // singular or the plural. No question counts as 0 changes.
        const QRegularExpressionMatch asked =
            QRegularExpression(QStringLiteral("question Pronadjen\\w+ (je|su) (\\d+) nesacuvan")).match(output);
        const int journalled = asked.hasMatch() ? asked.captured(2).toInt() : 0;
        EXPECT_FALSE(output.contains(QStringLiteral("message"))) << output.toStdString();

        // The extra one in the upper bound allows for a change that reached the journal before its
        // line was written. With 4 synced and 6 committed, 4 to 7 pass.
        EXPECT_GE(journalled, progress.synced) << "a synced change was lost";
        EXPECT_LE(journalled, progress.committed + 1);
        // Either answer has to use up the journal file.
        EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("data/.unsaved-changes"))));
        // Yes is compared with a replay of just as many entries as the question named.
        if (yes)
            EXPECT_EQ(storeIn(folder.path()).toStdString(), savedAfterEntries(journalled).toStdString())
                << "after " << journalled << " entries";
        else
            EXPECT_EQ(storeIn(folder.path()), m_seedStore);
        m_kills += 1;
        // A round adds -1 when the journal held the one change that was not yet reported.
        m_lost += progress.committed - journalled;
    }
    std::printf("KILLS %d, entries committed but not in the journal at the kill: %d\n", m_kills, m_lost);
}

INSTANTIATE_TEST_SUITE_P(Shards, KilledSession, ::testing::Range(0, 10));

} // namespace
} // namespace pelu::test
