/*
 * Runs the main window: it loads the store, shows the current configuration with its keys, and
 * sends commands on to dialogs, child windows and the device. The constructor builds the controls,
 * menus and bars before it loads, because the first refresh writes into them. After that
 * ShowCurrentConfiguration() is the refresh: it filters the key table and calls CreateTree() for
 * the tree, the enabled actions, the counter and the written marks. Closing, the session's end and
 * a restore save through trySaveStore(); once a restore has replaced the store's files, the window
 * is disabled and saves no more.
 */
#include "mainform.h"

#include "aboutbox.h"
#include "backupswindow.h"
#include "changedsincewrite.h"
#include "changelog.h"
#include "changemaster.h"
#include "childwindow.h"
#include "cloneconfig.h"
#include "commanderror.h"
#include "configcommands.h"
#include "configexchange.h"
#include "configfromdevice.h"
#include "configurationreport.h"
#include "connect.h"
#include "connectionwindow.h"
#include "datetimetext.h"
#include "descriptionmemo.h"
#include "deviceswindow.h"
#include "dialogs.h"
#include "emptyviewhint.h"
#include "gridcellwidth.h"
#include "helpkey.h"
#include "ibuttonexplane.h"
#include "keylistactions.h"
#include "labelname.h"
#include "manualwindow.h"
#include "newconfig.h"
#include "reportrun.h"
#include "restoredevice.h"
#include "settingseditor.h"
#include "settingsvalues.h"
#include "snapshotfile.h"
#include "storebackups.h"
#include "tablemodel.h"
#include "tableviewbinding.h"
#include "toolbaricon.h"
#include "unsavedchangesoffer.h"
#include "version.h"
#include "windowrole.h"
#include "writedevice.h"
#include "writehistorywindow.h"
#include "writtenmarks.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <QtMath>

// The icons live in the program's library: its resources are registered by hand.
static void registerIcons()
{
    // The macro declares a function of the resource library and so must be used outside a
    // namespace, which is why this helper stands before pelu.
    Q_INIT_RESOURCE(icons);
}

