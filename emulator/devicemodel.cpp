/*
 * Answers request frames as the emulated controller, one frame in and at most one answer out, from
 * the state kept in m_state. answer() checks the length, lets touch() expire idle access, applies
 * the access gate and then runs the command; the gate relies on that expiry having been applied
 * first. Commands that store something set m_changed, which the caller collects through
 * takeChanged(). Numbers travel low byte first.
 */
#include "devicemodel.h"

#include <QElapsedTimer>
#include <algorithm>

namespace pelu::emulator {

namespace {

constexpr int kFrameSize = 65;
constexpr int kMaxText = 31;
constexpr int kOwnerEntrySize = 32;

// An answer starts with the echo and, by this device's habit, its own length.
QByteArray NewAnswer(std::uint8_t code, int length)
{
    QByteArray answer(length, '\0');
    answer[0] = static_cast<char>(code);
    answer[1] = static_cast<char>(length);
    return answer;
}

// A refusal: a short frame without the command's echo.
QByteArray Refusal()
{
    return NewAnswer(0, 2);
}

void PutBytes(QByteArray &answer, int at, const KeyBytes &key)
{
    std::copy(key.begin(), key.end(), answer.begin() + at);
}

// Low byte first: 500 (0x1F4) in two bytes goes out as F4 01. Bits above byteCount bytes are
// dropped.
void PutNumber(QByteArray &answer, int at, std::uint32_t value, int byteCount)
{
    for (int i = 0; i < byteCount; ++i)
        answer[at + i] = static_cast<char>(value >> (8 * i));
}

// Walks from the last byte down, so that the first byte ends up lowest: 34 12 gives 0x12, then
// 0x1234.
std::uint32_t Number(const std::uint8_t *bytes, int byteCount)
{
    std::uint32_t value = 0;
    for (int i = byteCount - 1; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return value;
}

KeyBytes KeyAt(const std::uint8_t *bytes)
{
    KeyBytes key;
    std::copy_n(bytes, key.size(), key.begin());
    return key;
}

// The count is in byte 2 and the text starts at byte 3. The cap of 31 keeps a larger count within
// the 34 bytes that these requests must have (3 + 31).
QByteArray CountedText(const std::uint8_t *request)
{
    return QByteArray(reinterpret_cast<const char *>(request + 3), std::min<int>(request[2], kMaxText));
}

// Has a fixed size whatever the text: 2 header bytes, the count and 31 text bytes, zero-filled
// after the text. Longer text is cut.
QByteArray TextAnswer(std::uint8_t code, const QByteArray &text)
{
    QByteArray answer = NewAnswer(code, 34);
    const int length = std::min<int>(text.size(), kMaxText);
    answer[2] = static_cast<char>(length);
    std::copy_n(text.begin(), length, answer.begin() + 3);
    return answer;
}

// The request length each command needs before the device looks at it.
int RequestLength(std::uint8_t code)
{
    switch (code) {
    case 2:
    case 9:
    case 12:
        return 34;
    case 11:
        return 26;
    case 16:
        return 9;
    case 17:
        return 5;
    case 18:
        return 37;
    default:
        return 2;
    }
}

// Commands that read or change what access guards; the key-table write refuses through its own answer.
bool NeedsAccess(std::uint8_t code)
{
    return code >= 9;
}

} // namespace

DeviceModel::DeviceModel()
{
    // The timer is static, so models that keep this default clock share one time base, which
    // starts at the first call.
    m_clock = [] {
        static QElapsedTimer timer;
        if (!timer.isValid())
            timer.start();
        return timer.elapsed();
    };
}

void DeviceModel::setState(const DeviceState &state)
{
    m_state = state;
    // Access opened under the old state must not carry over to the new password and masters.
    // m_changed stays as it was, so loading a state does not count as a change to save.
    m_accessOpen = false;
}

void DeviceModel::touch()
{
    const std::int64_t now = m_clock();
    // Compares with the previous frame's time before overwriting it. A gap of exactly
    // kAccessIdleMs still keeps access open.
    if (now - m_lastFrameAt > kAccessIdleMs)
        m_accessOpen = false;
    m_lastFrameAt = now;
}

// A master key held at the reader, or a device without password and masters, opens access.
bool DeviceModel::opensAccess() const
{
    // kNoKey is ruled out first, because a master entry holding that same value would otherwise
    // match it.
    const bool masterAtReader =
        m_keyAtReader && *m_keyAtReader != kNoKey &&
        std::find(m_state.masters.begin(), m_state.masters.end(), *m_keyAtReader) != m_state.masters.end();
    return masterAtReader || (!m_state.hasPassword() && !m_state.hasMasters());
}

bool DeviceModel::accessIsOpen()
{
    // Latches the result: a master key may leave the reader after this frame and access stays open
    // until it idles out, power goes or a new state is set.
    if (!m_accessOpen && opensAccess())
        m_accessOpen = true;
    return m_accessOpen;
}

std::uint8_t DeviceModel::accessState() const
{
    // Applies the idle rule itself, since touch() runs only when a frame comes and this method
    // must not change anything.
    const bool stillOpen = m_accessOpen && m_clock() - m_lastFrameAt <= kAccessIdleMs;
    if (stillOpen || opensAccess())
        return 2;
    // 0 means closed with a password set. 1 means closed without one, which implies that masters
    // are set, as opensAccess() is true when both are absent.
    return m_state.hasPassword() ? 0 : 1;
}

QByteArray DeviceModel::answer(const std::uint8_t *request, int length)
{
    if (length < 2 || length > kFrameSize)
        return {};
    std::uint8_t frame[kFrameSize] = {};
    // The zero-filled copy lets the handlers read fixed offsets without going past the caller's
    // buffer.
    std::copy_n(request, length, frame);
    const std::uint8_t code = frame[0];
    // Too short a frame is dropped before touch(), so it does not prolong open access.
    if (length < RequestLength(code))
        return {};
    touch();
    // Code 18 passes the gate because its handler checks access itself. Unknown codes from 9 up
    // are refused while access is closed and go unanswered once it is open.
    if (NeedsAccess(code) && code != 18 && !accessIsOpen())
        return Refusal();

    switch (code) {
    case 1:
        return accessAnswer();
    case 2:
        return loginAnswer(frame);
    case 3:
        return keyAtReaderAnswer();
    case 4:
        return TextAnswer(4, m_state.model);
    case 5: {
        QByteArray answer = NewAnswer(5, 4);
        answer[2] = static_cast<char>(m_state.versionMinor);
        answer[3] = static_cast<char>(m_state.versionMajor);
        return answer;
    }
    case 6: {
        QByteArray answer = NewAnswer(6, 4);
        PutNumber(answer, 2, m_state.capacity, 2);
        return answer;
    }
    case 8:
        return TextAnswer(8, m_state.identification);
    case 9:
        m_state.identification = CountedText(frame);
        m_changed = true;
        return NewAnswer(9, 2);
    case 10: {
        QByteArray answer = NewAnswer(10, 26);
        for (int i = 0; i < kMasterCount; ++i)
            PutBytes(answer, 2 + 8 * i, m_state.masters[i]);
        return answer;
    }
    case 11:
        for (int i = 0; i < kMasterCount; ++i)
            m_state.masters[i] = KeyAt(frame + 2 + 8 * i);
        m_changed = true;
        return NewAnswer(11, 2);
    case 12:
        m_state.setPassword(CountedText(frame));
        m_changed = true;
        return NewAnswer(12, 2);
    case 15: {
        QByteArray answer = NewAnswer(15, 9);
        answer[2] = static_cast<char>(m_state.mode);
        PutNumber(answer, 3, m_state.onTime, 3);
        PutNumber(answer, 6, m_state.minOffTime, 3);
        return answer;
    }
    case 16:
        m_state.mode = frame[2];
        m_state.onTime = Number(frame + 3, 3);
        m_state.minOffTime = Number(frame + 6, 3);
        m_changed = true;
        return NewAnswer(16, 2);
    case 17:
        return readKeyTableAnswer(frame);
    case 18:
        return writeKeyTableAnswer(frame);
    default:
        return {}; // an unknown command goes unanswered
    }
}

QByteArray DeviceModel::accessAnswer()
{
    // Called for its latching effect: asking for the state with a master key at the reader opens
    // access for later frames too.
    accessIsOpen();
    QByteArray answer = NewAnswer(1, 3);
    answer[2] = static_cast<char>(accessState());
    return answer;
}

QByteArray DeviceModel::loginAnswer(const std::uint8_t *request)
{
    // Without a password any text is accepted. A wrong password leaves access that is already open
    // as it was.
    const bool accepted = !m_state.hasPassword() || m_state.passwordMatches(CountedText(request));
    if (accepted)
        m_accessOpen = true;
    QByteArray answer = NewAnswer(2, 3);
    answer[2] = accepted ? 1 : 0;
    return answer;
}

QByteArray DeviceModel::keyAtReaderAnswer() const
{
    QByteArray answer = NewAnswer(3, 11);
    answer[2] = m_keyAtReader ? 1 : 0;
    PutBytes(answer, 3, m_keyAtReader.value_or(kNoKey));
    return answer;
}

QByteArray DeviceModel::readKeyTableAnswer(const std::uint8_t *request) const
{
    const std::uint8_t part = request[2];
    const std::uint32_t index = Number(request + 3, 2);
    // Table data fills the whole frame, without echo or length. An unknown part or an index past
    // the table leaves all 64 bytes at FF.
    QByteArray answer(64, '\xFF');
    if (part == 0 && index < kKeyTableBlocks) {
        for (int i = 0; i < kSlotsPerBlock; ++i)
            PutBytes(answer, 8 * i, m_state.keyTable[8 * index + i].key);
    } else if (part == 1 && index < kKeyTableSlots / 2) {
        // Two 32-byte entries per frame: owner length, owner text, and the group in the last byte.
        // Index 3 gives slots 6 and 7.
        for (int e = 0; e < 2; ++e) {
            const DeviceSlot &slot = m_state.keyTable[2 * index + e];
            char *entry = answer.data() + kOwnerEntrySize * e;
            std::fill_n(entry, kOwnerEntrySize, '\0');
            const int length = std::min<int>(slot.owner.size(), kMaxOwnerLength);
            entry[0] = static_cast<char>(length);
            std::copy_n(slot.owner.begin(), length, entry + 1);
            entry[kOwnerEntrySize - 1] = static_cast<char>(slot.group);
        }
    }
    return answer;
}

QByteArray DeviceModel::writeKeyTableAnswer(const std::uint8_t *request)
{
    const std::uint8_t kind = request[2];
    const std::uint16_t index = static_cast<std::uint16_t>(Number(request + 3, 2));
    // Erased as it is looked up, so a planned refusal works once, and is used up even if the frame
    // would have failed for another reason.
    const bool refused = m_refusals.erase({kind, index}) > 0;
    // Kinds 0 and 1 carry the two halves of a block of 8 keys; kinds 2 and 3 carry one owner entry
    // each of a pair. The index therefore counts blocks or pairs.
    const bool inTable = kind <= 1 ? index < kKeyTableBlocks : index < kKeyTableSlots / 2;
    const bool stored = !refused && inTable && kind <= 3 && accessIsOpen();
    if (stored) {
        const std::uint8_t *payload = request + 5;
        if (kind <= 1) {
            // Kind 1 with index 5 fills slots 44 to 47 (8 * 5 + 4 * 1 + i).
            for (int i = 0; i < 4; ++i)
                m_state.keyTable[8 * index + 4 * kind + i].key = KeyAt(payload + 8 * i);
        } else {
            const int slotNumber = 2 * index + (kind - 2);
            DeviceSlot &slot = m_state.keyTable[slotNumber];
            // An owner length the entry cannot hold is stored as no owner.
            const int ownerLength = payload[0] <= kMaxOwnerLength ? payload[0] : 0;
            slot.owner = QByteArray(reinterpret_cast<const char *>(payload + 1), ownerLength);
            if (m_alteredOwnerSlots.erase(slotNumber) > 0) {
                // Picks a character that differs from the first one, so that the stored owner
                // surely changes: "#x" becomes "?x", and an empty owner becomes "#".
                const char other = slot.owner.startsWith('#') ? '?' : '#';
                slot.owner = other + slot.owner.mid(1);
            }
            slot.group = payload[31];
        }
        m_changed = true;
    }
    // Only the second frame of a pair is answered, and byte 2 tells of that frame alone, not of
    // the one before it.
    if (kind != 1 && kind != 3)
        return {};
    QByteArray answer = NewAnswer(18, 5);
    answer[2] = stored ? 1 : 0;
    PutNumber(answer, 3, index, 2);
    return answer;
}

} // namespace pelu::emulator
