/*
 * Builds the main window's commands from one constant table and hands them out by name, so that
 * menus, tool bar and shortcuts share one QAction per command. The constructor turns a table row
 * into an action and files it in the hash under its object name, where operator[] finds it
 * afterwards. A second face for a command, with its own caption or hint, comes from mirror(),
 * which passes the click on to the real action and takes over its enabled state.
 */
#include "mainactions.h"

#include "widgethint.h"

#include <QAction>

namespace pelu {

namespace {

// The strings are ASCII literals read with fromLatin1(). An empty shortcut makes an empty key
// sequence, so the action answers to no key.
struct ActionDef
{
    const char *name;
    const char *caption;
    const char *shortcut;
    const char *hint;
    bool enabled;
};

// Start states are those before the first refresh of the window.
constexpr ActionDef kActions[] = {
    {"actFileImport", "&Uvezi", "", "Open|Open a file", true},
    {"actFileExport", "&Izvezi", "", "Save|Save current file", false},
    {"actReport", "Izvestaj", "", "", false},
    {"actFileRestoreBackup", "&Vrati rezervnu kopiju...", "",
     "Vrati rezervnu kopiju|Vrati bazu kakva je bila pri jednom od ranijih cuvanja; trenutna ostaje kao kopija", true},
    {"actFileExit", "Izlaz", "Ctrl+Q", "Izlaz|Izlaz iz programa", true},
    {"actConfigNew", "&Nova", "", "Nova|Dodaj novu konfiguraciju", true},
    {"actConfigDelete", "&Brisi", "", "Brisi|Brisi oznacenu konfiguraciju", false},
    {"actConfigCopyAs", "&Kopiraj kao", "", "Kopiraj kao|Kopiraj oznacenu konfiguraciju pod novim imenom", false},
    {"actConfigEditNote", "Izmeni &opis", "", "Izmeni opis|Izmeni opis konfiguracije", false},
    {"actSettings", "&Podesavanja", "", "Podesavanja|Podesavanje parametara rada uredjaja", false},
    {"actKeysAddNew", "&Dodaj novi", "Ctrl+N", "Dodaj novi|Dodaj novi kljuc", false},
    {"actKeysEditOwner", "Izm&eni", "Ctrl+E", "Izmeni|Izmeni podatke o vlasniku", false},
    {"actKeysDeleteOne", "&Izbrisi jedan", "Del", "Izbrisi jedan|Izbrisi oznaceni kljuc", false},
    {"actKeysDeleteAll", "Izbrisi &sve", "", "", false},
    {"actKeysCut", "Iseci (Cut)", "Ctrl+X", "", true},
    {"actKeysCopy", "Kopiraj (Copy)", "Ctrl+C", "", true},
    {"actKeysPaste", "Nalepi (Paste)", "Ctrl+V", "", true},
    {"actKeysUndo", "Otkazi (Undo)", "Ctrl+Z", "Otazi|Otkazi poslednju promenu", true},
    {"actKeysFind", "&Pronadji kljuc...", "Ctrl+F",
     "Pronadji kljuc|Pronadji kljuc ili vlasnika u svim konfiguracijama i povuci izgubljen kljuc", true},
    {"actKeysExportCsv", "Izvezi listu u &CSV...", "",
     "Izvezi listu u CSV|Sacuvaj listu kljuceva u CSV datoteku za tabelarni program", false},
    {"actKeysImportCsv", "&Uvezi listu iz CSV...", "",
     "Uvezi listu iz CSV|Dodaj kljuceve iz CSV datoteke (KeyID;Group;Owner) u listu", false},
    {"actKeysdatabase", "actKeysdatabase", "",
     "Lista Kljuceva i vlasnika|Lista kljuceva i vlasnika koji su unoseni u konfiguracije", true},
    {"actConnect", "Povezivanje", "Ctrl+L",
     "Povezivanje|Povezivanje sa uredjajem (uredjaj mora biti povezan USB kablom na racunar)", true},
    {"actDeviceRestore", "&Vrati snimak u uredjaj...", "",
     "Vrati snimak|Upisi u uredjaj sacuvani snimak stanja ili izvezenu konfiguraciju, uz pregled promene i proveru",
     true},
    {"actDeviceHistory", "Istorija &upisa", "", "Istorija upisa|Spisak upisa u uredjaje, sa snimkom stanja pre svakog",
     true},
    {"actDevices", "U&redjaji", "",
     "Uredjaji|Uredjaji sa kojima je program radio, da li sadrze svoju konfiguraciju i koji cekaju upis", true},
    {"actHelpManual", "&Uputstvo", "F1", "Uputstvo|Uputstvo za rad sa programom i uredjajem", true},
    {"actHelpAbout", "&O programu...", "", "About|Displays program information, version number, and copyright", true},
};

} // namespace

// The owner becomes the QObject parent, so the actions end with it and the hash keeps plain
// pointers. The object name must be set before the insert, which uses it as the key.
MainActions::MainActions(QObject *owner)
{
    for (const ActionDef &def : kActions) {
        auto *action = new QAction(QString::fromLatin1(def.caption), owner);
        action->setObjectName(QString::fromLatin1(def.name));
        action->setShortcut(QKeySequence(QString::fromLatin1(def.shortcut)));
        // Comes after the caption: an empty hint, as for actReport, takes the tool tip from
        // iconText(), which Qt derives from the caption without its ampersand.
        setHint(action, QString::fromLatin1(def.hint));
        action->setEnabled(def.enabled);
        m_actions.insert(action->objectName(), action);
    }
}

// The name must match the table letter by letter. The assertion catches a wrong one in debug
// builds only; a release build returns null.
QAction *MainActions::operator[](const QString &name) const
{
    QAction *action = m_actions.value(name);
    Q_ASSERT_X(action, "MainActions", "unknown action name");
    return action;
}

void MainActions::setHint(QAction *action, const QString &hint)
{
    const HintTexts texts = splitHint(hint);
    action->setToolTip(texts.shortText.isEmpty() ? action->iconText() : texts.shortText);
    action->setStatusTip(texts.longText);
}

// Caption, icon and shortcut text are copied once, at the call, so whatever the copy should carry
// must be set on the action before. Later changes of the action reach the copy's enabled state and
// nothing else.
QAction *MainActions::mirror(QAction *action, const QString &caption, QObject *owner, const QString &hint)
{
    // A mirror takes no shortcut of its own (it would clash with the action's); menus show it beside the caption.
    const QString shortcut = action->shortcut().toString(QKeySequence::NativeText);
    // The tab puts the key into the menu's shortcut column: with actKeysEditOwner the text is
    // "Izm&eni (Edit)", a tab, then Ctrl+E in the platform's notation.
    auto *item = new QAction(shortcut.isEmpty() ? caption : caption + QLatin1Char('\t') + shortcut, owner);
    item->setObjectName(action->objectName() + QStringLiteral("Item"));
    item->setIcon(action->icon());
    if (hint.isEmpty()) {
        item->setToolTip(action->toolTip());
        item->setStatusTip(action->statusTip());
    } else {
        setHint(item, hint);
    }
    item->setEnabled(action->isEnabled());
    // The item is the context object, so the connection ends with it and the lambda cannot run on
    // a deleted item.
    QObject::connect(action, &QAction::changed, item, [item, action] { item->setEnabled(action->isEnabled()); });
    QObject::connect(item, &QAction::triggered, action, &QAction::trigger);
    return item;
}

} // namespace pelu
