/*
 * Shows the refused lines of an already checked CSV key list and imports the accepted ones on
 * request. The window owns its copy of the check result and file name, so nothing is parsed again
 * between the report and the import. The button goes through ImportCheckedKeyList, which needs no
 * report window: it changes the store with an undo list at hand, then refreshes the main window
 * and announces the result.
 */
#include "csvimportreport.h"

#include "dialogs.h"
#include "escapeclick.h"
#include "mainwindow.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace pelu {

TfrmCsvImportReport::TfrmCsvImportReport(MainWindow &mainWindow, KeyListImportCheck check, QString fileName,
                                         QWidget *parent)
    : QWidget(parent), m_main(mainWindow), m_check(std::move(check)), m_fileName(std::move(fileName))
{
    setObjectName(QStringLiteral("frmCsvImportReport"));
    setWindowTitle(QStringLiteral("Uvoz liste kljuceva: odbijeni redovi"));

    // The texts below read m_check and m_fileName, because the constructor's parameters have been
    // moved from by now.
    auto *summary = new QLabel(QStringLiteral("Datoteka: %1\nPrihvaceno redova: %2, odbijeno redova: %3. "
                                              "Nista jos nije promenjeno.")
                                   .arg(QFileInfo(m_fileName).fileName())
                                   .arg(m_check.accepted.size())
                                   .arg(m_check.refused.size()));
    summary->setObjectName(QStringLiteral("lblSummary"));

    auto *grid = new QTableWidget(int(m_check.refused.size()), 3);
    grid->setObjectName(QStringLiteral("grdRefused"));
    grid->setAccessibleName(QStringLiteral("Odbijeni redovi"));
    grid->setHorizontalHeaderLabels({QStringLiteral("Red"), QStringLiteral("Razlog"), QStringLiteral("Sadrzaj reda")});
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Tab leaves the grid for the buttons instead of walking through its cells.
    grid->setTabKeyNavigation(false);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->horizontalHeader()->setStretchLastSection(true);
    // Row and refused line share one index, since the grid was created with one row for each
    // refused line. The first column shows the line's number in the file, not the grid row.
    for (int row = 0; row < grid->rowCount(); ++row) {
        const RefusedCsvLine &line = m_check.refused[size_t(row)];
        auto *number = new QTableWidgetItem(QString::number(line.line));
        number->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->setItem(row, 0, number);
        grid->setItem(row, 1, new QTableWidgetItem(line.reason));
        grid->setItem(row, 2, new QTableWidgetItem(line.text));
    }
    grid->resizeColumnToContents(0);
    grid->setColumnWidth(1, grid->fontMetrics().horizontalAdvance(QString(44, u'n')));
    grid->setMinimumSize(760, 320);

    // The button repeats the accepted count and is disabled when it is zero. With 12 accepted and
    // 3 refused lines it reads "(12)" above a grid of 3 rows; with none accepted only cancelling
    // is left.
    auto *import = new QPushButton(QStringLiteral("&Uvezi prihvacene redove (%1)").arg(m_check.accepted.size()));
    import->setObjectName(QStringLiteral("btnImport"));
    import->setEnabled(!m_check.accepted.empty());
    connect(import, &QPushButton::clicked, this, &TfrmCsvImportReport::btnImportClick);
    auto *cancel = new QPushButton(QStringLiteral("&Odustani"));
    cancel->setObjectName(QStringLiteral("btnCancel"));
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
    clickOnEscape(this, cancel);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(import);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(summary);
    layout->addWidget(grid, 1);
    layout->addLayout(buttons);
    // Focus starts on the cancel button, so a stray key press does not start the import. This
    // comes after the layouts are joined, when the button already belongs to this window.
    cancel->setFocus();
}

void TfrmCsvImportReport::btnImportClick()
{
    ImportCheckedKeyList(m_main, m_check, m_fileName);
    close();
}

// Only check.accepted is used; refused lines are left out without further notice. The tree is
// rebuilt after the store has changed and before the user is told, so the message appears over the
// new state.
void ImportCheckedKeyList(MainWindow &mainWindow, const KeyListImportCheck &check, const QString &fileName)
{
    ImportKeyList(mainWindow.store(), mainWindow.undoList(), check.accepted, fileName);
    mainWindow.CreateTree();
    dialogs().beep();
    mainWindow.tellFileDone(QStringLiteral("Lista kljuceva uvezena iz"), fileName);
}

} // namespace pelu
