/*
 * Reports nested long work to the observer as a single piece, using a depth counter shared by all
 * LongWork objects.
 */
#include "longwork.h"

#include <utility>

namespace pelu {

namespace {

LongWorkObserver *g_observer = nullptr;
int g_depth = 0;

} // namespace

LongWorkObserver *installLongWorkObserver(LongWorkObserver *observer)
{
    return std::exchange(g_observer, observer);
}

LongWork::LongWork(const QString &what) : m_observer(g_observer)
{
    if (m_observer && g_depth++ == 0)
        m_observer->started(what);
}

LongWork::~LongWork()
{
    // Tests the observer kept at construction, so counting up and down match even if another was
    // installed meanwhile.
    if (m_observer && --g_depth == 0)
        m_observer->finished();
}

} // namespace pelu
