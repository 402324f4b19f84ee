/*
 * Runs the window that identifies a connected device, shows its data in a tree and opens the
 * windows that read, write, compare or change it. Showing the window reads the device once; a
 * device of the expected model fills the tree, is noted in the register and may have its waiting
 * configuration selected for writing. Actions other than identifying go through withAccess, which
 * either runs them or turns the tree to the refused state. The last summary read is kept, because
 * the record of a later change needs it. The link's password prompt belongs to this window for as
 * long as it lives.
 */
#include "connect.h"

#include "changepassword.h"
#include "childwindow.h"
#include "commands.h"
#include "configstore.h"
#include "configurationlookup.h"
#include "devicelink.h"
#include "deviceregister.h"
#include "devicesoverview.h"
#include "dialogs.h"
#include "escapeclick.h"
#include "forcedcolour.h"
#include "getpassword.h"
#include "mainwindow.h"
#include "newidentification.h"
#include "snapshotfile.h"
#include "summarytreeview.h"
#include "windowbutton.h"
#include "windowopener.h"
#include "writehistory.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace pelu {

namespace {

// What the history says was written by the password window: never the password itself.
const QString kPasswordWritten = QStringLiteral("lozinka");

// The tree's background tells the state of access: reddish while it is refused or unknown,
// greenish once it is open.
const QColor kRefusedColour(255, 187, 187);
const QColor kGrantedColour(187, 255, 187);

} // namespace

TfrmConnect::TfrmConnect(MainWindow &mainWindow, QWidget *parent)
    : QWidget(parent), m_main(mainWindow), m_link(mainWindow.deviceLink())
{
    setObjectName(QStringLiteral("frmConnect"));
    setWindowTitle(QStringLiteral("Povezivanje sa uredjajem:"));
    buildControls();
    closeOnEscape(this);
    // The link holds a callback that captures this window, so the destructor must take it back.
    m_link.setPasswordPrompt([this] { openPasswordPrompt(); });
}

TfrmConnect::~TfrmConnect()
{
    // Without this the link could call into a destroyed window at its next request for a password.
    m_link.setPasswordPrompt({});
}

void TfrmConnect::buildControls()
{
    auto *layout = new QHBoxLayout(this);

    m_tree = new QTreeWidget;
    m_tree->setObjectName(QStringLiteral("TreeViewIdent"));
    m_tree->setAccessibleName(QStringLiteral("Podaci o uredjaju"));
    m_tree->setHeaderHidden(true);
    m_tree->setSelectionMode(QAbstractItemView::NoSelection);
    m_tree->setFocusPolicy(Qt::NoFocus);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Room for 52 letters across and 14 lines down, in the tree's own font.
    m_tree->setMinimumSize(m_tree->fontMetrics().horizontalAdvance(QString(52, u'n')),
                           m_tree->fontMetrics().lineSpacing() * 14);
    // Nothing has been read yet, so the tree starts in the refused colour.
    colourTree(false);
    m_pendingHint = new QLabel;
    m_pendingHint->setObjectName(QStringLiteral("lblPendingWrite"));
    m_pendingHint->setWordWrap(true);
    // Bound to the tree's width, a long hint wraps downwards instead of widening the window.
    m_pendingHint->setMaximumWidth(m_tree->minimumWidth());
    m_pendingHint->hide();
    auto *summary = new QVBoxLayout;
    summary->addWidget(m_tree, 1);
    summary->addWidget(m_pendingHint);
    layout->addLayout(summary, 1);

    auto *buttons = new QVBoxLayout;
    layout->addLayout(buttons);
    buttons->addWidget(
        addButton("bbtnIdentifyDevice", QStringLiteral("Identifikuj uredjaj"), &TfrmConnect::bbtnIdentifyDeviceClick));
    buttons->addWidget(addButton("bbtnLogin", QStringLiteral("Lozinka za pristup"), &TfrmConnect::bbtnLoginClick));
    buttons->addSpacing(8);
    QPushButton *identification = addButton("bbtnChangeIdentification", QStringLiteral("Promena identifikacije"),
                                            &TfrmConnect::bbtnChangeIdentificationClick);
    QPushButton *password =
        addButton("bbtnChangePassword", QStringLiteral("Promena lozinke"), &TfrmConnect::bbtnChangePasswordClick);
    QPushButton *master =
        addButton("bbtnChangeMaster", QStringLiteral("Promena MASTER-a"), &TfrmConnect::bbtnChangeMasterClick);
    buttons->addWidget(identification);
    buttons->addWidget(password);
    buttons->addWidget(master);
    buttons->addSpacing(8);

    auto *write = new QGroupBox;
    auto *writeLayout = new QVBoxLayout(write);
    m_settings = new QCheckBox(QStringLiteral("Podesavanja"));
    m_settings->setObjectName(QStringLiteral("cboxSettings"));
    m_keys = new QCheckBox(QStringLiteral("Listu kljuceva"));
    m_keys->setObjectName(QStringLiteral("cboxKeys"));
    QPushButton *writeButton =
        addButton("bbtnWriteToDevice", QStringLiteral("Upisi u uredjaj"), &TfrmConnect::bbtnWriteToDeviceClick);
    writeLayout->addWidget(m_settings);
    writeLayout->addWidget(m_keys);
    writeLayout->addWidget(writeButton);
    buttons->addWidget(write);
    QPushButton *compare = addButton("bbtnCompareWithDevice", QStringLiteral("Uporedi sa uredjajem"),
                                     &TfrmConnect::bbtnCompareWithDeviceClick);
    compare->setToolTip(QStringLiteral("Prikazuje sta bi upis tekuce konfiguracije promenio; nista ne upisuje"));
    buttons->addWidget(compare);

    QPushButton *read = addButton("bbtnReadDevice", QStringLiteral("Procitaj konfiguraciju u uredjaju"),
                                  &TfrmConnect::bbtnReadDeviceClick);
    buttons->addWidget(read);
    buttons->addStretch();

    // These are switched off for a device of another model. The identify and login buttons are
    // left out on purpose, so they stay usable.
    m_deviceControls = {identification, password, master, writeButton, compare, read, m_settings, m_keys};
    // The window follows its layout's size, so it grows when the hint appears and shrinks when it
    // is hidden.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Makes a button and connects it to a member function of this window; the object name must be
// Latin-1.
QPushButton *TfrmConnect::addButton(const char *name, const QString &text, void (TfrmConnect::*handler)())
{
    QPushButton *button = windowButton(QLatin1String(name), text);
    connect(button, &QPushButton::clicked, this, handler);
    return button;
}

bool TfrmConnect::settingsChosen() const
{
    return m_settings->isChecked();
}

bool TfrmConnect::keysChosen() const
{
    return m_keys->isChecked();
}

void TfrmConnect::clearWriteChoice()
{
    m_settings->setChecked(false);
    m_keys->setChecked(false);
}

// A spontaneous show comes from the window system, for example when a minimised window is
// restored, and does not read the device again.
void TfrmConnect::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The show step runs once the window is on the screen, so that its messages come over it.
    if (!event->spontaneous())
        QTimer::singleShot(0, this, [this] {
            // The window may have been closed between the show and this step. If it was destroyed,
            // the timer does not fire at all, as the window is its context.
            if (isVisible())
                FormShow();
        });
}

