#include "runningadmin.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>

using pelu::test::RunningAdmin;

namespace {

const QString kAdmin = QStringLiteral(PELU_ADMIN_PATH);
constexpr int kWithinMs = 20000;

// Runs pelu-admin with the arguments in a fresh folder, without a display, and waits for its end.
struct Answer
{
    int exitCode = -1;
    QByteArray out, err;
    bool folderTouched = true;
};

Answer run(const QStringList &arguments)
{
    QTemporaryDir folder;
    QProcess process;
    process.setWorkingDirectory(folder.path());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("HOME"), folder.path());
    process.setProcessEnvironment(environment);
    process.start(kAdmin, arguments);
    Answer answer;
    if (!process.waitForFinished(kWithinMs))
        return answer;
    answer.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    answer.out = process.readAllStandardOutput();
    answer.err = process.readAllStandardError();
    answer.folderTouched = !QDir(folder.path()).isEmpty();
    return answer;
}

TEST(CommandLine, HelpVersionAndWrongOptionsAnswerWithoutADisplayOrAStore)
{
    const Answer version = run({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "pelu-admin 1.02\n");
    EXPECT_FALSE(version.folderTouched);

    const Answer help = run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.startsWith("Upotreba: pelu-admin [opcije]")) << help.out.constData();
    EXPECT_TRUE(help.out.contains("--version")) << help.out.constData();

    for (const QStringList &wrong : {QStringList{"--bogus"}, QStringList{"-x"}, QStringList{"store.xml"}}) {
        const Answer answer = run(wrong);
        EXPECT_EQ(answer.exitCode, 2) << wrong.join(' ').toStdString();
        EXPECT_TRUE(answer.out.isEmpty());
        EXPECT_TRUE(answer.err.endsWith("\nPomoc: pelu-admin --help\n")) << answer.err.constData();
        EXPECT_EQ(answer.err.count('\n'), 2) << "one line and the hint: " << answer.err.constData();
        EXPECT_FALSE(answer.folderTouched);
    }
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void overwrite(const QString &path, const QByteArray &content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// What the running program holds in memory (an empty store) differs from the files once the test has
// written something else into them: a save puts the memory back, no save leaves the test's text.
TEST(SessionEnd, EachEndingSignalSavesTheStoreAndEndsTheProgram)
{
    const struct
    {
        int signalNumber;
        bool saves;
    } cases[] = {{SIGTERM, true}, {SIGHUP, true}, {SIGINT, true}, {SIGKILL, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.signalNumber);
        RunningAdmin admin;
        ASSERT_TRUE(admin.loaded());
        const QByteArray emptyStore = contentOf(admin.storeFile());
        overwrite(admin.storeFile(), "unsaved");
        overwrite(admin.registerFile(), "unsaved");

        admin.signal(c.signalNumber);

        if (c.saves) {
            EXPECT_TRUE(admin.endsNormally());
            EXPECT_EQ(contentOf(admin.storeFile()), emptyStore);
            EXPECT_TRUE(contentOf(admin.registerFile()).startsWith("<?xml"));
        } else {
            EXPECT_TRUE(admin.waitForEnd());
            EXPECT_EQ(contentOf(admin.storeFile()), "unsaved");
        }
    }
}

// Nobody may be there to answer a box, and a shutdown would kill the program a moment later.
TEST(SessionEnd, ASaveThatFailsAtTheSignalEndsTheProgramAllTheSame)
{
    RunningAdmin admin;
    ASSERT_TRUE(admin.loaded());
    // A folder where the store file was: nothing can be renamed over it.
    ASSERT_TRUE(QFile::remove(admin.storeFile()));
    ASSERT_TRUE(QDir().mkpath(admin.storeFile() + QStringLiteral("/taken")));

    admin.signal(SIGTERM);

    EXPECT_TRUE(admin.endsWithStatus(1));
    EXPECT_TRUE(admin.standardError().contains("Cannot save DataBase file!"));
}

TEST(SessionEnd, TheDesktopStartKeepsItsStoreInTheUsersOwnFolder)
{
    RunningAdmin admin({.arguments = {"--user-folder"}, .storeSubfolder = QStringLiteral("PELU-20USB")});
    ASSERT_TRUE(admin.loaded());
    EXPECT_TRUE(QFile::exists(admin.storeFile()));
    admin.signal(SIGTERM);
    EXPECT_TRUE(admin.endsNormally());
}

} // namespace
