/*
 * Reads a configuration from the device, shows it and stores it under a new name, in one window
 * that swaps three views: progress, result and save. The read steps fill m_reading and m_keys; the
 * result view shows both, and saving passes both to StoreReading. m_operation tells whether a read
 * is running, which decides what the cancel button and closing the window do. The result and save
 * views make sense only after a completed read, and readEnded() is the way to them.
 */
#include "configfromdevice.h"

#include "commanderror.h"
#include "dialogs.h"
#include "escapeclick.h"
#include "indevicekeymodel.h"
#include "labelname.h"
#include "mainwindow.h"
#include "newdescriptionedit.h"
#include "newnamecheck.h"
#include "readingstore.h"
#include "summarytreeview.h"
#include "tableviewbinding.h"
#include "transfergauge.h"
#include "windowbutton.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace pelu {

namespace {

constexpr int kNameLength = 32;
constexpr int kDescriptionLength = 128;

// The stretch comes first and pushes the buttons to the right edge.
QHBoxLayout *buttonRow(std::initializer_list<QPushButton *> buttons)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton *button : buttons)
        row->addWidget(button);
    return row;
}

QFrame *newPanel(const QString &objectName)
{
    auto *panel = new QFrame;
    panel->setObjectName(objectName);
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFrameShadow(QFrame::Sunken);
    return panel;
}

} // namespace

TfrmConfigFromDevice::TfrmConfigFromDevice(MainWindow &mainWindow, QWidget *parent)
    : QWidget(parent), m_main(mainWindow), m_keys(QStringLiteral("cdsConfigInDevice"), KeysInDeviceFields()),
      m_operation({.stopPoint = {},
                   .stepStarted = {},
                   .readGaugesChanged = [this](const ReadGauges &gauges) { showGauges(gauges); },
                   .writeGaugesChanged = {},
                   .committed = {},
                   .finished = {}}),
      m_steps(mainWindow.deviceLink(), this)
{
    setObjectName(QStringLiteral("frmConfigFromDevice"));
    setWindowTitle(QStringLiteral("Konfiguracija u uredjaju:"));
    // Comes before the views are built, because buildResultView() ties a model and the grid to
    // m_keys.
    m_keys.createDataSet();

    m_progressView = buildProgressView();
    m_resultView = buildResultView();
    m_saveView = buildSaveView();
    auto *layout = new QVBoxLayout(this);
    for (QWidget *view : {m_progressView, m_resultView, m_saveView})
        layout->addWidget(view);
    // Hidden views take no room in the layout, so the window always fits the one view that shows.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_resultView->hide();
    m_saveView->hide();
    // Each view has a cancel button of its own, so each gets its own tie.
    clickOnEscape(m_progressView, m_abort);
    clickOnEscape(m_resultView, m_abort2);
    clickOnEscape(m_saveView, m_newAbort);
    m_read->setFocus();
}

QWidget *TfrmConfigFromDevice::buildProgressView()
{
    QFrame *panel = newPanel(QStringLiteral("Panel1"));
    auto *gauges = new QVBoxLayout(panel);
    // The rows hold references to the member pointers, so the loop below sets the members
    // themselves. showGauges() uses them without a null test and relies on all four being set
    // here.
    const struct
    {
        TransferGauge *&gauge;
        const char *label;
        const char *name;
    } rows[] = {{m_ggePodaci, "Podaci o uredjaju:", "ggePodaci"},
                {m_ggeLocation, "Identifikacija uredjaja:", "ggeLocation"},
                {m_ggeConf, "Podesavanja uredjaja:", "ggeConf"},
                {m_ggeTabela, "Tabela Kljuceva:", "ggeTabela"}};
    for (const auto &row : rows) {
        row.gauge = addTransferGauge(gauges, QString::fromLatin1(row.label), QString::fromLatin1(row.name));
        gauges->addStretch();
    }

    m_read = windowButton(QStringLiteral("bbtnRead"), QStringLiteral("Procitaj"));
    // m_newOK is marked default too; the two do not clash, as confirmOnReturn looks for a visible
    // button and only one view shows at a time.
    m_read->setDefault(true);
    m_abort = windowButton(QStringLiteral("btnAbort"), QStringLiteral("Odustani"));
    connect(m_read, &QPushButton::clicked, this, &TfrmConfigFromDevice::bbtnReadClick);
    connect(m_abort, &QPushButton::clicked, this, &TfrmConfigFromDevice::btnAbortClick);

    auto *view = new QWidget;
    view->setFixedSize(272, 290);
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel, 1);
    layout->addLayout(buttonRow({m_read, m_abort}));
    return view;
}

