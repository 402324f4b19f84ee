#include "deviceregister.h"

#include "atomicfile.h"
#include "fileownership.h"
#include "historyline.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <QVarLengthArray>
#include <functional>

namespace pelu {

namespace {

const QString kRegisterFileName = QStringLiteral("Registar_uredjaja.txt");
const QByteArray kHeader = "# Registar uredjaja PELU-20USB: uredjaj (identifikacija, model, verzija, kapacitet, prvi i "
                           "poslednji put vidjen), zatim podesavanja i kljucevi koje je poslednji provereni upis "
                           "upisao\n";
const QByteArray kDevice = "uredjaj";
const QByteArray kSettings = "podesavanja";
const QByteArray kKeys = "kljucevi";
const QByteArray kKey = "kljuc";

QByteArray field(const QString &text)
{
    return OneLineField(text).toUtf8();
}

QByteArray timeField(const QDateTime &at)
{
    return at.toString(kHistoryTimeFormat).toLatin1();
}

std::optional<int> numberOf(QStringView text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// Reads the register line by line, keeping a key table apart until all its rows are there.
class RegisterReader
{
public:
    explicit RegisterReader(DeviceRegisterFile &file) : m_file(file) {}

    void line(const QByteArray &bytes)
    {
        m_utf8.resetState();
        const QString text = m_utf8.decode(bytes);
        // Views into the line, without a list on the heap: a register holds a line per key, and only
        // two fields of it are kept.
        Fields fields;
        for (QStringView rest = text;;) {
            const qsizetype tab = rest.indexOf(u'\t');
            fields.append(rest.first(tab < 0 ? rest.size() : tab));
            if (tab < 0)
                break;
            rest = rest.sliced(tab + 1);
        }
        if (m_utf8.hasError() || !take(fields))
            ++m_file.damagedLines;
    }

    void end() { dropOpenKeys(); }

private:
    using Fields = QVarLengthArray<QStringView, 8>;

    bool take(const Fields &fields)
    {
        const QStringView kind = fields.front();
        if (kind == QLatin1String(kKey))
            return key(fields);
        if (kind == QLatin1String(kDevice))
            return device(fields);
        if (kind == QLatin1String(kSettings))
            return settings(fields);
        if (kind == QLatin1String(kKeys))
            return keys(fields);
        return false;
    }

    bool device(const Fields &fields)
    {
        dropOpenKeys();
        if (fields.size() != 7)
            return false;
        RegisteredDevice device;
        device.identification = fields[1].toString();
        device.model = fields[2].toString();
        device.version = fields[3].toString();
        device.capacity = numberOf(fields[4]);
        device.firstSeen = timeOf(fields[5]);
        device.lastSeen = timeOf(fields[6]);
        if (!device.firstSeen.isValid() || !device.lastSeen.isValid())
            return false;
        m_file.devices.push_back(std::move(device));
        return true;
    }

    bool settings(const Fields &fields)
    {
        dropOpenKeys();
        if (fields.size() != 6 || m_file.devices.empty())
            return false;
        const QDateTime at = timeOf(fields[1]);
        const std::optional<int> mode = numberOf(fields[3]);
        const std::optional<int> onTime = numberOf(fields[4]);
        const std::optional<int> minOffTime = numberOf(fields[5]);
        if (!at.isValid() || !mode || !onTime || !minOffTime)
            return false;
        m_file.devices.back().settings = WrittenSettings{at, fields[2].toString(), *mode, *onTime, *minOffTime};
        return true;
    }

    bool keys(const Fields &fields)
    {
        dropOpenKeys();
        if (fields.size() != 4 || m_file.devices.empty())
            return false;
        const QDateTime at = timeOf(fields[1]);
        const std::optional<int> count = numberOf(fields[3]);
        if (!at.isValid() || !count || *count < 0 || *count > kKeyTableSlots)
            return false;
        m_open = WrittenKeys{at, fields[2].toString(), {}};
        m_open.rows.reserve(std::size_t(*count));
        m_expected = *count;
        finishWhenComplete();
        return true;
    }

    bool key(const Fields &fields)
    {
        const std::optional<int> group = fields.size() == 4 ? numberOf(fields[2]) : std::nullopt;
        if (m_expected < 0 || !group || *group < 0 || *group > 0xFF) {
            dropOpenKeys();
            return false;
        }
        m_open.rows.push_back({fields[1].toString(), std::uint8_t(*group), fields[3].toString()});
        finishWhenComplete();
        return true;
    }

    void finishWhenComplete()
    {
        if (m_expected >= 0 && int(m_open.rows.size()) == m_expected) {
            m_file.devices.back().keys = std::move(m_open);
            m_expected = -1;
        }
    }

    // A key table cut short is no key table: its lines are counted as damaged.
    void dropOpenKeys()
    {
        if (m_expected < 0)
            return;
        m_file.damagedLines += 1 + int(m_open.rows.size());
        m_expected = -1;
    }

    // A device's times are mostly one moment (seen, written), and a local time costs a look at the
    // time zone: each text is read once.
    QDateTime timeOf(QStringView text)
    {
        const QString key = text.toString();
        const auto known = m_times.constFind(key);
        if (known != m_times.constEnd())
            return *known;
        return *m_times.insert(key, QDateTime::fromString(key, kHistoryTimeFormat));
    }

    DeviceRegisterFile &m_file;
    QHash<QString, QDateTime> m_times;
    QStringDecoder m_utf8{QStringDecoder::Utf8, QStringDecoder::Flag::Stateless};
    // The key table being read, while m_expected (its number of rows) is not negative.
    WrittenKeys m_open;
    int m_expected = -1;
};

RegisteredDevice &deviceIn(std::vector<RegisteredDevice> &devices, const DeviceSummary &summary, const QDateTime &at)
{
    const QString identification = summary.identification.value_or(QString());
    auto found = std::find_if(devices.begin(), devices.end(),
                              [&](const RegisteredDevice &device) { return device.identification == identification; });
    if (found == devices.end()) {
        devices.push_back({});
        found = std::prev(devices.end());
        found->identification = identification;
        found->firstSeen = at;
    }
    found->lastSeen = std::max(found->lastSeen, at);
    if (summary.model)
        found->model = *summary.model;
    if (summary.version)
        found->version = *summary.version;
    if (summary.capacity)
        found->capacity = summary.capacity;
    return *found;
}

// Reads the register, changes the device's entry and writes it back whole.
QString updateRegister(const QString &devicesFolder, const DeviceSummary &summary, const QDateTime &at,
                       const std::function<void(RegisteredDevice &)> &change)
{
    if (const QString failure = makeFolder(devicesFolder, FolderAccess::OwnerOnly); !failure.isEmpty())
        return failure;
    const QString path = DeviceRegisterPath(devicesFolder);
    DeviceRegisterFile file = ReadDeviceRegister(path);
    if (!file.error.isEmpty())
        return file.error;
    if (file.damagedLines > 0) {
        QFile damaged(path);
        if (!damaged.open(QIODevice::ReadOnly))
            return damaged.errorString();
        const QString keptAs = devicesFolder + QStringLiteral("/Registar_uredjaja_ostecen_") +
                               at.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")) + QStringLiteral(".txt");
        if (const QString failure = writeFileAtomically(keptAs, damaged.readAll()); !failure.isEmpty())
            return failure;
    }
    change(deviceIn(file.devices, summary, at));
    return writeFileAtomically(path, DeviceRegisterBytes(file.devices));
}

} // namespace

QString DeviceRegisterPath(const QString &devicesFolder)
{
    return devicesFolder + u'/' + kRegisterFileName;
}

DeviceRegisterFile ReadDeviceRegister(const QString &filePath)
{
    DeviceRegisterFile file;
    RegisterReader reader(file);
    file.error = ForEachLineOf(filePath, [&reader](const QByteArray &line) { reader.line(line); });
    reader.end();
    return file;
}

QByteArray DeviceRegisterBytes(const std::vector<RegisteredDevice> &devices)
{
    QByteArray bytes = kHeader;
    const auto line = [&bytes](std::initializer_list<QByteArray> fields) {
        bool first = true;
        for (const QByteArray &value : fields) {
            if (!first)
                bytes += '\t';
            bytes += value;
            first = false;
        }
        bytes += '\n';
    };
    for (const RegisteredDevice &device : devices) {
        line({kDevice, field(device.identification), field(device.model), field(device.version),
              device.capacity ? QByteArray::number(*device.capacity) : QByteArray(), timeField(device.firstSeen),
              timeField(device.lastSeen)});
        if (const std::optional<WrittenSettings> &settings = device.settings)
            line({kSettings, timeField(settings->at), field(settings->configuration),
                  QByteArray::number(settings->mode), QByteArray::number(settings->onTime),
                  QByteArray::number(settings->minOffTime)});
        if (const std::optional<WrittenKeys> &keys = device.keys) {
            line({kKeys, timeField(keys->at), field(keys->configuration), QByteArray::number(keys->rows.size())});
            for (const DeviceKeyRecord &key : keys->rows)
                line({kKey, field(key.KeyID), QByteArray::number(key.Group), field(key.Owner)});
        }
    }
    return bytes;
}

QString NoteDeviceSeen(const QString &devicesFolder, const DeviceSummary &device, const QDateTime &at)
{
    return updateRegister(devicesFolder, device, at, [](RegisteredDevice &) {});
}

QString NoteDeviceWritten(const QString &devicesFolder, const DeviceSummary &device, const QString &configuration,
                          const ConfigurationToWrite &written, WriteParts parts, const QDateTime &at)
{
    return updateRegister(devicesFolder, device, at, [&](RegisteredDevice &entry) {
        if (parts.settings)
            entry.settings = WrittenSettings{at, configuration, written.Mode.value_or(0), written.OnTime.value_or(0),
                                             written.MinOffTime.value_or(0)};
        if (parts.keys) {
            WrittenKeys keys{at, configuration, {}};
            for (std::size_t slot = 0; slot < written.keys.rows().size(); ++slot)
                keys.rows.push_back(written.keys.slotAsRead(int(slot)));
            entry.keys = std::move(keys);
        }
    });
}

} // namespace pelu
