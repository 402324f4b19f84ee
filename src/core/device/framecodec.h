#pragma once

#include "devicelink.h"

#include <QString>
#include <cstdint>

namespace pelu {

// Lengths and time-outs of one command's exchange.
struct CommandShape
{
    std::uint8_t code;
    int requestLength;
    int answerLength;
    int sendTimeoutMs;
    int receiveTimeoutMs;
};

// A request buffer with the command code and the request length in bytes 0 and 1.
Frame NewRequest(const CommandShape &shape);
// SendReceive with the command's lengths and time-outs.
[[nodiscard]] bool Exchange(DeviceLink &link, const CommandShape &shape, const Frame &request, Frame &answer);
// Tells the error of a wrong echo and gives false.
[[nodiscard]] bool EchoMatches(const DeviceLink &link, const CommandShape &shape, const Frame &answer);

// The counted-text field from byte 2 of a 34-byte frame: a length byte and at most 31 characters.
inline constexpr int kCountedTextAt = 2;
inline constexpr int kMaxCountedText = 31;
void PutCountedText(Frame &frame, const QString &text);
QString CountedText(const Frame &frame);

// Numbers of 16 and 24 bits, least significant byte first.
void PutNumber(Frame &frame, int at, std::uint32_t value, int byteCount);
std::uint32_t NumberAt(const Frame &frame, int at, int byteCount);

} // namespace pelu
