#pragma once

#include <QHash>
#include <QString>

class QAction;
class QObject;

namespace pelu {

// Every command of the main window as an action with its caption, shortcut, hints and start state,
// found by the action's name.
class MainActions
{
public:
    explicit MainActions(QObject *owner);

    QAction *operator[](const QString &name) const;
    QList<QAction *> all() const { return m_actions.values(); }

    // A menu item or button that shows another caption (and hint) than its action: it runs the
    // action and follows its enabled state.
    static QAction *mirror(QAction *action, const QString &caption, QObject *owner, const QString &hint = {});
    // "short|long": the short text is the tool tip, the long one goes to the status bar.
    static void setHint(QAction *action, const QString &hint);

private:
    QHash<QString, QAction *> m_actions;
};

} // namespace pelu
