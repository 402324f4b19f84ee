/*
 * Shows an HTML page beside a list of its h2 sections and keeps the two in step. The constructor
 * builds both panes first, since load fills them, together with m_anchors, the page's anchors in
 * page order. A chosen row and a window's name both end in showAnchor, which scrolls the page,
 * remembers the anchor and has markSection find the row it belongs to.
 */
#include "manualwindow.h"

#include "escapeclick.h"
#include "programdata.h"

#include <QFile>
#include <QHBoxLayout>
#include <QListWidget>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTextBrowser>
#include <QUrl>

namespace pelu {

namespace {

constexpr int kAnchorRole = Qt::UserRole;

// The manual's sections: each <h2 id="..."> heading, in the order of the page.
QList<QPair<QString, QString>> sectionsOf(const QString &html)
{
    // The lazy group ends at the first closing tag, so two headings are not taken as one, and the
    // option lets a heading run over a line break. The id must be the heading's sole attribute.
    static const QRegularExpression heading(QStringLiteral("<h2 id=\"([^\"]+)\">(.*?)</h2>"),
                                            QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    QList<QPair<QString, QString>> sections;
    // Tags inside a heading are dropped and its line breaks become spaces, so that a title is
    // plain text on one row.
    for (const QRegularExpressionMatch &match : heading.globalMatch(html))
        sections.append({match.captured(1), match.captured(2).remove(tag).simplified()});
    return sections;
}

} // namespace

ManualWindow::ManualWindow(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmManual"));
    setWindowTitle(QStringLiteral("Uputstvo za PELU-20USB"));
    m_contents = new QListWidget;
    m_contents->setObjectName(QStringLiteral("lstManualContents"));
    m_contents->setAccessibleName(QStringLiteral("Sadrzaj"));
    m_browser = new QTextBrowser;
    m_browser->setObjectName(QStringLiteral("txtManual"));
    m_browser->setAccessibleName(QStringLiteral("Uputstvo"));
    m_browser->setOpenExternalLinks(true);

    auto *splitter = new QSplitter;
    splitter->addWidget(m_contents);
    splitter->addWidget(m_browser);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({240, 720});
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);
    // Room under the title bar and beside a desktop panel on a small screen.
    const QSize room = screen()->availableGeometry().size() - QSize(16, 64);
    resize(QSize(960, 700).boundedTo(room));
    closeOnEscape(this);

    // The item is null when the list is left without a current row.
    connect(m_contents, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *item) {
        if (item)
            showAnchor(item->data(kAnchorRole).toString());
    });
    load(programDataPath(QStringLiteral("manual/index.html")));
}

void ManualWindow::load(const QString &fileName)
{
    QFile file(fileName);
    // Without the page, m_anchors and the list stay empty, and showWindowSection later falls
    // through to the beginning.
    if (fileName.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        m_browser->setPlainText(QStringLiteral("Uputstvo nije pronadjeno (manual/index.html u fascikli programa)."));
        return;
    }
    const QString html = QString::fromUtf8(file.readAll());
    // The browser reads the file itself, so that relative links and images resolve against its
    // folder; html serves only to find the anchors.
    m_browser->setSource(QUrl::fromLocalFile(fileName));
    // Section headings are caught here as well by their id, which lets markSection compare
    // positions in one list.
    static const QRegularExpression anchor(QStringLiteral("(?:id|name)=\"([^\"]+)\""));
    for (const QRegularExpressionMatch &match : anchor.globalMatch(html))
        m_anchors << match.captured(1);
    for (const auto &[anchor, title] : sectionsOf(html)) {
        auto *item = new QListWidgetItem(title, m_contents);
        item->setData(kAnchorRole, anchor);
    }
}

void ManualWindow::showWindowSection(const QStringList &windows)
{
    for (const QString &window : windows) {
        if (m_anchors.contains(window))
            return showAnchor(window);
    }
    m_browser->scrollToAnchor(QString());
    m_browser->verticalScrollBar()->setValue(0);
    m_shown.clear();
    markSection({});
}

void ManualWindow::showAnchor(const QString &anchor)
{
    m_browser->scrollToAnchor(anchor);
    m_shown = anchor;
    markSection(anchor);
}

void ManualWindow::markSection(const QString &anchor)
{
    // The section the part is in, the first one for the beginning: without a current row the list
    // would take its first section as current when it first shows, and show that instead.
    const qsizetype at = m_anchors.indexOf(anchor);
    // Rows follow the page, so the last one not after the anchor is its section. With anchors a,
    // b, c, d and sections a and c, d (3) passes both rows and gets row 1, while b (1) gets row 0.
    // An empty anchor is at -1, passes none and leaves row 0.
    int section = 0;
    for (int row = 0; row < m_contents->count(); ++row)
        if (m_anchors.indexOf(m_contents->item(row)->data(kAnchorRole).toString()) <= at)
            section = row;
    // Otherwise the new row would call showAnchor, which would scroll from the part asked for to
    // its section's heading and overwrite m_shown.
    const QSignalBlocker quiet(m_contents);
    m_contents->setCurrentRow(section);
}

} // namespace pelu
