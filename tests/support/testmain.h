#pragma once

namespace pelu::test {

// What every test program runs: a QApplication (widgets need one, the offscreen platform keeps it
// headless) and GoogleTest.
int runTests(int argc, char **argv);

} // namespace pelu::test
