#include "escapeclick.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

namespace pelu {

namespace {

// Escape pressed anywhere in the window (the fields leave it to the window) clicks the button.
class EscapeClicks : public QObject
{
public:
    EscapeClicks(QWidget *window, QPushButton *button) : QObject(window), m_button(button)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent *>(event)->key() != Qt::Key_Escape)
            return false;
        m_button->click();
        return true;
    }

private:
    QPushButton *m_button;
};

} // namespace

void clickOnEscape(QWidget *window, QPushButton *button)
{
    new EscapeClicks(window, button);
}

} // namespace pelu
