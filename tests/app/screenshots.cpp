// Saves pictures of the main window and of the windows it opens, filled with a sample store, so
// that they can be looked at as a user sees them: pelu-screenshots <output folder>.
#include "aboutbox.h"
#include "childwindow.h"
#include "csvimportreport.h"
#include "darkpalette.h"
#include "devicemessageboxes.h"
#include "emulateddriver.h"
#include "ibuttonexplane.h"
#include "keyid.h"
#include "keylistcommands.h"
#include "keylistimport.h"
#include "longworkindicator.h"
#include "mainform.h"
#include "manualwindow.h"
#include "programtranslation.h"
#include "qtdialogs.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <cstdio>
#include <utility>

namespace {

// The values set between append() and post() make up one configuration row; only the name, mode,
// two times and memo differ between the samples.
void addConfiguration(pelu::Table &settings, const QString &name, int mode, int onTime, int minOffTime,
                      const QString &memo)
{
    settings.append();
    settings.setValue(u"DeviceConfigID", name);
    settings.setValue(u"Memo", memo);
    settings.setValue(u"DeviceModel", QStringLiteral("PELU-20USB"));
    settings.setValue(u"MaxKeys", 512);
    settings.setValue(u"Mode", mode);
    settings.setValue(u"OnTime", onTime);
    settings.setValue(u"MinOffTime", minOffTime);
    settings.post();
}

// A key identifier with its right CRC, as a real key has, so that a write takes it.
QString validKeyId(int serial)
{
    // The serial is padded to twelve hexadecimal digits: 0x598E16 gives "-000000598E16-01".
    const QString rest = QStringLiteral("-%1-01").arg(serial, 12, 16, QLatin1Char('0')).toUpper();
    // The CRC is found by trying the 256 values of the first byte until IsValidKeyId accepts one,
    // so its calculation is not repeated here.
    for (int crc = 0; crc < 256; ++crc) {
        const QString id = QStringLiteral("%1").arg(crc, 2, 16, QLatin1Char('0')).toUpper() + rest;
        if (pelu::IsValidKeyId(id))
            return id;
    }
    // An empty identifier means that no first byte was accepted.
    return {};
}

// Adds `count` keys to one configuration. The identifiers depend on the position alone, so two
// configurations filled here share their first keys.
void addKeys(pelu::Table &keys, const QString &config, int count)
{
    const QStringList owners = {"Ana Petrovic", "Bora Jovanovic", "Ceca Nikolic", "Dusan Ilic", "Jelena Markovic"};
    for (int i = 0; i < count; ++i) {
        keys.append();
        keys.setValue(u"DeviceConfigID", config);
        // Key 0 has the serial 0x598E16, which saveFindAndTrail types later; a change of this
        // start must be made there too.
        keys.setValue(u"KeyID", validKeyId(i * 7919 + 0x598E16));
        keys.setValue(u"Group", i % 3 + 1);
        // The number keeps the owners apart when the five names repeat: i = 7 gives "Ceca Nikolic
        // 8".
        keys.setValue(u"Owner", owners[i % owners.size()] + QStringLiteral(" %1").arg(i + 1));
        keys.post();
    }
}

// Draws the window into a PNG file and prints the outcome. Callers write `save(...) && ok` in that
// order, so that a picture is still taken after an earlier one failed.
bool save(QWidget *window, const QString &folder, const QString &name)
{
    // Pending layout and show events have to run first, or the picture would show the window as it
    // was before them.
    QApplication::processEvents();
    const QString file = QDir(folder).filePath(name);
    // grab() renders the widget itself, so another window lying over it does not get into the
    // picture.
    const bool saved = window->grab().save(file);
    std::printf("%s %s\n", saved ? "saved" : "FAILED", qPrintable(file));
    return saved;
}

// Finds a visible top-level window by its object name, null when there is none. Several windows
// here share a name, so each has to be closed before the next of that name is looked for.
QWidget *openWindow(const QString &objectName)
{
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->objectName() == objectName && window->isVisible())
            return window;
    return nullptr;
}

