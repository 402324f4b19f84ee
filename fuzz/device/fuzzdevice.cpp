// Feeds arbitrary answers (any length, any bytes) to every routine that decodes one, through the
// emulated driver, and checks that results are written only on success and stay within their forms.
#include "commands.h"
#include "emulateddriver.h"
#include "keyatreader.h"
#include "keytableframes.h"

#include <cstdlib>

using namespace pelu;

namespace {

// Aborts in every build, unlike assert(), which NDEBUG removes; the fuzzer reports the abort as a
// crash and keeps the input.
void require(bool condition)
{
    if (!condition)
        std::abort();
}

// The length is tested first, so positions 2 and 15 exist. Only the form is checked (2, 12 and 2
// characters between dashes), not the digits.
bool isKeyText(const QString &text)
{
    return text.size() == 18 && text[2] == u'-' && text[15] == u'-';
}

// A routine may fail on any answer; what the run checks is that it neither crashes nor misreads.
void eitherOutcome(bool) {}

// On failure the text must still be the value runRoutine() put there, which shows that nothing was
// written before the answer was refused.
void checkText(bool ok, const QString &text, int maxLength)
{
    require(ok ? text.size() <= maxLength : text == QStringLiteral("sentinel"));
}

// Runs one routine against the answer already set in the driver. The outputs start with marker
// values, so a write by a failed routine shows.
void runRoutine(DeviceLink &link, int routine)
{
    QString text = QStringLiteral("sentinel");
    int a = -1, b = -1, c = -1;
    DeviceKeyBlock block;
    for (DeviceKeyRecord &record : block)
        record = {QStringLiteral("k"), 200, QStringLiteral("o")};
    switch (routine) {
    case 0:
        eitherOutcome(RequestAccess(link));
        break;
    case 1:
        eitherOutcome(AccessGranted(link));
        break;
    case 2:
        eitherOutcome(LoginWithPassword(link, QStringLiteral("tajna")));
        break;
    case 3:
        checkText(ReadModel(link, text), text, 31);
        break;
    case 4:
        eitherOutcome(CheckModel(link, QStringLiteral("PELU-20USB")));
        break;
    case 5: {
        const bool ok = ReadVersion(link, text);
        // The marker has 8 characters, so a success that wrote nothing fails the upper limit of 7.
        require(ok ? text.size() >= 3 && text.size() <= 7 : text == QStringLiteral("sentinel"));
        break;
    }
    case 6:
        require(ReadMaxKeys(link, a) ? a >= 0 && a <= 0xFFFF : a == -1);
        break;
    case 7:
        checkText(ReadIdentification(link, text), text, 31);
        break;
    case 8: {
        const bool ok = ReadMasters(link, text);
        require(ok ? text.size() == 48 : text == QStringLiteral("sentinel"));
        break;
    }
    case 9:
        // A failure must leave all three at -1; one value written before the refusal is enough to
        // abort.
        require(ReadSettings(link, a, b, c) ? a <= 255 && b <= 0xFFFFFF && c <= 0xFFFFFF
                                            : a == -1 && b == -1 && c == -1);
        break;
    case 10: {
        const bool ok = ReadKeyBlock(link, 7, block);
        for (const DeviceKeyRecord &record : block)
            require(ok ? isKeyText(record.KeyID) : record.KeyID == QStringLiteral("k"));
        break;
    }
    case 11: {
        const bool ok = ReadOwnerBlock(link, 6, block); // records 4 and 5 of its block
        for (int i = 0; i < kSlotsPerBlock; ++i) {
            // Even on success only these two records may change; the others must keep their
            // markers.
            const bool written = ok && (i == 4 || i == 5);
            require(written ? block[i].Owner.size() <= kMaxOwnerLength && block[i].Group <= kMaxGroup
                            : block[i].Owner == QStringLiteral("o") && block[i].Group == 200);
        }
        break;
    }
    case 12: {
        KeyAtReader result{true, {}};
        result.key.fill(0x5A);
        // Both the flag and the key must survive a failure; bytes 0 and 7 are looked at as samples
        // of the key.
        if (!ReadKeyAtReader(link, result))
            require(result.present && result.key[0] == 0x5A && result.key[7] == 0x5A);
        break;
    }
    case 13:
        eitherOutcome(SendKeyTableFrame(link, KeyTableKeysFrame(SecondKeys, 3, {})));
        break;
    case 14:
        eitherOutcome(SendKeyTableFrame(link, KeyTableOwnerFrame(SecondOwner, 9, QStringLiteral("x"), 1)));
        break;
    // Reached by routine 15. The four writes run one after another, whatever the outcome of those
    // before.
    default:
        eitherOutcome(WriteMasters(link, kEmptySlotKey.toString(), kEmptySlotKey.toString(), kEmptySlotKey.toString()));
        eitherOutcome(WriteSettings(link, 1, 2, 3));
        eitherOutcome(WriteIdentification(link, QStringLiteral("id")));
        eitherOutcome(WritePassword(link, QString()));
        break;
    }
}

} // namespace

// The first byte picks the routine and the rest is the device's answer: 0x2B is 43, and 43 % 16 =
// 11 runs ReadOwnerBlock(). Driver and link live on from input to input, so each run has to tidy
// up after itself.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static emulator::EmulatedDriver driver;
    // A link without a place for its messages tells nobody.
    static DeviceLink link(driver);
    // Without a first byte there is no routine to pick, and size - 1 would wrap round to a huge
    // length.
    if (size == 0)
        return 0;
    // Cases 0 to 14 and the default; a new case in runRoutine() needs this raised as well, or it
    // is never picked.
    constexpr int kRoutines = 16;
    // Answers up to 80 bytes: longer than any buffer the device may fill.
    const QByteArray answer(reinterpret_cast<const char *>(data + 1),
                            static_cast<qsizetype>(std::min<std::size_t>(size - 1, 80)));
    driver.faultAnswer(emulator::AnswerFault::replacedBy(answer));
    const int routine = data[0] % kRoutines;
    const bool ownPipes = routine <= 2;
    // Routines 0 to 2 are called without pipes opened here. The others are skipped when opening
    // fails, which is a normal end of the run.
    if (ownPipes || link.OpenPipes(0))
        runRoutine(link, routine);
    // Done on every path, so the next input starts with closed pipes and no recorded traffic.
    link.ClosePipes();
    driver.clearTraffic();
    return 0;
}
