/*
 * Builds the frames that write one block of eight slots to the device's key table, and sends them
 * singly. KeyTableBlockFrames converts all the identifiers first, then lays out two keys frames
 * and eight owner frames. The caller passes them to SendKeyTableFrame in array order, on pipes
 * that are already open. Only the second frame of each pair is answered, so a refusal shows up
 * there.
 */
#include "keytableframes.h"

#include "devicetext.h"
#include "framecodec.h"

#include <algorithm>

namespace pelu {

namespace {

constexpr std::uint8_t kWriteKeyTable = 18;
constexpr int kPayloadAt = 5;
// The last byte of the frame: the length byte is at 5 and up to 30 characters fill 6 to 35.
constexpr int kOwnerGroupAt = 36;
constexpr int kAnswerLength = 5;
constexpr int kSendTimeoutMs = 100;
constexpr int kAnswerTimeoutMs = 100;

Frame NewKeyTableFrame(KeyTableFrameKind kind, std::uint16_t index)
{
    Frame frame{};
    frame[0] = kWriteKeyTable;
    frame[1] = kKeyTableFrameLength;
    frame[2] = kind;
    // The index is a block number in keys frames and a pair number in owner frames; bytes 3 and 4
    // hold it, low byte first.
    PutNumber(frame, 3, index, 2);
    return frame;
}

std::uint16_t FrameIndex(const Frame &frame)
{
    return static_cast<std::uint16_t>(NumberAt(frame, 3, 2));
}

} // namespace

Frame KeyTableKeysFrame(KeyTableFrameKind kind, std::uint16_t block, const std::array<KeyBytes, 4> &keys)
{
    Frame frame = NewKeyTableFrame(kind, block);
    // The four keys start at bytes 5, 13, 21 and 29 and end at 36, which fills the frame exactly.
    for (int i = 0; i < 4; ++i)
        std::copy(keys[i].begin(), keys[i].end(), frame.begin() + kPayloadAt + 8 * i);
    return frame;
}

Frame KeyTableOwnerFrame(KeyTableFrameKind kind, std::uint16_t pair, const QString &owner, std::uint8_t group)
{
    Frame frame = NewKeyTableFrame(kind, pair);
    const QByteArray characters = EncodeDeviceText(owner, kMaxOwnerLength);
    frame[kPayloadAt] = static_cast<std::uint8_t>(characters.size());
    std::copy(characters.begin(), characters.end(), frame.begin() + kPayloadAt + 1);
    frame[kOwnerGroupAt] = group;
    return frame;
}

std::optional<std::array<Frame, kKeyTableFramesPerBlock>> KeyTableBlockFrames(std::uint16_t block,
                                                                              const DeviceKeyBlock &records)
{
    std::array<KeyBytes, kSlotsPerBlock> keys;
    for (int i = 0; i < kSlotsPerBlock; ++i) {
        const QString &text = records[i].KeyID;
        const std::optional<KeyBytes> bytes = KeyIdToBytes(text.isEmpty() ? kEmptySlotKey : text);
        // One malformed identifier gives up the whole block before any frame exists, so no part of
        // it can be sent.
        if (!bytes)
            return std::nullopt;
        keys[i] = *bytes;
    }
    std::array<Frame, kKeyTableFramesPerBlock> frames;
    frames[0] = KeyTableKeysFrame(FirstKeys, block, {keys[0], keys[1], keys[2], keys[3]});
    frames[1] = KeyTableKeysFrame(SecondKeys, block, {keys[4], keys[5], keys[6], keys[7]});
    for (int p = 0; p < 4; ++p) {
        // Pairs are numbered through the whole table: block 3 with p = 1 gives pair 13, whose
        // records 2 and 3 go into frames 4 and 5.
        const auto pair = static_cast<std::uint16_t>(block * 4 + p);
        for (int e = 0; e < 2; ++e) {
            const DeviceKeyRecord &record = records[2 * p + e];
            const bool blank = record.KeyID.isEmpty() || record.KeyID == kEmptySlotKey;
            frames[2 + 2 * p + e] = KeyTableOwnerFrame(e == 0 ? FirstOwner : SecondOwner, pair,
                                                       blank ? QString() : record.Owner, blank ? 0 : record.Group);
        }
    }
    return frames;
}

bool KeyTableFrameAwaitsAnswer(const Frame &frame)
{
    return frame[2] == SecondKeys || frame[2] == SecondOwner;
}

bool KeyTableAnswerAccepted(const Frame &frame, const Frame &answer)
{
    // The index check keeps an answer to another block or pair from passing for this one.
    return answer[0] == kWriteKeyTable && answer[2] != 0 && FrameIndex(answer) == FrameIndex(frame);
}

bool SendKeyTableFrame(DeviceLink &link, const Frame &frame)
{
    const bool awaitsAnswer = KeyTableFrameAwaitsAnswer(frame);
    Frame answer{};
    // For an unanswered kind the expected length is 0, and success then means only that the frame
    // went out.
    int answerLength = awaitsAnswer ? kAnswerLength : 0;
    if (!link.SendReceive(frame, kKeyTableFrameLength, answer, answerLength, kSendTimeoutMs,
                          awaitsAnswer ? kAnswerTimeoutMs : 0))
        return false;
    return !awaitsAnswer || KeyTableAnswerAccepted(frame, answer);
}

} // namespace pelu
