/*
 * Runs pieces of long work while an observer records what it hears as a list of strings. Nested
 * pieces count as one work, from the start of the outermost to its end.
 */
#include "recordinglongwork.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace pelu {
namespace {

class LongWorkTest : public ::testing::Test
{
protected:
    test::RecordingLongWork m_observer;
};

TEST_F(LongWorkTest, NestedPiecesAreOneWorkNamedByTheOutermost)
{
    {
        LongWork outer(QStringLiteral("Brisanje"));
        {
            LongWork inner(QStringLiteral("Ucitavanje"));
            // 8192 rows are heard twice only, at 4096 and at 8192.
            for (qint64 row = 1; row <= 8192; ++row)
                inner.step(row, 8192);
        }
        // Steps without a row and total are heard as 0/0, here once for 4096 of them.
        for (qint64 row = 1; row <= 4096; ++row)
            outer.step();
    }
    EXPECT_EQ(m_observer.heard, (std::vector<std::string>{"started Brisanje", "advanced 4096/8192",
                                                          "advanced 8192/8192", "advanced 0/0", "finished"}));
}

TEST_F(LongWorkTest, WorkEndedByAnExceptionFinishesAndTheNextStartsAgain)
{
    try {
        LongWork work(QStringLiteral("Snimanje"));
        throw std::runtime_error("disk full");
    } catch (const std::runtime_error &) {
    }
    {
        LongWork next;
    }
    // Unwinding ends the first work. The second has no name, so nothing follows "started ".
    EXPECT_EQ(m_observer.heard, (std::vector<std::string>{"started Snimanje", "finished", "started ", "finished"}));
}

} // namespace
} // namespace pelu
