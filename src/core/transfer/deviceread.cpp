/*
 * Reads a whole device as a coroutine: first its model, texts and settings, then the key table
 * block by block. Each block goes into the reading twice, as raw bytes and as records, and its
 * occupied slots also become rows of the keys table. Between steps the coroutine yields a pause,
 * after which a cancel can be taken. ReadDeviceSteps wraps this with the closing of the pipes, and
 * ReadDeviceConfiguration runs it to its end. The remaining functions turn a reading into texts
 * for the user.
 */
#include "deviceread.h"

#include "commands.h"
#include "keyid.h"
#include "settingsvalues.h"

#include <QStringList>
#include <algorithm>
#include <functional>

namespace pelu {

namespace {

constexpr int kStepPauseMs = 50;

// Appends a row for each slot of the block that holds a key, noting those whose text is no key.
void appendBlock(int block, const DeviceKeyBlock &records, Table &keys, DeviceReading &reading)
{
    // Three cells per row, in the order of KeysInDeviceFields, gathered so that a block is
    // inserted with one call.
    std::vector<QVariant> cells;
    for (int i = 0; i < kSlotsPerBlock; ++i) {
        const DeviceKeyRecord &record = records[i];
        // Empty slots get no row, so a row's position in the table is not its slot number.
        if (record.KeyID == kEmptySlotKey)
            continue;
        cells.insert(cells.end(), {record.KeyID, int(record.Group), record.Owner});
        // An invalid key is still listed; only its slot is noted. With 8 slots in a block, index 3
        // of block 2 is slot 19, which SlotPlaces shows as 20.
        if (!IsValidKeyId(record.KeyID))
            reading.invalidKeySlots.push_back(block * kSlotsPerBlock + i);
    }
    keys.insertRows(std::move(cells));
}

DeviceSteps readAll(DeviceLink &link, DeviceReading &reading, Table &keys, ReadGauges &gauges,
                    DeviceOperation &operation)
{
    if (!link.OpenPipes(0))
        co_return TransferEnd::Failed;
    // The first steps: what each reads, and the gauge it moves once it has.
    const struct
    {
        // The functions and gauge references point at the caller's objects, which must therefore
        // live until the steps are over. The model is read first, so that another kind of device
        // is refused before anything more is asked of it.
        std::function<bool()> read;
        int &gauge;
        int value;
    } firstSteps[] = {
        {[&] {
             if (!ReadModel(link, reading.model))
                 return false;
             if (reading.model == kOwnDeviceModel)
                 return true;
             link.tell(DeviceMessage::Kind::Error,
                       QStringLiteral("Ovaj program iskljucivo radi administraciju uredjaja PELU-20USB\r   i ne "
                                      "moze se primenjivati na drugim uredjajima !!!"));
             return false;
         },
         gauges.Podaci, 50},
        {[&] { return ReadMaxKeys(link, reading.maxKeys); }, gauges.Podaci, 75},
        {[&] { return ReadVersion(link, reading.version); }, gauges.Podaci, 100},
        {[&] { return ReadIdentification(link, reading.identification); }, gauges.Location, 100},
        {[&] { return ReadSettings(link, reading.mode, reading.onTime, reading.minOffTime); }, gauges.Conf, 100},
    };
    // After each gauge moved the operation shows it and may stop; the first steps pause there.
    for (const auto &step : firstSteps) {
        if (!step.read())
            co_return TransferEnd::Failed;
        // Moves only after a successful read, so a failed step leaves its gauge where it was.
        step.gauge = step.value;
        operation.show(gauges);
        co_yield kStepPauseMs;
        // Asked after the pause, so a cancel that arrives during it is still taken before the next
        // read.
        if (!operation.mayGoOn())
            co_return TransferEnd::Cancelled;
    }

    // The old rows go only once the first steps have succeeded; a failure or cancel before this
    // point leaves them in place. One later leaves the blocks read so far.
    keys.emptyDataSet();
    reading.invalidKeySlots.clear();
    reading.keySlots.clear();
    reading.keySlots.reserve(kKeyTableSlots);
    reading.slotBytes.clear();
    reading.slotBytes.reserve(kKeyTableSlots);
    for (int block = 0; block < kKeyTableBlocks; ++block) {
        KeySlotBytesBlock tableSlots;
        if (!ReadKeyBlockBytes(link, static_cast<std::uint16_t>(block), tableSlots))
            co_return TransferEnd::Failed;
        for (int pair = 0; pair < kSlotsPerBlock / 2; ++pair) {
            // One request covers the owner entries of two slots, so a block needs four: block 3,
            // pair 1 is request 13, and the last, block 63, pair 3, is 255.
            if (!ReadOwnerEntries(link, static_cast<std::uint16_t>(block * 4 + pair), tableSlots))
                co_return TransferEnd::Failed;
        }
        DeviceKeyBlock records;
        // Needs both the key bytes and the owner entries of the block, so it has to follow the two
        // reads above.
        std::transform(tableSlots.begin(), tableSlots.end(), records.begin(), KeyRecordOf);
        appendBlock(block, records, keys, reading);
        // Empty slots are kept here, so the index in keySlots and slotBytes is the slot number.
        reading.keySlots.insert(reading.keySlots.end(), records.begin(), records.end());
        reading.slotBytes.insert(reading.slotBytes.end(), tableSlots.begin(), tableSlots.end());
        // Divided by the last block's number so that the gauge ends full: block 0 gives 0, block
        // 31 gives 49 and block 63 gives 100.
        gauges.Tabela = block * 100 / (kKeyTableBlocks - 1);
        operation.show(gauges);
        co_yield 0;
        // Also asked after the last block, so a cancel there ends as Cancelled although the whole
        // table was read.
        if (!operation.mayGoOn())
            co_return TransferEnd::Cancelled;
    }
    co_return TransferEnd::Completed;
}

} // namespace

QList<FieldDef> KeysInDeviceFields()
{
    return {{QStringLiteral("KeyID"), FieldType::String, 18},
            {QStringLiteral("Group"), FieldType::Word, 0},
            {QStringLiteral("Owner"), FieldType::String, 30}};
}

SummaryNode ReadingTree(const DeviceReading &reading)
{
    SummaryNode tree =
        SummaryTree({reading.model, reading.maxKeys, reading.version, reading.identification, /*accessOpen=*/false});
    SummaryNode settings{QStringLiteral("Podesavanja:"), {}};
    for (const QString &line : DeviceSettingsLines(reading.mode, reading.onTime, reading.minOffTime))
        settings.children.append({line, {}});
    tree.children.append(settings);
    return tree;
}

QString SlotPlaces(const std::vector<int> &tableSlots)
{
    // Twelve slots give the first ten places and " i jos 2". Places are counted from 1, slots from
    // 0.
    constexpr std::size_t kNamed = 10;
    QStringList places;
    for (std::size_t i = 0; i < std::min(tableSlots.size(), kNamed); ++i)
        places << QString::number(tableSlots[i] + 1);
    QString text = places.join(QStringLiteral(", "));
    if (tableSlots.size() > kNamed)
        text += QStringLiteral(" i jos ") + QString::number(tableSlots.size() - kNamed);
    return text;
}

QString InvalidKeysWarning(const std::vector<int> &invalidSlots)
{
    return QStringLiteral("Procitani su kljucevi u nedozvoljenom formatu, na mestima tabele uredjaja: ") +
           SlotPlaces(invalidSlots) +
           QStringLiteral(".\r\rU listi su oznaceni crvenom bojom. Pri snimanju konfiguracije izaberite da li "
                          "ih snimiti.");
}

DeviceSteps ReadDeviceSteps(DeviceLink &link, DeviceReading &reading, Table &keys, ReadGauges &gauges,
                            DeviceOperation &operation)
{
    // Lives in the coroutine's frame, so its destructor runs after a failure or a cancel as well
    // as after a full read.
    const PipesClosedAtEnd closing(link);
    DeviceSteps all = readAll(link, reading, keys, gauges, operation);
    // Passes each pause of the inner steps on to whoever drives these.
    while (all.next())
        co_yield all.pauseMs();
    // Done however the read ended, since a partial read may have added rows too.
    keys.first();
    co_return all.end();
}

TransferEnd ReadDeviceConfiguration(DeviceLink &link, DeviceReading &reading, Table &keys, ReadGauges &gauges,
                                    DeviceOperation &operation)
{
    return RunToEnd(link, ReadDeviceSteps(link, reading, keys, gauges, operation));
}

} // namespace pelu