namespace pelu {

namespace {

// A name that no configuration bears: the key filter for an empty store.
const QString kNoConfiguration = QStringLiteral("nemogu@aVarijant@");

// CreateTree() switches these on when the settings table has a row. The names must match the
// action table exactly, since they go through MainActions::operator[].
const QString kActionsEnabledWithConfigurations[] = {
    QStringLiteral("actFileExport"),   QStringLiteral("actReport"),         QStringLiteral("actConfigDelete"),
    QStringLiteral("actConfigCopyAs"), QStringLiteral("actConfigEditNote"), QStringLiteral("actSettings"),
    QStringLiteral("actKeysAddNew"),   QStringLiteral("actKeysExportCsv"),  QStringLiteral("actKeysImportCsv"),
};
// Enabled while the key table, filtered to the shown configuration, has a row. Paste is not among
// them: it depends on the key clipboard and not on the list.
const QString kActionsEnabledWithKeys[] = {
    QStringLiteral("actKeysEditOwner"), QStringLiteral("actKeysDeleteOne"), QStringLiteral("actKeysDeleteAll"),
    QStringLiteral("actKeysCopy"),      QStringLiteral("actKeysCut"),
};

// The clicked column leads and the other two break ties, so a click on Group sorts by "Group;
// Owner; KeyID" and keys of one group stand in order of owner. A name outside the three comes back
// unchanged as an index of one field.
QString keyIndexFor(const QString &fieldName)
{
    if (fieldName == QLatin1String("Owner"))
        return QStringLiteral("Owner; Group; KeyID");
    if (fieldName == QLatin1String("Group"))
        return QStringLiteral("Group; Owner; KeyID");
    if (fieldName == QLatin1String("KeyID"))
        return QStringLiteral("KeyID; Group; Owner");
    return fieldName;
}

// A scroll area reports the position in its viewport's coordinates, so it is mapped through the
// viewport; mapped through the grid itself, the menu would be off by the height of the header.
void showAsContextMenu(QAbstractScrollArea *grid, QMenu *menu)
{
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(grid, &QWidget::customContextMenuRequested, menu,
                     [grid, menu](const QPoint &at) { menu->popup(grid->viewport()->mapToGlobal(at)); });
}

} // namespace

// The order of the calls matters. The menus and the tool bar attach to the lists and actions made
// before them, and the load in FormCreate() comes last because it refreshes them. The window
// starts disabled and is enabled at the end of FormCreate(), so a failed load leaves it shown but
// locked.
TmainForm::TmainForm(DeviceLink &link, QWidget *parent)
    : QMainWindow(parent), m_link(link), m_actions(this), m_keysRegister(m_store.registerRows())
{
    setObjectName(QStringLiteral("mainForm"));
    announceWindowsByRole();
    setWindowTitle(QStringLiteral("PELU-20USB CONFIG MENAGMENT"));
    fitMinimumSizeToScreen();
    setEnabled(false);

    buildControls();
    buildMenus();
    buildToolBar();
    buildStatusBar();
    // Cut and paste stand in a popup menu but in no menu of the menu bar; as actions of the window
    // itself they answer to their shortcuts without that popup being opened.
    for (QAction *action : m_actions.all())
        addAction(action);
    m_windowOpener.setFactory(WindowId::SettingsEditor, [this] { return new TfrmConfigForm(*this); });
    const auto masterWindow = [this](ConnectionWindow &connection) -> QWidget * {
        // The callback given to the new window holds the connection window by reference and may be
        // called after that one is gone. The QPointer turns null when the widget is destroyed, so
        // the check must come before the reference is used. The write window below does the same.
        const QPointer<QWidget> connectionAlive = connection.window();
        return new TfrmChangeMaster(m_link, [connectionAlive, &connection](bool done) {
            if (connectionAlive)
                connection.recordDeviceChange(QStringLiteral("MASTER kljucevi"), done);
        });
    };
    m_windowOpener.setFactory(WindowId::ChangeMaster, WindowOpener::ConnectionWindowFactory(masterWindow));
    m_windowOpener.setFactory(WindowId::DeviceRead, [this] { return new TfrmConfigFromDevice(*this); });
    const auto writeWindow = [this](ConnectionWindow &connection) -> QWidget * {
        const QPointer<QWidget> connectionAlive = connection.window();
        // Read into values when the window is made, so a later change of the choice in the
        // connection window does not alter a write that is already being prepared.
        const WriteParts parts{connection.settingsChosen(), connection.keysChosen()};
        return new TfrmWriteDevice(*this, {.parts = parts,
                                           .clear =
                                               [connectionAlive, &connection] {
                                                   if (connectionAlive)
                                                       connection.clearWriteChoice();
                                               },
                                           .print = reportOutput(QStringLiteral("Pregled_upisa.pdf"))});
    };
    m_windowOpener.setFactory(WindowId::DeviceWrite, WindowOpener::ConnectionWindowFactory(writeWindow),
                              CloseBox::Hidden);
    // Takes the settings and the keys whatever was chosen in the connection window, hence the
    // unnamed parameter, and passes an empty clear callback, so the choice made there stays as it
    // is.
    const auto compareWindow = [this](ConnectionWindow &) -> QWidget * {
        return new TfrmWriteDevice(*this, {.parts = {.settings = true, .keys = true},
                                           .clear = {},
                                           .compareOnly = true,
                                           .print = reportOutput(QStringLiteral("Poredjenje_sa_uredjajem.pdf"))});
    };
    m_windowOpener.setFactory(WindowId::DeviceCompare, WindowOpener::ConnectionWindowFactory(compareWindow),
                              CloseBox::Hidden);

    // Needs everything built above: the refresh fills the tree and the counter and sets the
    // actions, and a failing journal write puts its text into the status label.
    FormCreate();

    // Created once for the whole run, hidden; top-level windows, so that a disabled main window
    // does not disable them too.
    m_aboutBox = new TAboutBox();
    m_keyIdExplanation = new TfrmiButtonExplane();
}

// The two boxes and the manual have no parent, so they are deleted here. The manual also deletes
// itself when closed, so m_manual has to be null by then, as openManual() expects too.
TmainForm::~TmainForm()
{
    // The window closes only once its members are gone; the description then loses the focus, and
    // its leaving must not reach this window and its store any more.
    disconnect(m_description, nullptr, this, nullptr);
    delete m_aboutBox;
    delete m_manual;
    delete m_keyIdExplanation;
}

void TmainForm::buildControls()
{
    Table &settings = m_store.cdsConfigSettings();
    Table &keys = m_store.cdsConfigKeys();

    m_configList = new QTableView;
    m_configList->setObjectName(QStringLiteral("dbgrdConfSettings"));
    m_configList->setAccessibleName(QStringLiteral("PELU konfiguracije"));
    // A proxy between the table model and the view: the marks change through it without touching a
    // row of the store.
    m_writtenMarks = new WrittenMarks(m_configList);
    m_writtenMarks->setSourceModel(new TableModel(
        settings, {{QStringLiteral("DeviceConfigID"), QStringLiteral("PELU konfiguracije")}}, m_configList));
    m_configList->setModel(m_writtenMarks);
    m_configList->horizontalHeader()->setStretchLastSection(true);
    m_configList->horizontalHeader()->setHighlightSections(false);
    m_configList->setSelectionBehavior(QAbstractItemView::SelectRows);
    new TableViewBinding(m_configList, settings);
    // A click refreshes the window in whatever state the table is, while a change of the current
    // row, connected next, does so only in the Browse state.
    connect(m_configList, &QTableView::clicked, this, &TmainForm::dbgrdConfSettingsCellClick);
    connect(&settings, &Table::currentChanged, this, &TmainForm::cdsConfigSettingsAfterScroll);

    auto *descriptionLabel = new QLabel(QStringLiteral("Opis konfiguracije:"));
    m_description = new DescriptionMemo(m_store.settingsRows());
    nameByLabel(descriptionLabel, m_description);
    connect(m_description, &DescriptionMemo::doubleClicked, this, &TmainForm::actConfigEditNoteExecute);
    connect(m_description, &DescriptionMemo::left, this, &TmainForm::DBMemoExit);

    m_tree = new QTreeWidget;
    m_tree->setObjectName(QStringLiteral("TreeView"));
    m_tree->setAccessibleName(QStringLiteral("Pregled konfiguracije"));
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(false);
    m_tree->setItemsExpandable(false);
    m_tree->setIndentation(35);
    // No expand buttons: the tree always stays fully expanded.
    m_tree->setStyleSheet(QStringLiteral("QTreeView::branch { image: none; border-image: none; }"));
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(m_tree, &QTreeWidget::itemClicked, this, &TmainForm::TreeViewClick);
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, &TmainForm::TreeViewDblClick);

    m_keyList = new QTableView;
    m_keyList->setObjectName(QStringLiteral("dbgrdKeys"));
    m_keyList->setAccessibleName(QStringLiteral("Kljucevi konfiguracije"));
    // The order of the columns counts: FormResize() sets the widths of columns 0, 1 and 2 by
    // number. A header click finds its field through the model's column list, so sorting follows a
    // changed order by itself.
    m_keyModel = new TableModel(keys,
                                {{QStringLiteral("KeyID"), QStringLiteral("ID kljuca")},
                                 {QStringLiteral("Group"), QStringLiteral("Grupa"), Qt::AlignLeft | Qt::AlignVCenter},
                                 {QStringLiteral("Owner"), QStringLiteral("Vlasnik kljuca")}},
                                m_keyList);
    m_keyList->setModel(m_keyModel);
    m_keyList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_keyList->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_keyList->horizontalHeader()->setSectionsClickable(true);
    m_keyList->horizontalHeader()->setHighlightSections(false);
    new TableViewBinding(m_keyList, keys);
    new EmptyViewHint(m_configList, QStringLiteral("Jos nema nijedne konfiguracije.\n\nNapravite novu: Konfiguracija, "
                                                   "Nova, ili procitajte uredjaj: Uredjaj, Povezivanje."));
    new EmptyViewHint(m_keyList,
                      QStringLiteral("U listi nema kljuceva.\n\nKljuc dodajte sa Kljucevi, Dodaj novi "
                                     "(Ctrl+N), ili ga prislonite na citac uredjaja u prozoru novog kljuca."));
    connect(m_keyList->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { dbgrdKeysTitleClick(m_keyModel->columns().value(column).field); });
    // Tab goes on to the next control; the arrow keys move through the rows. The list that has the
    // focus says so with a frame in the highlight colour.
    for (QTableView *list : {m_configList, m_keyList}) {
        list->setTabKeyNavigation(false);
        list->setStyleSheet(QStringLiteral("QTableView:focus { border: 2px solid palette(highlight); }"));
    }
    // eventFilter() uses this for two things: Delete and Escape in the configuration list and the
    // description, and the resizing of the key list, which also happens when the splitter is
    // dragged and the window keeps its size.
    for (QWidget *watched : {static_cast<QWidget *>(m_configList), static_cast<QWidget *>(m_description),
                             static_cast<QWidget *>(m_keyList)})
        watched->installEventFilter(this);

