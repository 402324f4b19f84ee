/*
 * Writes a device reading as a text file of named lines closed by a check sum, and reads it back
 * strictly. DeviceImageBytes and LoadDeviceImage must name the same lines in the same order,
 * because ImageLines takes them one after another and does not search. Loading checks the size and
 * the sum first, then the format line, then each value, and throws at the first thing that does
 * not fit.
 */
#include "deviceimagefile.h"

#include "atomicfile.h"
#include "commanderror.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace pelu {

namespace {

const QByteArray kFormatLine = "PELU-20USB slika uredjaja, verzija 1";
const QByteArray kSumName = "kontrolni-zbir";
// Far more than a whole image takes; a bigger file is no image.
constexpr qint64 kMaxImageBytes = 256 * 1024;

// Lower-case hexadecimal, unlike the slot bytes, which are written in upper case; loading compares
// both exactly.
QByteArray hashOf(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

QByteArray line(const QByteArray &name, const QByteArray &value)
{
    return name + ' ' + value + '\n';
}

// Encoding keeps a text on one line and free of spaces: "A b" becomes "A%20b", and a line break
// inside a text cannot start a new line of the image.
QByteArray textValue(const QString &text)
{
    return text.toUtf8().toPercentEncoding();
}

[[noreturn]] void throwDamaged(const QString &filePath)
{
    throw CommandError(QStringLiteral("Slika uredjaja je ostecena: ") + QDir::toNativeSeparators(filePath));
}

// The lines of an image in the order they are written, each read by name.
class ImageLines
{
public:
    ImageLines(const QList<QByteArray> &lines, const QString &filePath) : m_lines(lines), m_path(filePath) {}

    // Takes the next line and moves on, so the calls must follow the order of writing. The fifth
    // call expects the fifth line after the format line.
    QByteArray value(const QByteArray &name)
    {
        if (m_next >= m_lines.size())
            fail();
        const QByteArray &line = m_lines[m_next++];
        // The space is part of the comparison, so a longer name that begins the same does not
        // match; nothing after the space is an empty value.
        if (!line.startsWith(name + ' '))
            fail();
        return line.mid(name.size() + 1);
    }
    QString text(const QByteArray &name) { return QString::fromUtf8(QByteArray::fromPercentEncoding(value(name))); }
    int number(const QByteArray &name)
    {
        bool ok = false;
        const int number = value(name).toInt(&ok);
        if (!ok || number < 0)
            fail();
        return number;
    }
    template <std::size_t N> std::array<std::uint8_t, N> bytes(const QByteArray &hex)
    {
        const QByteArray raw = QByteArray::fromHex(hex);
        // fromHex skips characters that are not hexadecimal, so the length alone proves little.
        // Turning the bytes back into text and comparing catches such characters and lower-case
        // digits too. For N = 8 the text must be exactly 16 upper-case digits.
        if (hex.size() != qsizetype(2 * N) || raw.size() != qsizetype(N) || raw.toHex().toUpper() != hex)
            fail();
        std::array<std::uint8_t, N> bytes;
        std::copy(raw.begin(), raw.end(), bytes.begin());
        return bytes;
    }
    bool atEnd() const { return m_next == m_lines.size(); }
    [[noreturn]] void fail() const { throwDamaged(m_path); }

private:
    QList<QByteArray> m_lines;
    QString m_path;
    qsizetype m_next = 0;
};

} // namespace

QString DeviceImagePathBeside(const QString &configurationFilePath)
{
    const QFileInfo file(configurationFilePath);
    // Only the last extension is replaced: "zgrada.1.puc" gives "zgrada.1.slika".
    return file.path() + u'/' + file.completeBaseName() + u'.' + kDeviceImageSuffix;
}

QByteArray DeviceImageBytes(const DeviceReading &reading)
{
    QByteArray bytes = kFormatLine + '\n';
    bytes += line("model", textValue(reading.model));
    bytes += line("kapacitet", QByteArray::number(reading.maxKeys));
    bytes += line("verzija", textValue(reading.version));
    bytes += line("identifikacija", textValue(reading.identification));
    bytes += line("nacin-rada", QByteArray::number(reading.mode));
    bytes += line("vreme-ukljucenja", QByteArray::number(reading.onTime));
    bytes += line("vreme-iskljucenja", QByteArray::number(reading.minOffTime));
    // Writes as many slots as the reading has, while loading insists on kKeyTableSlots of them, so
    // the reading has to be a complete one.
    for (std::size_t slot = 0; slot < reading.slotBytes.size(); ++slot) {
        const KeySlotBytes &bytesOfSlot = reading.slotBytes[slot];
        const QByteArray key(reinterpret_cast<const char *>(bytesOfSlot.key.data()), qsizetype(bytesOfSlot.key.size()));
        const QByteArray entry(reinterpret_cast<const char *>(bytesOfSlot.entry.data()),
                               qsizetype(bytesOfSlot.entry.size()));
        bytes += line("mesto", QByteArray::number(slot) + ' ' + key.toHex().toUpper() + ' ' + entry.toHex().toUpper());
    }
    // The sum covers everything so far, including the line break before its own line.
    return bytes + line(kSumName, hashOf(bytes));
}

QString SaveDeviceImage(const QString &filePath, const DeviceReading &reading)
{
    return writeFileAtomically(filePath, DeviceImageBytes(reading));
}

DeviceReading LoadDeviceImage(const QString &filePath)
{
    QFile file(filePath);
    if (!QFileInfo(filePath).isFile() || !file.open(QIODevice::ReadOnly))
        throw CommandError(QStringLiteral("Slika uredjaja se ne moze procitati: ") +
                           QDir::toNativeSeparators(filePath));
    // One byte more than the limit is asked for, so that a file that is too big shows itself by
    // its size without being read whole.
    const QByteArray bytes = file.read(kMaxImageBytes + 1);
    const qsizetype sumAt = bytes.lastIndexOf('\n' + kSumName + ' ');
    if (bytes.size() > kMaxImageBytes || sumAt < 0 || !bytes.endsWith('\n'))
        throwDamaged(filePath);
    // The line break found at sumAt still belongs to the summed content, hence the + 1. The rest
    // of the file must then equal the sum line exactly, so bytes added after it are refused as
    // well.
    const QByteArray content = bytes.left(sumAt + 1);
    if (bytes.mid(sumAt + 1) != line(kSumName, hashOf(content)))
        throwDamaged(filePath);

    QList<QByteArray> lines = content.split('\n');
    lines.removeLast(); // after the last line break
    // Checked after the sum, so an intact file with another first line is reported as an unknown
    // format and not as damaged.
    if (lines.isEmpty() || lines.takeFirst() != kFormatLine)
        throw CommandError(QStringLiteral("Slika uredjaja nije u poznatom obliku: ") +
                           QDir::toNativeSeparators(filePath));
    ImageLines image(lines, filePath);
    DeviceReading reading;
    reading.model = image.text("model");
    reading.maxKeys = image.number("kapacitet");
    reading.version = image.text("verzija");
    reading.identification = image.text("identifikacija");
    reading.mode = image.number("nacin-rada");
    reading.onTime = image.number("vreme-ukljucenja");
    reading.minOffTime = image.number("vreme-iskljucenja");
    for (int slot = 0; slot < kKeyTableSlots; ++slot) {
        const QList<QByteArray> fields = image.value("mesto").split(' ');
        // The place must be the expected number as written by number(): a missing, repeated or
        // swapped slot fails, and so does "07" for 7.
        if (fields.size() != 3 || fields[0] != QByteArray::number(slot))
            image.fail();
        const KeySlotBytes bytesOfSlot{image.bytes<8>(fields[1]), image.bytes<kOwnerEntrySize>(fields[2])};
        reading.slotBytes.push_back(bytesOfSlot);
        // The listed slots are made again from the raw bytes, as a read from the device makes
        // them. The list of invalid keys is not filled here.
        reading.keySlots.push_back(KeyRecordOf(bytesOfSlot));
    }
    if (!image.atEnd())
        image.fail();
    return reading;
}

} // namespace pelu