QWidget *TfrmConfigFromDevice::buildResultView()
{
    m_tree = new QTreeWidget;
    m_tree->setObjectName(QStringLiteral("TreeViewInDevice"));
    m_tree->setAccessibleName(QStringLiteral("Konfiguracija u uredjaju"));
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(false);
    // The summary is shown expanded and stays so: the user gets neither the branch marks nor a way
    // to fold it.
    m_tree->setItemsExpandable(false);
    m_tree->setIndentation(35);
    m_tree->setStyleSheet(QStringLiteral("QTreeView::branch { image: none; border-image: none; }"));
    // Wide enough for the longest line, the mode line of two levels down.
    m_tree->setFixedWidth(
        m_tree->fontMetrics().horizontalAdvance(QStringLiteral("Nacin rada:                   Impulsni sa prekidom")) +
        2 * m_tree->indentation() + 24);

    m_grid = new QTableView;
    m_grid->setObjectName(QStringLiteral("dbgrdInDevice"));
    m_grid->setAccessibleName(QStringLiteral("Kljucevi u uredjaju"));
    m_keyModel = new InDeviceKeyModel(m_keys, m_grid);
    m_grid->setModel(m_keyModel);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->horizontalHeader()->setSectionsClickable(true);
    m_grid->horizontalHeader()->setHighlightSections(false);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setColumnWidth(0, 150);
    m_grid->setColumnWidth(1, 60);
    new TableViewBinding(m_grid, m_keys);
    // The header gives a column number, but sorting goes by field name, so the model's column list
    // translates it.
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { dbgrdInDeviceTitleClick(m_keyModel->columns().value(column).field); });

    auto *save = windowButton(QStringLiteral("bbtnSaveToDataBase"), QStringLiteral(" Snimi konfiguraciju"));
    m_abort2 = windowButton(QStringLiteral("bbtnAbort2"), QStringLiteral("Odustani"));
    connect(save, &QPushButton::clicked, this, &TfrmConfigFromDevice::bbtnSaveToDataBaseClick);
    connect(m_abort2, &QPushButton::clicked, this, &TfrmConfigFromDevice::btnAbortClick);

    auto *view = new QWidget;
    view->setFixedSize(792, 360);
    auto *lists = new QHBoxLayout;
    lists->addWidget(m_tree);
    lists->addWidget(m_grid, 1);
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(lists, 1);
    layout->addLayout(buttonRow({save, m_abort2}));
    return view;
}

QWidget *TfrmConfigFromDevice::buildSaveView()
{
    QFrame *panel = newPanel(QStringLiteral("Panel2"));
    auto *fields = new QVBoxLayout(panel);
    auto *nameLabel = new QLabel(QStringLiteral("Naziv nove konfiguracije:"));
    fields->addWidget(nameLabel);
    m_name = new QLineEdit;
    nameByLabel(nameLabel, m_name);
    m_name->setObjectName(QStringLiteral("edtImeConf"));
    m_name->setMaxLength(kNameLength);
    fields->addWidget(m_name);
    auto *descriptionLabel = new QLabel(QStringLiteral("Opis konfiguracije (podsetnik o konfiguraciji):"));
    descriptionLabel->setWordWrap(true);
    fields->addWidget(descriptionLabel);
    m_description = new NewDescriptionEdit(kDescriptionLength);
    nameByLabel(descriptionLabel, m_description);
    fields->addWidget(m_description);
    // Made without a text, since the text holds a count that showResult() fills in after each
    // read; the accessible name is fixed.
    m_keepInvalidKeys = new QCheckBox;
    m_keepInvalidKeys->setObjectName(QStringLiteral("cboxKeepInvalidKeys"));
    m_keepInvalidKeys->setAccessibleName(QStringLiteral("Snimi i neispravne kljuceve"));
    fields->addWidget(m_keepInvalidKeys);
    fields->addStretch();

    m_newOK = windowButton(QStringLiteral("bbtnNewOK"), QStringLiteral("Snimi"));
    m_newOK->setDefault(true);
    m_newAbort = windowButton(QStringLiteral("btnNewAbort"), QStringLiteral("Odustani"));
    connect(m_newOK, &QPushButton::clicked, this, &TfrmConfigFromDevice::bbtnNewOKClick);
    connect(m_newAbort, &QPushButton::clicked, this, &TfrmConfigFromDevice::btnNewAbortClick);

    auto *view = new QWidget;
    view->setFixedSize(272, 290);
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel, 1);
    layout->addLayout(buttonRow({m_newOK, m_newAbort}));
    return view;
}

void TfrmConfigFromDevice::showView(QWidget *view)
{
    // The window keeps its centre while it changes size.
    const QPoint centre = frameGeometry().center();
    for (QWidget *each : {m_progressView, m_resultView, m_saveView})
        each->setVisible(each == view);
    // Forces the new size now. Without it the layout would run later, and frameGeometry() on the
    // next line would still give the old size.
    layout()->activate();
    // Shifts the window by the distance its centre moved. From the progress view, 272 by 290, to
    // the result view, 792 by 360, it grows by 520 and 70, so it moves 260 to the left and 35 up.
    move(pos() + centre - frameGeometry().center());
}

