#include "childwindow.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace pelu {

namespace {

const char *const kOpenChildren = "peluOpenChildWindows";
const char *const kOpener = "peluOpener";

// Lives as a child object of the opened window. When the window closes (it is hidden, then
// destroyed later) it gives the opener back; the destruction covers a window deleted while shown.
class OpenerLink : public QObject
{
public:
    OpenerLink(QWidget *window, QWidget *opener) : QObject(window), m_opener(opener)
    {
        m_opener->setProperty(kOpenChildren, m_opener->property(kOpenChildren).toInt() + 1);
        m_opener->setEnabled(false);
        window->setProperty(kOpener, QVariant::fromValue(static_cast<QObject *>(opener)));
        window->installEventFilter(this);
    }
    ~OpenerLink() override { release(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A window the system hid (minimised) is still open; only hiding it from code closes it.
        if (event->type() == QEvent::Hide && !event->spontaneous() && watched == parent())
            release();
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
        m_opener = nullptr;
    }

    QPointer<QWidget> m_opener;
};

void centreOn(QWidget *window, const QWidget *opener)
{
    window->adjustSize();
    const QRect frame = opener->frameGeometry();
    window->move(frame.center() - window->rect().center());
}

} // namespace

void showChildWindow(QWidget *window, QWidget *opener)
{
    window->setAttribute(Qt::WA_DeleteOnClose);
    if (opener) {
        new OpenerLink(window, opener);
        centreOn(window, opener->window());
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
            window->raise();
            window->activateWindow();
            raiseChildWindows(window);
        }
    }
}

} // namespace pelu