// Fills the register with pairs whose first byte is just a varying number, not a CRC: i = 1 gives
// "35-0000005B272F-01", and i = 5 starts with "09" because 265 % 256 is 9.
void addRegisterPairs(pelu::Table &register_, int count)
{
    const QStringList owners = {"Ana Petrovic", "Bora Jovanovic", "Petar O'Brien", "PERA Zdero", "Jelena Markovic"};
    for (int i = 0; i < count; ++i) {
        register_.append();
        register_.setValue(u"KeyID", QStringLiteral("%1-0000%2-01")
                                         .arg(i * 53 % 256, 2, 16, QLatin1Char('0'))
                                         .arg(i * 104729 + 0x598E16, 8, 16, QLatin1Char('0'))
                                         .toUpper());
        register_.setValue(u"Owner", owners[i % owners.size()]);
        // Each pair is 1 hour, 1 minute and 11 seconds later than the one before, so all parts of
        // the time vary: 12:34:56, then 13:36:07.
        register_.setValue(u"Created", QDateTime(QDate(2024, 1, 31), QTime(12, 34, 56)).addSecs(i * 3671));
        register_.post();
    }
}

// The key window in each of its modes and states, and the key list's popup with an undo caption.
bool saveKeyWindows(pelu::TmainForm &form, const QString &output)
{
    // The pairs go in before the first window opens, so that the search and the register view have
    // rows to show.
    addRegisterPairs(form.store().cdsKeysDatabase(), 30);
    bool ok = true;
    form.action("actKeysAddNew")->trigger();
    if (QWidget *window = openWindow("frmKeyOwner")) {
        ok = save(window, output, "keyowner-add.png") && ok;
        window->findChild<QPushButton *>("bbtnSearchInDatabase")->click();
        // Two sample owners begin with these letters in different case, "Petar O'Brien" and "PERA
        // Zdero".
        QTest::keyClicks(window->findChild<QLineEdit *>("ledtVlasnik"), "pe");
        ok = save(window, output, "keyowner-add-search.png") && ok;
        window->close();
    }
    form.action("actKeysEditOwner")->trigger();
    if (QWidget *window = openWindow("frmKeyOwner")) {
        ok = save(window, output, "keyowner-edit.png") && ok;
        window->close();
    }
    form.action("actKeysdatabase")->trigger();
    if (QWidget *window = openWindow("frmKeyOwner")) {
        ok = save(window, output, "keyowner-register.png") && ok;
        window->close();
    }
    // Lets the events left by the closed windows run before the key list is changed.
    QApplication::processEvents();
    form.store().cdsConfigKeys().moveTo(2);
    // The copy precedes the deletion because both work on the current key. Together they leave a
    // key in the clipboard and an entry in the undo list for the popup to show.
    form.action("actKeysCopy")->trigger();
    pelu::KeyListCommands(form.store(), form.keyClipboard(), form.undoList()).deleteCurrentKey();
    // The key was deleted through the commands and not through an action of the form, so the form
    // is made to rebuild its tree here.
    form.CreateTree();
    auto *popup = form.findChild<QMenu *>("PopupMenuKeys");
    // popup() returns at once, where exec() would block until the menu closes and leave no chance
    // to picture it.
    popup->popup(form.mapToGlobal(QPoint(700, 300)));
    ok = save(popup, output, "popup-keys.png") && ok;
    popup->hide();
    return ok;
}

// Waits until the window shows the button, the device work before it done; false after half a minute.
bool waitForButton(const QPointer<QWidget> &window, const char *button)
{
    // A window destroyed during the wait also ends it with true, so callers test the pointer again
    // before they use it. qWaitFor keeps events running, which lets the device work and the timers
    // go on.
    return QTest::qWaitFor(
        [&] { return !window || window->findChild<QPushButton *>(QString::fromLatin1(button))->isVisible(); }, 30000);
}

