// Our own time per device exchange: command routine, transport and the emulated driver, against the
// 1 ms of one USB full-speed frame that each exchange takes on the wire.
#include "benchreport.h"
#include "commands.h"
#include "countingdialogs.h"
#include "emulateddriver.h"
#include "keytableframes.h"

#include <benchmark/benchmark.h>

using namespace pelu;

namespace {

// An emulated device with a full key table and a link over it, its pipes open, for the life of one
// benchmark.
class OpenDevice
{
public:
    OpenDevice()
    {
        installDialogs(&m_dialogs);
        for (int slot = 0; slot < kKeyTableSlots; ++slot) {
            emulator::DeviceSlot &entry = m_driver.device().state().keyTable[slot];
            entry.key = {0x01, static_cast<std::uint8_t>(slot), static_cast<std::uint8_t>(slot >> 8), 0, 0, 0, 0, 0};
            entry.owner = QByteArray("Vlasnik kljuca ") + QByteArray::number(slot);
            entry.group = static_cast<std::uint8_t>(slot % 100);
        }
        m_opened = m_link.OpenPipes(0);
    }
    ~OpenDevice()
    {
        m_link.ClosePipes();
        installDialogs(nullptr);
    }
    DeviceLink &link() { return m_link; }
    // Every exchange of the round went through (succeeded says so) and showed no message.
    void check(benchmark::State &state, bool succeeded)
    {
        m_driver.clearTraffic();
        if (!m_opened || !succeeded || m_dialogs.messages != 0)
            state.SkipWithError("an exchange failed");
    }

private:
    bool m_opened = false;
    bench::CountingDialogs m_dialogs;
    emulator::EmulatedDriver m_driver;
    DeviceLink m_link{m_driver};
};

void BM_Exchange(benchmark::State &state)
{
    OpenDevice device;
    QString version;
    for (auto _ : state) {
        const bool read = ReadVersion(device.link(), version);
        benchmark::DoNotOptimize(version);
        device.check(state, read);
    }
}
BENCHMARK(BM_Exchange);

// 64 blocks of one keys read and four owner reads: 320 exchanges.
void BM_KeyTableRead(benchmark::State &state)
{
    OpenDevice device;
    for (auto _ : state) {
        bool read = true;
        for (std::uint16_t block = 0; block < kKeyTableBlocks; ++block) {
            DeviceKeyBlock records;
            read = ReadKeyBlock(device.link(), block, records) && read;
            for (std::uint16_t pair = 0; pair < 4; ++pair)
                read = ReadOwnerBlock(device.link(), static_cast<std::uint16_t>(block * 4 + pair), records) && read;
            benchmark::DoNotOptimize(records);
        }
        device.check(state, read);
    }
}
BENCHMARK(BM_KeyTableRead);

// 64 blocks of ten frames built from records: 640 frames.
void BM_KeyTableWrite(benchmark::State &state)
{
    OpenDevice device;
    DeviceKeyBlock records;
    for (int i = 0; i < kSlotsPerBlock; ++i)
        records[i] = {QStringLiteral("F6-000000598E16-01"), static_cast<std::uint8_t>(i),
                      QStringLiteral("Vlasnik kljuca %1").arg(i)};
    for (auto _ : state) {
        bool sent = true;
        for (std::uint16_t block = 0; block < kKeyTableBlocks; ++block) {
            const auto frames = KeyTableBlockFrames(block, records);
            for (const Frame &frame : *frames)
                sent = SendKeyTableFrame(device.link(), frame) && sent;
        }
        device.check(state, sent);
    }
}
BENCHMARK(BM_KeyTableWrite);

} // namespace

int main(int argc, char **argv)
{
    return bench::runAndReport(argc, argv,
                               {{"device_exchange", "BM_Exchange", "", 1.0},
                                {"device_table_read", "BM_KeyTableRead", "", 320.0},
                                {"device_table_write", "BM_KeyTableWrite", "", 640.0}});
}