    auto *left = new QWidget;
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(m_configList, 3);
    leftLayout->addWidget(descriptionLabel);
    leftLayout->addWidget(m_description, 2);
    leftLayout->addWidget(m_tree, 3);

    auto *splitter = new QSplitter(Qt::Horizontal);
    splitter->setObjectName(QStringLiteral("Splitter"));
    splitter->addWidget(left);
    splitter->addWidget(m_keyList);
    // With the factors 0 and 1 the width gained by a larger window goes to the key list and the
    // left side keeps its own; the sizes below set the first split, 360 to 640.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({360, 640});
    setCentralWidget(splitter);

    connect(m_actions["actFileExit"], &QAction::triggered, this, &TmainForm::actFileExitExecute);
    connect(m_actions["actHelpAbout"], &QAction::triggered, this, &TmainForm::actHelpAboutExecute);
    connect(m_actions["actHelpManual"], &QAction::triggered, this, &TmainForm::actHelpManualExecute);
    new HelpKey([this](const QStringList &windows, bool overModal) { openManual(windows, overModal); }, this);
    connect(m_actions["actSettings"], &QAction::triggered, this, &TmainForm::actSettingsExecute);
    connect(m_actions["actConfigNew"], &QAction::triggered, this, &TmainForm::actConfigNewExecute);
    connect(m_actions["actConfigCopyAs"], &QAction::triggered, this, &TmainForm::actConfigCopyAsExecute);
    connect(m_actions["actConfigDelete"], &QAction::triggered, this, &TmainForm::actConfigDeleteExecute);
    connect(m_actions["actConfigEditNote"], &QAction::triggered, this, &TmainForm::actConfigEditNoteExecute);
    connect(m_actions["actConnect"], &QAction::triggered, this, &TmainForm::actConnectExecute);
    connect(m_actions["actDeviceRestore"], &QAction::triggered, this, [this] { StartRestore(*this, this); });
    connect(m_actions["actDeviceHistory"], &QAction::triggered, this,
            [this] { showChildWindow(new TfrmWriteHistory(*this), this); });
    connect(m_actions["actDevices"], &QAction::triggered, this, &TmainForm::actDevicesExecute);
    connect(m_actions["actFileRestoreBackup"], &QAction::triggered, this, &TmainForm::actFileRestoreBackupExecute);
    connect(m_actions["actFileExport"], &QAction::triggered, this, &TmainForm::actFileExportExecute);
    connect(m_actions["actFileImport"], &QAction::triggered, this, &TmainForm::actFileImportExecute);
    connect(m_actions["actReport"], &QAction::triggered, this, &TmainForm::actReportExecute);

    // The key list's Delete belongs to the key list: in the configuration list Delete removes the
    // configuration, and in the description it edits text.
    m_actions["actKeysDeleteOne"]->setShortcutContext(Qt::WidgetShortcut);
    m_keyList->addAction(m_actions["actKeysDeleteOne"]);
}

// The menus hold the shared actions themselves, so a state set once in CreateTree() shows in the
// menu bar, the popups and the tool bar together. A mirror is used where a menu wants another
// caption than the action has.
void TmainForm::buildMenus()
{
    // A "-" stands for a separator. QMenu by default hides separators at the start and end of a
    // menu and merges neighbouring ones, so the lists may begin or end with one.
    auto addItems = [this](QMenu *menu, const QStringList &names) {
        for (const QString &name : names) {
            if (name == QLatin1String("-"))
                menu->addSeparator();
            else
                menu->addAction(m_actions[name]);
        }
    };

    QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
    file->menuAction()->setStatusTip(QStringLiteral("File related commands"));
    addItems(file, {"-", "actFileImport", "actFileExport", "-", "actReport", "-", "actFileRestoreBackup", "-",
                    "actFileExit"});

    QMenu *configurations = menuBar()->addMenu(QStringLiteral("&Konfiguracija"));
    addItems(configurations, {"actConfigNew", "actConfigDelete", "actConfigCopyAs", "-", "actConfigEditNote"});

    QMenu *settings = menuBar()->addMenu(QStringLiteral("Po&desavanja"));
    // Made before buildToolBar() sets the icons, so this mirror and the others in the menus copy
    // an empty icon. Actions added directly get theirs later, being the same objects.
    settings->addAction(MainActions::mirror(m_actions["actSettings"], QStringLiteral("&Podesi"), this));

    QMenu *keys = menuBar()->addMenu(QStringLiteral("K&ljucevi"));
    addItems(keys, {"actKeysAddNew", "actKeysEditOwner", "actKeysDeleteOne", "actKeysDeleteAll", "-", "actKeysFind",
                    "-", "actKeysImportCsv", "actKeysExportCsv", "-"});
    keys->addAction(
        MainActions::mirror(m_actions["actKeysdatabase"], QStringLiteral("&Baza kljuceva sa imenima vlasnika"), this));

    QMenu *device = menuBar()->addMenu(QStringLiteral("&Uredjaj"));
    device->addAction(m_actions["actConnect"]);
    device->addSeparator();
    device->addAction(m_actions["actDeviceRestore"]);
    device->addAction(m_actions["actDeviceHistory"]);
    device->addAction(m_actions["actDevices"]);

    QMenu *help = menuBar()->addMenu(QStringLiteral("&Pomoc"));
    help->menuAction()->setStatusTip(QStringLiteral("Help topics"));
    help->addAction(m_actions["actHelpManual"]);
    help->addAction(m_actions["actHelpAbout"]);

    // The popup menus: the grids show their actions as their context menus.
    auto *popupSettings = new QMenu(this);
    popupSettings->setObjectName(QStringLiteral("PopupMenuSettings"));
    addItems(popupSettings, {"actConfigNew", "actConfigDelete", "actConfigCopyAs"});
    showAsContextMenu(m_configList, popupSettings);

    auto *popupKeys = new QMenu(this);
    popupKeys->setObjectName(QStringLiteral("PopupMenuKeys"));
    addItems(popupKeys, {"actKeysUndo", "-", "actKeysCut", "actKeysCopy", "actKeysPaste", "-"});
    popupKeys->addAction(MainActions::mirror(m_actions["actKeysDeleteOne"], QStringLiteral("&Izbrisi (Delete)"), this));
    popupKeys->addAction(
        MainActions::mirror(m_actions["actKeysDeleteAll"], QStringLiteral("Izbrisi &sve (Delete All)"), this));
    popupKeys->addSeparator();
    popupKeys->addAction(MainActions::mirror(m_actions["actKeysEditOwner"], QStringLiteral("Izm&eni (Edit)"), this));
    showAsContextMenu(m_keyList, popupKeys);
    new KeyListActions(*this, popupKeys);
}

