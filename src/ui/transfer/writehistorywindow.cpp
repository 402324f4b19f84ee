#include "writehistorywindow.h"

#include "configstore.h"
#include "datetimetext.h"
#include "escapeclick.h"
#include "listinggrid.h"
#include "mainwindow.h"
#include "restoredevice.h"
#include "snapshotfile.h"
#include "windowbutton.h"

#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace pelu {

namespace {

// How it ended comes first after the time; the snapshot, the longest, last.
enum Column { When, Result, Source, Written, Identification, Model, Version, Snapshot, ColumnCount };

// The titles stand in the order of Column, and so do the cells in refresh(). A new column needs
// its place in all three.
QStringList columnTitles()
{
    return {QStringLiteral("Vreme"),   QStringLiteral("Ishod"),          QStringLiteral("Konfiguracija"),
            QStringLiteral("Upisano"), QStringLiteral("Identifikacija"), QStringLiteral("Model"),
            QStringLiteral("Verzija"), QStringLiteral("Snimak")};
}

} // namespace

TfrmWriteHistory::TfrmWriteHistory(MainWindow &mainWindow, QWidget *parent)
    : QWidget(parent), m_main(mainWindow), m_folder(DevicesFolder(mainWindow.store().exchangeFolder()))
{
    setObjectName(QStringLiteral("frmWriteHistory"));
    setWindowTitle(QStringLiteral("Istorija upisa u uredjaje:"));
    auto *layout = new QVBoxLayout(this);

    m_grid = listingGrid(QStringLiteral("grdHistory"), QStringLiteral("Istorija upisa"), columnTitles());
    m_grid->setMinimumSize(1180, 320);
    layout->addWidget(m_grid);

    m_damaged = new QLabel;
    m_damaged->setObjectName(QStringLiteral("lblDamaged"));
    m_damaged->setWordWrap(true);
    m_damaged->hide();
    layout->addWidget(m_damaged);

    m_restore = windowButton(QStringLiteral("btnRestoreSnapshot"), QStringLiteral("&Vrati snimak u uredjaj"));
    auto *close = windowButton(QStringLiteral("btnClose"), QStringLiteral("&Zatvori"));
    connect(m_restore, &QPushButton::clicked, this, &TfrmWriteHistory::btnRestoreSnapshotClick);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(m_grid, &QTableWidget::itemSelectionChanged, this, &TfrmWriteHistory::selectionChanged);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_restore);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    clickOnEscape(this, close);
    refresh();
}

void TfrmWriteHistory::refresh()
{
    m_history = ReadWriteHistory(WriteHistoryPath(m_folder));
    const int count = int(m_history.entries.size());
    m_grid->setRowCount(count);
    for (int row = 0; row < count; ++row) {
        // Newest first.
        const WriteHistoryEntry &entry = m_history.entries[std::size_t(count - 1 - row)];
        setListingRow(m_grid, row,
                      {dateTimeText(entry.at), entry.result.text(), entry.source, entry.written, entry.identification,
                       entry.model, entry.version, entry.snapshotFile});
    }
    m_grid->resizeColumnsToContents();
    QString damage;
    if (!m_history.error.isEmpty())
        damage = QStringLiteral("Istorija upisa nije procitana: ") + m_history.error;
    else if (m_history.damagedLines > 0)
        damage = QStringLiteral("Istorija upisa je delom ostecena; neprocitanih redova, koji nisu prikazani: %1")
                     .arg(m_history.damagedLines);
    m_damaged->setText(damage);
    m_damaged->setVisible(!damage.isEmpty());
    if (count > 0)
        m_grid->selectRow(0);
    selectionChanged();
}

void TfrmWriteHistory::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Enabled again when the restore it opened has closed: the restore is in the history now.
    if (event->type() == QEvent::EnabledChange && isEnabled())
        refresh();
}

QString TfrmWriteHistory::selectedSnapshot() const
{
    // Selecting a row selects its cells, so the list holds several items of the same row.
    const QList<QTableWidgetItem *> selected = m_grid->selectedItems();
    if (selected.isEmpty())
        return {};
    const QTableWidgetItem *item = m_grid->item(selected.first()->row(), Snapshot);
    return item ? item->text() : QString();
}

void TfrmWriteHistory::selectionChanged()
{
    const QString snapshot = selectedSnapshot();
    // The history can name a snapshot that has since left the folder; the button is then disabled.
    // The disk is looked at only here, when the selection changes or the list is refreshed.
    m_restore->setEnabled(!snapshot.isEmpty() && QFileInfo(m_folder + u'/' + snapshot).isFile());
}

void TfrmWriteHistory::btnRestoreSnapshotClick()
{
    const QString snapshot = selectedSnapshot();
    // An empty name must stop here: the path would be the folder with a slash, which is not empty,
    // so StartRestore would try to read it instead of letting the user pick a file.
    if (snapshot.isEmpty())
        return;
    StartRestore(m_main, this, m_folder + u'/' + snapshot);
}

} // namespace pelu
