/*
 * Ends a run as if it had been killed and checks what the next start does with the changes that
 * run left in the journal. The answer to the question asked at that start picks the journalled
 * changes or the store files as the content shown. The answer has to be set before startMainForm,
 * because the question comes while the window is being made.
 */
#include "mainformfixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace pelu::test {
namespace {

using UnsavedChangesAtStart = MainFormTest;

// Joins both store files into one value to compare before and after. A file that cannot be opened
// counts as "(none)", so its absence is compared too.
QByteArray storeFiles()
{
    QByteArray bytes;
    for (const char *path : {"data/Database.xml", "data/KeysDatabase.xml"}) {
        QFile file(QString::fromLatin1(path));
        bytes += file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
    }
    return bytes;
}

const QString JournalPath = QStringLiteral("data/.unsaved-changes");

class UnsavedChangesAnswered : public MainFormTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(UnsavedChangesAnswered, TheWindowShowsTheKilledRunsChangesOrTheStoreFilesAndTheCloseSavesThat)
{
    // Yes takes the killed run's row and key into the new window, no leaves it empty as the files
    // are.
    const bool yes = GetParam();
    startMainForm();
    const QByteArray before = storeFiles();
    fillStore({{"Ulaz"}}, {{"Ulaz", "01-000000000001-01", 3, "Ana"}});
    endAsKilled();
    ASSERT_TRUE(QFileInfo::exists(JournalPath));

    m_dialogs->answerConfirm(yes);
    startMainForm();
    EXPECT_EQ(m_dialogs->takeQuestions().size(), 1) << "asked while the window is made, before it shows";
    EXPECT_EQ(configNames(), yes ? QStringList{"Ulaz"} : QStringList{});
    EXPECT_EQ(allKeys(), yes ? QStringList{"Ulaz/01-000000000001-01/3/Ana"} : QStringList{});
    EXPECT_EQ(storeFiles(), before) << "the files are written at the next save only";

    form().show();
    EXPECT_TRUE(form().close());
    EXPECT_FALSE(QFileInfo::exists(JournalPath));
    if (yes)
        EXPECT_TRUE(storeFiles().contains(R"(DeviceConfigID="Ulaz")"));
    else
        EXPECT_EQ(storeFiles(), before);
}

INSTANTIATE_TEST_SUITE_P(YesAndNo, UnsavedChangesAnswered, ::testing::Bool());

TEST_F(UnsavedChangesAtStart, AFailedSaveKeepsTheJournalForTheNextStart)
{
    startMainForm();
    fillStore({{"Ulaz"}});
    // A folder of the same name in place of the file makes the save at close fail.
    QFile::remove(QStringLiteral("data/Database.xml"));
    ASSERT_TRUE(QDir().mkdir(QStringLiteral("data/Database.xml")));
    m_dialogs->answerConfirm(true); // end without saving
    form().show();
    EXPECT_TRUE(form().close());
    EXPECT_EQ(m_dialogs->takeMessages().size(), 1);
    EXPECT_EQ(m_dialogs->takeDefaultNoQuestions().size(), 1);
    m_dialogs->takeQuestions();
    // Wait for the journal before looking for it, so that the check cannot run ahead of a pending
    // write.
    form().recoveryJournal().waitUntilWritten();
    EXPECT_TRUE(QFileInfo::exists(JournalPath));
}

} // namespace
} // namespace pelu::test
