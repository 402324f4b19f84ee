/*
 * Converts a DeviceState to JSON and back. Loading fills a fresh DeviceState through a Reader that
 * remembers the first bad value, and hands it to the caller only when no error was recorded.
 * Saving builds the whole document in memory before it touches the file. Both directions must
 * agree on the value names, and the ranges checked on loading must cover what saving can write.
 */
#include "statefile.h"

#include "devicetext.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <limits>

namespace pelu::emulator {

namespace {

// Checked before the file is read, so an oversized file is refused without loading it into memory.
constexpr qint64 kMaxFileSize = 4 * 1024 * 1024;

// The file holds texts as Unicode, the device as bytes of its code page.
QByteArray Bytes(const QString &text)
{
    // The limit is the largest int, which leaves the length check to Reader::text().
    return EncodeDeviceText(text, std::numeric_limits<int>::max());
}

// Reads the file's values one by one; the first one that does not fit is the error.
class Reader
{
public:
    // Reading goes on after an error with substitute values, so results may be used only while
    // this is empty.
    QString error;

    QByteArray text(const QJsonObject &object, const char *name, int maxBytes)
    {
        const QJsonValue value = object.value(QLatin1String(name));
        // A missing text is valid and reads as empty; a caller with another default must test for
        // the name first.
        if (value.isUndefined())
            return {};
        const QByteArray bytes = Bytes(value.toString());
        // The limit counts encoded bytes, not UTF-16 units. A value of another type converts to an
        // empty string, so its type needs its own test.
        if (!value.isString() || bytes.size() > maxBytes)
            fail(QStringLiteral("\"%1\" must be a text of at most %2 characters")
                     .arg(QLatin1String(name))
                     .arg(maxBytes));
        return bytes;
    }

    std::uint32_t number(const QJsonObject &object, const char *name, std::uint32_t max, std::uint32_t fallback)
    {
        const QJsonValue value = object.value(QLatin1String(name));
        if (value.isUndefined())
            return fallback;
        // A value that is not a number becomes -1 and fails the range test.
        const double n = value.toDouble(-1);
        // The range is tested before the cast, because converting a double outside the target's
        // range is undefined. The last comparison rejects fractions: 2.5 casts to 2, which
        // differs.
        if (!value.isDouble() || n < 0 || n > max || n != static_cast<std::uint32_t>(n)) {
            fail(QStringLiteral("\"%1\" must be a whole number from 0 to %2").arg(QLatin1String(name)).arg(max));
            return fallback;
        }
        return static_cast<std::uint32_t>(n);
    }

    KeyBytes key(const QJsonValue &value, const QString &where)
    {
        const std::optional<KeyBytes> bytes = KeyIdToBytes(value.toString());
        if (!value.isString() || !bytes) {
            fail(where + QStringLiteral(" must be a key identifier like F6-000000598E16-01"));
            return kNoKey;
        }
        return *bytes;
    }

    QByteArray hex(const QJsonObject &object, const char *name)
    {
        const QByteArray digits = object.value(QLatin1String(name)).toString().toLatin1();
        const QByteArray bytes = QByteArray::fromHex(digits);
        // fromHex() skips characters that are not hexadecimal and pads an odd count, so converting
        // back reveals both: "abc" returns as "0abc". Lowering the case lets capital digits pass.
        if (bytes.toHex() != digits.toLower())
            fail(QStringLiteral("\"%1\" must be hexadecimal digits").arg(QLatin1String(name)));
        return bytes;
    }

