/*
 * Builds the frames that write one block of the key table and sends them one at a time. Records
 * are first turned into slot bytes, so that KeyTableExactBlockFrames lays out both records and raw
 * slots in the same way. The frames form couples that share an index: the first goes out without
 * an answer, and the second is answered with that index. The order of the array is therefore the
 * order of sending.
 */
#include "keytableframes.h"

#include "framecodec.h"

#include <algorithm>

namespace pelu {

namespace {

constexpr std::uint8_t kWriteKeyTable = 18;
// Bytes 0 to 4 hold the command, length, kind and index; the 32 payload bytes after them complete
// the 37.
constexpr int kPayloadAt = 5;
constexpr int kAnswerLength = 5;
constexpr int kSendTimeoutMs = 100;
constexpr int kAnswerTimeoutMs = 100;

Frame NewKeyTableFrame(KeyTableFrameKind kind, std::uint16_t index)
{
    Frame frame{};
    frame[0] = kWriteKeyTable;
    frame[1] = kKeyTableFrameLength;
    frame[2] = kind;
    // The index goes low byte first: 300 is stored as 2C 01 in bytes 3 and 4.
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
    // Four keys of 8 bytes fill the payload; keys[2], for example, starts at byte 21.
    for (int i = 0; i < 4; ++i)
        std::copy(keys[i].begin(), keys[i].end(), frame.begin() + kPayloadAt + 8 * i);
    return frame;
}

Frame KeyTableOwnerFrame(KeyTableFrameKind kind, std::uint16_t pair, const QString &owner, std::uint8_t group)
{
    return KeyTableEntryFrame(kind, pair, OwnerEntryOf(owner, group));
}

Frame KeyTableEntryFrame(KeyTableFrameKind kind, std::uint16_t pair, const OwnerEntry &entry)
{
    Frame frame = NewKeyTableFrame(kind, pair);
    std::copy(entry.begin(), entry.end(), frame.begin() + kPayloadAt);
    return frame;
}

std::array<Frame, kKeyTableFramesPerBlock> KeyTableExactBlockFrames(std::uint16_t block,
                                                                    const KeySlotBytesBlock &tableSlots)
{
    std::array<Frame, kKeyTableFramesPerBlock> frames;
    frames[0] = KeyTableKeysFrame(FirstKeys, block,
                                  {tableSlots[0].key, tableSlots[1].key, tableSlots[2].key, tableSlots[3].key});
    frames[1] = KeyTableKeysFrame(SecondKeys, block,
                                  {tableSlots[4].key, tableSlots[5].key, tableSlots[6].key, tableSlots[7].key});
    for (int p = 0; p < 4; ++p) {
        // Pairs are numbered through the whole table, not within the block: block 3 has pairs 12
        // to 15, and pair 13 covers table slots 26 and 27, which are tableSlots[2] and
        // tableSlots[3].
        const auto pair = static_cast<std::uint16_t>(block * 4 + p);
        frames[2 + 2 * p] = KeyTableEntryFrame(FirstOwner, pair, tableSlots[2 * p].entry);
        frames[3 + 2 * p] = KeyTableEntryFrame(SecondOwner, pair, tableSlots[2 * p + 1].entry);
    }
    return frames;
}

std::optional<std::array<Frame, kKeyTableFramesPerBlock>> KeyTableBlockFrames(std::uint16_t block,
                                                                              const DeviceKeyBlock &records)
{
    KeySlotBytesBlock tableSlots;
    for (int i = 0; i < kSlotsPerBlock; ++i) {
        const DeviceKeyRecord &record = records[i];
        const bool blank = record.KeyID.isEmpty() || record.KeyID == kEmptySlotKey;
        const std::optional<KeyBytes> bytes = KeyIdToBytes(blank ? kEmptySlotKey : record.KeyID);
        // One malformed KeyID rejects the whole block before a frame is built, so a caller never
        // gets part of a block.
        if (!bytes)
            return std::nullopt;
        tableSlots[i] = {*bytes, blank ? OwnerEntryOf({}, 0) : OwnerEntryOf(record.Owner, record.Group)};
    }
    return KeyTableExactBlockFrames(block, tableSlots);
}

bool KeyTableFrameAwaitsAnswer(const Frame &frame)
{
    return frame[2] == SecondKeys || frame[2] == SecondOwner;
}

bool KeyTableAnswerAccepted(const Frame &frame, const Frame &answer)
{
    // The index ties the answer to its frame: one that carries another index is refused even when
    // its echo and byte 2 are right.
    return answer[0] == kWriteKeyTable && answer[2] != 0 && FrameIndex(answer) == FrameIndex(frame);
}

bool SendKeyTableFrame(DeviceLink &link, const Frame &frame)
{
    const bool awaitsAnswer = KeyTableFrameAwaitsAnswer(frame);
    Frame answer{};
    // Kinds 0 and 2 expect 0 bytes with a time-out of 0, so the exchange has no answer to wait
    // for.
    int answerLength = awaitsAnswer ? kAnswerLength : 0;
    if (!link.SendReceive(frame, kKeyTableFrameLength, answer, answerLength, kSendTimeoutMs,
                          awaitsAnswer ? kAnswerTimeoutMs : 0))
        return false;
    // False stands for a failed transfer as well as for an answer that did not accept the frame;
    // the caller cannot tell them apart from the result.
    return !awaitsAnswer || KeyTableAnswerAccepted(frame, answer);
}

} // namespace pelu