// Reads the device in a write window and waits for the preview.
bool atPreview(const QPointer<QWidget> &window)
{
    // The result is true only if the button came in time and the window still exists.
    window->findChild<QPushButton *>("btnWriteData")->click();
    return waitForButton(window, "btnConfirmWrite") && window;
}

// Answers the modal windows on the way, after a picture of those named in `pictures` (object name, file
// name): a question with its default button, the report's output options with the preview, the preview
// by closing it.
class ModalAnswers
{
public:
    // The timer also fires inside the event loop of a modal dialog, which is how a dialog gets
    // answered while the code that opened it is still blocked. `ok` is kept by reference and must
    // outlive this object.
    ModalAnswers(const QString &output, bool &ok) : m_output(output), m_ok(ok)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { answer(); });
        m_timer.start(100);
    }
    // An entry has to be added before the click that opens its window. It is taken out when used,
    // so a later window of the same name is answered without a picture.
    QMap<QString, QString> pictures;

private:
    void answer()
    {
        QWidget *modal = QApplication::activeModalWidget();
        // The wait and the save below run events, so the timer can fire again in the middle of a
        // picture; without this flag that second call would close the window being pictured.
        if (!modal || m_picturing)
            return;
        if (const QString picture = pictures.take(modal->objectName()); !picture.isEmpty()) {
            m_picturing = true;
            // Without a window manager nothing maximises a window: it is given the screen as one would.
            if (modal->windowState() & Qt::WindowMaximized)
                modal->setGeometry(modal->screen()->availableGeometry());
            QTest::qWait(500); // a preview draws its pages after it shows
            m_ok = save(modal, m_output, picture) && m_ok;
            m_picturing = false;
        }
        // The message box is tested first because it is a QDialog too and would otherwise be
        // rejected in the branch below.
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            // This goes to the error stream, so the standard output holds just the list of
            // pictures.
            std::fprintf(stderr, "answered: %s\n", qPrintable(box->text().left(60)));
            if (QAbstractButton *button = box->defaultButton())
                button->click();
            else
                box->accept();
        } else if (auto *dialog = qobject_cast<QDialog *>(modal)) {
            // Accepting the options lets the report go on to its preview; other dialogs, the
            // preview among them, are closed by rejecting.
            if (dialog->objectName() == QLatin1String("OutputOptions"))
                dialog->accept();
            else
                dialog->reject();
        }
    }

    QString m_output;
    // Refers to the caller's result, so a failed picture of a modal window counts like a failed
    // picture elsewhere.
    bool &m_ok;
    bool m_picturing = false;
    QTimer m_timer;
};

