#include "windowopener.h"

#include "connectionwindow.h"

#include <QtGlobal>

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

void WindowOpener::open(WindowId id, QWidget *opener) const
{
    const auto factory = m_factories.constFind(id);
    Q_ASSERT(factory != m_factories.constEnd());
    showChildWindow(factory->make(), opener, factory->closeBox);
}

void WindowOpener::open(WindowId id, ConnectionWindow &connection) const
{
    const auto factory = m_connectionWindowFactories.constFind(id);
    Q_ASSERT(factory != m_connectionWindowFactories.constEnd());
    showChildWindow(factory->make(connection), connection.window(), factory->closeBox);
}

} // namespace pelu
