#pragma once

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

class QWidget;

namespace pelu::test {

// Qt's own English texts, from the sources of Qt's translation catalogues, less the texts that our
// translation gives on purpose (a paper name such as "Legal" stays as it is).
class EnglishQtTexts
{
public:
    // sourcesFile: a .ts holding Qt's sources; translationFile: our .ts.
    EnglishQtTexts(const QString &sourcesFile, const QString &translationFile);

    bool loaded() const { return !m_sources.isEmpty() && !m_translations.isEmpty(); }
    bool isEnglishQtText(const QString &text) const;

private:
    QSet<QString> m_sources;
    QRegularExpression m_patterns; // the sources with %1 arguments, one alternative each
    QSet<QString> m_translations;
};

// Every text a user can see in a window and in everything it holds, shown or hidden for now: its
// title, button, label, group, tab, combo box and header texts, the first rows of its lists, and
// its actions (menus and tool bars, submenus included). Each text is prefixed with where it is.
QStringList visibleTexts(QWidget *window);

// The texts of the context menus of the window's text fields (line edits, memos, browsers).
QStringList contextMenuTexts(QWidget *window);

} // namespace pelu::test
