#pragma once

#include <QString>
#include <QTemporaryDir>

namespace pelu::test {

// A fresh empty folder that is the process's current folder for the life of the object.
class WorkingFolder
{
public:
    WorkingFolder();
    ~WorkingFolder();
    QString path() const { return m_dir.path(); }
    QString file(const QString &relative) const { return m_dir.filePath(relative); }

private:
    QString m_previous;
    QTemporaryDir m_dir;
};

// Path of a file in tests/data.
QString testDataFile(const QString &name);

} // namespace pelu::test
