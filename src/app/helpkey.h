#pragma once

#include <QObject>

class QAction;

namespace pelu {

// F1 in any window of the program runs the manual's action, also while a command window holds
// the main window (and so the action's own shortcut) disabled; not while a modal dialog is open.
class HelpKey : public QObject
{
public:
    HelpKey(QAction *manual, QObject *parent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAction *m_manual;
};

} // namespace pelu
