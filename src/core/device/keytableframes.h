#pragma once

#include "devicekeyrecord.h"
#include "devicelink.h"
#include "keyid.h"
#include "keyslotbytes.h"

#include <array>
#include <optional>

namespace pelu {

// Frames of the key-table write (command 18), 37 bytes each. Kinds 0 and 1 carry the keys of the first
// and the second half of block b; kinds 2 and 3 the owner entries of slots 2n and 2n+1.
enum KeyTableFrameKind : std::uint8_t { FirstKeys = 0, SecondKeys = 1, FirstOwner = 2, SecondOwner = 3 };

inline constexpr int kKeyTableFrameLength = 37;
inline constexpr int kKeyTableFramesPerBlock = 10;

// A keys frame (FirstKeys or SecondKeys) with the keys of four slots.
Frame KeyTableKeysFrame(KeyTableFrameKind kind, std::uint16_t block, const std::array<KeyBytes, 4> &keys);
// An owner frame (FirstOwner or SecondOwner): the owner cut to 30 characters, and its group.
Frame KeyTableOwnerFrame(KeyTableFrameKind kind, std::uint16_t pair, const QString &owner, std::uint8_t group);

// An owner frame that carries the 32 bytes of an entry as they are.
Frame KeyTableEntryFrame(KeyTableFrameKind kind, std::uint16_t pair, const OwnerEntry &entry);

// The ten frames of block b that give the device back its slots byte for byte, in the order below.
std::array<Frame, kKeyTableFramesPerBlock> KeyTableExactBlockFrames(std::uint16_t block,
                                                                    const KeySlotBytesBlock &tableSlots);

// The ten frames of block b in the order they are sent: kind 0, kind 1, then kinds 2 and 3 for each
// of its four pairs. A record with an empty KeyID or the empty-slot key is a blank slot (empty-slot key, group 0, no
// owner). Nothing when a KeyID is neither empty nor of the key identifier form.
[[nodiscard]] std::optional<std::array<Frame, kKeyTableFramesPerBlock>>
KeyTableBlockFrames(std::uint16_t block, const DeviceKeyBlock &records);

// Whether a frame of this kind awaits an answer (kinds 1 and 3), and whether an answer accepts it:
// echo 18, byte 2 not 0 and bytes 3 and 4 the frame's index.
[[nodiscard]] bool KeyTableFrameAwaitsAnswer(const Frame &frame);
[[nodiscard]] bool KeyTableAnswerAccepted(const Frame &frame, const Frame &answer);

// Sends one frame on the link's open pipes with the lengths and time-outs of its kind; true when it went and, for kinds
// 1 and 3, the answer accepted it. Shows only the transport's messages.
[[nodiscard]] bool SendKeyTableFrame(DeviceLink &link, const Frame &frame);

} // namespace pelu
