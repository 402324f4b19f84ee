/*
 * Selects the offscreen platform unless the environment names one, which must happen before
 * QApplication loads its platform plugin, then runs the tests.
 */
#include "testmain.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace pelu::test {

int runTests(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

} // namespace pelu::test
