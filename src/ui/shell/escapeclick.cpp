#include "escapeclick.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>
#include <functional>

namespace pelu {

namespace {

// Escape pressed anywhere in the window (the fields leave it to the window) runs the window's way out.
class EscapeRuns : public QObject
{
public:
    EscapeRuns(QWidget *window, std::function<void()> wayOut) : QObject(window), m_wayOut(std::move(wayOut))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent *>(event)->key() != Qt::Key_Escape)
            return false;
        m_wayOut();
        return true;
    }

private:
    std::function<void()> m_wayOut;
};

} // namespace

void clickOnEscape(QWidget *window, QPushButton *button)
{
    new EscapeRuns(window, [button] { button->click(); });
}

void closeOnEscape(QWidget *window)
{
    new EscapeRuns(window, [window] { window->close(); });
}

} // namespace pelu
