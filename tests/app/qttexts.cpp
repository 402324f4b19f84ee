/*
 * Finds texts of Qt that still appear in English. The constructor sorts the catalogue's sources
 * into fixed texts and patterns, and isEnglishQtText looks a text up in them unless our
 * translation gives that same text. The two collecting functions walk a window's widgets and put
 * the place in front of each text. The lookups compare whole texts, so that prefix has to come off
 * first.
 */
#include "qttexts.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTextEdit>
#include <QXmlStreamReader>
#include <memory>

namespace pelu::test {

namespace {

// The source and translation of every message of a .ts file.
QList<QPair<QString, QString>> tsMessages(const QString &fileName)
{
    // A file that does not open gives an empty list, which loaded() then reports as false.
    QFile file(fileName);
    QList<QPair<QString, QString>> messages;
    if (!file.open(QIODevice::ReadOnly))
        return messages;
    QXmlStreamReader reader(&file);
    while (!reader.atEnd()) {
        // False also comes at each closing tag, so the loop goes on until the document ends or the
        // reader meets an error; the messages read by then are returned.
        if (!reader.readNextStartElement())
            continue;
        if (reader.name() == QLatin1String("source"))
            messages.append({reader.readElementText(), QString()});
        else if (reader.name() == QLatin1String("translation") && !messages.isEmpty())
            messages.last().second = reader.readElementText();
    }
    return messages;
}

QString where(const QObject *object)
{
    // Gives for example "QLabel lblName: ", with the name left blank for an object without one.
    return QStringLiteral("%1 %2: ").arg(QLatin1String(object->metaObject()->className()), object->objectName());
}

void addActionTexts(const QObject *owner, const QList<QAction *> &actions, QStringList &texts, int depth = 0)
{
    for (const QAction *action : actions) {
        if (action->isSeparator())
            continue;
        texts << where(owner) + action->text();
        // The depth runs from 0 to 4, so five levels of menus are read, and a menu that leads back
        // to itself cannot recurse for ever.
        if (action->menu() && depth < 4)
            addActionTexts(action->menu(), action->menu()->actions(), texts, depth + 1);
    }
}

void addModelTexts(const QAbstractItemView *view, QStringList &texts)
{
    const QAbstractItemModel *model = view->model();
    if (!model)
        return;
    for (int column = 0; column < model->columnCount(); ++column)
        texts << where(view) + model->headerData(column, Qt::Horizontal).toString();
    // Only the first column of at most 50 top-level rows is read: a list of 200 rows adds 50
    // texts, and children in a tree add none.
    for (int row = 0; row < std::min(model->rowCount(), 50); ++row)
        texts << where(view) + model->index(row, 0).data().toString();
}

} // namespace

EnglishQtTexts::EnglishQtTexts(const QString &sourcesFile, const QString &translationFile)
{
    QSet<QString> keptAsTheyAre;
    QStringList patterns;
    for (const auto &[source, translation] : tsMessages(translationFile)) {
        m_translations.insert(translation);
        if (translation == source)
            keptAsTheyAre.insert(source);
    }
    static const QRegularExpression argument(QStringLiteral("%L?[0-9]+"));
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
    for (const auto &entry : tsMessages(sourcesFile)) {
        const QString &source = entry.first;
        if (!source.contains(argument)) {
            m_sources.insert(source);
            continue;
        }
        // A text made from a source with arguments matches it with anything in their places; a
        // source without words of its own ("%1%") or one we keep as it is tells nothing.
        if (keptAsTheyAre.contains(source) || !QString(source).remove(argument).contains(word))
            continue;
        // "Page %1 of %2" splits into "Page ", " of " and an empty piece, which join to "Page .*
        // of .*" and so match "Page 3 of 12". Escaping keeps dots and brackets of the source
        // literal.
        QStringList pieces = source.split(argument);
        for (QString &piece : pieces)
            piece = QRegularExpression::escape(piece);
        patterns << pieces.join(QStringLiteral(".*"));
    }
    // The anchors hold the whole alternation, so a source inside a longer text is no match, and an
    // argument may span lines. With no patterns it matches only an empty text, which
    // isEnglishQtText has turned away before.
    m_patterns = QRegularExpression(QRegularExpression::anchoredPattern(patterns.join(QLatin1Char('|'))),
                                    QRegularExpression::DotMatchesEverythingOption);
}

bool EnglishQtTexts::isEnglishQtText(const QString &text) const
{
    // Our translations come first: a text kept the same in both languages is also among the
    // sources and would otherwise be reported. The comparison is exact, so "&Copy" and "Copy" are
    // different texts.
    if (text.trimmed().isEmpty() || m_translations.contains(text))
        return false;
    if (m_sources.contains(text))
        return true;
    return m_patterns.match(text).hasMatch();
}

QStringList visibleTexts(QWidget *window)
{
    QStringList texts{where(window) + window->windowTitle()};
    addActionTexts(window, window->actions(), texts);
    // findChildren leaves out the window itself, hence its title and actions above. A table's
    // header is an item view too, so its texts come again under the header's own name.
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        if (auto *button = qobject_cast<QAbstractButton *>(widget))
            texts << where(widget) + button->text();
        else if (auto *label = qobject_cast<QLabel *>(widget))
            texts << where(widget) + label->text();
        else if (auto *group = qobject_cast<QGroupBox *>(widget))
            texts << where(widget) + group->title();
        else if (auto *tabs = qobject_cast<QTabBar *>(widget))
            for (int tab = 0; tab < tabs->count(); ++tab)
                texts << where(widget) + tabs->tabText(tab);
        else if (auto *combo = qobject_cast<QComboBox *>(widget))
            for (int item = 0; item < combo->count(); ++item)
                texts << where(widget) + combo->itemText(item);
        else if (auto *view = qobject_cast<QAbstractItemView *>(widget))
            addModelTexts(view, texts);
        else if (auto *edit = qobject_cast<QLineEdit *>(widget))
            texts << where(widget) + edit->placeholderText();
        // Stands outside the chain because a widget of any type can carry actions. Menus are
        // widgets as well, so an entry may be listed both under its menu bar's submenu and here.
        addActionTexts(widget, widget->actions(), texts);
    }
    return texts;
}

QStringList contextMenuTexts(QWidget *window)
{
    QStringList texts;
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        // The caller owns a standard context menu, so it is deleted at the end of each turn; its
        // texts can be read without showing it. Browsers are covered by QTextEdit, but
        // QPlainTextEdit is no subclass of that and needs its own branch.
        std::unique_ptr<QMenu> menu;
        if (auto *line = qobject_cast<QLineEdit *>(widget))
            menu.reset(line->createStandardContextMenu());
        else if (auto *plain = qobject_cast<QPlainTextEdit *>(widget))
            menu.reset(plain->createStandardContextMenu());
        else if (auto *rich = qobject_cast<QTextEdit *>(widget))
            menu.reset(rich->createStandardContextMenu());
        if (menu)
            addActionTexts(widget, menu->actions(), texts);
    }
    return texts;
}

} // namespace pelu::test
