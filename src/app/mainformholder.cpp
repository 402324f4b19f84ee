#include "mainformholder.h"

#include <QApplication>

namespace pelu {

MainFormHolder::MainFormHolder(DeviceLink &link) : m_link(link)
{
    makeForm();
}

MainFormHolder::~MainFormHolder() = default;

void MainFormHolder::makeForm()
{
    m_form = std::make_unique<TmainForm>(m_link);
    // Queued: the window is still in the middle of its restore when it tells.
    connect(m_form.get(), &TmainForm::storeReplaced, this, &MainFormHolder::replaceForm, Qt::QueuedConnection);
}

void MainFormHolder::replaceForm()
{
    // The old window's going must not end the run as the close of the last window would.
    const bool quitOnLastWindowClosed = QApplication::quitOnLastWindowClosed();
    QApplication::setQuitOnLastWindowClosed(false);
    m_form.reset(); // its store lets the folder go before the new one takes it
    makeForm();
    m_form->show();
    // Another program took the folder in the moment between: as at a start, a window that can do
    // nothing would only wait to be closed (the message was shown).
    if (m_form->store().heldElsewhere())
        QApplication::exit(1);
    QApplication::setQuitOnLastWindowClosed(quitOnLastWindowClosed);
}

} // namespace pelu
