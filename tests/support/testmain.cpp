// The main of every test executable.
#include "testmain.h"

int main(int argc, char **argv)
{
    return pelu::test::runTests(argc, argv);
}
