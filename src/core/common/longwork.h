#pragma once

#include <QString>
#include <QtGlobal>

namespace pelu {

// Hears how far work that can take long over a large store (delete, import, refresh, load, save)
// has come, so that the windows can show it; the program installs one, tests may install theirs.
class LongWorkObserver
{
public:
    virtual ~LongWorkObserver() = default;
    // The outermost piece of work began; what names it for the user (empty: no name of its own).
    virtual void started(const QString &what) = 0;
    // Some thousands of steps further; total is 0 when the end is not known.
    virtual void advanced(qint64 done, qint64 total) = 0;
    // The outermost piece of work ended, also by an exception.
    virtual void finished() = 0;
};

// Installs the observer (not owned); nullptr installs none. Returns the previous one.
LongWorkObserver *installLongWorkObserver(LongWorkObserver *observer);

// One piece of long work for the life of the object. Pieces nest: only the outermost starts and
// finishes the observer's work and names it; the steps of every piece count.
class LongWork
{
public:
    explicit LongWork(const QString &what = {});
    ~LongWork();
    LongWork(const LongWork &) = delete;
    LongWork &operator=(const LongWork &) = delete;

    // One step (a row); cheap enough to call for every row.
    void step(qint64 done = 0, qint64 total = 0)
    {
        if (m_observer && (++m_steps & (kStepsPerReport - 1)) == 0)
            m_observer->advanced(done, total);
    }

private:
    static constexpr qint64 kStepsPerReport = 4096;
    LongWorkObserver *m_observer;
    qint64 m_steps = 0;
};

} // namespace pelu
