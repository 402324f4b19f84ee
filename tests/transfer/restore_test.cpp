/*
 * Puts snapshots back into an emulated device by clicking through the real windows, then checks
 * the device, the history and the store. The tests start from writeOverADevice(), which fills the
 * device, copies it to m_before, writes the store's configuration over it and returns the path of
 * the snapshot that write left. A restore runs in the same frmWriteDevice window as an ordinary
 * write, and expectDeviceAsBefore() compares the outcome with m_before. Scripted answers have to
 * be queued before the click that needs them, and leftover beeps, messages and frames taken before
 * a later check counts them.
 */
#include "modalwindow.h"
#include "safewrite.h"
#include "snapshotfile.h"
#include "transferkeys.h"
#include "transferwindowfixture.h"
#include "writedevice.h"
#include "writehistory.h"
#include "writehistorywindow.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableWidget>

namespace pelu::test {
namespace {

using Kind = Dialogs::Kind;

class RestoreTest : public TransferWindowTest
{
protected:
    // A reference, so it shows the device as it is at the moment of reading; remembering an
    // earlier state takes a copy, as m_before does.
    emulator::DeviceState &state = m_device.state();

    QString devicesFolder() { return DevicesFolder(form().store().exchangeFolder()); }
    // A device with three keys and its own settings, then the store's configuration written over it:
    // the snapshot of the write holds the three keys.
    QString writeOverADevice()
    {
        // The store's 2, 50 and 20 differ from the 0, 7 and 11 the device gets below, and its key
        // is none of the device's three, so a restore that did nothing could not pass.
        startWith({{"Ulaz", 2, 50, 20}}, {{"Ulaz", validKey(7), 1, "Novi"}});
        state.identification = "Glavni ulaz";
        state.mode = 0;
        state.onTime = 7;
        state.minOffTime = 11;
        for (int slot = 0; slot < 3; ++slot)
            putSlot(state, slot, validKey(slot + 1), slot, "Stari " + QByteArray::number(slot));
        // Must follow the last change to the state and precede the write, or the comparison after
        // a restore would be with the wrong device.
        m_before = state;
        auto *window = new TfrmWriteDevice(form(), {{.settings = true, .keys = true}, {}});
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
        // The first click only prepares the write and shows the preview; nothing goes into the
        // device until the confirming click.
        click(window, "btnWriteData");
        click(window, "btnConfirmWrite");
        click(window, "btnClose");
        m_dialogs->takeBeeps();
        const QStringList snapshots = QDir(devicesFolder()).entryList({"*.puc"}, QDir::Files);
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value; the empty list is handled in the return.
        EXPECT_EQ(snapshots.size(), 1);
        return snapshots.isEmpty() ? QString() : devicesFolder() + u'/' + snapshots.first();
    }
    // Goes through the whole key table, so a key left behind in a slot that was empty before fails
    // as well as a missing one. The identification is not compared.
    void expectDeviceAsBefore()
    {
        EXPECT_EQ(state.mode, m_before.mode);
        EXPECT_EQ(state.onTime, m_before.onTime);
        EXPECT_EQ(state.minOffTime, m_before.minOffTime);
        for (int slot = 0; slot < kKeyTableSlots; ++slot)
            EXPECT_EQ(slotRecord(state, slot), slotRecord(m_before, slot)) << slot;
    }
    // Runs the restore window that opened through to its read-back.
    void restoreInTheWindow()
    {
        // The ASSERT leaves only this helper: after a failure the calling test still goes on to
        // its own checks.
        QPointer<QWidget> window = openWindow(QStringLiteral("frmWriteDevice"));
        ASSERT_TRUE(window);
        // Ordinary writes use a window of the same object name, so the title is what tells that
        // this one is a restore.
        EXPECT_EQ(window->windowTitle(), "Vracanje snimka u uredjaj:");
        click(window, "btnWriteData");
        click(window, "btnConfirmWrite");
        // Read before btnClose, while the window and its label still exist.
        EXPECT_EQ(window->findChild<QLabel *>("lblResult")->text(), WriteVerifiedText());
        click(window, "btnClose");
        m_dialogs->expectNoMessages();
        m_dialogs->takeBeeps();
    }

