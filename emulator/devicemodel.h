#pragma once

#include "devicestate.h"

#include <QByteArray>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <utility>

namespace pelu::emulator {

// The controller's firmware: takes one request frame and gives the answer the device sends back
// (empty when it sends none). The access rules are described in emulator/README.md.
class DeviceModel
{
public:
    // Access closes again after this long without a frame.
    static constexpr std::int64_t kAccessIdleMs = 5 * 60 * 1000;

    DeviceModel();

    QByteArray answer(const std::uint8_t *request, int length);

    DeviceState &state() { return m_state; }
    const DeviceState &state() const { return m_state; }
    void setState(const DeviceState &state);

    void putKeyAtReader(const KeyBytes &key) { m_keyAtReader = key; }
    void takeKeyFromReader() { m_keyAtReader.reset(); }
    const std::optional<KeyBytes> &keyAtReader() const { return m_keyAtReader; }

    // The state byte the device would report now; asking changes nothing and counts as no frame.
    std::uint8_t accessState() const;
    // Power loss: the open access ends.
    void powerDown() { m_accessOpen = false; }

    // The next kind 1 or kind 3 frame with this index is refused (answer byte 2 is 0, nothing stored).
    void refuseKeyTableFrame(std::uint8_t kind, std::uint16_t index) { m_refusals.insert({kind, index}); }

    // The next owner written into this slot (0..511) is stored with its first character changed, and the
    // frame is answered as accepted: only a read of the table shows it.
    void alterOwnerWrite(int slot) { m_alteredOwnerSlots.insert(slot); }

    // Milliseconds of a steady clock; tests put in their own to age the access.
    void setClock(std::function<std::int64_t()> clock) { m_clock = std::move(clock); }

    // True once a frame has changed what the device keeps; cleared by the call.
    [[nodiscard]] bool takeChanged() { return std::exchange(m_changed, false); }

private:
    QByteArray accessAnswer();
    QByteArray loginAnswer(const std::uint8_t *request);
    QByteArray keyAtReaderAnswer() const;
    QByteArray readKeyTableAnswer(const std::uint8_t *request) const;
    QByteArray writeKeyTableAnswer(const std::uint8_t *request);
    bool opensAccess() const;
    // Whether access is open for this frame; what opens it stays open.
    bool accessIsOpen();
    void touch();

    DeviceState m_state;
    std::optional<KeyBytes> m_keyAtReader;
    bool m_accessOpen = false;
    std::int64_t m_lastFrameAt = 0;
    std::function<std::int64_t()> m_clock;
    std::set<std::pair<std::uint8_t, std::uint16_t>> m_refusals;
    std::set<int> m_alteredOwnerSlots;
    bool m_changed = false;
};

} // namespace pelu::emulator
