/*
 * Turns device operations into request frames and decodes the answers into texts, numbers and
 * key-table slots. A request starts from NewRequest, gets its fields from byte 2 on and goes
 * through Send, which accepts an answer only when its echo matches; key-table reads use Exchange
 * alone. The access and login routines open the pipes and leave closing them to a guard, while the
 * others need pipes already open. No state is kept here between calls: pipes and message callback
 * live in the DeviceLink.
 */
#include "commands.h"

#include "devicetext.h"
#include "framecodec.h"
#include "keyid.h"

#include <algorithm>
#include <optional>

namespace pelu {

namespace {

// The second number fits the bytes of the request and the third those of the answer:
// kWriteSettings sends 2 leading bytes, 1 mode byte and two 3-byte times, 9 in all, and gets 2
// back. A field added to a command below must be counted here too.
constexpr CommandShape kAccessState{1, 2, 3, 100, 100};
constexpr CommandShape kLogin{2, 34, 3, 100, 100};
constexpr CommandShape kModel{4, 2, 34, 100, 100};
constexpr CommandShape kVersion{5, 2, 4, 100, 100};
constexpr CommandShape kMaxKeys{6, 2, 4, 100, 100};
constexpr CommandShape kReadIdentification{8, 2, 34, 100, 100};
constexpr CommandShape kWriteIdentification{9, 34, 2, 100, 200};
constexpr CommandShape kReadMasters{10, 2, 26, 100, 100};
constexpr CommandShape kWriteMasters{11, 26, 2, 100, 300};
constexpr CommandShape kWritePassword{12, 34, 2, 100, 200};
constexpr CommandShape kReadSettings{15, 2, 9, 100, 100};
constexpr CommandShape kWriteSettings{16, 9, 2, 100, 100};
constexpr CommandShape kReadKeyTable{17, 5, 64, 100, 100};

// Master n, counted from 0, starts at byte 2 + 8n, so at 2, 10 and 18; the last ends at byte 25,
// which fills the 26 bytes given in the shapes above.
constexpr int kMastersAt = 2;
constexpr int kMasterCount = 3;

// Exchange and echo check.
[[nodiscard]] bool Send(DeviceLink &link, const CommandShape &shape, const Frame &request, Frame &answer)
{
    return Exchange(link, shape, request, answer) && EchoMatches(link, shape, answer);
}

// A command without fields of its own.
[[nodiscard]] bool Query(DeviceLink &link, const CommandShape &shape, Frame &answer)
{
    return Send(link, shape, NewRequest(shape), answer);
}

// A query whose answer is a counted text.
[[nodiscard]] bool QueryText(DeviceLink &link, const CommandShape &shape, QString &text)
{
    Frame answer{};
    if (!Query(link, shape, answer))
        return false;
    text = CountedText(answer);
    return true;
}

// A request whose only answer is the echo.
[[nodiscard]] bool Command(DeviceLink &link, const CommandShape &shape, const Frame &request)
{
    Frame answer{};
    return Send(link, shape, request, answer);
}

// The device's access state, asked on pipes that the caller's PipesClosedAtEnd closes.
std::optional<std::uint8_t> QueryAccessState(DeviceLink &link)
{
    Frame answer{};
    // Without a device the pipes are not tried, so the user is not told of a pipe error as well. A
    // failure of any step gives nullopt, which callers must keep apart from state 0.
    if (link.DevicePresent() && link.OpenPipes(0) && Query(link, kAccessState, answer))
        return answer[2];
    return std::nullopt;
}

// Part 0 asks for a block of keys, part 1 for a pair of owner entries. There is no echo check
// because a key answer is data from byte 0 on: 8 keys of 8 bytes take all 64.
bool ReadKeyTable(DeviceLink &link, std::uint8_t part, std::uint16_t index, Frame &answer)
{
    Frame request = NewRequest(kReadKeyTable);
    request[2] = part;
    PutNumber(request, 3, index, 2);
    return Exchange(link, kReadKeyTable, request, answer);
}

KeyBytes KeyBytesAt(const Frame &frame, int at)
{
    KeyBytes bytes;
    std::copy_n(frame.begin() + at, bytes.size(), bytes.begin());
    return bytes;
}

} // namespace

// Gives true from state 2 up. States 0 and 1 tell the user what is needed and give false, so the
// caller stops instead of waiting for the authorisation. The prompt is called while the pipes are
// still open; the guard closes them on return.
bool RequestAccess(DeviceLink &link)
{
    const PipesClosedAtEnd pipes(link);
    const std::optional<std::uint8_t> state = QueryAccessState(link);
    if (!state)
        return false;
    if (*state == AccessWantsPassword) {
        link.showPasswordPrompt();
        return false;
    }
    if (*state == AccessWantsMasterKey) {
        link.tell(
            DeviceMessage::Kind::Warning,
            QStringLiteral("Ucitavanje obustavljeno!\rPrislonite na citac MASTER kljuc zbog autorizacije pristupa!"));
        return false;
    }
    return true;
}

// Asks the same question as RequestAccess but shows neither the prompt nor the master-key warning.
// State 1 gives false, state 2 true, a failed query false.
bool AccessGranted(DeviceLink &link)
{
    const PipesClosedAtEnd pipes(link);
    const std::optional<std::uint8_t> state = QueryAccessState(link);
    return state && *state >= AccessOpen;
}

// Byte 2 of the answer is 0 when the device refuses the password. Success does not resume the
// operation that led to the prompt; the message asks the user to repeat it.
bool LoginWithPassword(DeviceLink &link, const QString &password)
{
    const PipesClosedAtEnd pipes(link);
    Frame request = NewRequest(kLogin);
    PutCountedText(request, password);
    Frame answer{};
    if (!link.DevicePresent() || !link.OpenPipes(0) || !Send(link, kLogin, request, answer))
        return false;
    if (answer[2] == 0) {
        link.tell(DeviceMessage::Kind::Warning, QStringLiteral("Netacna lozinka!"));
        return false;
    }
    link.tell(DeviceMessage::Kind::Information,
              QStringLiteral("Autorizacija je uspesno izvrsena!\r\rPonovite postupak i "
                             "nastavite sa administracijom uredjaja!"));
    return true;
}

bool ReadModel(DeviceLink &link, QString &model)
{
    return QueryText(link, kModel, model);
}

// The comparison is exact, letter case included. Only a differing model gets the message below; a
// failed read returns false before it.
bool CheckModel(DeviceLink &link, const QString &expectedModel)
{
    QString model;
    if (!ReadModel(link, model))
        return false;
    if (model == expectedModel)
        return true;
    const QString indent(22, u' ');
    link.tell(DeviceMessage::Kind::Error, QStringLiteral("Paznja! Program ocekuje komunikaciju sa uredjajem: \r\r") +
                                              indent + expectedModel + QStringLiteral("\r\ra pronasao uredjaj:\r\r") +
                                              indent + model +
                                              QStringLiteral("\r\r\r\rKomunikacija sa uredjajem je obustavljena!!!\r"));
    return false;
}

bool ReadVersion(DeviceLink &link, QString &version)
{
    Frame answer{};
    if (!Query(link, kVersion, answer))
        return false;
    // Byte 3 stands before the point and byte 2 after it: with 5 in byte 2 and 1 in byte 3 the
    // version is "1.5".
    version = QString::number(answer[3]) + u'.' + QString::number(answer[2]);
    return true;
}

bool ReadMaxKeys(DeviceLink &link, int &capacity)
{
    Frame answer{};
    if (!Query(link, kMaxKeys, answer))
        return false;
    capacity = static_cast<int>(NumberAt(answer, 2, 2));
    return true;
}

bool ReadIdentification(DeviceLink &link, QString &identification)
{
    return QueryText(link, kReadIdentification, identification);
}

bool WriteIdentification(DeviceLink &link, const QString &identification)
{
    Frame request = NewRequest(kWriteIdentification);
    PutCountedText(request, identification);
    return Command(link, kWriteIdentification, request);
}

bool ReadMasters(DeviceLink &link, QString &masters)
{
    Frame answer{};
    if (!Query(link, kReadMasters, answer))
        return false;
    QString text;
    // Starts at bytes 18, 10, then 2, which puts master 3 first. Removing the two dashes leaves 16
    // digits of each 18-character identifier.
    for (int master = kMasterCount - 1; master >= 0; --master)
        text += KeyIdFromBytes(KeyBytesAt(answer, kMastersAt + 8 * master)).remove(u'-');
    masters = text;
    return true;
}

bool WriteMasters(DeviceLink &link, const QString &master1, const QString &master2, const QString &master3)
{
    Frame request = NewRequest(kWriteMasters);
    const QString *texts[kMasterCount] = {&master1, &master2, &master3};
    // Master 1 goes first in the frame, the reverse of the text that ReadMasters gives. All three
    // are converted before the single send, so no partial set reaches the device.
    for (int master = 0; master < kMasterCount; ++master) {
        const std::optional<KeyBytes> bytes = KeyIdToBytes(*texts[master]);
        if (!bytes)
            return false; // the caller validates; a text that is no key identifier is never sent
        std::copy(bytes->begin(), bytes->end(), request.begin() + kMastersAt + 8 * master);
    }
    return Command(link, kWriteMasters, request);
}

bool WritePassword(DeviceLink &link, const QString &password)
{
    Frame request = NewRequest(kWritePassword);
    PutCountedText(request, password);
    return Command(link, kWritePassword, request);
}

bool ReadSettings(DeviceLink &link, int &mode, int &onTime, int &minOffTime)
{
    Frame answer{};
    if (!Query(link, kReadSettings, answer))
        return false;
    // Mode is byte 2, onTime bytes 3 to 5 and minOffTime bytes 6 to 8, the same places that
    // WriteSettings fills; the two must change together.
    mode = answer[2];
    onTime = static_cast<int>(NumberAt(answer, 3, 3));
    minOffTime = static_cast<int>(NumberAt(answer, 6, 3));
    return true;
}

bool WriteSettings(DeviceLink &link, int mode, int onTime, int minOffTime)
{
    Frame request = NewRequest(kWriteSettings);
    // Only the low byte of mode is sent, so 256 would go out as 0, and three bytes hold times up
    // to 16777215. The caller keeps the values in range.
    request[2] = static_cast<std::uint8_t>(mode);
    PutNumber(request, 3, static_cast<std::uint32_t>(onTime), 3);
    PutNumber(request, 6, static_cast<std::uint32_t>(minOffTime), 3);
    return Command(link, kWriteSettings, request);
}

// Sets the key of each slot and leaves its owner entry alone, so ReadOwnerEntries can fill the
// same block before or after.
bool ReadKeyBlockBytes(DeviceLink &link, std::uint16_t block, KeySlotBytesBlock &tableSlots)
{
    Frame answer{};
    if (!ReadKeyTable(link, 0, block, answer))
        return false;
    for (int i = 0; i < kSlotsPerBlock; ++i)
        tableSlots[i].key = KeyBytesAt(answer, 8 * i);
    return true;
}

bool ReadOwnerEntries(DeviceLink &link, std::uint16_t pair, KeySlotBytesBlock &tableSlots)
{
    Frame answer{};
    if (!ReadKeyTable(link, 1, pair, answer))
        return false;
    for (int e = 0; e < 2; ++e) {
        // Four pairs make a block: pair 6 belongs to block 1 and fills its slots 4 and 5, which
        // are slots 12 and 13 of the whole table. The caller must pass the array of that block.
        OwnerEntry &entry = tableSlots[2 * (pair % 4) + e].entry;
        std::copy_n(answer.begin() + kOwnerEntrySize * e, kOwnerEntrySize, entry.begin());
    }
    return true;
}

// Group and Owner stay as they were. A complete block also needs ReadOwnerBlock for its four
// pairs, for block 1 the pairs 4 to 7.
bool ReadKeyBlock(DeviceLink &link, std::uint16_t block, DeviceKeyBlock &records)
{
    KeySlotBytesBlock tableSlots;
    if (!ReadKeyBlockBytes(link, block, tableSlots))
        return false;
    for (int i = 0; i < kSlotsPerBlock; ++i)
        records[i].KeyID = KeyIdFromBytes(tableSlots[i].key);
    return true;
}

bool ReadOwnerBlock(DeviceLink &link, std::uint16_t pair, DeviceKeyBlock &records)
{
    KeySlotBytesBlock tableSlots;
    if (!ReadOwnerEntries(link, pair, tableSlots))
        return false;
    // Decodes just the two slots this read has filled; the other six records stay unchanged.
    for (int e = 0; e < 2; ++e) {
        const int slot = 2 * (pair % 4) + e;
        records[slot].Owner = OwnerOfEntry(tableSlots[slot].entry);
        records[slot].Group = GroupOfEntry(tableSlots[slot].entry);
    }
    return true;
}

} // namespace pelu
