/*
 * Runs the device commands against an emulated device and checks both ends: the frames, lengths
 * and time-outs its driver recorded, and the results and dialogs the caller gets. A test sets the
 * device state or replaces the coming answer, calls a routine, then compares. The first fixture
 * opens the pipes before each test, because its routines work on the caller's pipes. The second
 * leaves them closed and checks after the calls that none stayed open. Expected messages are used
 * up by each check, so a later check sees only what came after it.
 */
#include "commands.h"
#include "emulateddevice.h"
#include "keyid.h"
#include "scripteddialogs.h"

#include <functional>
#include <gtest/gtest.h>

using namespace pelu;
using emulator::AnswerFault;
using Kind = Dialogs::Kind;

namespace {

// In wire order, lowest byte first. The text form runs the other way, so this key reads
// F6-000000598E16-01.
const KeyBytes kExampleKey{0x01, 0x16, 0x8E, 0x59, 0x00, 0x00, 0x00, 0xF6};

// Takes int, so that values above 127 can stand in a braced list without a narrowing error where
// char is signed.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray result;
    for (int v : values)
        result.append(static_cast<char>(v));
    return result;
}

// An answer of the given length that starts with the given bytes and is zero behind them.
QByteArray answer(int length, std::initializer_list<int> start)
{
    // The start must not be longer than the wanted length, since the difference is the number of
    // zeros added.
    QByteArray result = bytes(start);
    result.append(length - result.size(), '\0');
    return result;
}

class CommandsTest : public ::testing::Test
{
protected:
    test::ScriptedDialogs dialogs;
    test::EmulatedDevice emulated;
    // Refers into the emulated device, so it has to be declared after it.
    DeviceLink &link = emulated.link();

    // A fatal failure here keeps the test body from running on closed pipes.
    void SetUp() override { ASSERT_TRUE(link.OpenPipes(0)); }

    // Replaces the whole answer, echo byte included, for one exchange. Set it again before each
    // call that needs it.
    void replaceNextAnswer(const QByteArray &bytes) { emulated.driver().faultAnswer(AnswerFault::replacedBy(bytes)); }
};

} // namespace

// Each routine on the caller's pipes sends its frame with its lengths and time-outs.
TEST_F(CommandsTest, FramesLengthsAndTimeouts)
{
    QString text;
    int a = 0, b = 0, c = 0;
    DeviceKeyBlock block;
    struct Case
    {
        const char *name;
        std::function<bool()> run;
        // Only this prefix is compared. What follows it in the frame is covered by the length
        // alone.
        QByteArray start; // the first bytes of the request
        int requestLength;
        std::uint32_t answerLength;
        std::uint32_t receiveTimeoutMs;
    };
    // Each request starts with its command code and its own total length. A text frame is 34
    // bytes: code, length, count and 31 characters. A masters frame is 2 + 3 * 8 = 26. Numbers go
    // low byte first and lose their high bits: WriteSettings sends 0x102 as 02 and 0x1ABCDEF as EF
    // CD AB. Both block reads use code 17; the third byte is 0 for keys and 1 for owners, then
    // comes the block number, so 0x1FF goes out as FF 01.
    const Case cases[] = {
        {"ReadModel", [&] { return ReadModel(link, text); }, bytes({4, 2}), 2, 34, 100},
        {"ReadVersion", [&] { return ReadVersion(link, text); }, bytes({5, 2}), 2, 4, 100},
        {"ReadMaxKeys", [&] { return ReadMaxKeys(link, a); }, bytes({6, 2}), 2, 4, 100},
        {"ReadIdentification", [&] { return ReadIdentification(link, text); }, bytes({8, 2}), 2, 34, 100},
        {"WriteIdentification", [&] { return WriteIdentification(link, "Ulaz B"); },
         bytes({9, 34, 6, 'U', 'l', 'a', 'z', ' ', 'B'}), 34, 2, 200},
        {"ReadMasters", [&] { return ReadMasters(link, text); }, bytes({10, 2}), 2, 26, 100},
        {"WriteMasters",
         [&] { return WriteMasters(link, "F6-000000598E16-01", "FF-FFFFFFFFFFFF-FF", "00-000000000000-00"); },
         bytes({11,   26,   0x01, 0x16, 0x8E, 0x59, 0, 0, 0, 0xF6, 0xFF, 0xFF, 0xFF,
                0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0,    0, 0, 0, 0,    0,    0,    0}),
         26, 2, 300},
        {"WritePassword", [&] { return WritePassword(link, "tajna"); }, bytes({12, 34, 5, 't', 'a', 'j', 'n', 'a'}), 34,
         2, 200},
        {"WritePassword empty", [&] { return WritePassword(link, ""); }, bytes({12, 34, 0}), 34, 2, 200},
        {"ReadSettings", [&] { return ReadSettings(link, a, b, c); }, bytes({15, 2}), 2, 9, 100},
        {"WriteSettings", [&] { return WriteSettings(link, 0x102, 0x1ABCDEF, 25); },
         bytes({16, 9, 0x02, 0xEF, 0xCD, 0xAB, 25, 0, 0}), 9, 2, 100},
        {"ReadKeyBlock", [&] { return ReadKeyBlock(link, 63, block); }, bytes({17, 5, 0, 63, 0}), 5, 64, 100},
        {"ReadOwnerBlock", [&] { return ReadOwnerBlock(link, 0x1FF, block); }, bytes({17, 5, 1, 0xFF, 0x01}), 5, 64,
         100},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the exchanges of earlier cases would add up and the count of one below
        // would fail.
        emulated.driver().clearTraffic();
        EXPECT_TRUE(c.run());
        // Stops the test here, because first() must not be called on an empty list.
        ASSERT_EQ(emulated.driver().traffic().size(), 1);
        const auto &exchange = emulated.driver().traffic().first();
        EXPECT_EQ(exchange.frame.size(), c.requestLength);
        EXPECT_EQ(exchange.frame.left(c.start.size()), c.start);
        EXPECT_EQ(exchange.sendTimeoutMs, 100u);
        EXPECT_EQ(exchange.expected, c.answerLength);
        EXPECT_EQ(exchange.receiveTimeoutMs, c.receiveTimeoutMs);
    }
    dialogs.expectNoMessages();
    EXPECT_EQ(emulated.driver().openPipeCount(), 2); // the caller's pipes stay as they were
}