// A write at its preview and the preview printed, written; then the configuration changed and compared
// with the device.
bool saveWriteAndCompare(pelu::TmainForm &form, const QString &output, ModalAnswers &answers)
{
    bool ok = true;
    form.action("actConnect")->trigger();
    QApplication::processEvents(); // the connection window's show step
    // This window stays open through the whole function, because the comparison further down is
    // started from it as well.
    QWidget *connection = openWindow("frmConnect");
    if (!connection)
        return false;
    // The choice made here also holds for the comparison, which starts from the same window.
    for (const char *part : {"cboxSettings", "cboxKeys"})
        connection->findChild<QCheckBox *>(part)->setChecked(true);
    connection->findChild<QPushButton *>("bbtnWriteToDevice")->click();
    // The steps below run events in which the window may be destroyed; the QPointer then turns
    // null, and it is tested again before each use.
    if (QPointer<QWidget> write = openWindow("frmWriteDevice")) {
        ok = write && atPreview(write) && save(write, output, "writedevice.png") && ok;
        if (write) {
            // The picture is registered before the click, since the preview has to be answered
            // before the code can go on.
            answers.pictures.insert("ReportPreview", "writedevice-print.png");
            write->findChild<QPushButton *>("btnPrintPreview")->click();
        }
        if (write) {
            write->findChild<QPushButton *>("btnConfirmWrite")->click();
            // The window is not closed until its close button shows, that is, until the write has
            // finished.
            waitForButton(write, "btnClose");
        }
        if (write)
            write->close();
    }
    QApplication::processEvents();
    pelu::KeyListCommands keys(form.store(), form.keyClipboard(), form.undoList());
    // Two keys are added and one deleted after the write, so the comparison meets differences in
    // both directions. The serials 104729 and 104730 lie far below those of addKeys, which start
    // at 5869078, so they repeat no sample key.
    keys.addKey(validKeyId(104729), 2, QStringLiteral("Nikola Tesic"));
    keys.addKey(validKeyId(104730), 1, QStringLiteral("Olga Peric"));
    form.store().cdsConfigKeys().moveTo(3);
    keys.deleteCurrentKey();
    form.CreateTree();
    connection->findChild<QPushButton *>("bbtnCompareWithDevice")->click();
    if (QPointer<QWidget> compare = openWindow("frmWriteDevice")) {
        // A comparison has no preview to confirm: after the start button it runs on until the
        // close button shows.
        compare->findChild<QPushButton *>("btnWriteData")->click();
        ok = waitForButton(compare, "btnClose") && compare && save(compare, output, "comparedevice.png") && ok;
        if (compare)
            compare->close();
    }
    connection->close();
    QApplication::processEvents();
    return ok;
}

// The write history, and a restore of the write's snapshot (the line below the comparison's) at its preview.
bool saveHistoryAndRestore(pelu::TmainForm &form, const QString &output)
{
    bool ok = true;
    form.action("actDeviceHistory")->trigger();
    if (QWidget *window = openWindow("frmWriteHistory")) {
        ok = save(window, output, "history.png") && ok;
        // Rows count from 0, so row 1 is the second line. It needs both the write and the
        // comparison, and therefore saveWriteAndCompare has to run before this function.
        window->findChild<QTableWidget *>("grdHistory")->selectRow(1);
        window->findChild<QPushButton *>("btnRestoreSnapshot")->click();
        if (QPointer<QWidget> restore = openWindow("frmWriteDevice")) {
            ok = restore && atPreview(restore) && save(restore, output, "restoredevice.png") && ok;
            // The restore ends at its preview: it is cancelled without the confirming click.
            if (restore)
                restore->findChild<QPushButton *>("bbtnCancel")->click();
        }
        window->close();
    }
    return ok;
}

// The device register, its doors to visit and their walk list in the report's preview.
bool saveDevicesAndDoors(pelu::TmainForm &form, const QString &output, ModalAnswers &answers)
{
    bool ok = true;
    form.action("actDevices")->trigger();
    if (QWidget *window = openWindow("frmDevices")) {
        ok = save(window, output, "devices.png") && ok;
        window->findChild<QCheckBox *>("cbxPendingOnly")->setChecked(true);
        ok = save(window, output, "devices-to-visit.png") && ok;
        // One click opens both windows in turn, the options and then the preview, so both pictures
        // are registered beforehand.
        answers.pictures.insert("OutputOptions", "walklist-output.png");
        answers.pictures.insert("ReportPreview", "walklist-preview.png");
        window->findChild<QPushButton *>("btnWalkList")->click();
        window->close();
    }
    return ok;
}

