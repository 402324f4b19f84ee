/*
 * Gives plain QWidget windows an accessible role through a factory registered with Qt. For other
 * objects the factory returns null, which leaves them to Qt's usual interfaces.
 */
#include "windowrole.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace pelu {

namespace {

// True for a window built on QWidget itself, not on a Qt class with an interface of its own.
bool isPlainWidgetWindow(const QWidget *widget)
{
    if (!widget->isWindow())
        return false;
    const QMetaObject *meta = widget->metaObject();
    // Skips our own classes up to the first Qt one: a form derived from QWidget passes, one
    // derived from QDialog stops at QDialog and fails.
    while (meta && !QByteArray(meta->className()).startsWith('Q'))
        meta = meta->superClass();
    return meta == &QWidget::staticMetaObject;
}

QAccessibleInterface *windowInterface(const QString &className, QObject *object)
{
    // Qt asks again for each base class name; only the object's own class is answered.
    if (!object->isWidgetType() || className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    if (!isPlainWidgetWindow(widget))
        return nullptr;
    switch (widget->windowType()) {
    case Qt::Dialog:
        return new QAccessibleWidget(widget, QAccessible::Dialog);
    case Qt::Window:
        return new QAccessibleWidget(widget, QAccessible::Window);
    default:
        return nullptr;
    }
}

} // namespace

void announceWindowsByRole()
{
    // The static initialiser runs once, so repeated calls install one factory.
    static const bool installed = [] {
        QAccessible::installFactory(windowInterface);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace pelu