    void fail(const QString &text)
    {
        // Later errors are dropped, so the message names the first problem in reading order.
        if (error.isEmpty())
            error = text;
    }
};

void ReadSlots(Reader &reader, const QJsonValue &value, DeviceState &state)
{
    // A missing list is accepted and leaves the key table blank.
    if (!value.isUndefined() && !value.isArray()) {
        reader.fail(QStringLiteral("\"keys\" must be a list"));
        return;
    }
    for (const QJsonValue &item : value.toArray()) {
        const QJsonObject entry = item.toObject();
        // The maximum is the last table index, so the result can index keyTable directly. A bad or
        // missing slot falls back to 0, which stays in bounds; the recorded error then discards
        // the whole state.
        const std::uint32_t slot = reader.number(entry, "slot", kKeyTableSlots - 1, 0);
        if (!item.isObject() || !entry.contains(QLatin1String("slot")))
            reader.fail(QStringLiteral("every entry of \"keys\" needs its \"slot\""));
        DeviceSlot &target = state.keyTable[slot];
        // The key is required, unlike owner and group, since a missing value is no string and
        // fails. When a slot number appears twice, the later entry replaces the earlier one.
        target.key = reader.key(entry.value(QLatin1String("key")), QStringLiteral("the key of slot %1").arg(slot));
        target.owner = reader.text(entry, "owner", kMaxOwnerLength);
        target.group = static_cast<std::uint8_t>(reader.number(entry, "group", 255, 0));
    }
}

} // namespace

bool LoadDeviceState(const QString &path, DeviceState &state, QString &error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    if (file.size() > kMaxFileSize) {
        error = QStringLiteral("%1 is too large for a device state").arg(path);
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (!document.isObject()) {
        error = QStringLiteral("%1 is not a device state: %2").arg(path, parseError.errorString());
        return false;
    }
    const QJsonObject root = document.object();
    Reader reader;
    // Starts with the defaults of a new device, which stand wherever the file leaves out a value
    // read with them as fallback.
    DeviceState read;
    // Tested first because text() would replace the default model with an empty text.
    if (root.contains(QLatin1String("model")))
        read.model = reader.text(root, "model", 31);
    read.capacity = static_cast<std::uint16_t>(reader.number(root, "capacity", 0xFFFF, read.capacity));
    read.versionMajor = static_cast<std::uint8_t>(reader.number(root, "versionMajor", 255, read.versionMajor));
    read.versionMinor = static_cast<std::uint8_t>(reader.number(root, "versionMinor", 255, read.versionMinor));
    read.identification = reader.text(root, "identification", 31);
    const QJsonObject password = root.value(QLatin1String("password")).toObject();
    if (!password.isEmpty()) {
        read.passwordSalt = reader.hex(password, "salt");
        read.passwordHash = reader.hex(password, "sha256");
    }
    const QJsonArray masters = root.value(QLatin1String("masters")).toArray();
    // A shorter list leaves the remaining masters unset, and entries beyond kMasterCount are
    // ignored.
    for (int i = 0; i < kMasterCount && i < masters.size(); ++i)
        read.masters[i] = reader.key(masters[i], QStringLiteral("master %1").arg(i + 1));
    const QJsonObject settings = root.value(QLatin1String("settings")).toObject();
    // The fallback is the default mode 255, so a file without settings gives a device that was
    // never set up.
    read.mode = static_cast<std::uint8_t>(reader.number(settings, "mode", 255, read.mode));
    read.onTime = reader.number(settings, "onTime", 0xFFFFFF, 0);
    read.minOffTime = reader.number(settings, "minOffTime", 0xFFFFFF, 0);
    ReadSlots(reader, root.value(QLatin1String("keys")), read);
    if (!reader.error.isEmpty()) {
        error = path + QStringLiteral(": ") + reader.error;
        return false;
    }
    // The caller's state is replaced only here; every earlier return leaves it as it was.
    state = read;
    return true;
}

bool SaveDeviceState(const QString &path, const DeviceState &state, QString &error)
{
    QJsonObject root;
    root[QLatin1String("model")] = DeviceText(state.model);
    root[QLatin1String("capacity")] = state.capacity;
    root[QLatin1String("versionMajor")] = state.versionMajor;
    root[QLatin1String("versionMinor")] = state.versionMinor;
    root[QLatin1String("identification")] = DeviceText(state.identification);
    // Without a password the object is left out, and loading then keeps salt and hash empty.
    if (state.hasPassword())
        root[QLatin1String("password")] =
            QJsonObject{{QLatin1String("salt"), QString::fromLatin1(state.passwordSalt.toHex())},
                        {QLatin1String("sha256"), QString::fromLatin1(state.passwordHash.toHex())}};
    QJsonArray masters;
    // Unset masters are written too, as the identifier of kNoKey, so that each one keeps its
    // position in the list.
    for (const KeyBytes &master : state.masters)
        masters.append(KeyIdFromBytes(master));
    root[QLatin1String("masters")] = masters;
    // The unsigned 32-bit times are cast because QJsonValue has no constructor for that type and
    // the call would be ambiguous.
    root[QLatin1String("settings")] = QJsonObject{{QLatin1String("mode"), state.mode},
                                                  {QLatin1String("onTime"), static_cast<qint64>(state.onTime)},
                                                  {QLatin1String("minOffTime"), static_cast<qint64>(state.minOffTime)}};
    QJsonArray keys;
    for (int slot = 0; slot < kKeyTableSlots; ++slot) {
        const DeviceSlot &entry = state.keyTable[slot];
        if (entry.isBlank())
            continue;
        // The index is stored with the entry, since skipped blank slots make the list position
        // differ from it: with only slots 0 and 7 in use, slot 7 is the second entry.
        keys.append(QJsonObject{{QLatin1String("slot"), slot},
                                {QLatin1String("key"), KeyIdFromBytes(entry.key)},
                                {QLatin1String("group"), entry.group},
                                {QLatin1String("owner"), DeviceText(entry.owner)}});
    }
    root[QLatin1String("keys")] = keys;

    // QSaveFile writes to a temporary file, and commit() renames it over the target. If a step
    // fails, the later ones are skipped and the previous file remains.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(root).toJson()) < 0 || !file.commit()) {
        error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace pelu::emulator
