#include "windowopener.h"

#include "connectionwindow.h"
#include "dialogs.h"

namespace pelu {

void WindowOpener::setFactory(WindowId id, Factory factory, CloseBox closeBox)
{
    m_factories.insert(id, {std::move(factory), closeBox});
}

void WindowOpener::setFactory(WindowId id, ConnectionWindowFactory factory, CloseBox closeBox)
{
    m_connectionWindowFactories.insert(id, {std::move(factory), closeBox});
}

bool WindowOpener::canOpen(WindowId id) const
{
    return m_factories.contains(id) || m_connectionWindowFactories.contains(id);
}

namespace {

// A window the composition root did not tell how to make is a fault of the program, not of the user's
// doing: it says so instead of opening nothing without a word.
void refuseUnknownWindow(WindowId id)
{
    dialogs().error(QStringLiteral("Interna greska: prozor %1 nije poznat!").arg(int(id)));
}

} // namespace

void WindowOpener::open(WindowId id, QWidget *opener) const
{
    const auto factory = m_factories.constFind(id);
    if (factory == m_factories.constEnd()) {
        refuseUnknownWindow(id);
        return;
    }
    showChildWindow(factory->make(), opener, factory->closeBox);
}

void WindowOpener::open(WindowId id, ConnectionWindow &connection) const
{
    const auto factory = m_connectionWindowFactories.constFind(id);
    if (factory == m_connectionWindowFactories.constEnd()) {
        refuseUnknownWindow(id);
        return;
    }
    showChildWindow(factory->make(connection), connection.window(), factory->closeBox);
}

} // namespace pelu
