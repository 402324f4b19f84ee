/*
 * Checks the comparison used for sorting names, pair by pair in both directions and then through
 * std::sort.
 */
#include "naturalorder.h"

#include <QStringList>
#include <algorithm>
#include <gtest/gtest.h>

using namespace pelu;

TEST(NaturalOrderTest, NumbersCountAsNumbersAndLettersWithoutTheirCase)
{
    struct Case
    {
        const char *left;
        const char *right;
        int order;
    };
    // A run of digits counts by its value, so 2 comes before 10, and a name that is the beginning
    // of another comes first. When two names read the same, their code units decide: "U" is 0x55
    // and "u" is 0x75, so "Ulaz" precedes "ulaz".
    const Case cases[] = {
        {"Uredjaj 2", "Uredjaj 10", -1},
        {"Uredjaj 10", "Uredjaj 9", 1},
        {"Uredjaj 10", "Uredjaj 10", 0},
        {"uredjaj 3", "Uredjaj 20", -1},
        {"Ulaz", "garaza", 1},
        {"Vrata 2a", "Vrata 2b", -1},
        {"Vrata 2", "Vrata 2a", -1},
        {"Sprat 1 soba 10", "Sprat 1 soba 9", 1},
        {"Kapija 007", "Kapija 8", -1},
        {"Kapija 007", "Kapija 7", -1}, // equal as read: the code units decide (0 before 7)
        {"ulaz", "Ulaz", 1},
        {"99999999999999999999", "100000000000000000000", -1}, // wider than any integer type
        {"", "A", -1},
        {"1", "A", -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.left) + " / " + c.right);
        const int order = compareNaturally(QString::fromUtf8(c.left), QString::fromUtf8(c.right));
        // Reduces the result to -1, 0 or 1, since just its sign is of interest.
        EXPECT_EQ((order > 0) - (order < 0), c.order);
        const int reverse = compareNaturally(QString::fromUtf8(c.right), QString::fromUtf8(c.left));
        EXPECT_EQ((reverse > 0) - (reverse < 0), -c.order) << "the other way round";
    }
}

TEST(NaturalOrderTest, AListSortsAsItIsRead)
{
    QStringList names{"Uredjaj 10", "Uredjaj 2", "uredjaj 1", "Uredjaj 1", "Garaza", "Uredjaj 02"};
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) { return naturallyBefore(a, b); });
    // "Uredjaj 02" and "Uredjaj 2" have equal values; "0" comes before "2", so the padded name is
    // first.
    EXPECT_EQ(names, QStringList({"Garaza", "Uredjaj 1", "uredjaj 1", "Uredjaj 02", "Uredjaj 2", "Uredjaj 10"}));
}
