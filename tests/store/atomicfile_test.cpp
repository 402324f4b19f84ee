#include "atomicfile.h"
#include "filepermissions.h"
#include "otheruser.h"
#include "smalldisk.h"
#include "storetestutil.h"
#include "workingfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <csignal>
#include <gtest/gtest.h>
#include <new>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace pelu;
using namespace pelu::test;

namespace {

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Makes the first call of one step fail, for the life of the object.
class InjectedFailure
{
public:
    InjectedFailure(WriteStep step, int error)
        : InjectedFailure([=, failed = false](WriteStep current) mutable {
              if (current != step || failed)
                  return 0;
              failed = true;
              return error;
          })
    {
    }
    explicit InjectedFailure(WriteStepHook hook) : m_previous(setWriteStepHook(std::move(hook))) {}
    ~InjectedFailure() { setWriteStepHook(std::move(m_previous)); }

private:
    WriteStepHook m_previous;
};

TEST(AtomicFile, AFullDiskFailsTheWriteAndKeepsTheOldFile)
{
    SmallDisk disk(64 * 1024);
    if (!disk.isMounted())
        GTEST_SKIP() << "no small disk to fill here: " << disk.error().toStdString();
    const QString path = disk.file("Database.xml");
    ASSERT_EQ(writeFileAtomically(path, "old"), QString());
    disk.fill();
    // Sizes a buffered writer keeps in memory until its commit, and larger ones.
    for (qsizetype size : {1, 4096, 16 * 1024, 200 * 1024}) {
        SCOPED_TRACE(size);
        EXPECT_EQ(writeFileAtomically(path, QByteArray(size, 'n')), qt_error_string(ENOSPC));
        EXPECT_EQ(readFile(path), "old");
        EXPECT_EQ(entries(disk.path()), (QStringList{"Database.xml", "filler"}));
    }
    disk.release();
    // More than the disk holds: the first write call is cut short, the next one says why.
    EXPECT_EQ(writeFileAtomically(path, QByteArray(200 * 1024, 'n')), qt_error_string(ENOSPC));
    EXPECT_EQ(readFile(path), "old");
    EXPECT_EQ(writeFileAtomically(path, QByteArray(16 * 1024, 'n')), QString());
    EXPECT_EQ(readFile(path), QByteArray(16 * 1024, 'n'));
    EXPECT_EQ(entries(disk.path()), QStringList{"Database.xml"});
}

TEST(AtomicFile, AFailureAtAnyStepFailsTheWrite)
{
    WorkingFolder folder;
    const QString path = folder.file("Database.xml");
    const struct
    {
        WriteStep step;
        int error;
        const char *fileAfter; // what the file holds after the failed write
    } cases[] = {
        {WriteStep::Create, EACCES, "old"},
        {WriteStep::Create, EDQUOT, "old"},
        {WriteStep::Write, EIO, "old"},
        {WriteStep::Write, ENOSPC, "old"},
        {WriteStep::Sync, EIO, "old"},
        {WriteStep::Close, EIO, "old"},
        {WriteStep::Rename, EXDEV, "old"},
        // The new file is in place but may not last a power cut: the save is not reported as done.
        {WriteStep::FolderSync, EIO, "new"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "step " << int(c.step) << " error " << c.error);
        writeFile(path, "old");
        {
            InjectedFailure failure(c.step, c.error);
            EXPECT_EQ(writeFileAtomically(path, "new"), qt_error_string(c.error));
        }
        EXPECT_EQ(readFile(path), c.fileAfter);
        EXPECT_EQ(entries(folder.path()), QStringList{"Database.xml"});
    }
    // An interrupted call is made again; a file system that cannot sync a folder or a file says EINVAL.
    for (const auto &[step, error] : {std::pair{WriteStep::Write, EINTR}, std::pair{WriteStep::Sync, EINVAL},
                                      std::pair{WriteStep::FolderSync, EINVAL}}) {
        SCOPED_TRACE(testing::Message() << "step " << int(step) << " error " << error);
        writeFile(path, "old");
        InjectedFailure failure(step, error);
        EXPECT_EQ(writeFileAtomically(path, "new"), QString());
        EXPECT_EQ(readFile(path), "new");
    }
}

TEST(AtomicFile, AnExceptionDuringTheWriteLeavesTheOldFileAndNoTemporary)
{
    WorkingFolder folder;
    const QString path = folder.file("Database.xml");
    writeFile(path, "old");
    InjectedFailure failure([](WriteStep step) -> int {
        if (step == WriteStep::Sync)
            throw std::bad_alloc();
        return 0;
    });
    EXPECT_THROW(writeFileAtomically(path, "new"), std::bad_alloc);
    EXPECT_EQ(readFile(path), "old");
    EXPECT_EQ(entries(folder.path()), QStringList{"Database.xml"});
}

// Makes the n-th call (from 1) of one step fail, for the life of the object.
WriteStepHook failingCall(WriteStep step, int n, int error = EIO)
{
    return [=, calls = 0](WriteStep current) mutable { return current == step && ++calls == n ? error : 0; };
}

TEST(AtomicFile, FilesReplacedTogetherHoldAllTheirNewBytesOrAllTheirOld)
{
    const auto failing = [](std::vector<std::pair<WriteStep, int>> calls) -> WriteStepHook {
        std::vector<WriteStepHook> hooks;
        for (const auto &[step, n] : calls)
            hooks.push_back(failingCall(step, n));
        return [hooks](WriteStep step) mutable {
            int error = 0;
            for (WriteStepHook &hook : hooks)
                error = hook(step) ? EIO : error; // every hook counts each call
            return error;
        };
    };
    const struct
    {
        const char *what;
        std::vector<std::pair<WriteStep, int>> failedCalls;
        bool firstExisted;
        QByteArray first, second; // what the files hold after
        const char *failureHas;
    } cases[] = {
        {"the second temporary cannot be made", {{WriteStep::Create, 2}}, true, "old 1", "old 2", ""},
        {"the first one's bytes cannot be written", {{WriteStep::Write, 1}}, true, "old 1", "old 2", ""},
        {"the second one cannot be synced", {{WriteStep::Sync, 2}}, true, "old 1", "old 2", ""},
        {"the first rename fails", {{WriteStep::Rename, 1}}, true, "old 1", "old 2", ""},
        {"the second rename fails: the first is put back", {{WriteStep::Rename, 2}}, true, "old 1", "old 2", ""},
        {"the second rename fails: a first file that was not there goes again",
         {{WriteStep::Rename, 2}},
         false,
         "",
         "old 2",
         ""},
        {"neither the second rename nor the first one's putting back succeed",
         {{WriteStep::Rename, 2}, {WriteStep::Rename, 3}},
         true,
         "new 1",
         "old 2",
         "could not be put back"},
        // Both are in place but may not last a power cut: not reported as done.
        {"the folder cannot be synced", {{WriteStep::FolderSync, 1}}, true, "new 1", "new 2", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        WorkingFolder folder;
        const QString first = folder.file("Database.xml");
        const QString second = folder.file("KeysDatabase.xml");
        if (c.firstExisted)
            writeFile(first, "old 1");
        writeFile(second, "old 2");
        {
            InjectedFailure failure(failing(c.failedCalls));
            const QString reason = replaceFilesTogether({{first, "new 1"}, {second, "new 2"}});
            EXPECT_TRUE(reason.startsWith(qt_error_string(EIO))) << reason.toStdString();
            EXPECT_TRUE(reason.contains(QString::fromLatin1(c.failureHas))) << reason.toStdString();
        }
        EXPECT_EQ(QFileInfo::exists(first), !c.first.isEmpty());
        EXPECT_EQ(readFile(first), c.first);
        EXPECT_EQ(readFile(second), c.second);
        QStringList left = entries(folder.path());
        left.removeOne("Database.xml");
        EXPECT_EQ(left, QStringList{"KeysDatabase.xml"}) << "no temporary is left";
    }
    WorkingFolder folder;
    const QString first = folder.file("Database.xml");
    writeFile(first, "old 1");
    EXPECT_EQ(replaceFilesTogether({{first, "new 1"}, {folder.file("KeysDatabase.xml"), "new 2"}}), QString());
    EXPECT_EQ(readFile(first), "new 1");
    EXPECT_EQ(readFile(folder.file("KeysDatabase.xml")), "new 2");
    EXPECT_EQ(entries(folder.path()), (QStringList{"Database.xml", "KeysDatabase.xml"}));
}

TEST(AtomicFile, TheReplacementKeepsPermissionsLinksAndReadOnlyFiles)
{
    WorkingFolder folder;
    ASSERT_TRUE(QDir(folder.path()).mkdir("elsewhere"));
    const QString target = folder.file("elsewhere/Database.xml");
    writeFile(target, "old");
    const QFile::Permissions groupShared = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup;
    ASSERT_TRUE(QFile::setPermissions(target, groupShared));
    const QString link = folder.file("Database.xml");
    ASSERT_TRUE(QFile::link(target, link));

    EXPECT_EQ(writeFileAtomically(link, "new"), QString());
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readFile(target), "new");
    const QFile::Permissions notTheUser(0xF0FF); // the owner's, the group's and the others' bits
    EXPECT_EQ(QFile::permissions(target) & notTheUser, groupShared);

    ASSERT_TRUE(QFile::setPermissions(target, QFile::ReadOwner));
    FilePermissionsEnforced enforced;
    EXPECT_EQ(writeFileAtomically(link, "newer"), qt_error_string(EACCES));
    EXPECT_EQ(readFile(target), "new");
    EXPECT_EQ(entries(folder.file("elsewhere")), QStringList{"Database.xml"});
}

// Root saving in a user's folder (a start with sudo) must leave every file to whom it belonged, or
// the user's next save is refused.
TEST(AtomicFile, ARootWriteLeavesEachFileToItsOwner)
{
    if (const QString reason = otherUserUnavailable(); !reason.isEmpty())
        GTEST_SKIP() << reason.toStdString();
    WorkingFolder folder;
    ASSERT_TRUE(QDir(folder.path()).mkdir("user"));
    ASSERT_TRUE(QDir(folder.path()).mkdir("root"));
    ASSERT_TRUE(giveToOtherUser(folder.file("user")));
    const FileOwnership user{kOtherUser, kOtherGroup, 0640}, root{0, 0, 0600};
    const struct
    {
        const char *file;
        std::optional<FileOwnership> before; // none: the write makes the file
        FileOwnership after;                 // permissions of a new file aside
    } cases[] = {
        {"user/Database.xml", user, user},
        {"user/KeysDatabase.xml", root, root},
        {"user/Konfiguracija.puc", std::nullopt, user},
        {"root/Database.xml", std::nullopt, root},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = folder.file(c.file);
        if (c.before) {
            writeFile(path, "old");
            ASSERT_EQ(::lchown(QFile::encodeName(path).constData(), c.before->user, c.before->group), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), c.before->permissions), 0);
        }
        ASSERT_EQ(writeFileAtomically(path, "new"), QString());
        EXPECT_EQ(readFile(path), "new");
        FileOwnership after = ownershipOf(path);
        if (!c.before)
            after.permissions = c.after.permissions;
        EXPECT_EQ(after, c.after);
    }
}