    emulator::DeviceState m_before;
};

} // namespace

// The device menu's command writes a snapshot back, through the same snapshot, preview and read-back,
// and leaves the store as it was.
TEST_F(RestoreTest, TheDeviceMenuWritesASnapshotBackWithoutTouchingTheStore)
{
    const QString snapshot = writeOverADevice();
    // Taken after the first write and before the restore, so a difference later on can only come
    // from the restore.
    const QStringList configurations = configNames();
    const QStringList keyRows = storedKeyRows();
    // The file dialog is answered inside trigger(), so the answer has to be waiting by then.
    m_dialogs->answerFileName(snapshot);
    form().findChild<QAction *>("actDeviceRestore")->trigger();
    const QList<FileDialogRequest> requests = m_dialogs->takeFileRequests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].folder, devicesFolder());
    restoreInTheWindow();
    expectDeviceAsBefore();
    EXPECT_EQ(configNames(), configurations);
    EXPECT_EQ(storedKeyRows(), keyRows);

    const WriteHistory history = ReadWriteHistory(WriteHistoryPath(devicesFolder()));
    // The file keeps the oldest line first: entry 0 is the write over the device, entry 1 the
    // restore, whose source is the snapshot's file name where a write names its configuration.
    ASSERT_EQ(history.entries.size(), 2u);
    EXPECT_EQ(history.entries[1].source, QFileInfo(snapshot).fileName());
    EXPECT_EQ(history.entries[1].result.text(), "provereno");
    EXPECT_NE(history.entries[1].snapshotFile, history.entries[0].snapshotFile) << "a snapshot of its own";
}

// A snapshot that was cut short or edited past reading is refused with the import's message; nothing
// is written and no window opens.
TEST_F(RestoreTest, AnUnreadableSnapshotIsRefused)
{
    const QString snapshot = writeOverADevice();
    QFile file(snapshot);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    const emulator::DeviceState written = state;
    // Drops the frames of the write above, so the check in the loop sees only what the refused
    // restores might send.
    m_device.takeFrames();
    // Half of the file, a misspelt "Settings", and key numbers with twenty digits put in front.
    // replace() changes the array it is called on, so the last two work on copies and the good
    // bytes stay whole.
    const QByteArray damaged[] = {bytes.left(bytes.size() / 2), QByteArray(bytes).replace("Settings", "Setings"),
                                  QByteArray(bytes).replace("KeyID=\"", "KeyID=\"12345678901234567890")};
    for (const QByteArray &content : damaged) {
        // Without Truncate the end of a longer earlier content could stay behind a shorter one.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();
        m_dialogs->answerFileName(snapshot);
        form().findChild<QAction *>("actDeviceRestore")->trigger();
        m_dialogs->takeFileRequests();
        m_dialogs->expectMessages({{Kind::Error, "Greska pri ucitavanju: " + QDir::toNativeSeparators(snapshot) +
                                                     "\rNemoguce je ucitati konfiguraciju!"}});
        EXPECT_EQ(openWindow(QStringLiteral("frmWriteDevice")), nullptr);
        EXPECT_TRUE(m_device.takeFrames().isEmpty()) << "not even a model check";
        EXPECT_EQ(slotRecord(state, 0), slotRecord(written, 0));
    }
}

// The history lists the newest line first; its snapshot goes back into the device from there.
TEST_F(RestoreTest, TheHistoryWindowRestoresALinesSnapshot)
{
    const QString snapshot = writeOverADevice();
    form().findChild<QAction *>("actDeviceHistory")->trigger();
    QPointer<QWidget> window = openWindow(QStringLiteral("frmWriteHistory"));
    ASSERT_TRUE(window);
    auto *grid = window->findChild<QTableWidget *>("grdHistory");
    ASSERT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->item(0, 4)->text(), "Glavni ulaz");
    EXPECT_EQ(grid->item(0, 2)->text(), "Ulaz");
    EXPECT_EQ(grid->item(0, 7)->text(), QFileInfo(snapshot).fileName());
    EXPECT_EQ(grid->item(0, 1)->text(), "provereno");
    EXPECT_FALSE(window->findChild<QLabel *>("lblDamaged")->isVisible());
    // The test selects no row first; the button acts on the only line there is.
    click(window, "btnRestoreSnapshot");
    restoreInTheWindow();
    expectDeviceAsBefore();

    // Lets waiting events run before the rows are counted again, as the history takes in the
    // restore only once that window has closed.
    QApplication::processEvents();
    ASSERT_EQ(grid->rowCount(), 2) << "the history shows the restore once its window has closed";
    // The restore has pushed the first write down to row 1; its source column shows the snapshot's
    // name where row 0 showed "Ulaz" before.
    EXPECT_EQ(grid->item(0, 2)->text(), QFileInfo(snapshot).fileName()) << "newest first";
    window->close();
}

