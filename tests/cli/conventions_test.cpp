/*
 * Checks the habits that the commands share: how a failed write is reported, what a dash means for
 * a file name, that a failure leaves no traces, and how long a change waits for a held store. The
 * commands run in the test's process through run() on the sample store, or through runIn() where a
 * test picks the folder or the output stream itself. The waiting test holds the lock itself, in
 * the place of another program.
 */
#include "clirun.h"
#include "qstringprinter.h"
#include "storelock.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <thread>

namespace pelu::test {
namespace {

// A stream that takes nothing, as a full disk or a pipe whose reader is gone.
class RefusingStream : public QIODevice
{
public:
    // Opened at once, because QIODevice passes a write on to writeData() only when it is open for
    // writing.
    RefusingStream() { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64) override
    {
        // This text must come back at the end of the command's error line, which shows that the
        // stream's own reason is passed on.
        setErrorString(QStringLiteral("No space left on device"));
        return -1;
    }
};

class Conventions : public CommandTest
{
protected:
    // The command on the store of folder, printing on out.
    Answer runIn(const QString &folder, const SubcommandRequest &request, QIODevice &out, const QByteArray &input = {})
    {
        QBuffer err, in;
        in.setData(input);
        err.open(QIODevice::WriteOnly);
        in.open(QIODevice::ReadOnly);
        Answer answer;
        answer.exitCode =
            runCommand(request, {out, err, in}, folder, [this]() -> DeviceLink & { return m_device->link(); });
        answer.err = QString::fromUtf8(err.data());
        // With a RefusingStream the cast gives null and the answer's output stays empty.
        if (auto *buffer = qobject_cast<QBuffer *>(&out))
            answer.out = QString::fromUtf8(buffer->data());
        return answer;
    }
};

TEST_F(Conventions, ResultsThatCannotBeWrittenAreAFailureOfOneLine)
{
    // The requests cover plain and JSON listings, files sent to standard output and a device
    // command, so each way of printing must notice the failed write.
    for (const SubcommandRequest &request :
         {SubcommandRequest{{"list"}}, SubcommandRequest{.command = {"show", "Ulaz"}, .json = true},
          SubcommandRequest{{"export-csv", "Ulaz", "-"}}, SubcommandRequest{{"export", "Ulaz", "-"}},
          SubcommandRequest{{"device", "info"}}}) {
        RefusingStream full;
        const Answer answer = runIn(m_folder.path(), request, full);
        EXPECT_EQ(answer.exitCode, 1) << request.command.join(' ').toStdString();
        // After what the command said on its way (the device's missing identification), one line.
        EXPECT_TRUE(answer.err.endsWith("\npelu-admin: Rezultat nije upisan na standardni izlaz: No space left on "
                                        "device.\n") ||
                    answer.err == "pelu-admin: Rezultat nije upisan na standardni izlaz: No space left on device.\n")
            << request.command.join(' ').toStdString();
    }
}

TEST_F(Conventions, ADashIsStandardOutputOrInputWhereAFileIsNamed)
{
    const Answer csv = run({{"export-csv", "Ulaz", "-"}});
    EXPECT_EQ(csv.exitCode, 0) << csv.err.toStdString();
    EXPECT_EQ(csv.out,
              QString::fromUtf8(
                  "\xEF\xBB\xBFKeyID;Group;Owner\r\n0A-000000000001-01;0;'=Bora\r\nF6-000000598E16-01;1;Ana\r\n"));
    // The exported text goes straight back in as input, so the two commands must agree on the
    // format.
    const Answer imported = run({.command = {"import-csv", "Garaza", "-"}, .yes = true}, csv.out.toUtf8());
    EXPECT_EQ(imported.exitCode, 0) << imported.err.toStdString();
    EXPECT_EQ(imported.out, "1\t1\n");
    EXPECT_TRUE(imported.err.contains("-:3: kljuc je vec u konfiguraciji")) << imported.err.toStdString();

    const Answer exported = run({{"export", "Ulaz", "-"}});
    EXPECT_EQ(exported.exitCode, 0) << exported.err.toStdString();
    EXPECT_TRUE(exported.out.startsWith("<?xml")) << exported.out.left(40).toStdString();
    // A folder without a store: the import has to make one, and the listing after it must show the
    // same line for Ulaz as the sample store gives.
    QTemporaryDir other;
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    const Answer into = runIn(other.path(), {{"import", "-"}}, out, exported.out.toUtf8());
    EXPECT_EQ(into.exitCode, 0) << into.err.toStdString();
    QBuffer listed;
    listed.open(QIODevice::WriteOnly);
    EXPECT_EQ(runIn(other.path(), {{"list"}}, listed).out, "Ulaz\t2\t4\tPELU-20USB\n");

    const Answer pdf = run({{"report", "Ulaz", "-"}});
    EXPECT_EQ(pdf.exitCode, 0) << pdf.err.toStdString();
    EXPECT_TRUE(pdf.out.startsWith("%PDF-"));

    const Answer device = run({{"device", "read", "-"}});
    EXPECT_EQ(device.exitCode, 0) << device.err.toStdString();
    // Anything the command has to say about the device must stay off this stream, or the saved
    // file would not begin with its XML.
    EXPECT_TRUE(device.out.startsWith("<?xml")) << "the file alone: " << device.out.left(40).toStdString();
}

TEST_F(Conventions, ACommandThatFailsInAFolderWithoutAStoreLeavesItEmpty)
{
    QTemporaryDir empty;
    QFile list(QDir(empty.path()).filePath("lista.csv"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write("KeyID;Group;Owner\n");
    // Closed before the loop so that the line is on disk when the commands open the file.
    list.close();
    for (const QStringList &command :
         {QStringList{"import-csv", "Nema", list.fileName()}, QStringList{"import", list.fileName()},
          QStringList{"list"}, QStringList{"show", "Nema"}}) {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        EXPECT_EQ(runIn(empty.path(), {command}, out).exitCode, 1) << command.join(' ').toStdString();
        // Hidden entries are listed as well, so a lock or temporary file whose name starts with a
        // dot would be seen.
        EXPECT_EQ(QDir(empty.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  QStringList{"lista.csv"})
            << command.join(' ').toStdString();
    }
}

TEST_F(Conventions, AChangeWaitsForTheStoreAsLongAsAsked)
{
    ASSERT_EQ(run({{"export-csv", "Ulaz", path("ulaz.csv")}}).exitCode, 0);
    // Takes the lock on the data folder as a running window would; the object must outlive the
    // thread that releases it.
    StoreLock window(path("data"));
    ASSERT_EQ(window.acquire().outcome, StoreLock::Outcome::Acquired);
    const SubcommandRequest change{.command = {"import-csv", "Garaza", path("ulaz.csv")}, .yes = true};

    QElapsedTimer timer;
    timer.start();
    const Answer refused = run(change);
    EXPECT_EQ(refused.exitCode, 1);
    // The bound only tells a refusal at once from a wait, with room for a slow machine.
    EXPECT_LT(timer.elapsed(), 2000) << "without --wait it is refused at once";
    EXPECT_TRUE(refused.err.contains(StoreLockHolder::ofThisProcess().user)) << refused.err.toStdString();

    SubcommandRequest waiting = change;
    waiting.waitSeconds = 1;
    timer.restart();
    EXPECT_EQ(run(waiting).exitCode, 1) << "held for longer than it waits";
    // The lock is held throughout, so the command must have used up its whole second before it
    // gave up.
    EXPECT_GE(timer.elapsed(), 1000);

    // Thirty seconds is the most it may wait, not the time it takes: the lock is let go after
    // about 300 ms and the command should go on soon after.
    waiting.waitSeconds = 30;
    std::thread release([&window] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        window.release();
    });
    const Answer waited = run(waiting);
    // Joined before any check, since destroying a thread that was not joined ends the whole test
    // program.
    release.join();
    EXPECT_EQ(waited.exitCode, 0) << waited.err.toStdString();
    EXPECT_EQ(waited.out, "1\t1\n");
}

} // namespace
} // namespace pelu::test
