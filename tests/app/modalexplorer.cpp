#include "modalexplorer.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

namespace pelu::test {

ModalExplorer::ModalExplorer(std::function<void(QWidget *)> explore) : m_explore(std::move(explore))
{
    QTimer::singleShot(0, this, &ModalExplorer::look);
}

void ModalExplorer::look()
{
    // The next look is due before this one explores: exploring may open a dialog and wait in it.
    QTimer::singleShot(5, this, &ModalExplorer::look);
    QWidget *widget = QApplication::activePopupWidget();
    if (!widget)
        widget = QApplication::activeModalWidget();
    if (!widget || !widget->isVisible() || m_exploring.contains(widget))
        return;
    m_exploring << widget;
    const QPointer<QWidget> open(widget);
    m_explore(widget);
    if (open && open->isVisible()) {
        if (auto *dialog = qobject_cast<QDialog *>(open.data()))
            dialog->reject();
        else
            open->close();
    }
    // A window that is only hidden may be shown again, and is explored again then.
    m_exploring.removeAll(open);
}

} // namespace pelu::test
