#include "previewview.h"

#include "previewtable.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace pelu {

namespace {

constexpr int kVisibleRows = 10;
constexpr int kNoteLines = 3;

} // namespace

PreviewView::PreviewView(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_notes = new QLabel;
    m_notes->setObjectName(QStringLiteral("lblPreviewNotes"));
    m_notes->setWordWrap(true);
    m_notes->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_notes->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Room for the notes a preview has, so that the window keeps the size it opened at.
    m_notes->setFixedHeight(m_notes->fontMetrics().lineSpacing() * kNoteLines);
    layout->addWidget(m_notes);
    const QStringList headings = PreviewHeadings();
    m_table = new QTableWidget(0, int(headings.size()));
    m_table->setObjectName(QStringLiteral("grdPreview"));
    m_table->setAccessibleName(QStringLiteral("Promene koje donosi upis"));
    m_table->setHorizontalHeaderLabels(headings);
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setWordWrap(false);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().lineSpacing() + 6);
    m_table->setFixedHeight(m_table->verticalHeader()->defaultSectionSize() * (kVisibleRows + 1) + 8);
    layout->addWidget(m_table);
}

void PreviewView::showPreview(const WritePreview &preview)
{
    setNotes(PreviewNotes(preview));
    const std::vector<PreviewRow> rows = PreviewRows(preview);
    m_table->setRowCount(int(rows.size()));
    for (int row = 0; row < int(rows.size()); ++row) {
        const PreviewRow &change = rows[std::size_t(row)];
        const ChangeMark mark = MarkOf(change.change);
        const QStringList cells{mark.sign, change.place, change.key, change.before, change.after};
        for (int column = 0; column < cells.size(); ++column) {
            auto *item = new QTableWidgetItem(cells[column]);
            item->setBackground(QColor(QRgb(mark.fill)));
            item->setForeground(QColor(0x202020));
            m_table->setItem(row, column, item);
        }
        QTableWidgetItem *sign = m_table->item(row, 0);
        sign->setTextAlignment(Qt::AlignCenter);
        sign->setToolTip(mark.name);
        sign->setData(Qt::AccessibleTextRole, mark.name);
    }
}

void PreviewView::setNotes(const QStringList &notes)
{
    m_notes->setText(notes.join(u'\n'));
}

} // namespace pelu
