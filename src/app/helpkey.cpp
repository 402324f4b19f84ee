/*
 * Watches the whole application's events for F1 and triggers the given action.
 */
#include "helpkey.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>

namespace pelu {

HelpKey::HelpKey(QAction *manual, QObject *parent) : QObject(parent), m_manual(manual)
{
    qApp->installEventFilter(this);
}

bool HelpKey::eventFilter(QObject *watched, QEvent *event)
{
    // Qt hands a key press to the native window object before the widget; counting widgets alone
    // avoids reacting to both.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier || QApplication::activeModalWidget())
        return false;
    m_manual->trigger();
    return true;
}

} // namespace pelu