void TfrmConnect::closeEvent(QCloseEvent *event)
{
    m_link.ClosePipes();
    QWidget::closeEvent(event);
}

// Opens the pipes, reads the model and builds the tree for a device of the expected one. The pipes
// are closed at the end whichever step failed; with no answer the tree stays empty in the refused
// colour.
void TfrmConnect::FormShow()
{
    QString model;
    if (m_link.OpenPipes(0) && ReadModel(m_link, model)) {
        if (model == kOwnDeviceModel) {
            CreateTreeViewFromDevice();
        } else {
            // Only identify and login stay for a device of another model, for the life of the window.
            for (QWidget *control : m_deviceControls)
                control->setEnabled(false);
        }
    }
    m_link.ClosePipes();
}

// Reads the device and redraws the tree as parts arrive through the callback, then once more from
// the finished summary. The colour goes back to refused first and turns to granted only when the
// summary says that access is open.
void TfrmConnect::CreateTreeViewFromDevice()
{
    colourTree(false);
    const DeviceSummary summary = ReadDeviceSummary(m_link, [this](const DeviceSummary &read) { showTree(read); });
    // Kept for recordDeviceChange, which names the device by the last summary read.
    m_summary = summary;
    showTree(summary);
    if (summary.accessOpen)
        colourTree(true);
    // The register needs an identification, and showWhatTheDeviceAwaits dereferences it without a
    // test of its own.
    if (summary.identification)
        showWhatTheDeviceAwaits();
}

// Notes the device in the register, then looks up whether a configuration waits to be written to
// it. If one does, it is made current and the matching boxes are ticked; nothing is written to the
// device here.
void TfrmConnect::showWhatTheDeviceAwaits()
{
    ConfigStore &store = m_main.store();
    const QString folder = DevicesFolder(store.exchangeFolder());
    QString hint;
    // A failure comes back as text, empty on success, and does not stop the lookup below. The
    // device is noted first, so the overview is read from the register after this visit.
    if (const QString failure = NoteDeviceSeen(folder, m_summary, QDateTime::currentDateTime()); !failure.isEmpty())
        hint = QStringLiteral("Registar uredjaja nije azuriran: ") + failure;
    const DevicesOverview overview = ReadDevicesOverview(store, folder);
    const DeviceOverview *device = FindDevice(overview, *m_summary.identification);
    // The last condition acts as well as tests: it moves the store to the waiting configuration,
    // so it must stay behind the other two.
    if (device && device->status.kind == DeviceStatus::AwaitsWrite &&
        MoveToConfiguration(store, device->configuration)) {
        m_main.ShowCurrentConfiguration();
        // The boxes follow the differences: when only the keys differ, "Listu kljuceva" is ticked
        // and "Podesavanja" is not.
        m_settings->setChecked(device->status.differences.settings);
        m_keys->setChecked(device->status.differences.keys);
        // The waiting write comes first in the hint, and a register failure found above follows on
        // a line of its own.
        hint = QStringLiteral("Uredjaj ceka upis konfiguracije \"%1\" (%2). Konfiguracija je izabrana za upis; "
                              "upisuje se tek na \"Upisi u uredjaj\".")
                   .arg(device->configuration, device->status.differences.text()) +
               (hint.isEmpty() ? QString() : u'\n' + hint);
    }
    m_pendingHint->setText(hint);
    // An empty hint hides the label, which also removes a hint left by an earlier read.
    m_pendingHint->setVisible(!hint.isEmpty());
}

