#include "childwindow.h"

#include "returnkey.h"
#include "windowrole.h"

#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace pelu {

namespace {

const char *const kOpenChildren = "peluOpenChildWindows";
const char *const kOpener = "peluOpener";

// Lives as a child object of the opened window. When the window closes (it is hidden, then
// destroyed later) it gives the opener back; the destruction covers a window deleted while shown.
// Until then the opener's window cannot be closed, and when the user turns to it (a click, its close
// box) the windows it waits for come forward, also from a minimised state: the user is never left at
// a disabled window with nothing to go to.
class OpenerLink : public QObject
{
public:
    OpenerLink(QWidget *window, QWidget *opener) : QObject(window), m_opener(opener), m_openerWindow(opener->window())
    {
        m_opener->setProperty(kOpenChildren, m_opener->property(kOpenChildren).toInt() + 1);
        m_opener->setEnabled(false);
        window->setProperty(kOpener, QVariant::fromValue(static_cast<QObject *>(opener)));
        window->installEventFilter(this);
        m_openerWindow->installEventFilter(this);
    }
    ~OpenerLink() override { release(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A window the system hid (minimised) is still open; only hiding it from code closes it.
        if (event->type() == QEvent::Hide && !event->spontaneous() && watched == parent())
            release();
        if (watched == m_openerWindow && m_opener) {
            if (event->type() == QEvent::Close) {
                event->ignore();
                raiseChildWindows(m_opener);
                return true;
            }
            // After the activation, which would otherwise take the front back.
            if (event->type() == QEvent::WindowActivate)
                QMetaObject::invokeMethod(
                    this, [this] { raiseOpenWindows(); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void release()
    {
        if (!m_opener)
            return;
        const int stillOpen = m_opener->property(kOpenChildren).toInt() - 1;
        m_opener->setProperty(kOpenChildren, stillOpen);
        if (stillOpen == 0) {
            m_opener->setEnabled(true);
            // The keyboard goes back to the opener, unless the user is at another window of the tool.
            const QWidget *active = QApplication::activeWindow();
            if (!active || active == parent())
                m_opener->activateWindow();
        }
        if (m_openerWindow)
            m_openerWindow->removeEventFilter(this);
        m_opener = nullptr;
    }

    void raiseOpenWindows()
    {
        if (m_opener)
            raiseChildWindows(m_opener);
    }

    QPointer<QWidget> m_opener;
    QPointer<QWidget> m_openerWindow;
};

// A fixed single border with only the system menu: a title and (unless left out) a close box, no
// minimise or maximise button, and a size the user cannot change (the window takes what its content
// asks for).
void giveFixedBorder(QWidget *window, CloseBox closeBox)
{
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
    if (closeBox == CloseBox::Shown)
        flags |= Qt::WindowCloseButtonHint;
    window->setWindowFlags(flags);
    window->adjustSize();
    if (QLayout *layout = window->layout())
        layout->setSizeConstraint(QLayout::SetFixedSize);
    else
        window->setFixedSize(window->size());
}

void centreOn(QWidget *window, const QWidget *opener)
{
    const QRect frame = opener->frameGeometry();
    window->move(frame.center() - window->rect().center());
}

// The window system keeps the window above its opener and minimises and restores the two together.
void makeTransientFor(QWidget *window, QWidget *opener)
{
    window->winId();
    opener->winId();
    window->windowHandle()->setTransientParent(opener->windowHandle());
}

} // namespace

void showChildWindow(QWidget *window, QWidget *opener, CloseBox closeBox)
{
    announceWindowsByRole();
    window->setAttribute(Qt::WA_DeleteOnClose);
    giveFixedBorder(window, closeBox);
    confirmOnReturn(window);
    if (opener) {
        new OpenerLink(window, opener);
        centreOn(window, opener->window());
        makeTransientFor(window, opener->window());
    }
    window->show();
}

bool hasOpenChildWindow(const QWidget *opener)
{
    return opener->property(kOpenChildren).toInt() > 0;
}

void raiseChildWindows(const QWidget *opener)
{
    if (!hasOpenChildWindow(opener))
        return;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->property(kOpener).value<QObject *>() == opener) {
            if (window->isMinimized())
                window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
            window->raise();
            window->activateWindow();
            raiseChildWindows(window);
        }
    }
}

QWidget *frontWindow(QWidget *window)
{
    if (!window)
        return nullptr;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        const auto *opener = qobject_cast<const QWidget *>(top->property(kOpener).value<QObject *>());
        if (top != window && top->isVisible() && opener && opener->window() == window)
            return frontWindow(top);
    }
    return window;
}

} // namespace pelu
