#pragma once

#include <QWidget>

class QListWidget;
class QTextBrowser;

namespace pelu {

// The user's guide: the manual's HTML in a browser, with its contents (the manual's sections) in
// a list beside it; a click on a section shows it.
class ManualWindow : public QWidget
{
public:
    explicit ManualWindow(QWidget *parent = nullptr);

private:
    void load(const QString &fileName);

    QListWidget *m_contents;
    QTextBrowser *m_browser;
};

} // namespace pelu