void TfrmConnect::showTree(const DeviceSummary &summary)
{
    showSummaryTree(m_tree, SummaryTree(summary));
}

void TfrmConnect::clearTree()
{
    m_tree->clear();
}

void TfrmConnect::colourTree(bool accessOpen)
{
    forceBackground(m_tree, accessOpen ? kGrantedColour : kRefusedColour);
}

// Clears the tree along with the colour, so data from an earlier read does not stay on view after
// access was refused.
void TfrmConnect::refuse()
{
    colourTree(false);
    clearTree();
    dialogs().beep();
}

// Adds a change to the history of the device last read, whether the device took it or not. A
// returned text means that the record failed, and it is shown as a warning.
void TfrmConnect::recordDeviceChange(const QString &written, bool done)
{
    if (const QString warning =
            RecordDeviceChange(DevicesFolder(m_main.store().exchangeFolder()), m_summary, written, done);
        !warning.isEmpty())
        dialogs().warning(warning);
}

// The common gate for actions on the device: open runs at once, inside this call, when access is
// given, and otherwise not at all.
void TfrmConnect::withAccess(const std::function<void()> &open)
{
    if (RequestAccess(m_link))
        open();
    else
        refuse();
}

// Identifying asks for no access. The beep marks the end of the attempt, whether or not a device
// was found.
void TfrmConnect::bbtnIdentifyDeviceClick()
{
    if (m_link.DevicePresent()) {
        CreateTreeViewFromDevice();
    } else {
        colourTree(false);
        clearTree();
    }
    dialogs().beep();
}

void TfrmConnect::bbtnLoginClick()
{
    // The granted colour shows while the read begins; CreateTreeViewFromDevice then sets it anew
    // from what the device reports.
    withAccess([this] {
        colourTree(true);
        CreateTreeViewFromDevice();
        dialogs().beep();
    });
}

void TfrmConnect::bbtnChangeIdentificationClick()
{
    withAccess([this] { showChildWindow(new TfrmNewIdentification(*this, m_link), this); });
}

void TfrmConnect::bbtnChangePasswordClick()
{
    withAccess([this] {
        // The password window passes on only whether the write succeeded; the history gets the
        // fixed word instead of the password.
        showChildWindow(
            new TfrmChangePassword(m_link, [this](bool done) { recordDeviceChange(kPasswordWritten, done); }), this);
    });
}

void TfrmConnect::bbtnChangeMasterClick()
{
    withAccess([this] { m_main.windowOpener().open(WindowId::ChangeMaster, *this); });
}

void TfrmConnect::bbtnWriteToDeviceClick()
{
    // With neither box ticked there is nothing to write, so the click ends before access is
    // requested.
    if (!settingsChosen() && !keysChosen())
        return;
    withAccess([this] {
        const WindowOpener &opener = m_main.windowOpener();
        // The opener is asked first, and when it cannot open the window, the click has no further
        // effect.
        if (opener.canOpen(WindowId::DeviceWrite))
            opener.open(WindowId::DeviceWrite, *this);
    });
}

void TfrmConnect::bbtnCompareWithDeviceClick()
{
    withAccess([this] {
        const WindowOpener &opener = m_main.windowOpener();
        if (opener.canOpen(WindowId::DeviceCompare))
            opener.open(WindowId::DeviceCompare, *this);
    });
}

void TfrmConnect::bbtnReadDeviceClick()
{
    withAccess([this] {
        const WindowOpener &opener = m_main.windowOpener();
        if (!opener.canOpen(WindowId::DeviceRead))
            return;
        // The read window takes this window's place: opened for the main window, it keeps the main
        // window disabled until it closes.
        opener.open(WindowId::DeviceRead, m_main.window());
        close();
    });
}

// Called by the link, through the callback set in the constructor, when it needs a password.
void TfrmConnect::openPasswordPrompt()
{
    // One prompt at a time: a second request brings the open one forward.
    if (m_passwordPrompt && m_passwordPrompt->isVisible()) {
        raiseChildWindows(this);
        return;
    }
    // The prompt works on the same link and is shown as a child of this window, without a close
    // box.
    m_passwordPrompt = new TfrmGetPasword(*this, m_link);
    showChildWindow(m_passwordPrompt, this, CloseBox::Hidden);
}

} // namespace pelu