// The find window by an owner's name, and the trail of a key it found.
bool saveFindAndTrail(pelu::TmainForm &form, const QString &output)
{
    bool ok = true;
    form.action("actKeysFind")->trigger();
    if (QWidget *window = openWindow("frmFindKey")) {
        QTest::keyClicks(window->findChild<QLineEdit *>("ledtVlasnik"), "Ana");
        ok = save(window, output, "findkey.png") && ok;
        // The name is cleared so that only the identifier typed next decides what is found.
        window->findChild<QLineEdit *>("ledtVlasnik")->clear();
        // The identifier splits into CRC, serial and last part, one for each field. It belongs to
        // the first key of addKeys, so the sample store holds it.
        const QStringList parts = validKeyId(0x598E16).split(u'-');
        for (auto [field, part] : {std::pair{"ledtCRC", 0}, {"ledtSerial", 1}, {"ledtFW", 2}})
            QTest::keyClicks(window->findChild<QLineEdit *>(field), parts[part]);
        window->findChild<QPushButton *>("btnKeyHistory")->click();
        if (QWidget *trail = openWindow("frmKeyHistory")) {
            ok = save(trail, output, "keytrail.png") && ok;
            trail->close();
        }
        window->close();
    }
    return ok;
}

// The store's backups, two of them kept by saves that changed it.
bool saveBackups(pelu::TmainForm &form, const QString &output)
{
    // The key added between the two saves makes the second save differ from the first. Its serial
    // follows the two used in saveWriteAndCompare, so it is a new key.
    form.store().SaveStore();
    pelu::KeyListCommands(form.store(), form.keyClipboard(), form.undoList())
        .addKey(validKeyId(104731), 3, QStringLiteral("Petar Savic"));
    form.store().SaveStore();
    bool ok = true;
    form.action("actFileRestoreBackup")->trigger();
    if (QWidget *window = openWindow("frmBackups")) {
        ok = save(window, output, "backups.png") && ok;
        window->close();
    }
    return ok;
}

// A CSV key list with lines the import refuses, in the window that lists them.
bool saveCsvImportReport(pelu::TmainForm &form, const QString &output)
{
    // Four lines with different contents: a regular one, one with an identifier not made by
    // validKeyId, one with group 120 and one without an owner.
    const QByteArray list = "KeyID;Group;Owner\r\n" + validKeyId(200001).toLatin1() +
                            ";1;Milan Jovic\r\n01-0000005A47B0-01;2;Pogresan broj\r\n" + validKeyId(200002).toLatin1() +
                            ";120;Grupa van opsega\r\n" + validKeyId(200003).toLatin1() + ";3;\r\n";
    const pelu::KeyListImportCheck check = pelu::CheckKeyList(list, pelu::CurrentImportTarget(form.store()));
    // The list exists in memory only; the path is handed to the window as the name of its source,
    // and no file is written under it.
    auto *window = new pelu::TfrmCsvImportReport(form, check, QDir::current().filePath("Kljucevi.csv"));
    pelu::showChildWindow(window, &form);
    const bool ok = save(window, output, "csvimport.png");
    window->close();
    return ok;
}

// Runs the steps that share one ModalAnswers. Their order matters: the history needs the write and
// comparison made before it, and the backups come last because they change the store again.
bool saveDeviceWindows(pelu::TmainForm &form, const QString &output)
{
    bool ok = true;
    // `answers` may set `ok` to false during any call below. That is not lost, because `&& ok`
    // reads the value after the call has returned.
    ModalAnswers answers(output, ok);
    ok = saveCsvImportReport(form, output) && ok;
    ok = saveWriteAndCompare(form, output, answers) && ok;
    ok = saveHistoryAndRestore(form, output) && ok;
    ok = saveDevicesAndDoors(form, output, answers) && ok;
    ok = saveFindAndTrail(form, output) && ok;
    ok = saveBackups(form, output) && ok;
    return ok;
}

// The start's window with its progress, as a long load shows it.
bool saveStartWindow(const QString &output)
{
    // The indicator is given a fixed elapsed time equal to its progress limit, so the progress
    // shows at once instead of after a real wait.
    pelu::LongWorkIndicator indicator([](const QElapsedTimer &) { return pelu::LongWorkIndicator::kProgressMs; });
    indicator.showStartWindow();
    indicator.started(QStringLiteral("Ucitavanje podataka..."));
    // 412345 of 1000000 leaves the bar at about 41 percent.
    indicator.advanced(412345, 1000000);
    const bool ok = save(indicator.startWindow(), output, "start.png");
    indicator.closeStartWindow();
    return ok;
}