// Shortens the writes for the life of the object.
class Shortened
{
public:
    explicit Shortened(WriteShortening shortening) : m_previous(setWriteShortening(shortening)) {}
    ~Shortened() { setWriteShortening(m_previous); }

private:
    WriteShortening m_previous;
};

// The file itself on disk when write() takes fewer bytes than asked, as a signal, a pipe or a nearly
// full disk make it: every byte still reaches the file, in order.
TEST(AtomicFile, WriteCallsThatTakeFewerBytesThanAskedStillWriteTheWholeFile)
{
    WorkingFolder folder;
    const QString path = folder.file("Database.xml");
    writeFile(path, "old");
    QByteArray bytes;
    for (int i = 0; i < 70000; ++i)
        bytes += char('a' + i % 26);
    for (const qsizetype perCall : {1, 7, 4096, 65536}) {
        SCOPED_TRACE(perCall);
        Shortened shortened({.bytesPerCall = perCall, .endBefore = {}, .bytesBeforeEnd = 0});
        ASSERT_EQ(writeFileAtomically(path, bytes), QString());
        EXPECT_EQ(readFile(path), bytes);
        EXPECT_EQ(entries(folder.path()), QStringList{"Database.xml"});
    }
}

// A write that stops dead at each step in turn, as a kill or a power cut there would stop it: the
// file holds its old bytes or its new ones, never a part; what is left beside it is a temporary
// that the next start removes.
TEST(AtomicFile, AWriteCutShortAtAnyStepLeavesTheOldFileOrTheNewOne)
{
    const QByteArray bytes(10000, 'n');
    const struct
    {
        const char *what;
        WriteShortening shortening;
        const char *content;     // the file's bytes afterwards: "old" or "new"
        qsizetype temporaryLeft; // the size of the temporary left beside it; -1 for none
    } cases[] = {
        {"in the file, after part of it",
         {.bytesPerCall = 0, .endBefore = WriteStep::Write, .bytesBeforeEnd = 4000},
         "old",
         4000},
        {"in the file, at its first byte",
         {.bytesPerCall = 0, .endBefore = WriteStep::Write, .bytesBeforeEnd = 0},
         "old",
         0},
        {"in the file, by short write calls",
         {.bytesPerCall = 300, .endBefore = WriteStep::Write, .bytesBeforeEnd = 1000},
         "old",
         1000},
        {"before the sync", {.bytesPerCall = 0, .endBefore = WriteStep::Sync, .bytesBeforeEnd = 0}, "old", 10000},
        {"before the rename", {.bytesPerCall = 0, .endBefore = WriteStep::Rename, .bytesBeforeEnd = 0}, "old", 10000},
        {"before the folder sync",
         {.bytesPerCall = 0, .endBefore = WriteStep::FolderSync, .bytesBeforeEnd = 0},
         "new",
         -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        WorkingFolder folder;
        const QString path = folder.file("Database.xml");
        writeFile(path, "old");
        {
            Shortened shortened(c.shortening);
            EXPECT_EQ(writeFileAtomically(path, bytes), "cut short");
        }
        EXPECT_EQ(readFile(path), c.content == std::string("old") ? QByteArray("old") : bytes);
        const QStringList left = entries(folder.path());
        if (c.temporaryLeft < 0) {
            EXPECT_EQ(left, QStringList{"Database.xml"});
            continue;
        }
        ASSERT_EQ(left.size(), 2);
        EXPECT_TRUE(left[1].startsWith("Database.xml.saving-")) << left[1].toStdString();
        EXPECT_EQ(QFileInfo(folder.file(left[1])).size(), c.temporaryLeft);
        // The next start.
        removeInterruptedWrites(path);
        EXPECT_EQ(entries(folder.path()), QStringList{"Database.xml"});
        EXPECT_EQ(readFile(path), "old");
        // And the next write goes through.
        EXPECT_EQ(writeFileAtomically(path, bytes), QString());
        EXPECT_EQ(readFile(path), bytes);
    }
}

// Bytes made as they are written come in pieces: the file gets them in order, a dead end inside the
// write counts the bytes of every piece before it, and a source that fails leaves the old file and
// no temporary, its exception going on to the caller.
TEST(AtomicFile, BytesGivenInPiecesGoInOrderAndAFailureAmongThemLeavesTheOldFile)
{
    QByteArray bytes;
    for (int i = 0; i < 10000; ++i)
        bytes += char('a' + i % 26);
    const auto inPieces = [&](const FilePieceWriter &write) {
        for (qsizetype at = 0; at < bytes.size(); at += 3000)
            write(QByteArrayView(bytes).sliced(at, std::min<qsizetype>(3000, bytes.size() - at)));
    };
    WorkingFolder folder;
    const QString path = folder.file("Database.xml");
    writeFile(path, "old");
    ASSERT_EQ(writeFileAtomically(path, inPieces), QString());
    EXPECT_EQ(readFile(path), bytes);

    const struct
    {
        qsizetype bytesBeforeEnd;
        qsizetype temporaryLeft;
    } deadEnds[] = {{4000, 4000}, {6000, 6000}, {20000, 10000}};
    for (const auto &deadEnd : deadEnds) {
        SCOPED_TRACE(deadEnd.bytesBeforeEnd);
        writeFile(path, "old");
        {
            Shortened shortened(
                {.bytesPerCall = 0, .endBefore = WriteStep::Write, .bytesBeforeEnd = deadEnd.bytesBeforeEnd});
            EXPECT_EQ(writeFileAtomically(path, inPieces), "cut short");
        }
        EXPECT_EQ(readFile(path), "old");
        const QStringList left = entries(folder.path());
        ASSERT_EQ(left.size(), 2);
        EXPECT_EQ(QFileInfo(folder.file(left[1])).size(), deadEnd.temporaryLeft);
        removeInterruptedWrites(path);
    }

    const auto failingAfterAPiece = [&](const FilePieceWriter &write) {
        write(QByteArrayView(bytes).first(3000));
        throw std::bad_alloc();
    };
    EXPECT_THROW((void)writeFileAtomically(path, failingAfterAPiece), std::bad_alloc);
    EXPECT_EQ(readFile(path), "old");
    EXPECT_EQ(entries(folder.path()), QStringList{"Database.xml"});
}

// A write outside the store (an export, a report) goes to a folder the next start cannot guess: the
// list names its temporary while it exists, and the next start removes what a kill left, and only that.
TEST(AtomicFile, AListedTemporaryLastsUntilTheWriteEndsOrTheNextStart)
{
    WorkingFolder folder;
    TemporaryList list(folder.file(".unfinished-writes"));
    const QString path = folder.file("Ulaz.puc");
    const auto temporaries = [&] {
        return QDir(folder.path()).entryList({QStringLiteral("Ulaz.puc.saving-*")}, QDir::Files);
    };
    // Ended by a failure, the write leaves neither a temporary nor a line in the list.
    {
        InjectedFailure failure(WriteStep::Sync, EIO);
        EXPECT_EQ(writeFileAtomically(path, "new", &list), qt_error_string(EIO));
    }
    EXPECT_EQ(entries(folder.path()), QStringList());
    ASSERT_EQ(writeFileAtomically(path, "new", &list), QString());
    EXPECT_EQ(entries(folder.path()), QStringList{"Ulaz.puc"});

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setWriteStepHook([](WriteStep step) {
            if (step == WriteStep::Write)
                ::raise(SIGKILL);
            return 0;
        });
        static_cast<void>(writeFileAtomically(path, "newer", &list));
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(temporaries().size(), 1);
    const QString leftByTheKill = temporaries().first();

    // Beside it: a temporary of another program, and what the list may name that is no temporary of
    // the writer (any more): the file itself, a folder and a link of the temporary's name form.
    writeFile(folder.file("Ulaz.puc.saving-Tudji1"), "another program's");
    ASSERT_TRUE(QDir(folder.path()).mkdir("Izlaz.puc.saving-Folder"));
    ASSERT_TRUE(QFile::link(path, folder.file("Izlaz.puc.saving-Linked")));
    for (const char *listed : {"Ulaz.puc", "Izlaz.puc.saving-Folder", "Izlaz.puc.saving-Linked"})
        list.add(QFile::encodeName(folder.file(listed)));
    QStringList kept = entries(folder.path());
    kept.removeOne(leftByTheKill);
    kept.removeOne(".unfinished-writes");

    TemporaryList(folder.file(".unfinished-writes")).removeLeftovers();
    EXPECT_EQ(entries(folder.path()), kept);
    EXPECT_EQ(readFile(path), "new");
}

TEST(AtomicFile, OnlyTemporariesOfTheFileAreRemovedAfterAnInterruptedWrite)
{
    WorkingFolder folder;
    const QStringList removed = {"Database.xml.saving-Ab12Cd", "Database.xml.saving-zzzzzz"};
    const QStringList kept = {"Database.xml",
                              "Database.xml.bak",
                              "Database.xml.saving-Ab12C",
                              "Database.xml.saving-Ab12Cde",
                              "Database.xml.saving-Ab_2Cd",
                              "Database.xml.saving-Ab12Cd.xml",
                              "KeysDatabase.xml.saving-Ab12Cd",
                              "xDatabase.xml.saving-Ab12Cd"};
    for (const QString &name : removed + kept)
        writeFile(folder.file(name), "x");
    ASSERT_TRUE(QDir(folder.path()).mkdir("Database.xml.saving-Folder"));
    ASSERT_TRUE(QFile::link(folder.file("Database.xml.bak"), folder.file("Database.xml.saving-Linked")));

    removeInterruptedWrites(folder.file("Database.xml"));
    QStringList left = kept + QStringList{"Database.xml.saving-Folder", "Database.xml.saving-Linked"};
    left.sort();
    EXPECT_EQ(entries(folder.path()), left);
}

} // namespace
