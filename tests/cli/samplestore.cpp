/*
 * Fills a new store in the given folder with two configurations and their keys and saves it,
 * giving the command line tests fixed data to compare with.
 */
#include "samplestore.h"

#include "configstore.h"

namespace pelu::test {

void WriteSampleStore(const QString &folder)
{
    ConfigStore store;
    store.LoadStore(ConfigStore::Access::Write, folder);
    // The memo has a line break, which shows whether a command keeps one record on one line; the
    // capacity of 4 differs from Garaza's 512.
    store.settingsRows().append(std::vector<ConfigurationRecord>{{.DeviceConfigID = "Garaza",
                                                                  .DeviceModel = "PELU-20USB",
                                                                  .MaxKeys = 512,
                                                                  .Mode = 1,
                                                                  .OnTime = 3,
                                                                  .MinOffTime = 10},
                                                                 {.DeviceConfigID = "Ulaz",
                                                                  .Memo = "Glavni\r\nulaz",
                                                                  .DeviceModel = "PELU-20USB",
                                                                  .MaxKeys = 4,
                                                                  .Mode = 0,
                                                                  .OnTime = 50,
                                                                  .MinOffTime = 0}});
    // Ana's key is in both configurations, which gives lookups two hits and a CSV import a
    // duplicate. Bora's owner begins with "=", which the CSV export has to mark with an
    // apostrophe.
    store.keyRows().append(
        std::vector<KeyRecord>{{.DeviceConfigID = "Garaza", .KeyID = kAna, .Group = 2, .Owner = "Ana"},
                               {.DeviceConfigID = "Ulaz", .KeyID = kAna, .Group = 1, .Owner = "Ana"},
                               {.DeviceConfigID = "Ulaz", .KeyID = kBora, .Group = 0, .Owner = "=Bora"}});
    store.SaveStore();
}

} // namespace pelu::test