// The menus of the main window with the toolbar's icons: the configuration's and the device's.
bool saveMenus(pelu::TmainForm &form, const QString &output)
{
    bool ok = true;
    const QList<QAction *> menus = form.menuBar()->actions();
    for (auto [index, name] : {std::pair{1, "menu-configuration.png"}, {4, "menu-device.png"}}) {
        // value() gives null for an index beyond the last menu, where operator[] would not be
        // allowed. Indexes count from 0: 1 is the second menu and 4 the fifth.
        QMenu *menu = menus.value(index) ? menus[index]->menu() : nullptr;
        if (!menu)
            return false;
        menu->popup(form.mapToGlobal(QPoint(40, 40)));
        ok = save(menu, output, name) && ok;
        menu->hide();
    }
    return ok;
}

// The main window at its narrowest, and with its toolbar's extension open.
bool saveNarrowestMainWindow(pelu::TmainForm &form, const QString &output)
{
    // Kept so that the later pictures show the main window at its usual size again.
    const QSize size = form.size();
    form.resize(form.minimumWidth(), form.height());
    bool ok = save(&form, output, "main-narrowest.png");
    // This is the object name Qt itself gives to the button; it shows only while the toolbar is
    // too narrow for its actions.
    auto *extension = form.findChild<QToolButton *>("qt_toolbar_ext_button");
    if (extension && extension->isVisible()) {
        extension->click();
        QTest::qWait(300);
        ok = save(&form, output, "main-narrowest-toolbar.png") && ok;
        // The second click folds the extension back before the window gets its size again.
        extension->click();
    }
    form.resize(size);
    return ok;
}

// The manual as it opens, and at the sections of the windows added last, to be read as the user reads them.
bool saveManual(pelu::TmainForm &form, const QString &output)
{
    form.action("actHelpManual")->trigger();
    // The cast of a null pointer is null, so the one test below covers both a missing window and
    // one of another type.
    auto *manual = qobject_cast<pelu::ManualWindow *>(openWindow("frmManual"));
    if (!manual)
        return false;
    bool ok = save(manual, output, "manual.png");
    for (const char *section : {"frmWriteDevice", "uporedi", "frmWriteHistory", "tacna-slika", "uredjaji", "istorija",
                                "rezerva", "frmFindKey", "komandna-linija"}) {
        // The same window moves from section to section, and the section's name goes into the file
        // name: "uporedi" gives manual-uporedi.png.
        manual->showWindowSection({QString::fromLatin1(section)});
        ok = save(manual, output, QStringLiteral("manual-%1.png").arg(QLatin1String(section))) && ok;
    }
    manual->close();
    return ok;
}

} // namespace

