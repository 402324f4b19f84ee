#include "windowopener.h"

#include "childwindow.h"

#include <QtGlobal>

namespace pelu {

void WindowOpener::setFactory(WindowId id, Factory factory)
{
    m_factories.insert(id, std::move(factory));
}

void WindowOpener::open(WindowId id, QWidget *opener) const
{
    const auto factory = m_factories.constFind(id);
    Q_ASSERT(factory != m_factories.constEnd());
    showChildWindow((*factory)(), opener);
}

} // namespace pelu
