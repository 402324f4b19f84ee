/*
 * Checks when DoubtAboutDevice asks before a write, with one made-up history and a table of cases.
 * Each case gives the device's identification, the source to be written and what the caller
 * expects of the device, and names the question that must come back, or none.
 */
#include "deviceidentity.h"

#include <gtest/gtest.h>

using namespace pelu;

namespace {

// Sets just the fields these cases need. An empty keysDigest makes a line that records no keys.
WriteHistoryEntry line(const QString &identification, const QString &source, WriteResult::Kind result,
                       const QString &keysDigest = QStringLiteral("k"))
{
    WriteHistoryEntry entry;
    entry.identification = identification;
    entry.source = source;
    entry.result = {result};
    entry.keysDigest = keysDigest;
    return entry;
}

} // namespace

// Which writes are asked about: the history's last configuration of this device first, then a device
// carrying another configuration's name, then a snapshot going into another device.
TEST(DeviceIdentity, DoubtsComeFromTheHistoryTheStoreAndTheSnapshot)
{
    // Of Garaza's four lines the first alone counts. The failed and the compared line both name
    // "Ulaz", so if either counted, writing "Ulaz" would raise no question.
    const std::vector<WriteHistoryEntry> history{
        line("Garaza", "Garaza", WriteResult::Verified),
        line("Garaza", "Uredjaj_Garaza_2026-03-14_09-26-53.puc", WriteResult::Verified),
        line("Garaza", "Ulaz", WriteResult::FailedAtFrame),
        line("Garaza", "Ulaz", WriteResult::Compared, {}),
        line("Magacin", "Ulaz", WriteResult::Verified),
    };
    const DeviceExpectation write{.otherConfigurations = {"Garaza", "Magacin"}};
    // With the last configuration not counting, "snimak.puc" may differ from Garaza's last source
    // without a question; the snapshot's own identification is compared with the device's instead.
    const DeviceExpectation restore{.lastConfigurationCounts = false, .snapshotIdentification = "Garaza"};
    struct Case
    {
        const char *name;
        QString identification;
        QString source;
        DeviceExpectation expected;
        QString question; // empty: no doubt
    };
    // Magacin bears another configuration's name but last took "Ulaz", so writing "Ulaz" again is
    // not questioned. Podrum has no history, so there its name decides.
    const Case cases[] = {
        {"last took another, restores and failures left out", "Garaza", "Ulaz", write,
         "Uredjaj 'Garaza' je poslednji put primio konfiguraciju 'Garaza'. Upisati 'Ulaz'?"},
        {"last took the same", "Garaza", "Garaza", write, {}},
        {"the history outweighs the name", "Magacin", "Ulaz", write, {}},
        {"another configuration's name",
         "Podrum",
         "Ulaz",
         {.otherConfigurations = {"Podrum"}},
         "Uredjaj 'Podrum' nosi ime druge konfiguracije. Upisati 'Ulaz'?"},
        {"a name of no configuration", "Glavni ulaz", "Ulaz", write, {}},
        {"no identification", "", "Ulaz", write, {}},
        {"a snapshot into its own device", "Garaza", "snimak.puc", restore, {}},
        {"a snapshot into another device", "Ulaz 2", "snimak.puc", restore,
         "Snimak je uzet sa uredjaja 'Garaza'. Upisati ga u uredjaj 'Ulaz 2'?"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<DeviceIdentityDoubt> doubt =
            DoubtAboutDevice(c.identification, c.source, c.expected, history);
        EXPECT_EQ(doubt ? doubt->question : QString(), c.question);
        if (doubt) {
            EXPECT_TRUE(doubt->previewLine.startsWith("Paznja: "));
        }
    }
}
