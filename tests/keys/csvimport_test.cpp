/*
 * Drives the CSV export and import actions of the main form over a store with two configurations,
 * Garaza with two keys and Ulaz with none. The fixture queues the file name before it triggers the
 * import, because the action asks for it while it runs. One test carries Garaza's list through a
 * real file into Ulaz and takes it back with a single undo. The other follows a file with a bad
 * line through the report window, first cancelled and then imported.
 */
#include "keytestutil.h"
#include "mainformfixture.h"

#include <QAction>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>

namespace pelu::test {
namespace {

class CsvCommands : public MainFormTest
{
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        startMainForm();
        // One owner begins like a formula and the other has letters outside ASCII, so a list that
        // is exported and read back exercises both the apostrophe put before a formula and the
        // encoding.
        fillStore({{"Garaza"}, {"Ulaz"}},
                  {{"Garaza", validKeyId(1), 4, "=SUM(A1)"}, {"Garaza", validKeyId(2), 5, "Đorđe Žunić"}});
        form().show();
    }
    QString write(const QByteArray &bytes)
    {
        const QString path = QDir::current().filePath("lista.csv");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        return path;
    }
    void importFile(const QString &path)
    {
        m_dialogs->answerFileName(path);
        form().action("actKeysImportCsv")->trigger();
        (void)m_dialogs->takeFileRequests();
    }
};

TEST_F(CsvCommands, AListExportedFromOneDoorGoesIntoAnotherAndOneUndoTakesItBack)
{
    m_dialogs->answerFileName(QDir::current().filePath("Konfiguracije/out.csv"));
    form().action("actKeysExportCsv")->trigger();
    const QList<FileDialogRequest> requests = m_dialogs->takeFileRequests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].fileName, "Kljucevi_Garaza_" + QDate::currentDate().toString("dd-MM-yyyy") + ".csv");
    EXPECT_EQ(m_dialogs->takeBeeps(), 1);
    QFile exported(QDir::current().filePath("Konfiguracije/out.csv"));
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    const QByteArray bytes = exported.readAll();
    EXPECT_TRUE(bytes.contains(";4;'=SUM(A1)\r\n")) << bytes.constData();

    settings().last();
    form().ShowCurrentConfiguration();
    importFile(exported.fileName());
    EXPECT_EQ(m_dialogs->takeBeeps(), 1);
    EXPECT_EQ(keyListColumn(2), (QStringList{"=SUM(A1)", "Đorđe Žunić"}));
    form().action("actKeysUndo")->trigger();
    EXPECT_TRUE(keyListColumn(2).isEmpty());
}

TEST_F(CsvCommands, RefusedLinesAreReportedBeforeAnythingChanges)
{
    settings().last();
    form().ShowCurrentConfiguration();
    const QString path = write("KeyID;Group;Owner\r\n" + validKeyId(3).toLatin1() + ";1;Ana\r\n" +
                               validKeyId(4).toLatin1() + ";123;Bora\r\n");
    // Cancel goes first: the empty list checked in the second round then also proves that
    // cancelling stored nothing.
    for (const char *button : {"btnCancel", "btnImport"}) {
        importFile(path);
        QWidget *report = openWindow("frmCsvImportReport");
        ASSERT_NE(report, nullptr);
        EXPECT_TRUE(keyListColumn(0).isEmpty()) << "nothing changes before the answer";
        auto *grid = report->findChild<QTableWidget *>("grdRefused");
        ASSERT_EQ(grid->rowCount(), 1);
        EXPECT_EQ(grid->item(0, 0)->text(), "3");
        EXPECT_EQ(grid->item(0, 1)->text(), "grupa nije broj od 0 do 99");
        EXPECT_EQ(report->findChild<QPushButton *>("btnImport")->text(), "&Uvezi prihvacene redove (1)");
        report->findChild<QPushButton *>(button)->click();
        EXPECT_EQ(openWindow("frmCsvImportReport"), nullptr);
    }
    EXPECT_EQ(keyListColumn(0), QStringList{validKeyId(3)});
    EXPECT_EQ(m_dialogs->takeBeeps(), 1);

    // The length is given because the text starts with a zero byte, which would otherwise end it
    // at once.
    importFile(write(QByteArray("\x00\x01", 2)));
    m_dialogs->expectMessages({{Dialogs::Kind::Error, "Datoteka nije tekst (CSV): ima binarne bajtove."}});
}

} // namespace
} // namespace pelu::test
