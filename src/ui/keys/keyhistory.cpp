/*
 * Shows the trail of one key as a three-column grid with a line of notes under it. The constructor
 * does all the work: it builds the widgets, asks TrailOfKey once for the events, and fills the
 * rows in the order they come. The trail is not read again afterwards, so an open window keeps
 * showing what was there when it opened.
 */
#include "keyhistory.h"

#include "datetimetext.h"
#include "escapeclick.h"
#include "keytrail.h"
#include "listinggrid.h"
#include "mainwindow.h"
#include "windowbutton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace pelu {

TfrmKeyHistory::TfrmKeyHistory(MainWindow &mainWindow, const QString &keyId, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmKeyHistory"));
    setWindowTitle(QStringLiteral("Istorija kljuca %1:").arg(keyId.toUpper()));
    auto *layout = new QVBoxLayout(this);
    m_grid = listingGrid(QStringLiteral("grdKeyHistory"), QStringLiteral("Istorija kljuca"),
                         {QStringLiteral("Vreme"), QStringLiteral("Ko"), QStringLiteral("Sta")});
    m_grid->setMinimumSize(760, 300);
    layout->addWidget(m_grid);
    m_notes = new QLabel;
    m_notes->setObjectName(QStringLiteral("lblNotes"));
    m_notes->setWordWrap(true);
    layout->addWidget(m_notes);
    auto *close = windowButton(QStringLiteral("btnClose"), QStringLiteral("Zatvori"));
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    layout->addLayout(buttons);
    clickOnEscape(this, close);

    const KeyTrail trail = TrailOfKey(mainWindow.store(), keyId);
    m_grid->setRowCount(int(trail.events.size()));
    for (int row = 0; row < int(trail.events.size()); ++row) {
        const TrailEvent &event = trail.events[std::size_t(row)];
        setListingRow(m_grid, row, {dateTimeText(event.at), event.who, event.what});
    }
    // Column widths are measured from the cells present, so this has to follow the filling of the
    // rows.
    m_grid->resizeColumnsToContents();
    // Read errors and the count of damaged lines share one label, a line for each; with neither,
    // the label is hidden.
    QStringList notes = trail.errors;
    if (trail.damagedLines > 0)
        notes << QStringLiteral("Istorija promena ili upisa je delom ostecena; neprocitanih redova: %1")
                     .arg(trail.damagedLines);
    m_notes->setText(notes.join(u'\n'));
    m_notes->setVisible(!notes.isEmpty());
}

} // namespace pelu
