/*
 * Starts request frames, exchanges them, and packs or unpacks the text and number fields inside
 * them. A CommandShape describes a command: NewRequest begins its frame, the Put functions fill in
 * fields and Exchange sends it. EchoMatches should pass before the fields of an answer are read.
 */
#include "framecodec.h"

#include "devicetext.h"

#include <algorithm>

namespace pelu {

Frame NewRequest(const CommandShape &shape)
{
    Frame request{};
    request[0] = shape.code;
    request[1] = static_cast<std::uint8_t>(shape.requestLength);
    return request;
}

bool Exchange(DeviceLink &link, const CommandShape &shape, const Frame &request, Frame &answer)
{
    // SendReceive needs a variable for the length, and the shape is constant; whatever is left in
    // it is not handed to the caller.
    int answerLength = shape.answerLength;
    return link.SendReceive(request, shape.requestLength, answer, answerLength, shape.sendTimeoutMs,
                            shape.receiveTimeoutMs);
}

bool EchoMatches(const DeviceLink &link, const CommandShape &shape, const Frame &answer)
{
    if (answer[0] == shape.code)
        return true;
    link.tell(DeviceMessage::Kind::Error, QStringLiteral("Error: Wrong ID ") + QString::number(answer[0]));
    return false;
}

void PutCountedText(Frame &frame, const QString &text)
{
    const QByteArray bytes = EncodeDeviceText(text, kMaxCountedText);
    frame[kCountedTextAt] = static_cast<std::uint8_t>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), frame.begin() + kCountedTextAt + 1);
}

QString CountedText(const Frame &frame)
{
    // The length byte comes from the device, so it is capped: 200 still decodes 31 characters.
    const int length = std::min<int>(frame[kCountedTextAt], kMaxCountedText);
    return DecodeDeviceText(frame.data() + kCountedTextAt + 1, length);
}

void PutNumber(Frame &frame, int at, std::uint32_t value, int byteCount)
{
    // 0x1234 in two bytes is stored as 34 12; higher bits than byteCount holds are dropped.
    for (int i = 0; i < byteCount; ++i)
        frame[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t NumberAt(const Frame &frame, int at, int byteCount)
{
    std::uint32_t value = 0;
    for (int i = byteCount - 1; i >= 0; --i)
        value = (value << 8) | frame[at + i];
    return value;
}

} // namespace pelu