// Called through readGaugesChanged, the callback given to m_operation in the constructor.
void TfrmConfigFromDevice::showGauges(const ReadGauges &gauges)
{
    m_ggePodaci->setValue(gauges.Podaci);
    m_ggeLocation->setValue(gauges.Location);
    m_ggeConf->setValue(gauges.Conf);
    m_ggeTabela->setValue(gauges.Tabela);
}

void TfrmConfigFromDevice::bbtnReadClick()
{
    // When begin() refuses, nothing has changed yet, neither the button nor the reading.
    if (!m_operation.begin())
        return;
    m_read->setEnabled(false);
    m_operation.enterStep(OperationStep::Read);
    // The outcome arrives in readEnded(), so work that depends on the read belongs there and not
    // after this call. The steps keep using m_reading, m_keys and m_gauges, which is why the
    // window must not go away during a read.
    static_cast<void>(m_steps.start(ReadDeviceSteps(m_main.deviceLink(), m_reading, m_keys, m_gauges, m_operation),
                                    [this](TransferEnd end) { readEnded(end); }));
}

void TfrmConfigFromDevice::readEnded(TransferEnd end)
{
    // Must come before close() below: closeEvent() ignores the close for as long as running() is
    // true.
    m_operation.finish(end);
    // A read that failed without a cancel leaves the progress view open, and the button can start
    // another.
    m_read->setEnabled(true);
    if (end == TransferEnd::Completed)
        showResult();
    // Carries out the close that btnAbortClick() or closeEvent() put off while the read was
    // running.
    if (m_operation.cancelRequested())
        close();
}

void TfrmConfigFromDevice::showResult()
{
    buildTree();
    dialogs().beep();
    showView(m_resultView);
    m_grid->setFocus();
    // The check box is offered only when there are invalid keys: with 3 of them it reads "Snimi i
    // neispravne kljuceve (3)". It is unticked after every read, so keeping them takes a
    // deliberate choice.
    const std::size_t invalid = m_reading.invalidKeySlots.size();
    m_keepInvalidKeys->setVisible(invalid > 0);
    m_keepInvalidKeys->setChecked(false);
    m_keepInvalidKeys->setText(QStringLiteral("Snimi i neispravne kljuceve (%1)").arg(invalid));
    // Comes last, so the box opens over the result it speaks of.
    if (invalid > 0)
        dialogs().warning(InvalidKeysWarning(m_reading.invalidKeySlots));
}

void TfrmConfigFromDevice::buildTree()
{
    showSummaryTree(m_tree, ReadingTree(m_reading));
}

// Serves the cancel buttons of both the progress and the result view. During a read it only asks
// for the stop, and readEnded() closes the window later; otherwise it closes at once.
void TfrmConfigFromDevice::btnAbortClick()
{
    if (m_operation.running())
        m_operation.requestCancel();
    else
        close();
}

void TfrmConfigFromDevice::dbgrdInDeviceTitleClick(const QString &fieldName)
{
    // A column without a field name cannot be sorted by.
    if (fieldName.isEmpty())
        return;
    m_keys.setIndexFieldNames(fieldName);
    // Goes to the first row of the new order; the grid follows through its TableViewBinding.
    m_keys.first();
}

// Stores nothing yet; the reading stays in memory until bbtnNewOKClick().
void TfrmConfigFromDevice::bbtnSaveToDataBaseClick()
{
    showView(m_saveView);
    m_name->setFocus();
}

void TfrmConfigFromDevice::bbtnNewOKClick()
{
    // The check has already shown its warning and put the focus back on the name, so there is
    // nothing to add here.
    if (!newConfigurationNameAccepted(m_main.store(), m_name))
        return;
    const QString name = m_name->text();
    const bool stored = runGuarded([&] {
        StoreReading(m_main.store(), m_reading, m_keys, name, m_description->storedText(),
                     m_keepInvalidKeys->isChecked());
    });
    // When storing fails, the save view stays open with the typed name and description, so the
    // user can try again or go back.
    if (!stored)
        return;
    // The main window is refreshed only once the configuration is stored.
    m_main.ShowCurrentConfiguration();
    close();
}

// Goes back without clearing anything: the name, the description and the tick are still there when
// the save view opens again.
void TfrmConfigFromDevice::btnNewAbortClick()
{
    showView(m_resultView);
    m_grid->setFocus();
}

void TfrmConfigFromDevice::closeEvent(QCloseEvent *event)
{
    // A running read stops at its next step and then closes the window.
    if (m_operation.running()) {
        // The request is remembered by m_operation, and readEnded() finds it and calls close()
        // again; that time the read is over and the event goes through.
        m_operation.requestCancel();
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

} // namespace pelu
