#include "deviceswindow.h"

#include "configstore.h"
#include "configurationlookup.h"
#include "datetimetext.h"
#include "escapeclick.h"
#include "listinggrid.h"
#include "mainwindow.h"
#include "snapshotfile.h"
#include "windowbutton.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace pelu {

namespace {

QStringList columnTitles()
{
    return {QStringLiteral("Uredjaj"),        QStringLiteral("Stanje"),        QStringLiteral("Konfiguracija"),
            QStringLiteral("Poslednji upis"), QStringLiteral("Ishod upisa"),   QStringLiteral("Model"),
            QStringLiteral("Verzija"),        QStringLiteral("Max. kljuceva"), QStringLiteral("Prvi put"),
            QStringLiteral("Poslednji put")};
}

QString timeText(const QDateTime &at)
{
    return at.isValid() ? dateTimeText(at) : QString();
}

} // namespace

TfrmDevices::TfrmDevices(MainWindow &mainWindow, PrintReport printReport, QWidget *parent)
    : QWidget(parent), m_main(mainWindow), m_printReport(std::move(printReport))
{
    setObjectName(QStringLiteral("frmDevices"));
    setWindowTitle(QStringLiteral("Uredjaji:"));
    auto *layout = new QVBoxLayout(this);

    m_pendingOnly = new QCheckBox(QStringLiteral("Samo uredjaji koji cekaju upis (vrata za obilazak)"));
    m_pendingOnly->setObjectName(QStringLiteral("cbxPendingOnly"));
    layout->addWidget(m_pendingOnly);

    m_grid = listingGrid(QStringLiteral("grdDevices"), QStringLiteral("Uredjaji"), columnTitles());
    m_grid->setMinimumSize(1000, 280);
    layout->addWidget(m_grid);

    m_notes = new QLabel;
    m_notes->setObjectName(QStringLiteral("lblNotes"));
    m_notes->setWordWrap(true);
    m_notes->hide();
    layout->addWidget(m_notes);

    m_walkList = windowButton(QStringLiteral("btnWalkList"), QStringLiteral("Stampaj listu obilaska..."));
    auto *close = windowButton(QStringLiteral("btnClose"), QStringLiteral("Zatvori"));
    connect(m_walkList, &QPushButton::clicked, this, &TfrmDevices::btnWalkListClick);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(m_pendingOnly, &QCheckBox::toggled, this, &TfrmDevices::showDevices);
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, &TfrmDevices::grdDevicesDblClick);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_walkList);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    clickOnEscape(this, close);
    refresh();
    // Room for the window's frame and margins beside the grid.
    widenToColumns(m_grid, 60);
}

std::vector<DeviceOverview> TfrmDevices::shownDevices() const
{
    return m_pendingOnly->isChecked() ? DoorsToVisit(m_overview) : m_overview.devices;
}

void TfrmDevices::refresh()
{
    ConfigStore &store = m_main.store();
    m_overview = ReadDevicesOverview(store, DevicesFolder(store.exchangeFolder()));
    showDevices();
}

void TfrmDevices::showDevices()
{
    m_shown = shownDevices();
    m_grid->setRowCount(int(m_shown.size()));
    bool unidentified = false;
    for (int row = 0; row < int(m_shown.size()); ++row) {
        const DeviceOverview &device = m_shown[std::size_t(row)];
        unidentified = unidentified || device.identification.isEmpty();
        const std::optional<WriteHistoryEntry> &last = device.lastWrite;
        setListingRow(m_grid, row,
                      {DeviceDisplayName(device.identification), device.status.text(), device.configuration,
                       last ? timeText(last->at) : QString(), last ? last->result.text() : QString(), device.model,
                       device.version, device.capacity ? QString::number(*device.capacity) : QString(),
                       timeText(device.firstSeen), timeText(device.lastSeen)});
    }
    m_grid->resizeColumnsToContents();
    QStringList notes = m_overview.errors;
    if (m_overview.damagedLines > 0)
        notes << QStringLiteral("Istorija upisa ili registar uredjaja je delom ostecen; neprocitanih redova: %1")
                     .arg(m_overview.damagedLines);
    if (unidentified)
        notes << MissingIdentificationAdvice();
    if (m_pendingOnly->isChecked() && m_shown.empty())
        notes << QStringLiteral("Nijedan uredjaj ne ceka upis.");
    m_notes->setText(notes.join(u'\n'));
    m_notes->setVisible(!notes.isEmpty());
    m_walkList->setEnabled(!DoorsToVisit(m_overview).empty());
    if (!m_shown.empty())
        m_grid->selectRow(0);
}

void TfrmDevices::btnWalkListClick()
{
    const std::vector<DeviceOverview> doors = DoorsToVisit(m_overview);
    if (doors.empty() || !m_printReport)
        return;
    m_printReport(WalkList(WalkListDoors(doors), QDateTime::currentDateTime()), WalkListTitle(), this);
}

void TfrmDevices::grdDevicesDblClick()
{
    const int row = m_grid->currentRow();
    if (row < 0 || row >= int(m_shown.size()))
        return;
    if (MoveToConfiguration(m_main.store(), m_shown[std::size_t(row)].configuration))
        m_main.ShowCurrentConfiguration();
}

} // namespace pelu