// Exits with 0 when all attempted pictures were saved, 1 when one failed or the translation is
// missing, and 2 on wrong arguments.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("PELU-20USB"));
    // Pictures of English Qt texts would show what no user sees.
    if (!pelu::installProgramTranslation()) {
        std::fprintf(stderr, "pelu-screenshots: the translation of Qt's texts is missing\n");
        return 1;
    }
    const bool dark = argc > 2 && QByteArray(argv[2]) == "--dark";
    if (argc < 2 || (argc > 2 && !dark)) {
        std::fprintf(stderr, "usage: pelu-screenshots <output folder> [--dark]\n");
        return 2;
    }
    // The palette is set before the first window is created, so all of them are drawn with it.
    if (dark)
        QApplication::setPalette(pelu::test::darkPalette());
    // The path is made absolute before the current folder changes below; a relative one would end
    // up in the temporary folder and be deleted with it.
    const QString output = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir().mkpath(output);
    pelu::QtDialogs dialogs;
    pelu::installDialogs(&dialogs);
    QTemporaryDir workingFolder;
    // Has to come before the form is created, so that files placed relative to the current folder
    // go into the temporary one.
    QDir::setCurrent(workingFolder.path());

    // The driver, the link and the form are declared in the order in which they use each other, so
    // they are destroyed in reverse and none outlives what it refers to.
    pelu::emulator::EmulatedDriver driver;
    driver.device().state().identification = "Glavni ulaz";
    pelu::DeviceLink link(driver);
    link.setMessages(pelu::DeviceMessagesInBoxes());
    pelu::TmainForm form(link);
    pelu::Table &settings = form.store().cdsConfigSettings();
    // The three samples cover the modes 2, 1 and 0, and only the first two get keys.
    addConfiguration(settings, "Glavni ulaz", 2, 30, 20, "Ulazna vrata zgrade.\r\nKljucevi stanara i domara.");
    addConfiguration(settings, "Garaza", 1, 655, 10, "Rampa garaze");
    addConfiguration(settings, "Kancelarija O'Brien", 0, 3, 864000, "");
    addKeys(form.store().cdsConfigKeys(), "Glavni ulaz", 40);
    addKeys(form.store().cdsConfigKeys(), "Garaza", 5);
    settings.setIndexFieldNames(QStringLiteral("DeviceConfigID"));
    // Sorted by name the rows are "Garaza", "Glavni ulaz" and "Kancelarija O'Brien", so position 1
    // is the configuration with 40 keys.
    settings.moveTo(1);
    form.ShowCurrentConfiguration();
    // A maximised window would not keep the size set next; that size is also limited to what the
    // screen offers.
    form.setWindowState(Qt::WindowNoState);
    form.resize(QSize(1280, 800).boundedTo(form.screen()->availableGeometry().size()));
    form.show();

    bool ok = saveStartWindow(output);
    ok = save(&form, output, "main.png") && ok;
    ok = saveNarrowestMainWindow(form, output) && ok;
    ok = saveMenus(form, output) && ok;
    form.action("actSettings")->trigger();
    if (QWidget *editor = openWindow("frmConfigForm")) {
        ok = save(editor, output, "settings.png") && ok;
        editor->close();
    }
    form.action("actConfigNew")->trigger();
    if (QWidget *window = openWindow("frmNewConfig")) {
        ok = save(window, output, "newconfig.png") && ok;
        window->close();
    }
    form.action("actConfigCopyAs")->trigger();
    if (QWidget *window = openWindow("frmCloneConfig")) {
        ok = save(window, output, "cloneconfig.png") && ok;
        window->close();
    }
    form.action("actConnect")->trigger();
    QApplication::processEvents(); // the connection window's show step
    if (QWidget *window = openWindow("frmConnect")) {
        ok = save(window, output, "connect.png") && ok;
        window->close();
    }
    pelu::TAboutBox about;
    about.show();
    ok = save(&about, output, "about.png") && ok;
    pelu::TfrmiButtonExplane explanation;
    explanation.show();
    ok = save(&explanation, output, "ibuttonexplane.png") && ok;
    ok = saveKeyWindows(form, output) && ok;
    ok = saveDeviceWindows(form, output) && ok;
    // A device without an identification: the connection window's warning is pictured and answered.
    driver.device().state().identification.clear();
    // The ModalAnswers of saveDeviceWindows no longer exists here, so this timer has to answer the
    // box while the action is still waiting for it.
    QTimer answerWarning;
    QObject::connect(&answerWarning, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            ok = save(box, output, "connect-warning.png") && ok;
            box->accept();
        }
    });
    answerWarning.start(100);
    form.action("actConnect")->trigger();
    if (QWidget *window = openWindow("frmConnect")) {
        ok = save(window, output, "connect.png") && ok;
        window->close();
    }
    // Stopped so that later message boxes are not accepted unseen.
    answerWarning.stop();
    ok = saveManual(form, output) && ok;
    // The description stays in editing afterwards, so this picture is the last one.
    form.action("actConfigEditNote")->trigger();
    ok = save(&form, output, "main-description-edit.png") && ok;
    return ok ? 0 : 1;
}
