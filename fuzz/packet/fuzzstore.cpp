// Gives the store's start arbitrary data files: the input is the store file and the register file,
// cut where the marker stands (all store file without one). A start that loads must save, the saved
// store must load again, and saving that gives the same two files.
#include "commanderror.h"
#include "configstore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

namespace {

const QByteArray FileMarker = "\n--KeysDatabase.xml--\n";

// The working folder of every run, removed when the fuzzer ends.
QString folder()
{
    static const QTemporaryDir made;
    static const bool prepared = made.isValid() && QDir(made.path()).mkdir(QStringLiteral("data"));
    if (!prepared)
        std::abort();
    return made.path();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::abort();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        std::abort();
    return file.readAll();
}

// Loads the store from the folder; false when it was refused.
bool loads(pelu::ConfigStore &store)
{
    try {
        store.LoadStore();
        return true;
    } catch (const pelu::CommandError &) {
        return false;
    }
}

void saveOrAbort(pelu::ConfigStore &store)
{
    try {
        store.SaveStore();
    } catch (const pelu::CommandError &) {
        std::abort(); // a store that loaded could not be saved
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype cut = input.indexOf(FileMarker);
    const QString storeFile = folder() + QStringLiteral("/data/Database.xml");
    const QString registerFile = folder() + QStringLiteral("/data/KeysDatabase.xml");
    writeFile(storeFile, cut < 0 ? input : input.left(cut));
    if (cut < 0)
        QFile::remove(registerFile);
    else
        writeFile(registerFile, input.mid(cut + FileMarker.size()));
    QDir::setCurrent(folder());

    {
        pelu::ConfigStore store;
        if (!loads(store))
            return 0;
        saveOrAbort(store);
    }
    const QByteArray savedStore = readFile(storeFile);
    const QByteArray savedRegister = readFile(registerFile);
    pelu::ConfigStore again;
    if (!loads(again))
        std::abort(); // what the store saved, it refuses at the next start
    saveOrAbort(again);
    if (readFile(storeFile) != savedStore || readFile(registerFile) != savedRegister)
        std::abort(); // a value changed on its way through the files
    return 0;
}
