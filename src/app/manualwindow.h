#pragma once

#include <QWidget>

class QListWidget;
class QTextBrowser;

namespace pelu {

// The user's guide: the manual's HTML in a browser, with its contents (the manual's sections) in
// a list beside it; a click on a section shows it. It opens at a size the screen holds.
class ManualWindow : public QWidget
{
    Q_OBJECT

public:
    explicit ManualWindow(QWidget *parent = nullptr);

    // Shows the part of the first window named that the manual describes (an anchor named as the
    // window), or the beginning when it describes none of them.
    void showWindowSection(const QStringList &windows);
    // The anchor last shown, empty at the beginning.
    QString shownSection() const { return m_shown; }

private:
    void load(const QString &fileName);
    void showAnchor(const QString &anchor);
    void markSection(const QString &anchor);

    QListWidget *m_contents;
    QTextBrowser *m_browser;
    QStringList m_anchors;
    QString m_shown;
};

} // namespace pelu