void TmainForm::buildToolBar()
{
    QToolBar *bar = addToolBar(QStringLiteral("ToolBar"));
    bar->setObjectName(QStringLiteral("ToolBar"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar->setIconSize(QSize(24, 24));
    // Must run before the first ":/icons" path below is read, or the icons would come out empty.
    registerIcons();

    // Pairs an action with the base name of its picture: "key-add" is read from
    // :/icons/key-add.svg. A name listed here must exist in the action table.
    const struct
    {
        const char *action;
        const char *icon;
    } icons[] = {
        {"actConfigNew", "config-new"},
        {"actConfigDelete", "config-delete"},
        {"actConfigCopyAs", "config-copy"},
        {"actConfigEditNote", "config-note"},
        {"actSettings", "settings"},
        {"actKeysAddNew", "key-add"},
        {"actKeysEditOwner", "key-edit"},
        {"actKeysDeleteOne", "key-delete"},
        {"actKeysDeleteAll", "key-delete-all"},
        {"actKeysFind", "key-find"},
        {"actConnect", "connect"},
        {"actDeviceRestore", "device-restore"},
        {"actDevices", "devices"},
        {"actFileImport", "import"},
        {"actFileExport", "export"},
    };
    // Runs before the buttons are added, because mirror() copies the icon at the moment of the
    // call; made earlier, the mirrored buttons for deleting the keys and for the restore would
    // stay without a picture.
    for (const auto &entry : icons)
        m_actions[QString::fromLatin1(entry.action)]->setIcon(
            toolbarIcon(QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(entry.icon))), bar->iconSize()));

    // The bar creates the button when it takes the action, so widgetForAction() has an answer only
    // after addAction(). The name goes to the button; the action keeps its own, which is its key
    // in the table.
    auto addButton = [bar](QAction *action, const char *name) {
        bar->addAction(action);
        bar->widgetForAction(action)->setObjectName(QString::fromLatin1(name));
    };
    addButton(m_actions["actConfigNew"], "tbtnConfNew");
    addButton(m_actions["actConfigDelete"], "tbtnConfDelete");
    addButton(m_actions["actConfigCopyAs"], "tbtnConfCopyAs");
    addButton(m_actions["actConfigEditNote"], "tbtnConfEditNote");
    bar->addSeparator();
    addButton(m_actions["actSettings"], "tbtnConfig");
    addButton(m_actions["actKeysAddNew"], "tbtnAddOwner");
    addButton(m_actions["actKeysEditOwner"], "tbtnEditOwner");
    addButton(m_actions["actKeysDeleteOne"], "tbtnDeleteOwner");
    // Mirrored for the hint and not for the caption: the action itself has an empty hint in the
    // table, and the button supplies a tool tip and a status text.
    addButton(MainActions::mirror(m_actions["actKeysDeleteAll"], m_actions["actKeysDeleteAll"]->text(), this,
                                  QStringLiteral("Izbrisi sve|Izbrisi sve kljuceve u listi")),
              "tbtnDeleteAllOwners");
    addButton(m_actions["actKeysFind"], "tbtnFindKey");

    auto *counterBox = new QWidget;
    auto *counterLayout = new QVBoxLayout(counterBox);
    counterLayout->setContentsMargins(4, 0, 4, 0);
    counterLayout->setSpacing(2);
    // The spaces around the text widen the label, and the counter below may grow no wider than the
    // label, so they also set the room for the number.
    auto *counterLabel = new QLabel(QStringLiteral("     U listi     "));
    counterLabel->setAlignment(Qt::AlignCenter);
    m_keyCounter = new QLineEdit(QStringLiteral("0"));
    m_keyCounter->setObjectName(QStringLiteral("ledtUkupnoVlasnika"));
    m_keyCounter->setReadOnly(true);
    // Keeps the read-only counter out of the Tab order and lets a click leave the focus where it
    // was.
    m_keyCounter->setFocusPolicy(Qt::NoFocus);
    nameByLabel(counterLabel, m_keyCounter);
    m_keyCounter->setAlignment(Qt::AlignCenter);
    m_keyCounter->setMaximumWidth(counterLabel->sizeHint().width());
    QFont bold = m_keyCounter->font();
    bold.setBold(true);
    m_keyCounter->setFont(bold);
    counterLayout->addWidget(counterLabel);
    counterLayout->addWidget(m_keyCounter, 0, Qt::AlignHCenter);
    bar->addWidget(counterBox);
    bar->addSeparator();
    addButton(m_actions["actConnect"], "tbtnConnect");
    addButton(MainActions::mirror(m_actions["actDeviceRestore"], QStringLiteral("Vrati snimak"), this), "tbtnRestore");
    addButton(m_actions["actDevices"], "tbtnDevices");
}

