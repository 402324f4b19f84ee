#include "devicetext.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace pelu {

namespace {
// Opening a converter is costly next to one exchange, so each direction keeps one (the program has one thread).
constexpr char kCodePage[] = "windows-1250";
constexpr auto kFlags = QStringConverter::Flag::Stateless;
} // namespace

QByteArray EncodeDeviceText(const QString &text, int maxBytes)
{
    static QStringEncoder encoder(kCodePage, kFlags);
    QByteArray bytes = encoder.encode(text);
    bytes.truncate(maxBytes);
    return bytes;
}

QString DecodeDeviceText(const std::uint8_t *bytes, int count)
{
    static QStringDecoder decoder(kCodePage, kFlags);
    return decoder.decode(QByteArrayView(bytes, count));
}

} // namespace pelu