// Each way to a restore opens a window whose preview prints, through the report's output, to a PDF
// whose table heads every column, the sign's too.
TEST_F(RestoreTest, EveryRestorePrintsItsPreview)
{
    const QString snapshot = writeOverADevice();
    // Opens the restore window one way and leaves it at the preview.
    const auto atPreview = [this](const std::function<void()> &open, const QPointer<QWidget> &opener) {
        open();
        QPointer<QWidget> restore;
        for (QWidget *shown : QApplication::topLevelWidgets()) {
            // The opener is left out because a stopped write is itself a visible frmWriteDevice
            // and would otherwise be taken for the restore it opens.
            if (shown->objectName() == "frmWriteDevice" && shown->isVisible() && shown != opener)
                restore = shown;
        }
        EXPECT_TRUE(restore);
        // Goes no further than the preview, so the device stays unwritten and the three ways can
        // follow each other in one test.
        if (restore)
            click(restore, "btnWriteData");
        return restore;
    };
    const auto fromMenu = [&] {
        m_dialogs->answerFileName(snapshot);
        form().findChild<QAction *>("actDeviceRestore")->trigger();
        m_dialogs->takeFileRequests();
    };
    QPointer<QWidget> restore = atPreview(fromMenu, nullptr);
    ASSERT_TRUE(restore);
    auto *print = restore->findChild<QPushButton *>("btnPrintPreview");
    EXPECT_TRUE(print->isVisible());
    QString pdf;
    // Set up before the click, which opens the options dialog; the dialog is answered while that
    // click is still running, so pdf is filled when the next line reads it.
    whenOpen<QDialog>([&](QDialog *options) {
        EXPECT_EQ(options->objectName(), "OutputOptions");
        options->findChild<QRadioButton *>("rbtnFile")->click();
        pdf = options->findChild<QLineEdit *>("edtFileName")->text();
        options->findChild<QPushButton *>("btnOutputOK")->click();
    });
    click(restore, "btnPrintPreview");
    EXPECT_TRUE(pdf.endsWith("Vracanje_snimka.pdf")) << pdf.toStdString();
    QProcess text;
    // Needs the pdftotext program on the machine: if it cannot start, the wait below returns false
    // and the test fails. The last "-" sends the text to standard output, and -layout keeps the
    // columns side by side.
    text.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(text.waitForFinished(20000));
    const QString page = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(page.contains(QRegularExpression("Promena\\s+Mesto\\s+Kljuc\\s+Pre\\s+Posle"))) << page.toStdString();
    // Matches a row such as "+ 1 key-number grupa": the sign first on its line, then place 1, a
    // key with a hyphen in it and its group.
    EXPECT_TRUE(page.contains(QRegularExpression("\\n\\s*[-+~]\\s+1\\s+\\S+-\\S+\\s+grupa"))) << page.toStdString();
    click(restore, "bbtnCancel");

    form().findChild<QAction *>("actDeviceHistory")->trigger();
    QPointer<QWidget> history = openWindow(QStringLiteral("frmWriteHistory"));
    ASSERT_TRUE(history);
    restore = atPreview([&] { click(history, "btnRestoreSnapshot"); }, history);
    ASSERT_TRUE(restore);
    EXPECT_TRUE(restore->findChild<QPushButton *>("btnPrintPreview")->isVisible()) << "from the history";
    click(restore, "bbtnCancel");
    history->close();

    // A write stopped by the cable offers "Vrati snimak"; its restore prints too.
    auto *write = new TfrmWriteDevice(form(), {{.settings = true, .keys = true}, {}});
    write->setAttribute(Qt::WA_DeleteOnClose);
    write->show();
    QPointer<QWidget> stopped = write;
    click(stopped, "btnWriteData");
    // Counted from here, after the preview, so the snapshot is complete and the cable goes during
    // the confirmed write, with the key table only partly sent.
    m_device.driver().unplugAfterFrames(10);
    click(stopped, "btnConfirmWrite");
    m_dialogs->takeMessages();
    ASSERT_TRUE(stopped->findChild<QPushButton *>("btnRestoreSnapshot")->isVisible());
    // The restore's own preparation reads the device, so the cable has to be back before its
    // window gets to the preview.
    m_device.driver().plugIn();
    restore = atPreview([&] { click(stopped, "btnRestoreSnapshot"); }, stopped);
    ASSERT_TRUE(restore);
    EXPECT_TRUE(restore->findChild<QPushButton *>("btnPrintPreview")->isVisible()) << "after a stopped write";
    click(restore, "bbtnCancel");
    click(stopped, "btnClose");
    m_dialogs->takeBeeps();
}

// The returned snapshot path is not needed here: the write serves only to leave one good line in
// the history.
TEST_F(RestoreTest, ADamagedHistoryShowsWhatItCanRead)
{
    writeOverADevice();
    QFile file(WriteHistoryPath(devicesFolder()));
    ASSERT_TRUE(file.open(QIODevice::Append));
    // A date and one more field with no line end, as if the writing had broken off; the good line
    // before it must still be listed and this one only counted.
    file.write("2026-03-14 09:00:00\tpola reda");
    file.close();
    form().findChild<QAction *>("actDeviceHistory")->trigger();
    QPointer<QWidget> window = openWindow(QStringLiteral("frmWriteHistory"));
    ASSERT_TRUE(window);
    EXPECT_EQ(window->findChild<QTableWidget *>("grdHistory")->rowCount(), 1);
    auto *damaged = window->findChild<QLabel *>("lblDamaged");
    EXPECT_TRUE(damaged->isVisible());
    EXPECT_EQ(damaged->text(), "Istorija upisa je delom ostecena; neprocitanih redova, koji nisu prikazani: 1");
    window->close();
}

} // namespace pelu::test