void TmainForm::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(false);
    m_statusHint = new QLabel;
    m_statusHint->setObjectName(QStringLiteral("StatusPanel0"));
    bar->addWidget(m_statusHint);
    // The link written by tellFileDone() carries a bare folder path and not a URL, so it is
    // converted here before the desktop is asked to open it.
    connect(m_statusHint, &QLabel::linkActivated, this,
            [](const QString &folder) { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); });
    auto *version = new QLabel(QStringLiteral("   v") + QLatin1StringView(kProgramVersion));
    version->setObjectName(QStringLiteral("StatusPanel1"));
    // 50 pixels, or what a larger font needs to show the version whole.
    version->setFixedWidth(qMax(50, version->sizeHint().width()));
    bar->addPermanentWidget(version);
}

// The order is fixed: the store is loaded before unsaved changes from the journal can be put back
// into it, and recording starts once that offer has been dealt with. The refresh and the enabling
// come last, so the user first meets the window with its final data.
void TmainForm::FormCreate()
{
    setWindowState(windowState() | Qt::WindowMaximized);
    m_keyClipboard = KeyClipboard{};
    m_undoList.clear();
    if (!runGuarded([this] { m_store.LoadStore(); }))
        return; // the window stays disabled with the error shown
    offerUnsavedChanges(m_journal, m_replayRules);
    // Set before recording starts, so that a failure of the very first journal write already
    // reaches the user.
    m_journal.setWriteFailureShown([this](const QString &message) {
        m_statusHint->setText(QStringLiteral("Izmene nisu zasticene od pada programa: zapis nesacuvanih izmena ne "
                                             "uspeva."));
        dialogs().warning(message);
    });
    m_journal.startRecording();
    ShowCurrentConfiguration();
    // Follows the refresh, which puts the key filter on, so the row chosen is the first key of the
    // shown configuration.
    m_store.cdsConfigKeys().first();
    setEnabled(true);
}

void TmainForm::closeEvent(QCloseEvent *event)
{
    // (While a command's window is open, the window rule keeps the main window from closing.)
    if (m_storeReplaced) {
        // After restoreBackup() has replaced the store's files this window must not save again, or
        // its own data could go over the restored ones. It closes without a question.
        event->accept();
        return;
    }
    // The window can close with the focus still in the description; storing the edit first puts it
    // into the save that follows.
    DBMemoExit();
    // A save that can never succeed (a folder that may not be written) must not keep the program from
    // ending: the user may give up the changes, after a question that defaults to keeping them.
    if (!saveStore() &&
        !dialogs().confirmDefaultNo(QStringLiteral(
            "Podaci nisu sacuvani!\r\rDa li ste sigurni da zelite zatvoriti program bez cuvanja izmena?"))) {
        event->ignore();
        return;
    }
    event->accept();
}

// Returns an empty text when the data is saved or nothing is left to save, else the reason of the
// failure. It shows no box itself, because its callers differ: main() puts the text in a box when
// the desktop session ends, and on the error output when the program was asked to terminate.
QString TmainForm::endSession()
{
    if (m_storeReplaced)
        return {};
    // The description is the main window's own edit and is kept as at close; an edit that a
    // command's window holds open was never accepted and is dropped.
    if (!hasOpenChildWindow(this))
        DBMemoExit();
    for (Table *table : {&m_store.cdsConfigSettings(), &m_store.cdsConfigKeys(), &m_store.cdsKeysDatabase()}) {
        if (table->state() == Table::State::Insert || table->state() == Table::State::Edit)
            table->cancel();
    }
    return trySaveStore();
}

// The save for a user at the screen: trySaveStore() does the work and this adds the boxes. A
// failed backup or change log gives a warning but still returns true, so true means the store was
// saved, and false means the data is still only in memory and the journal.
bool TmainForm::saveStore()
{
    const QString failure = trySaveStore();
    if (!failure.isEmpty()) {
        dialogs().showCommandError(failure);
        return false;
    }
    if (!m_store.backupFailure().isEmpty())
        dialogs().warning(BackupFailureText(m_store.backupFailure()));
    if (!m_store.changeLogFailure().isEmpty())
        dialogs().warning(ChangeLogFailureText(m_store.changeLogFailure()));
    return true;
}

// Returns an empty text on success and the error's message otherwise. The undo list is emptied
// before the attempt, so after a failed save there is nothing to undo either. The row number is
// taken before the save, which moves through the rows.
QString TmainForm::trySaveStore()
{
    m_undoList.clear();
    const int currentConfiguration = m_store.cdsConfigSettings().recNo();
    try {
        m_store.SaveStore();
    } catch (const CommandError &error) {
        // The data stays in memory and the next close tries the save again. The save went through
        // every row and took the key filter off: the window goes on with the configuration it showed.
        m_store.cdsConfigSettings().moveTo(currentConfiguration);
        ShowCurrentConfiguration();
        return error.message();
    }
    // Reached only after a successful save. Until then the journal holds the changes that the
    // store's files lack, so a failed save must leave it alone.
    m_journal.discard();
    return {};
}

// Call this after a change of the current configuration or of its data. The keys are filtered by
// the configuration's name, with a missing name taken as empty. With no configuration at all the
// filter gets a name that matches none, so the key list is empty instead of showing keys left from
// before. CreateTree() then reads the filtered table, so it must come last.
void TmainForm::ShowCurrentConfiguration()
{
    const QString name = m_store.cdsConfigSettings().isEmpty()
                             ? kNoConfiguration
                             : m_store.settingsRows().current().DeviceConfigID.value_or(QString());
    Table &keys = m_store.cdsConfigKeys();
    keys.setFilter(ConfigStore::configurationFilter(name));
    keys.setFiltered(true);
    CreateTree();
}

