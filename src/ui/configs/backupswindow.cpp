/*
 * Lists the store's backups in a grid and shows under it what the selected one differs in from the
 * store as it is now. The constructor reads the backup list and each backup's content once, into
 * two vectors that share the grid's row index. Each change of selection compares the content
 * already read with the live store and decides whether the restore button is enabled. The restore
 * itself is left to the callback, which gets the chosen backup after the window has closed.
 */
#include "backupswindow.h"

#include "configstore.h"
#include "datetimetext.h"
#include "escapeclick.h"
#include "listinggrid.h"
#include "mainwindow.h"
#include "windowbutton.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace pelu {

TfrmBackups::TfrmBackups(MainWindow &mainWindow, Restore restore, QWidget *parent)
    : QWidget(parent), m_main(mainWindow), m_restore(std::move(restore))
{
    setObjectName(QStringLiteral("frmBackups"));
    setWindowTitle(QStringLiteral("Rezervne kopije baze:"));
    auto *layout = new QVBoxLayout(this);

    m_grid = listingGrid(
        QStringLiteral("grdBackups"), QStringLiteral("Rezervne kopije"),
        {QStringLiteral("Broj"), QStringLiteral("Vreme"), QStringLiteral("Konfiguracija"), QStringLiteral("Kljuceva")});
    m_grid->setMinimumSize(520, 260);
    layout->addWidget(m_grid);

    m_differences = new QLabel;
    m_differences->setObjectName(QStringLiteral("lblDifferences"));
    m_differences->setWordWrap(true);
    m_differences->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_differences);

    m_restoreButton = windowButton(QStringLiteral("btnRestoreBackup"), QStringLiteral("Vrati izabranu kopiju"));
    auto *close = windowButton(QStringLiteral("btnClose"), QStringLiteral("Zatvori"));
    connect(m_restoreButton, &QPushButton::clicked, this, &TfrmBackups::btnRestoreBackupClick);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(m_grid, &QTableWidget::itemSelectionChanged, this, &TfrmBackups::selectionChanged);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_restoreButton);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    clickOnEscape(this, close);

    // The backups are looked for in the folder that holds the store file. They are not read again
    // while the window is open.
    const StoreBackups list = ListStoreBackups(QFileInfo(m_main.store().storeFilePath()).path());
    m_backups = list.backups;
    m_grid->setRowCount(int(m_backups.size()));
    for (int row = 0; row < int(m_backups.size()); ++row) {
        const StoreBackup &backup = m_backups[std::size_t(row)];
        // Appending one content per row keeps m_contents[i] the content of m_backups[i], which
        // selectionChanged relies on.
        m_contents.push_back(ReadBackupContent(backup));
        const StoreContent &content = m_contents.back();
        // A backup that cannot be read keeps its row, with number and time but empty counts, so
        // that it can be selected and its error shown.
        setListingRow(m_grid, row,
                      {QString::number(row + 1), dateTimeText(backup.at),
                       content.error.isEmpty() ? QString::number(content.configurations.size()) : QString(),
                       content.error.isEmpty() ? QString::number(content.keys.size()) : QString()});
    }
    m_grid->resizeColumnsToContents();
    // Selecting a row emits itemSelectionChanged, so the contents, the label and the restore
    // button must all exist by now.
    if (!m_backups.empty())
        m_grid->selectRow(0);
    // With no backups no row is selected and no signal comes, so this call sets the "none yet"
    // text and disables the button.
    selectionChanged();
}

const StoreBackup *TfrmBackups::selected() const
{
    // The current row is -1 when the grid has none, which gives nullptr.
    const int row = m_grid->currentRow();
    return row >= 0 && row < int(m_backups.size()) ? &m_backups[std::size_t(row)] : nullptr;
}

void TfrmBackups::selectionChanged()
{
    const StoreBackup *backup = selected();
    QString text;
    if (m_backups.empty()) {
        text = QStringLiteral("Nema rezervnih kopija: prva nastaje pri prvom cuvanju baze.");
    } else if (backup) {
        // The pointer's distance from the start of m_backups is the row: a pointer to m_backups[2]
        // picks m_contents[2]. It holds because neither vector changes after the constructor.
        const StoreContent &content = m_contents[std::size_t(backup - m_backups.data())];
        text = content.error.isEmpty()
                   ? DifferencesOfBackup(content, StoreContentOf(m_main.store())).lines().join(u'\n')
                   : QStringLiteral("Rezervna kopija se ne moze procitati: ") + content.error;
    }
    m_differences->setText(text);
    // The test of the pointer comes first, so no content is looked up without a selection.
    m_restoreButton->setEnabled(backup && m_contents[std::size_t(backup - m_backups.data())].error.isEmpty());
}

void TfrmBackups::btnRestoreBackupClick()
{
    const StoreBackup *backup = selected();
    if (!backup || !m_restore)
        return;
    // A copy, so that what the restore works with does not depend on this window's list once it is
    // closed.
    const StoreBackup chosen = *backup;
    close();
    m_restore(chosen);
}

} // namespace pelu
