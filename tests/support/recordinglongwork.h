/*
 * Installs itself as the observer, appends one line per call to a public list, and puts the
 * previous observer back at the end; for example, advanced(3, 10) adds "advanced 3/10".
 */
#pragma once

#include "longwork.h"

#include <string>
#include <vector>

namespace pelu::test {

// Installed for its life, writes down what the long-work observer hears, one line each.
class RecordingLongWork : public LongWorkObserver
{
public:
    RecordingLongWork() : m_previous(installLongWorkObserver(this)) {}
    ~RecordingLongWork() override { installLongWorkObserver(m_previous); }
    RecordingLongWork(const RecordingLongWork &) = delete;
    RecordingLongWork &operator=(const RecordingLongWork &) = delete;

    std::vector<std::string> heard;

    void started(const QString &what) override { heard.push_back("started " + what.toStdString()); }
    void advanced(qint64 done, qint64 total) override
    {
        heard.push_back("advanced " + std::to_string(done) + "/" + std::to_string(total));
    }
    void finished() override { heard.push_back("finished"); }

private:
    // Put back on destruction, so nested recorders must end in the reverse order of their
    // creation.
    LongWorkObserver *m_previous;
};

} // namespace pelu::test