// The parent is given by its place in m_treeNodes, and -1 makes a root. A node's number is the
// list's size before it is appended, which is its own index, and is stored in the item for
// TreeViewDblClick().
void TmainForm::addTreeNode(int parentIndex, const QString &text)
{
    auto *node = parentIndex < 0 ? new QTreeWidgetItem(m_tree) : new QTreeWidgetItem(m_treeNodes[parentIndex]);
    node->setText(0, text);
    node->setData(0, Qt::UserRole, int(m_treeNodes.size()));
    m_treeNodes << node;
}

// The nodes are numbered in the order they are added: PELU 0, "Uredjaj:" 1, the model 2, the key
// limit 3, "Podesavanja:" 4, and its lines from 5 on. The parent numbers passed below and the
// range in TreeViewDblClick() rest on this, so a node inserted in between shifts them.
void TmainForm::CreateTree()
{
    const bool hasConfigurations = !m_store.cdsConfigSettings().isEmpty();
    // Every change of the store may make a configuration differ from its last write, or agree again.
    showWrittenMarks();
    // clear() deletes the items, so the list of pointers to them must be emptied along with it.
    m_tree->clear();
    m_treeNodes.clear();
    if (hasConfigurations) {
        const ConfigurationRecord settings = m_store.settingsRows().current();
        addTreeNode(-1, QStringLiteral("PELU"));
        addTreeNode(0, QStringLiteral("Uredjaj:"));
        addTreeNode(1, QStringLiteral("Model:") + QString(27, QLatin1Char(' ')) +
                           settings.DeviceModel.value_or(QString()));
        addTreeNode(1, QStringLiteral("Max. kljuceva:") + QString(15, QLatin1Char(' ')) +
                           (settings.MaxKeys ? QString::number(*settings.MaxKeys) : QString()));
        addTreeNode(0, QStringLiteral("Podesavanja:"));
        const QStringList lines = SettingsLines(settings.Mode, settings.OnTime, settings.MinOffTime);
        for (const QString &line : lines)
            addTreeNode(4, line);
        if (lines.size() < 3)
            dialogs().beep(); // a time value that cannot be shown
        m_tree->expandAll();
    }

    m_actions["actConfigNew"]->setEnabled(true);
    for (const QString &name : kActionsEnabledWithConfigurations)
        m_actions[name]->setEnabled(hasConfigurations);
    // Read after ShowCurrentConfiguration() has set the filter, so it speaks of the shown
    // configuration and not of the whole store.
    const bool hasKeys = !m_store.cdsConfigKeys().isEmpty();
    for (const QString &name : kActionsEnabledWithKeys)
        m_actions[name]->setEnabled(hasKeys);
    // Follows the key clipboard and not the list, so an empty list does not switch pasting off.
    m_actions["actKeysPaste"]->setEnabled(m_keyClipboard.held);
    m_keyCounter->setText(QString::number(m_store.cdsConfigKeys().recordCount()));
}

void TmainForm::showWrittenMarks()
{
    m_writtenMarks->setChanged(m_changedSinceWrite.of(m_store));
}

// The remembered history is dropped before the marks are set again; in the other order they would
// still be worked out from the state before this write.
void TmainForm::deviceWritten()
{
    m_changedSinceWrite.forgetHistory();
    showWrittenMarks();
}

void TmainForm::dbgrdConfSettingsCellClick()
{
    ShowCurrentConfiguration();
}

// While a row is being inserted or edited its name may be missing or unfinished, and a refresh
// would filter the keys by it. Code that changes a row therefore has to see to the refresh once
// the table is back in Browse.
void TmainForm::cdsConfigSettingsAfterScroll()
{
    if (m_store.cdsConfigSettings().state() != Table::State::Browse)
        return;
    ShowCurrentConfiguration();
}

// Sorts by the clicked column and goes to the top of the new order, so the list does not stay at a
// row whose place has changed.
void TmainForm::dbgrdKeysTitleClick(const QString &fieldName)
{
    Table &keys = m_store.cdsConfigKeys();
    keys.setIndexFieldNames(keyIndexFor(fieldName));
    keys.first();
}

// What a whole key identifier needs in the key list: its widest form.
int TmainForm::keyIdColumnWidth() const
{
    return gridCellWidth(m_keyList, widestDigitsText(m_keyList, QStringLiteral("00-000000000000-00")));
}

// Shares the list's width, less 39 pixels, as 126, 50 and 282 parts of 458. A list 955 wide leaves
// 916, which gives 252, 100 and 564. When a whole identifier needs more than its share, say 300,
// the missing 48 come from the owner column, which shrinks to 516 and stops at 0. The group column
// keeps its share.
void TmainForm::FormResize()
{
    const int width = m_keyList->width() - 39;
    const int idShare = width * 126 / 458;
    const int id = qMax(idShare, keyIdColumnWidth());
    m_keyList->setColumnWidth(0, id);
    m_keyList->setColumnWidth(1, width * 50 / 458);
    m_keyList->setColumnWidth(2, qMax(0, width * 282 / 458 - (id - idShare)));
    // A fixed width keeps a long hint or file path from widening the status bar, and with it the
    // window's minimum width; 100 pixels stay free beside it.
    m_statusHint->setFixedWidth(qMax(0, statusBar()->width() - 100));
}

void TmainForm::TreeViewClick()
{
    m_tree->expandAll();
}

void TmainForm::TreeViewDblClick()
{
    QTreeWidgetItem *selected = m_tree->currentItem();
    if (!m_treeNodes.isEmpty() && selected) {
        const int index = selected->data(0, Qt::UserRole).toInt();
        // Node 4 is the settings heading and 5 to 7 are its up to three lines, by the numbering in
        // CreateTree(). A double click elsewhere in the tree opens nothing.
        if (index >= 4 && index <= 7)
            actSettingsExecute();
    }
    // The settings command may have led to a refresh that rebuilt the tree and deleted its items,
    // so the item read above must not be used from here on.
    m_tree->expandAll();
}

