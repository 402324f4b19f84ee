/*
 * Remembers the current folder, moves into a temporary one, and moves back on destruction before
 * the temporary folder is removed.
 */
#include "workingfolder.h"

#include <QDir>

namespace pelu::test {

WorkingFolder::WorkingFolder() : m_previous(QDir::currentPath())
{
    QDir::setCurrent(m_dir.path());
}

WorkingFolder::~WorkingFolder()
{
    QDir::setCurrent(m_previous);
}

QString testDataFile(const QString &name)
{
    return QStringLiteral(PELU_TEST_DATA "/") + name;
}

} // namespace pelu::test
