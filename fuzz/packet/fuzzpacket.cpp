// Feeds arbitrary bytes to the data packet reader, as a store file and as a register file. A packet
// that is accepted must survive a write and a second read unchanged.
#include "commanderror.h"
#include "configstore.h"
#include "datapacket.h"

#include <cstdint>
#include <cstdlib>

namespace {

void readAndRewrite(const QList<pelu::FieldDef> &fields, const QByteArray &bytes)
{
    pelu::Table table(QStringLiteral("cdsFuzz"), fields);
    try {
        pelu::loadPacket(table, bytes);
    } catch (const pelu::CommandError &) {
        return;
    }
    const QByteArray written = pelu::packetBytes(table);
    pelu::Table reread(QStringLiteral("cdsFuzz"), fields);
    try {
        pelu::loadPacket(reread, written);
    } catch (const pelu::CommandError &) {
        std::abort(); // the writer wrote what its reader refuses
    }
    if (pelu::packetBytes(reread) != written)
        std::abort(); // a value changed on its way through the file
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    readAndRewrite(pelu::ConfigStore::storeRowFields(), bytes);
    readAndRewrite(pelu::ConfigStore::registerFields(), bytes);
    return 0;
}
