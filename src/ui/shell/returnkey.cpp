/*
 * Lets Return press a button in a window that is not a QDialog. An event filter on the window
 * receives the key press, presses the focused button or else the default one, and leaves the key
 * alone where the focused control may need it.
 */
#include "returnkey.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QToolButton>
#include <QWidget>

namespace pelu {

namespace {

bool isReturn(const QKeyEvent *key)
{
    // Enter on the number pad carries KeypadModifier, so that one is masked out; Shift+Return or
    // Ctrl+Return still does not count.
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && modifiers == Qt::NoModifier;
}

// A field that takes no Return of its own; a read-only text has no use for it either.
bool confirmsWindow(const QWidget *focused)
{
    if (const auto *text = qobject_cast<const QTextEdit *>(focused))
        return text->isReadOnly();
    if (const auto *text = qobject_cast<const QPlainTextEdit *>(focused))
        return text->isReadOnly();
    return qobject_cast<const QLineEdit *>(focused) || qobject_cast<const QAbstractSpinBox *>(focused) ||
           qobject_cast<const QComboBox *>(focused) || qobject_cast<const QCheckBox *>(focused) ||
           qobject_cast<const QRadioButton *>(focused);
}

QPushButton *defaultButtonOf(const QWidget *window)
{
    for (QPushButton *button : window->findChildren<QPushButton *>()) {
        // findChildren() also reaches into child windows, hence the window() test. The visibility
        // test lets a window keep one default button on each of several views.
        if (button->isDefault() && button->isVisible() && button->isEnabled() && button->window() == window)
            return button;
    }
    return nullptr;
}

// Sits on the window, so it sees the key once every control on the way up has left it alone.
class ReturnConfirms : public QObject
{
public:
    explicit ReturnConfirms(QWidget *window) : QObject(window), m_window(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The type is tested before the cast, which is valid for key events only.
        if (watched != m_window || event->type() != QEvent::KeyPress || !isReturn(static_cast<QKeyEvent *>(event)))
            return false;
        QWidget *focused = m_window->focusWidget();
        if (qobject_cast<QPushButton *>(focused) || qobject_cast<QToolButton *>(focused)) {
            static_cast<QAbstractButton *>(focused)->click();
            return true;
        }
        // With no focused control, or the window itself focused, the default button is still
        // pressed.
        if (focused && focused != m_window && !confirmsWindow(focused))
            return false;
        if (QPushButton *button = defaultButtonOf(m_window))
            button->click();
        // The key is used up even when there was no default button to press.
        return true;
    }

private:
    QWidget *m_window;
};

} // namespace

void confirmOnReturn(QWidget *window)
{
    static const char *const kConfirms = "peluConfirmsOnReturn";
    // The property marks the window, so a repeated call adds no second filter.
    if (window->property(kConfirms).toBool())
        return;
    window->setProperty(kConfirms, true);
    new ReturnConfirms(window);
}

} // namespace pelu
