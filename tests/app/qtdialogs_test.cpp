#include "qtdialogs.h"

#include <gtest/gtest.h>

namespace pelu {
namespace {

TEST(QtDialogs, FileFiltersBecomeQtNameFilters)
{
    const struct
    {
        const char *filter;
        QStringList nameFilters;
    } cases[] = {
        {"PELU konfiguracija (*.puc)|*.puc|All files (*.*)|*.*", {"PELU konfiguracija (*.puc)", "All files (*.*)"}},
        {"Tekst|*.txt;*.log", {"Tekst (*.txt *.log)"}},
        {"", {}},
        {"Bez uzorka", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(QtDialogs::nameFilters(c.filter), c.nameFilters) << c.filter;
}

} // namespace
} // namespace pelu
