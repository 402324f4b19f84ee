/*
 * Filters the events of the whole application for a plain F1, works out which windows the key
 * belongs to and passes their names to the callback given at construction.
 */
#include "helpkey.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace pelu {

namespace {

// The window and the windows it stands over: a dialog's parent's window, and so on.
QStringList windowChain(const QWidget *window)
{
    QStringList names;
    for (; window; window = window->parentWidget() ? window->parentWidget()->window() : nullptr) {
        if (!window->objectName().isEmpty())
            names << window->objectName();
    }
    return names;
}

} // namespace

HelpKey::HelpKey(Open open, QObject *parent) : QObject(parent), m_open(std::move(open))
{
    qApp->installEventFilter(this);
}

bool HelpKey::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier)
        return false;
    // The modal dialog goes first, whichever widget got the key. Returning true afterwards
    // consumes the press, so it does not travel on to parent widgets and open the manual again.
    const QWidget *modal = QApplication::activeModalWidget();
    const QWidget *window = modal ? modal : static_cast<QWidget *>(watched)->window();
    m_open(windowChain(window), modal != nullptr);
    return true;
}

} // namespace pelu