// Returns true when the key was used up, and eventFilter() then keeps it from the widget. Delete
// in the description gives false, so it goes on to the text. The key list's Delete does not come
// this way: it is a shortcut of that list.
bool TmainForm::FormKeyDown(int key, const QObject *focused)
{
    if (key == Qt::Key_Delete) {
        if (focused == m_configList) {
            actConfigDeleteExecute();
            return true;
        }
    }
    if (key == Qt::Key_Escape && focused == m_description) {
        m_description->discardEdit();
        return true;
    }
    return false;
}

// Runs when the description is left, and also from closeEvent() and endSession(), where the focus
// may never have been in it, so it has to be callable with no edit open.
void TmainForm::DBMemoExit()
{
    m_description->storeEdit();
}

void TmainForm::actConfigEditNoteExecute()
{
    m_description->startEdit();
}

// Goes through closeEvent(), so leaving by the menu saves and asks just as the window's close
// button does.
void TmainForm::actFileExitExecute()
{
    close();
}

void TmainForm::actHelpAboutExecute()
{
    m_aboutBox->exec();
}

void TmainForm::actHelpManualExecute()
{
    openManual({}, false);
}

void TmainForm::openManual(const QStringList &windows, bool overModal)
{
    // The manual stands beside the program's windows: it disables none of them. Over a modal dialog
    // it is modal itself, or the dialog would keep the keyboard and the mouse from it.
    if (!m_manual) {
        // Made at the first request and gone when closed, so the next request builds a new one. It
        // has no parent, which lets it stand beside the main window instead of staying on top of
        // it.
        m_manual = new ManualWindow;
        m_manual->setAttribute(Qt::WA_DeleteOnClose);
    }
    if (overModal && !m_manual->isModal()) {
        // Qt takes over a new modality only when the window is hidden and shown again. Nothing
        // sets it back, so a manual opened over a dialog stays modal until it is closed.
        m_manual->hide();
        m_manual->setWindowModality(Qt::ApplicationModal);
    }
    m_manual->showWindowSection(windows);
    m_manual->show();
    m_manual->raise();
    m_manual->activateWindow();
}

void TmainForm::showKeyIdExplanation()
{
    m_keyIdExplanation->exec();
}

void TmainForm::actSettingsExecute()
{
    m_windowOpener.open(WindowId::SettingsEditor, this);
}

void TmainForm::actConfigNewExecute()
{
    showChildWindow(new TfrmNewConfig(*this), this);
}

void TmainForm::actConfigCopyAsExecute()
{
    showChildWindow(new TfrmCloneConfig(*this), this);
}

void TmainForm::actConfigDeleteExecute()
{
    Table &settings = m_store.cdsConfigSettings();
    // Needed although the action is disabled in an empty store: the Delete key comes here straight
    // from FormKeyDown(), past the action's state.
    if (settings.isEmpty())
        return;
    if (!dialogs().confirm(QStringLiteral("Da li ste sigurni da zelite izbrisati oznacenu konfiguraciju?")))
        return;
    // Shown whether or not the delete went through: a failed one may have taken some of the keys.
    static_cast<void>(runGuarded([this] { DeleteCurrentConfiguration(m_store); }));
    ShowCurrentConfiguration();
}

void TmainForm::actConnectExecute()
{
    // Asked before the window is made, so without a device the user gets an error box and no
    // connection window.
    if (m_link.driver().deviceCount(kDeviceSelector) == 0) {
        dialogs().beep();
        dialogs().error(QStringLiteral("Uredjaj nije prikljucen na racunar!"));
        return;
    }
    showChildWindow(new TfrmConnect(*this), this);
}

void TmainForm::actFileExportExecute()
{
    // A failure's error box is all there is to do about it.
    QString written;
    static_cast<void>(runGuarded([&] { written = AskAndExportCurrentConfiguration(m_store, QDate::currentDate()); }));
    // Stays empty when the export failed, because the exception leaves the assignment undone; then
    // no file is announced.
    if (!written.isEmpty())
        tellFileDone(QStringLiteral("Izvezeno u"), written);
}

void TmainForm::actFileImportExecute()
{
    QString read;
    // The refresh is handed in as a callback, so the import itself can have the window show what
    // it has put into the tables.
    static_cast<void>(
        runGuarded([&] { read = AskAndImportConfigurations(m_store, [this] { ShowCurrentConfiguration(); }); }));
    if (!read.isEmpty())
        tellFileDone(QStringLiteral("Uvezeno iz"), read);
}

// Called by main() from the event loop after the window is shown, for a file named at the start.
// The path is known here, so a yes or no from the import is enough to announce it.
void TmainForm::importConfigurationFile(const QString &fileName)
{
    bool imported = false;
    static_cast<void>(runGuarded(
        [&] { imported = AskAndImportConfigurationFile(m_store, fileName, [this] { ShowCurrentConfiguration(); }); }));
    if (imported)
        tellFileDone(QStringLiteral("Uvezeno iz"), fileName);
}

void TmainForm::actReportExecute()
{
    if (m_store.cdsConfigSettings().isEmpty()) {
        dialogs().beep();
        return;
    }
    const ConfigurationReportSource source = CurrentConfigurationReportSource(m_store, QDateTime::currentDateTime());
    const QString name = source.configuration.DeviceConfigID.value_or(QString());
    QString pdf;
    static_cast<void>(runGuarded([&] {
        pdf = RunReport(ConfigurationReport(source), name, m_store.WorkingFolder() + u'/' + DefaultReportFileName(name),
                        m_store.outsideWrites(), this);
    }));
    if (!pdf.isEmpty())
        tellFileDone(QStringLiteral("Izvestaj sacuvan u"), pdf);
}

// Returns a function that other windows keep and call later. The file name is therefore captured
// by value, while the form is captured by pointer and must outlive the windows that hold it. The
// parent for the dialogs comes with the call, so they open over the window that asks.
TmainForm::ReportOutput TmainForm::reportOutput(const QString &pdfFileName)
{
    return [this, pdfFileName](const ReportDocument &report, const QString &title, QWidget *parent) {
        QString pdf;
        static_cast<void>(runGuarded([&] {
            pdf =
                RunReport(report, title, m_store.WorkingFolder() + u'/' + pdfFileName, m_store.outsideWrites(), parent);
        }));
        if (!pdf.isEmpty())
            tellFileDone(QStringLiteral("Sacuvano u"), pdf);
    };
}

