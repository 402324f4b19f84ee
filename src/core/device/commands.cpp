#include "commands.h"

#include "devicetext.h"
#include "dialogs.h"
#include "framecodec.h"
#include "keyid.h"

#include <algorithm>
#include <optional>

namespace pelu {

namespace {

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

constexpr int kMastersAt = 2;
constexpr int kMasterCount = 3;

std::function<void()> g_passwordPrompt;

// Exchange and echo check.
bool Send(const CommandShape &shape, const Frame &request, Frame &answer)
{
    return Exchange(shape, request, answer) && EchoMatches(shape, answer);
}

// A command without fields of its own.
bool Query(const CommandShape &shape, Frame &answer)
{
    return Send(shape, NewRequest(shape), answer);
}

// A query whose answer is a counted text.
bool QueryText(const CommandShape &shape, QString &text)
{
    Frame answer{};
    if (!Query(shape, answer))
        return false;
    text = CountedText(answer);
    return true;
}

// A request whose only answer is the echo.
bool Command(const CommandShape &shape, const Frame &request)
{
    Frame answer{};
    return Send(shape, request, answer);
}

// The routines that open the pipes themselves close them again when they end, on every path.
struct PipesClosedAtEnd
{
    PipesClosedAtEnd() = default;
    PipesClosedAtEnd(const PipesClosedAtEnd &) = delete;
    PipesClosedAtEnd &operator=(const PipesClosedAtEnd &) = delete;
    ~PipesClosedAtEnd() { ClosePipes(); }
};

// The device's access state, asked on pipes that the caller's PipesClosedAtEnd closes.
std::optional<std::uint8_t> QueryAccessState()
{
    Frame answer{};
    if (DevicePresent() && OpenPipes(0) && Query(kAccessState, answer))
        return answer[2];
    return std::nullopt;
}

bool ReadKeyTable(std::uint8_t part, std::uint16_t index, Frame &answer)
{
    Frame request = NewRequest(kReadKeyTable);
    request[2] = part;
    PutNumber(request, 3, index, 2);
    return Exchange(kReadKeyTable, request, answer);
}

KeyBytes KeyBytesAt(const Frame &frame, int at)
{
    KeyBytes bytes;
    std::copy_n(frame.begin() + at, bytes.size(), bytes.begin());
    return bytes;
}

} // namespace

void setPasswordPromptHook(std::function<void()> hook)
{
    g_passwordPrompt = std::move(hook);
}

bool RequestAccess()
{
    const PipesClosedAtEnd pipes;
    const std::optional<std::uint8_t> state = QueryAccessState();
    if (!state)
        return false;
    if (*state == AccessWantsPassword) {
        if (g_passwordPrompt)
            g_passwordPrompt();
        return false;
    }
    if (*state == AccessWantsMasterKey) {
        dialogs().warning(
            QStringLiteral("Ucitavanje obustavljeno!\rPrislonite na citac MASTER kljuc zbog autorizacije pristupa!"));
        return false;
    }
    return true;
}

bool AccessGranted()
{
    const PipesClosedAtEnd pipes;
    const std::optional<std::uint8_t> state = QueryAccessState();
    return state && *state >= AccessOpen;
}

bool LoginWithPassword(const QString &password)
{
    const PipesClosedAtEnd pipes;
    Frame request = NewRequest(kLogin);
    PutCountedText(request, password);
    Frame answer{};
    if (!DevicePresent() || !OpenPipes(0) || !Send(kLogin, request, answer))
        return false;
    if (answer[2] == 0) {
        dialogs().warning(QStringLiteral("Netacna lozinka!"));
        return false;
    }
    dialogs().information(QStringLiteral("Autorizacija je uspesno izvrsena!\r\rPonovite postupak i "
                                         "nastavite sa administracijom uredjaja!"));
    return true;
}

bool ReadModel(QString &model)
{
    return QueryText(kModel, model);
}

bool CheckModel(const QString &expectedModel)
{
    QString model;
    if (!ReadModel(model))
        return false;
    if (model == expectedModel)
        return true;
    const QString indent(22, u' ');
    dialogs().error(QStringLiteral("Paznja! Program ocekuje komunikaciju sa uredjajem: \r\r") + indent + expectedModel +
                    QStringLiteral("\r\ra pronasao uredjaj:\r\r") + indent + model +
                    QStringLiteral("\r\r\r\rKomunikacija sa uredjajem je obustavljena!!!\r"));
    return false;
}

bool ReadVersion(QString &version)
{
    Frame answer{};
    if (!Query(kVersion, answer))
        return false;
    version = QString::number(answer[3]) + u'.' + QString::number(answer[2]);
    return true;
}

bool ReadMaxKeys(int &capacity)
{
    Frame answer{};
    if (!Query(kMaxKeys, answer))
        return false;
    capacity = static_cast<int>(NumberAt(answer, 2, 2));
    return true;
}

bool ReadIdentification(QString &identification)
{
    return QueryText(kReadIdentification, identification);
}

bool WriteIdentification(const QString &identification)
{
    Frame request = NewRequest(kWriteIdentification);
    PutCountedText(request, identification);
    return Command(kWriteIdentification, request);
}

bool ReadMasters(QString &masters)
{
    Frame answer{};
    if (!Query(kReadMasters, answer))
        return false;
    QString text;
    for (int master = kMasterCount - 1; master >= 0; --master)
        text += KeyIdFromBytes(KeyBytesAt(answer, kMastersAt + 8 * master)).remove(u'-');
    masters = text;
    return true;
}

bool WriteMasters(const QString &master1, const QString &master2, const QString &master3)
{
    Frame request = NewRequest(kWriteMasters);
    const QString *texts[kMasterCount] = {&master1, &master2, &master3};
    for (int master = 0; master < kMasterCount; ++master) {
        const std::optional<KeyBytes> bytes = KeyIdToBytes(*texts[master]);
        if (!bytes)
            return false; // the caller validates; a text that is no key identifier is never sent
        std::copy(bytes->begin(), bytes->end(), request.begin() + kMastersAt + 8 * master);
    }
    return Command(kWriteMasters, request);
}

bool WritePassword(const QString &password)
{
    Frame request = NewRequest(kWritePassword);
    PutCountedText(request, password);
    return Command(kWritePassword, request);
}

bool ReadSettings(int &mode, int &onTime, int &minOffTime)
{
    Frame answer{};
    if (!Query(kReadSettings, answer))
        return false;
    mode = answer[2];
    onTime = static_cast<int>(NumberAt(answer, 3, 3));
    minOffTime = static_cast<int>(NumberAt(answer, 6, 3));
    return true;
}

bool WriteSettings(int mode, int onTime, int minOffTime)
{
    Frame request = NewRequest(kWriteSettings);
    request[2] = static_cast<std::uint8_t>(mode);
    PutNumber(request, 3, static_cast<std::uint32_t>(onTime), 3);
    PutNumber(request, 6, static_cast<std::uint32_t>(minOffTime), 3);
    return Command(kWriteSettings, request);
}

bool ReadKeyBlock(std::uint16_t block, DeviceKeyBlock &records)
{
    Frame answer{};
    if (!ReadKeyTable(0, block, answer))
        return false;
    for (int i = 0; i < kSlotsPerBlock; ++i)
        records[i].KeyID = KeyIdFromBytes(KeyBytesAt(answer, 8 * i));
    return true;
}

bool ReadOwnerBlock(std::uint16_t pair, DeviceKeyBlock &records)
{
    Frame answer{};
    if (!ReadKeyTable(1, pair, answer))
        return false;
    constexpr int kEntrySize = 32;
    for (int e = 0; e < 2; ++e) {
        const std::uint8_t *entry = answer.data() + kEntrySize * e;
        const int length = entry[0];
        DeviceKeyRecord &record = records[2 * (pair % 4) + e];
        record.Owner = (length >= 1 && length <= kMaxOwnerLength) ? DecodeDeviceText(entry + 1, length) : QString();
        record.Group = entry[kEntrySize - 1] <= kMaxGroup ? entry[kEntrySize - 1] : 0;
    }
    return true;
}

} // namespace pelu