// Covers the routines that compare the first answer byte with their command code. The two block
// reads are absent, as their answers carry no echo.
TEST_F(CommandsTest, WrongEchoFailsAndLeavesResultsUntouched)
{
    QString text = "unchanged";
    int a = -1, b = -1, c = -1;
    struct Case
    {
        const char *name;
        std::function<bool()> run;
        int echo;
    };
    // Every echo differs from the code of its routine, often by one: the answer to command 8 comes
    // back as 9. The message must quote the byte received, not the one expected.
    const Case cases[] = {
        {"ReadModel", [&] { return ReadModel(link, text); }, 255},
        {"ReadVersion", [&] { return ReadVersion(link, text); }, 255},
        {"ReadMaxKeys", [&] { return ReadMaxKeys(link, a); }, 0},
        {"ReadIdentification", [&] { return ReadIdentification(link, text); }, 9},
        {"WriteIdentification", [&] { return WriteIdentification(link, "x"); }, 8},
        {"ReadMasters", [&] { return ReadMasters(link, text); }, 11},
        {"WriteMasters",
         [&] { return WriteMasters(link, "FF-FFFFFFFFFFFF-FF", "FF-FFFFFFFFFFFF-FF", "FF-FFFFFFFFFFFF-FF"); }, 10},
        {"WritePassword", [&] { return WritePassword(link, "x"); }, 255},
        {"ReadSettings", [&] { return ReadSettings(link, a, b, c); }, 16},
        {"WriteSettings", [&] { return WriteSettings(link, 1, 2, 3); }, 15},
        {"CheckModel", [&] { return CheckModel(link, "PELU-20USB"); }, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        emulated.driver().faultAnswer(AnswerFault::wrongEcho(static_cast<std::uint8_t>(c.echo)));
        EXPECT_FALSE(c.run());
        dialogs.expectMessages({{Kind::Error, QStringLiteral("Error: Wrong ID %1").arg(c.echo)}});
    }
    // The cases share these results and nothing resets them, so one check after the loop shows
    // that no failed read wrote to them.
    EXPECT_EQ(text, "unchanged");
    EXPECT_EQ(a, -1);
    EXPECT_EQ(b, -1);
    EXPECT_EQ(c, -1);
}

// A failed exchange has to end the routine at once. Going on to the echo check could add a second
// message.
TEST_F(CommandsTest, ShortAnswerFailsWithTheTransportMessageOnly)
{
    QString version = "unchanged";
    emulated.driver().faultAnswer(AnswerFault::shorter(1));
    EXPECT_FALSE(ReadVersion(link, version));
    dialogs.expectMessages({{Kind::Plain, "SndRcv: Incorrect Receive Length Error!"}});
    EXPECT_EQ(version, "unchanged");
}

TEST_F(CommandsTest, VersionText)
{
    struct Case
    {
        int minor, major;
        const char *text;
    };
    // The minor number comes first in a case but last in the text. It is not padded, so 12 and 1
    // give 1.12, and 255 must not turn into -1.
    for (const Case &c : {Case{5, 1, "1.5"}, Case{12, 1, "1.12"}, Case{0, 10, "10.0"}, Case{255, 0, "0.255"}}) {
        emulated.state().versionMinor = static_cast<std::uint8_t>(c.minor);
        emulated.state().versionMajor = static_cast<std::uint8_t>(c.major);
        QString version;
        EXPECT_TRUE(ReadVersion(link, version));
        EXPECT_EQ(version, c.text);
    }
}

TEST_F(CommandsTest, CapacityIsLittleEndian)
{
    // The two bytes differ, so reading them in the wrong order would give 0x3412.
    emulated.state().capacity = 0x1234;
    int capacity = 0;
    EXPECT_TRUE(ReadMaxKeys(link, capacity));
    EXPECT_EQ(capacity, 0x1234);
}

TEST_F(CommandsTest, CountedTexts)
{
    QString text = "unchanged";
    // An empty text is a result too: it must overwrite the old content, not leave it.
    EXPECT_TRUE(ReadIdentification(link, text));
    EXPECT_EQ(text, ""); // the device has none

    struct Case
    {
        QString written;
        QString read;
    };
    const Case cases[] = {
        {"Glavni ulaz", "Glavni ulaz"},
        {QString::fromUtf8("Čačak, Šabac - žđ"), QString::fromUtf8("Čačak, Šabac - žđ")},
        {QString(31, u'x'), QString(31, u'x')},
        {QString(40, u'y'), QString(31, u'y')}, // the frame holds 31 characters
    };
    // Each text is read back through the device, so writing and reading must agree on the count
    // and on the letters outside ASCII.
    for (const Case &c : cases) {
        EXPECT_TRUE(WriteIdentification(link, c.written));
        EXPECT_TRUE(ReadIdentification(link, text));
        EXPECT_EQ(text, c.read);
    }
    // The code page on the wire: one byte per letter.
    EXPECT_EQ(emulated.state().identification.size(), 31);

    EXPECT_TRUE(ReadModel(link, text));
    EXPECT_EQ(text, "PELU-20USB");
}

TEST_F(CommandsTest, LengthByteBeyondTheFrameReadsOnly31Characters)
{
    // 4 and 8 are the codes of the two text reads. The answer must start with the matching one or
    // the echo check would reject it.
    for (const int code : {4, 8}) {
        QByteArray bad = answer(34, {code, 34, 200});
        // Fills bytes 3 to 33, all the room for text, and keeps the length at 34. The count of 200
        // would reach far behind the end, so the reader has to stop at 31.
        bad.replace(3, 31, QByteArray(31, 'z'));
        replaceNextAnswer(bad);
        QString text;
        EXPECT_TRUE(code == 4 ? ReadModel(link, text) : ReadIdentification(link, text));
        EXPECT_EQ(text, QString(31, u'z'));
    }
}

TEST_F(CommandsTest, ModelCheck)
{
    EXPECT_TRUE(CheckModel(link, "PELU-20USB"));
    dialogs.expectNoMessages();

    // The comparison is case-sensitive. The message names the expected model first and the one
    // found second.
    EXPECT_FALSE(CheckModel(link, "pelu-20usb"));
    const QString spaces(22, u' ');
    dialogs.expectMessages(
        {{Kind::Error, "Paznja! Program ocekuje komunikaciju sa uredjajem: \r\r" + spaces +
                           "pelu-20usb\r\ra pronasao "
                           "uredjaj:\r\r" +
                           spaces + "PELU-20USB\r\r\r\rKomunikacija sa uredjajem je obustavljena!!!\r"}});

    // When the read itself fails there is no model to compare, so only the transport messages may
    // appear.
    emulated.driver().faultAnswer(AnswerFault::stalled());
    EXPECT_FALSE(CheckModel(link, "PELU-20USB"));
    dialogs.expectMessages({{Kind::Plain, "SndRcv: ReceiveDelay Error!"}, {Kind::Plain, "Error Code :121"}});
}

TEST_F(CommandsTest, MastersTextRunsFromMaster3ToMaster1)
{
    // A reference to the live state, so the checks after WriteMasters see what the device stored.
    auto &masters = emulated.state().masters;
    masters[0] = kExampleKey;
    masters[1] = {0x10, 0x21, 0x32, 0x43, 0x54, 0x65, 0x76, 0x87};
    masters[2] = emulator::kNoKey;
    emulated.device().putKeyAtReader(kExampleKey); // master 1 at the reader opens access
    QString text;
    EXPECT_TRUE(ReadMasters(link, text));
    // Sixteen digits per key without hyphens, highest byte first. Index 2 leads and index 0 ends
    // the text.
    EXPECT_EQ(text, "FFFFFFFFFFFFFFFF"
                    "8776655443322110"
                    "F6000000598E1601");

    // The arguments run from master 1 to master 3, opposite to the text that ReadMasters returns,
    // and need the hyphens. The last one is stored reversed: 87-765544332211-10 becomes 10 11 22
    // 33 44 55 76 87.
    EXPECT_TRUE(WriteMasters(link, "FF-FFFFFFFFFFFF-FF", "F6-000000598E16-01", "87-765544332211-10"));
    EXPECT_EQ(masters[0], emulator::kNoKey);
    EXPECT_EQ(masters[1], kExampleKey);
    EXPECT_EQ(masters[2], (KeyBytes{0x10, 0x11, 0x22, 0x33, 0x44, 0x55, 0x76, 0x87}));
}

// The first key is valid and the second is not, so the texts must be checked before anything is
// sent. Otherwise the device could get a partly wrong set.
TEST_F(CommandsTest, WriteMastersSendsNothingForATextThatIsNoKey)
{
    EXPECT_FALSE(WriteMasters(link, "F6-000000598E16-01", "not a key", "FF-FFFFFFFFFFFF-FF"));
    EXPECT_TRUE(emulated.takeFrames().isEmpty());
}

TEST_F(CommandsTest, SettingsGoAsLowBitsAndComeBack)
{
    // One byte is kept of the mode and three of each other value: 0x101 becomes 1 and 0x1FFFFFE
    // becomes 0xFFFFFE. The latter must come back positive, without sign extension.
    EXPECT_TRUE(WriteSettings(link, 0x101, 0x1FFFFFE, 0x000203));
    int mode = 0, onTime = 0, pause = 0;
    EXPECT_TRUE(ReadSettings(link, mode, onTime, pause));
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(onTime, 0xFFFFFE);
    EXPECT_EQ(pause, 0x000203);
}

TEST_F(CommandsTest, KeyBlockFillsOnlyTheKeys)
{
    // A block holds eight keys of 8 bytes, so block 1 covers table entries 8 to 15.
    auto &table = emulated.state().keyTable;
    table[8].key = kExampleKey;
    table[15].key = {0, 1, 2, 3, 4, 5, 6, 7};
    DeviceKeyBlock block;
    // Filled beforehand to show that reading keys replaces KeyID and leaves the group and owner
    // alone.
    for (DeviceKeyRecord &record : block)
        record = {"old", 42, "Owner"};
    EXPECT_TRUE(ReadKeyBlock(link, 1, block));
    EXPECT_EQ(block[0], (DeviceKeyRecord{"F6-000000598E16-01", 42, "Owner"}));
    // Entries without a key read as all FF.
    for (int i = 1; i < 7; ++i)
        EXPECT_EQ(block[i].KeyID, "FF-FFFFFFFFFFFF-FF");
    EXPECT_EQ(block[7].KeyID, "07-060504030201-00");
}

// An owner answer holds two entries of 32 bytes: length, 30 characters, group. Block 5 therefore
// covers table entries 10 and 11, which are positions 2 and 3 among the eight records of their key
// block. The other six must stay as they were.
TEST_F(CommandsTest, OwnerBlockFillsTwoRecordsOfItsBlock)
{
    auto &table = emulated.state().keyTable;
    // The literal is split because the a that follows is a hexadecimal digit and would become part
    // of the escape.
    table[10].owner = QByteArray("\x8A"
                                 "ari\xE6"); // windows-1250 for "Šarić"
    table[10].group = 99;
    table[11].owner = QByteArray(30, 'w');
    table[11].group = 7;
    DeviceKeyBlock block;
    for (DeviceKeyRecord &record : block)
        record = {"key", 1, "old"};
    EXPECT_TRUE(ReadOwnerBlock(link, 5, block));
    for (int i : {0, 1, 4, 5, 6, 7})
        EXPECT_EQ(block[i], (DeviceKeyRecord{"key", 1, "old"})) << i;
    EXPECT_EQ(block[2], (DeviceKeyRecord{"key", 99, QString::fromUtf8("Šarić")}));
    EXPECT_EQ(block[3], (DeviceKeyRecord{"key", 7, QString(30, u'w')}));
}

TEST_F(CommandsTest, OwnerEntriesOutOfRange)
{
    struct Case
    {
        int length, group;
        const char *owner;
        int readGroup;
    };
    // A length up to 30 and a group up to 99 are accepted. Beyond that the owner reads as empty
    // and the group as 0, but the read still succeeds. 31 and 100 are the first values outside,
    // and 255 must not slip through as -1.
    const Case cases[] = {
        {0, 99, "", 99},
        {31, 100, "", 0},
        {255, 255, "", 0},
        {1, 0, "A", 0},
        {30, 98, "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", 98},
    };
    for (const Case &c : cases) {
        // The text area is full of letters, so a wrong length would show up as a visible owner.
        // Offsets 0 and 31 belong to the first entry, 32 and 63 to the second.
        QByteArray entries(64, 'A');
        entries[0] = static_cast<char>(c.length);
        entries[31] = static_cast<char>(c.group);
        entries[32] = 0;
        entries[63] = 0;
        replaceNextAnswer(entries);
        DeviceKeyBlock block;
        EXPECT_TRUE(ReadOwnerBlock(link, 0, block));
        EXPECT_EQ(block[0].Owner, c.owner) << "length " << c.length;
        EXPECT_EQ(block[0].Group, c.readGroup) << "group " << c.group;
        EXPECT_EQ(block[1].Owner, "");
    }
}

// Eight keys fill all 64 bytes, so the first byte is already key data. 255 there must not be
// reported as a wrong ID; it is the lowest byte of the first key and ends up last in its text.
TEST_F(CommandsTest, KeyTableReadHasNoEchoCheck)
{
    QByteArray keys(64, '\x11');
    keys[0] = static_cast<char>(255);
    replaceNextAnswer(keys);
    DeviceKeyBlock block;
    EXPECT_TRUE(ReadKeyBlock(link, 0, block));
    EXPECT_EQ(block[0].KeyID, "11-111111111111-FF");
    dialogs.expectNoMessages();
}

// The routines that open their own pipes.
class AccessTest : public ::testing::Test
{
protected:
    test::ScriptedDialogs dialogs;
    test::EmulatedDevice emulated;
    DeviceLink &link = emulated.link();
    int prompts = 0;
    // Taken inside the callback, since the pipes are closed again by the time the routine returns.
    int pipesOpenAtPrompt = 0;

    // Leaves the pipes closed, unlike the fixture above, and only counts prompts in place of
    // asking for a password.
    void SetUp() override
    {
        link.setPasswordPrompt([this] {
            ++prompts;
            pipesOpenAtPrompt = emulated.driver().openPipeCount();
        });
    }

    // Asks the driver and the link separately: the handles must be closed and the link must also
    // forget them, or it would go on holding dead ones.
    void expectPipesClosed()
    {
        EXPECT_EQ(emulated.driver().openPipeCount(), 0);
        EXPECT_EQ(link.WritePipe(), UsbDriver::kInvalidHandle);
        EXPECT_EQ(link.ReadPipe(), UsbDriver::kInvalidHandle);
    }
};

TEST_F(AccessTest, RequestAccessByState)
{
    const QString masterWarning =
        "Ucitavanje obustavljeno!\rPrislonite na citac MASTER kljuc zbog autorizacije pristupa!";
    struct Case
    {
        int state;
        bool granted;
        int prompts;
        QList<test::ScriptedDialogs::Message> messages;
    };
    // The third answer byte decides. 0 asks for the password without a message, 1 warns that a
    // master key is needed, and the values from 2 up that are tried here grant access.
    const Case cases[] = {
        {0, false, 1, {}},
        {1, false, 0, {{Kind::Warning, masterWarning}}},
        {2, true, 0, {}},
        {200, true, 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.state);
        prompts = 0;
        emulated.driver().faultAnswer(AnswerFault::replacedBy(answer(3, {1, 3, c.state})));
        EXPECT_EQ(RequestAccess(link), c.granted);
        EXPECT_EQ(prompts, c.prompts);
        dialogs.expectMessages(c.messages);
        expectPipesClosed();

        // The first call used up the replaced answer. AccessGranted gives the same verdict from
        // the same query but shows no message.
        emulated.driver().faultAnswer(AnswerFault::replacedBy(answer(3, {1, 3, c.state})));
        EXPECT_EQ(AccessGranted(link), c.granted);
        dialogs.expectNoMessages();
        expectPipesClosed();
    }
    // Four cases with two queries each make eight equal frames.
    EXPECT_EQ(emulated.takeFrames(), QList<QByteArray>(8, bytes({1, 2})));
    EXPECT_EQ(pipesOpenAtPrompt, 2); // the prompt opens before the pipes close
}

TEST_F(AccessTest, NoDeviceShowsOnlyThatNoneIsAttached)
{
    emulated.driver().unplug();
    EXPECT_FALSE(RequestAccess(link));
    dialogs.expectMessages({{Kind::Error, "Uredjaj nije prikljucen na racunar!"}});
    EXPECT_FALSE(AccessGranted(link));
    dialogs.expectMessages({{Kind::Error, "Uredjaj nije prikljucen na racunar!"}});
    EXPECT_FALSE(LoginWithPassword(link, "tajna"));
    dialogs.expectMessages({{Kind::Error, "Uredjaj nije prikljucen na racunar!"}});
    // A missing device must not be taken for state 0, which would ask for a password.
    EXPECT_EQ(prompts, 0);
    expectPipesClosed();
}

// Covers a rejected answer and one that never arrives. An early return must not skip closing the
// pipes.
TEST_F(AccessTest, FailuresOnTheWayCloseThePipes)
{
    emulated.driver().faultAnswer(AnswerFault::wrongEcho(7));
    EXPECT_FALSE(RequestAccess(link));
    dialogs.expectMessages({{Kind::Error, "Error: Wrong ID 7"}});
    expectPipesClosed();

    emulated.driver().faultAnswer(AnswerFault::stalled());
    EXPECT_FALSE(LoginWithPassword(link, "tajna"));
    dialogs.expectMessages({{Kind::Plain, "SndRcv: ReceiveDelay Error!"}, {Kind::Plain, "Error Code :121"}});
    expectPipesClosed();
}

// Walks through a whole login: access is refused with a prompt, a wrong password changes nothing,
// the right one opens access, and the next request passes without another prompt. The login only
// tells the user to repeat the action, so the caller has to ask for access again.
TEST_F(AccessTest, PasswordLogin)
{
    emulated.state().setPassword("tajna");
    EXPECT_FALSE(RequestAccess(link));
    EXPECT_EQ(prompts, 1);

    // Differs from the stored password only in its first letter, so the comparison must heed case.
    EXPECT_FALSE(LoginWithPassword(link, "Tajna"));
    dialogs.expectMessages({{Kind::Warning, "Netacna lozinka!"}});
    expectPipesClosed();
    EXPECT_FALSE(AccessGranted(link));

    EXPECT_TRUE(LoginWithPassword(link, "tajna"));
    dialogs.expectMessages({{Kind::Information, "Autorizacija je uspesno izvrsena!\r\rPonovite postupak i nastavite "
                                                "sa administracijom uredjaja!"}});
    expectPipesClosed();
    EXPECT_TRUE(RequestAccess(link));
    EXPECT_EQ(prompts, 1);

    // Access queries and logins alike: 100 ms to send, 3 bytes back within 100 ms.
    for (const auto &exchange : emulated.driver().traffic()) {
        EXPECT_EQ(exchange.sendTimeoutMs, 100u);
        EXPECT_EQ(exchange.expected, 3u);
        EXPECT_EQ(exchange.receiveTimeoutMs, 100u);
    }
    const QList<QByteArray> frames = emulated.takeFrames();
    // Request, login, query, login, request. The check also guards the index below, where frame 1
    // is the login with the wrong password.
    ASSERT_EQ(frames.size(), 5);
    EXPECT_EQ(frames[1].size(), 34);
    EXPECT_EQ(frames[1].left(8), bytes({2, 34, 5, 'T', 'a', 'j', 'n', 'a'}));
}

// The third byte is the verdict, and 9 counts as success just as 1 would. A test for exactly 1
// would break this.
TEST_F(AccessTest, AnyNonZeroVerdictAcceptsTheLogin)
{
    emulated.driver().faultAnswer(AnswerFault::replacedBy(answer(3, {2, 3, 9})));
    EXPECT_TRUE(LoginWithPassword(link, ""));
    EXPECT_EQ(dialogs.takeMessages().size(), 1);
}
