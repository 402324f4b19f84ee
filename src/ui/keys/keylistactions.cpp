/*
 * Turns the main window's key list actions into work on the current configuration. The constructor
 * connects each action to its handler by name; a handler first checks that there is something to
 * act on, asks for confirmation where keys would be lost, and then hands the change to
 * KeyListCommands or opens a child window. Handlers that change the key list directly finish with
 * CreateTree, so the tree is rebuilt from the changed data. The clipboard and the undo list live
 * in the main window, not here, which is why a cut and a later paste can use separate
 * KeyListCommands objects.
 */
#include "keylistactions.h"

#include "atomicfile.h"
#include "childwindow.h"
#include "commanderror.h"
#include "configstore.h"
#include "csvimportreport.h"
#include "dialogs.h"
#include "exchangefolder.h"
#include "findkey.h"
#include "keylistcommands.h"
#include "keyowner.h"
#include "mainwindow.h"
#include "portablefilename.h"

#include <QAction>
#include <QDate>
#include <QMenu>
#include <QWidget>

namespace pelu {

// The main window becomes the QObject parent and so deletes this object along with itself; m_main
// stays a plain reference.
KeyListActions::KeyListActions(MainWindow &mainWindow, QMenu *popupKeys)
    : QObject(mainWindow.window()), m_main(mainWindow)
{
    // A new command needs a row here and an action of exactly that object name in the main window;
    // a name that does not match stops at the assertion in action().
    const struct
    {
        const char *action;
        void (KeyListActions::*handler)();
    } handlers[] = {
        {"actKeysAddNew", &KeyListActions::actKeysAddNewExecute},
        {"actKeysEditOwner", &KeyListActions::actKeysEditOwnerExecute},
        {"actKeysDeleteOne", &KeyListActions::actKeysDeleteOneExecute},
        {"actKeysDeleteAll", &KeyListActions::actKeysDeleteAllExecute},
        {"actKeysCut", &KeyListActions::actKeysCutExecute},
        {"actKeysCopy", &KeyListActions::actKeysCopyExecute},
        {"actKeysPaste", &KeyListActions::actKeysPasteExecute},
        {"actKeysUndo", &KeyListActions::actKeysUndoExecute},
        {"actKeysdatabase", &KeyListActions::actKeysdatabaseExecute},
        {"actKeysFind", &KeyListActions::actKeysFindExecute},
        {"actKeysExportCsv", &KeyListActions::actKeysExportCsvExecute},
        {"actKeysImportCsv", &KeyListActions::actKeysImportCsvExecute},
    };
    for (const auto &entry : handlers)
        connect(action(entry.action), &QAction::triggered, this, entry.handler);
    connect(popupKeys, &QMenu::aboutToShow, this, &KeyListActions::PopupMenuKeysPopup);
}

QAction *KeyListActions::action(const char *name) const
{
    // Only direct children of the main window are searched, so an action owned by a menu or
    // another widget is not found even if its name matches.
    QAction *found = m_main.window()->findChild<QAction *>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
    Q_ASSERT(found);
    return found;
}

KeyListCommands KeyListActions::commands() const
{
    return KeyListCommands(m_main.store(), m_main.keyClipboard(), m_main.undoList());
}

bool KeyListActions::keyListEmpty() const
{
    return m_main.store().cdsConfigKeys().isEmpty();
}

void KeyListActions::actKeysAddNewExecute()
{
    // Room is checked before the window opens, so that nobody fills in a key that could not be
    // added.
    if (!commands().hasRoomForKey()) {
        dialogs().plain(QStringLiteral("U tabeli nema mesta za novi kljuc!"));
        return;
    }
    showChildWindow(new TfrmKeyOwner(m_main, KeyWindowMode::Add), m_main.window());
}

void KeyListActions::actKeysEditOwnerExecute()
{
    if (keyListEmpty())
        return;
    // The window is built with empty fields; showCurrentKey fills them and locks the identifier.
    // It reads the current row, which is why an empty list has to return above.
    auto *window = new TfrmKeyOwner(m_main, KeyWindowMode::Edit);
    showChildWindow(window, m_main.window());
    window->showCurrentKey();
}

void KeyListActions::actKeysDeleteOneExecute()
{
    if (keyListEmpty())
        return;
    if (!dialogs().confirm(QStringLiteral("Da li ste sigurni da zelite izbrisati kljuc?")))
        return;
    commands().deleteCurrentKey();
    m_main.CreateTree();
}

void KeyListActions::actKeysDeleteAllExecute()
{
    if (keyListEmpty())
        return;
    // The prompt says that this cannot be undone and that the undo of all earlier actions is lost
    // too.
    if (!dialogs().confirm(
            QStringLiteral("Da li ste sigurni da zelite izbrisati sve kljuceve?\r\r(Paznja! Za ovu akciju nemate "
                           "mogucnost \"Otkazi (Undo)\", a\rtakodje cete gubiti tu mogucnost i za sve prethodne "
                           "akcije...)")))
        return;
    commands().deleteAllKeys();
    m_main.CreateTree();
}

void KeyListActions::actKeysCutExecute()
{
    if (!dialogs().confirm(
            QStringLiteral("Ovom akcijom izvrsicete i brisanje kljuca iz konfiguracije.\rPotvrdjujete li akciju?")))
        return;
    if (keyListEmpty())
        return;
    commands().cutCurrentKey();
    m_main.CreateTree();
}

void KeyListActions::actKeysCopyExecute()
{
    if (keyListEmpty())
        return;
    commands().copyCurrentKey();
}

void KeyListActions::actKeysPasteExecute()
{
    // A paste needs both a held key and a loaded configuration to receive it.
    if (!m_main.keyClipboard().held || m_main.store().cdsConfigSettings().isEmpty())
        return;
    // False means that the key's ID is already in the configuration; the list is then unchanged,
    // so the tree is not rebuilt.
    if (!commands().pasteKey()) {
        dialogs().warning(QStringLiteral("U konfiguraciji vec postoji kljuc sa isti ID-om!"));
        return;
    }
    m_main.CreateTree();
}

void KeyListActions::actKeysUndoExecute()
{
    if (m_main.undoList().isEmpty())
        return;
    commands().undo();
    m_main.CreateTree();
}

void KeyListActions::actKeysdatabaseExecute()
{
    showChildWindow(new TfrmKeyOwner(m_main, KeyWindowMode::Register), m_main.window());
}

void KeyListActions::PopupMenuKeysPopup()
{
    // The undo and paste entries are brought up to date only as the popup opens, so their text and
    // state come from the undo list and the clipboard at that moment.
    QAction *undo = action("actKeysUndo");
    const KeyUndoList &undoList = m_main.undoList();
    // An ampersand of an owner's name is shown as itself, not as a shortcut mark.
    QString caption = undoList.isEmpty() ? QStringLiteral("Otkazi (Undo)") : undoList.newestCaption();
    undo->setText(caption.replace(u'&', QStringLiteral("&&")));
    undo->setEnabled(!undoList.isEmpty());
    action("actKeysPaste")->setEnabled(m_main.keyClipboard().held);
}

void KeyListActions::actKeysFindExecute()
{
    showChildWindow(new TfrmFindKey(m_main), m_main.window());
}

namespace {

// Each filter is a label and its pattern, all separated by vertical bars.
const QString kCsvFilter = QStringLiteral("CSV datoteke (*.csv)|*.csv|Sve datoteke (*.*)|*.*");

} // namespace

void KeyListActions::actKeysExportCsvExecute()
{
    ConfigStore &store = m_main.store();
    if (store.cdsConfigSettings().isEmpty())
        return;
    // A return inside the lambda leaves only the lambda, and a CommandError thrown in it is left
    // to runGuarded. Its result is dropped because nothing follows that depends on success.
    static_cast<void>(runGuarded([&] {
        // With a configuration called Ulaz, which portableFileName has no reason to alter, an
        // export on 5 March 2025 is offered as Kljucevi_Ulaz_05-03-2025.csv.
        const QString name = store.settingsRows().current().DeviceConfigID.value_or(QString());
        const QString path = dialogs().saveFileName(
            {.title = QStringLiteral("Izvoz liste kljuceva u CSV"),
             .folder = CreateExchangeFolder(store),
             .fileName = QStringLiteral("Kljucevi_%1_%2.csv")
                             .arg(portableFileName(name), QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy"))),
             .filter = kCsvFilter,
             .defaultSuffix = QStringLiteral("csv")});
        if (path.isEmpty())
            return;
        // An empty string means the file was written; any other text is the reason for the failure
        // and goes into the message.
        if (const QString failure = writeFileAtomically(path, CurrentKeyListCsv(store)); !failure.isEmpty())
            throw CommandError(QStringLiteral("Lista kljuceva nije sacuvana: %1\r%2").arg(path, failure));
        dialogs().beep();
        m_main.tellFileDone(QStringLiteral("Lista kljuceva izvezena u"), path);
    }));
}

void KeyListActions::actKeysImportCsvExecute()
{
    ConfigStore &store = m_main.store();
    if (store.cdsConfigSettings().isEmpty())
        return;
    static_cast<void>(runGuarded([&] {
        const QString path = dialogs().openFileName({.title = QStringLiteral("Uvoz liste kljuceva iz CSV"),
                                                     .folder = CreateExchangeFolder(store),
                                                     .fileName = {},
                                                     .filter = kCsvFilter,
                                                     .defaultSuffix = QStringLiteral("csv")});
        if (path.isEmpty())
            return;
        const KeyListImportCheck check = CheckKeyList(ReadKeyListFile(path), CurrentImportTarget(store));
        if (!check.fileProblem.isEmpty())
            throw CommandError(check.fileProblem);
        // One refused row is enough to hold back the direct import: with nine accepted rows and
        // one refused, the report window opens and nothing has been imported yet.
        if (!check.refused.empty()) {
            showChildWindow(new TfrmCsvImportReport(m_main, check, path), m_main.window());
            return;
        }
        // Nothing refused and nothing accepted means that the file held no keys at all.
        if (check.accepted.empty()) {
            dialogs().information(QStringLiteral("U datoteci nema kljuceva za uvoz."));
            return;
        }
        ImportCheckedKeyList(m_main, check, path);
    }));
}

} // namespace pelu
