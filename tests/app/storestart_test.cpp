#include "runningadmin.h"
#include "storelock.h"

#include <QFile>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace pelu::test {
namespace {

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A file replaced by a save is a new file in the old one's place.
ino_t fileNumber(const QString &path)
{
    struct stat status = {};
    ::stat(QFile::encodeName(path).constData(), &status);
    return status.st_ino;
}

// Two copies of the program (the instance guard keeps them apart only per program file) on one folder.
TEST(StoreStart, ASecondProgramOnTheStoreIsRefusedAndTouchesNothing)
{
    RunningAdmin first;
    ASSERT_TRUE(first.loaded());
    const QString lockFile = StoreLock::lockFilePath(first.dataFolder());
    // What a save of the first program has under way, which a start must not take for a leftover.
    const QString saveUnderWay = first.storeFile() + QStringLiteral(".saving-Ab12Cd");
    {
        QFile file(saveUnderWay);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const ino_t storeBefore = fileNumber(first.storeFile()), registerBefore = fileNumber(first.registerFile());

    RunningAdmin second({.workingFolder = first.workingFolder()});
    ASSERT_TRUE(second.waitsForTheUser()); // in the box that names the first program
    const auto holder = StoreLockHolder::fromText(contentOf(lockFile));
    ASSERT_TRUE(holder.has_value());
    EXPECT_EQ(holder->processId, first.processId());
    second.signal(SIGTERM);
    EXPECT_TRUE(second.endsNormally());
    EXPECT_TRUE(QFile::exists(saveUnderWay));
    EXPECT_EQ(fileNumber(first.storeFile()), storeBefore);
    EXPECT_EQ(fileNumber(first.registerFile()), registerBefore);

    ASSERT_TRUE(first.running());
    first.signal(SIGTERM);
    EXPECT_TRUE(first.endsNormally());
    EXPECT_NE(fileNumber(first.storeFile()), storeBefore) << "saved at its end";
    EXPECT_EQ(contentOf(lockFile), QByteArray()) << "and let the folder go";
}

// The box of a store that failed to load waits for the user; a request to end must not wait for it.
TEST(StoreStart, EachEndingSignalDuringTheStartsErrorBoxEndsTheProgram)
{
    for (const int signalNumber : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signalNumber);
        RunningAdmin admin({.storeFile = "not a data packet"});
        ASSERT_TRUE(admin.waitsForTheUser());
        admin.signal(signalNumber);
        EXPECT_TRUE(admin.endsNormally());
        EXPECT_EQ(contentOf(admin.storeFile()), "not a data packet");
    }
}

} // namespace
} // namespace pelu::test