void TmainForm::actDevicesExecute()
{
    showChildWindow(new TfrmDevices(*this, reportOutput(QStringLiteral("Lista_obilaska.pdf"))), this);
}

void TmainForm::actFileRestoreBackupExecute()
{
    showChildWindow(new TfrmBackups(*this, [this](const StoreBackup &backup) { restoreBackup(backup); }), this);
}

// Runs in three steps: confirm, save the present data, replace the files. A refusal or a failure
// in any of them leaves the window working with its present store; after the last one it can only
// be closed or replaced.
void TmainForm::restoreBackup(const StoreBackup &backup)
{
    const QString when = dateTimeText(backup.at);
    if (!dialogs().confirm(QStringLiteral("Vratiti bazu kakva je bila %1?\r\rTrenutna baza se prvo cuva kao rezervna "
                                          "kopija, pa se i ovo vracanje moze ponistiti.")
                               .arg(when)))
        return;
    // The present files become the way back, so they must first hold the latest changes. A failed
    // save has already shown its error and ends the restore here.
    if (!saveStore())
        return;
    QString keptAs;
    QString logFailure;
    const QString failure = RestoreStoreBackup(m_store, backup, QDateTime::currentDateTime(), &keptAs, &logFailure);
    if (!failure.isEmpty()) {
        // The store's files are as saved: the window goes on with them.
        m_store.cdsConfigSettings().enableControls();
        m_store.cdsConfigKeys().enableControls();
        ShowCurrentConfiguration();
        dialogs().error(QStringLiteral("Rezervna kopija nije vracena:\r") + failure);
        return;
    }
    // Set before the boxes below open: their event loops let a request to close or to end the
    // session through, and closeEvent() and endSession() must then find the flag and not save.
    m_storeReplaced = true;
    setEnabled(false);
    // The restore itself went through, so a change log that could not be written is a warning and
    // not an error.
    if (!logFailure.isEmpty())
        dialogs().warning(ChangeLogFailureText(logFailure));
    dialogs().information(QStringLiteral("Baza je vracena na stanje od %1. Dotadasnja baza je sacuvana kao "
                                         "rezervna kopija (%2).")
                              .arg(when, QFileInfo(keptAs).fileName()));
    // Comes last, with the flag set and the boxes closed, so a receiver finds this window finished
    // with its store.
    emit storeReplaced();
}

void TmainForm::bringToFront()
{
    // Clears the minimized bit and leaves the others, so a window that was maximized comes back
    // maximized.
    if (isMinimized())
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
    // After the main window, or raising it would cover the windows opened from it.
    raiseChildWindows(this);
}

void TmainForm::fitMinimumSizeToScreen()
{
    // 871 x 520, but never more than the screen holds beside the window's frame: at a scale of 2 a
    // 1600 x 1000 screen has 800 x 500 to give.
    const QSize wanted(871, 520);
    const QScreen *shownOn = screen();
    if (!shownOn) {
        setMinimumSize(wanted);
        return;
    }
    // Before the window is first shown its frame is not known and this difference can be zero,
    // which is why event() calls this again on showing and on a change of screen.
    const QSize frame = frameGeometry().size() - geometry().size();
    // Each direction is limited by itself: 800 x 470 available with a frame of 2 x 30 gives a
    // minimum of 798 x 440.
    setMinimumSize(wanted.boundedTo(shownOn->availableGeometry().size() - frame));
}

// Announces a file in the status line, with its full path shown and its folder as the link. The
// line is kept in m_fileLine so that event() can put it back after a passing hint. The parts are
// escaped, since a "&" or "<" in a file name would be read as markup, and the three go into one
// arg() call, so a "%1" within a path is not replaced.
void TmainForm::tellFileDone(const QString &what, const QString &path)
{
    const QFileInfo file(path);
    m_fileLine = QStringLiteral("%1: <a href=\"%2\">%3</a>")
                     .arg(what.toHtmlEscaped(), file.absolutePath().toHtmlEscaped(),
                          QDir::toNativeSeparators(file.absoluteFilePath()).toHtmlEscaped());
    m_statusHint->setToolTip(QStringLiteral("Klik otvara fasciklu datoteke"));
    m_statusHint->setTextFormat(Qt::RichText);
    m_statusHint->setText(m_fileLine);
}

bool TmainForm::event(QEvent *event)
{
    // Hovering over a command sends its hint, and leaving it sends an empty one, which brings back
    // the last file line. Hints are shown as plain text, the file line as rich text for its link.
    // Returning true keeps QMainWindow from showing the hint as a temporary message, which would
    // hide the label.
    if (event->type() == QEvent::StatusTip) {
        const QString tip = static_cast<QStatusTipEvent *>(event)->tip();
        m_statusHint->setTextFormat(tip.isEmpty() ? Qt::RichText : Qt::PlainText);
        m_statusHint->setText(tip.isEmpty() ? m_fileLine : tip);
        return true;
    }
    // The event still goes on to QMainWindow below, which lays out the bars and the central
    // widget.
    if (event->type() == QEvent::Resize)
        FormResize();
    if (event->type() == QEvent::Show || event->type() == QEvent::ScreenChangeInternal)
        fitMinimumSizeToScreen();
    // Back from elsewhere: the command line may have written a device meanwhile.
    if (event->type() == QEvent::WindowActivate)
        showWrittenMarks();
    return QMainWindow::event(event);
}

// Keys that FormKeyDown() does not use go on to the widget as usual. The key list's own resizing
// is caught here because the columns must also follow the splitter, when the main window gets no
// resize event.
bool TmainForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && (watched == m_configList || watched == m_description)) {
        if (FormKeyDown(static_cast<QKeyEvent *>(event)->key(), watched))
            return true;
    }
    if (watched == m_keyList && event->type() == QEvent::Resize)
        FormResize();
    return QMainWindow::eventFilter(watched, event);
}

} // namespace pelu
