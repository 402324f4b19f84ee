#include "devicemessageboxes.h"
#include "emulateddevice.h"
#include "keyatreader.h"
#include "scripteddialogs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace pelu;
using emulator::AnswerFault;
using Kind = Dialogs::Kind;

namespace {

// The firmware version query: 2 bytes out, 4 back.
Frame versionRequest()
{
    // Byte 0 is the command and byte 1 repeats the number of bytes sent; the braces set the rest
    // to zero.
    Frame request{};
    request[0] = 5;
    request[1] = 2;
    return request;
}

// SendReceive takes the expected length by reference and writes the received length back. The
// by-value parameter gives it a variable to write to, and the result is dropped here; tests that
// check the length call SendReceive themselves.
bool exchangeVersion(DeviceLink &link, Frame &answer, int expected = 4)
{
    return link.SendReceive(versionRequest(), 2, answer, expected, 100, 100);
}

// gtest builds a new fixture for every test, so a test begins with a plugged-in device, closed
// pipes and no messages.
class TransportTest : public ::testing::Test
{
protected:
    // Declared first and therefore destroyed last, after the emulated device and its link are
    // gone.
    test::ScriptedDialogs dialogs;
    test::EmulatedDevice emulated;
    // Bound to the link that emulated hands out, so it must stay declared after emulated.
    DeviceLink &link = emulated.link();

    // Looks at the handles the link holds, while openPipeCount tells what the driver has open. The
    // two are separate records, which is why several tests check both.
    bool pipesClosed() const
    {
        return link.WritePipe() == UsbDriver::kInvalidHandle && link.ReadPipe() == UsbDriver::kInvalidHandle;
    }
};

} // namespace

TEST_F(TransportTest, OpenExchangeClose)
{
    ASSERT_TRUE(link.OpenPipes(0));
    // One pipe for writing and one for reading.
    EXPECT_EQ(emulated.driver().openPipeCount(), 2);

    Frame request = versionRequest();
    request[40] = 0xAB; // beyond the bytes sent
    const Frame before = request;
    Frame answer{};
    // Goes in as the expected length and comes back as the received one.
    int answerLength = 4;
    EXPECT_TRUE(link.SendReceive(request, 2, answer, answerLength, 100, 100));
    EXPECT_EQ(answerLength, 4);
    EXPECT_EQ(answer[0], 5);
    // The link must not alter the caller's frame, not even past the 2 bytes it sends; the next
    // check shows that the 0xAB did not reach the device either.
    EXPECT_EQ(request, before);
    EXPECT_EQ(emulated.takeFrames(), QList<QByteArray>{QByteArray("\x05\x02", 2)});

    link.ClosePipes();
    EXPECT_TRUE(pipesClosed());
    EXPECT_EQ(emulated.driver().openPipeCount(), 0);
    dialogs.expectNoMessages();
}

// A second OpenPipes has to close the first pair before it opens its own, otherwise the driver
// would count 4 open pipes instead of 2.
TEST_F(TransportTest, OpenClosesPipesLeftOpenAndCloseIsHarmlessTwice)
{
    link.ClosePipes(); // before any open
    ASSERT_TRUE(link.OpenPipes(0));
    ASSERT_TRUE(link.OpenPipes(0));
    EXPECT_EQ(emulated.driver().openPipeCount(), 2);
    link.ClosePipes();
    link.ClosePipes();
    EXPECT_TRUE(pipesClosed());
    dialogs.expectNoMessages();
}

// Asking for presence opens no pipe, as the final count of 0 shows, and the call itself shows the
// message when the device is missing.
TEST_F(TransportTest, DevicePresence)
{
    EXPECT_TRUE(link.DevicePresent());
    dialogs.expectNoMessages();

    emulated.driver().unplug();
    EXPECT_FALSE(link.DevicePresent());
    dialogs.expectMessages({{Kind::Error, "Uredjaj nije prikljucen na racunar!"}});
    EXPECT_EQ(emulated.driver().openPipeCount(), 0);
}

TEST_F(TransportTest, OpenWithoutDeviceShowsPipeError)
{
    emulated.driver().unplug();
    EXPECT_FALSE(link.OpenPipes(0));
    dialogs.expectMessages({{Kind::Error, "SndRcv: Pipe Error!"}});
    EXPECT_TRUE(pipesClosed());
}

// The failed send is named, but no error code line follows and the closing of the pipes is not
// mentioned. The driver must not have passed on a frame.
TEST_F(TransportTest, SendOnClosedPipesClosesThemSilently)
{
    Frame answer{};
    EXPECT_FALSE(exchangeVersion(link, answer));
    dialogs.expectMessages({{Kind::Plain, "SndRcv: SendDelay Error!"}});
    EXPECT_TRUE(pipesClosed());
    EXPECT_TRUE(emulated.takeFrames().isEmpty());
}

TEST_F(TransportTest, DeviceGoneMidOperationClosesPipesSilently)
{
    ASSERT_TRUE(link.OpenPipes(0));
    // Lets one frame through with its answer; the next send fails as if the device had been pulled
    // out.
    emulated.driver().unplugAfterFrames(1);
    Frame answer{};
    EXPECT_TRUE(exchangeVersion(link, answer));
    EXPECT_FALSE(exchangeVersion(link, answer));
    dialogs.expectMessages({{Kind::Plain, "SndRcv: SendDelay Error!"}});
    EXPECT_TRUE(pipesClosed());
}

// A missing answer, unlike a vanished device, adds a line with the error code and leaves both
// pipes open for the next exchange.
TEST_F(TransportTest, AnswerThatNeverComesShowsItsErrorCodeAndKeepsPipes)
{
    ASSERT_TRUE(link.OpenPipes(0));
    emulated.driver().faultAnswer(AnswerFault::stalled());
    Frame answer{};
    EXPECT_FALSE(exchangeVersion(link, answer));
    dialogs.expectMessages({{Kind::Plain, "SndRcv: ReceiveDelay Error!"}, {Kind::Plain, "Error Code :121"}});
    EXPECT_EQ(emulated.driver().openPipeCount(), 2);
}

TEST_F(TransportTest, WrongAnswerLengthFailsAndKeepsPipes)
{
    ASSERT_TRUE(link.OpenPipes(0));
    // The faults give an answer a little too short, a little too long and far too long for the 4
    // bytes expected. The pipes survive such a failure, so one OpenPipes before the loop serves
    // all rounds.
    for (const AnswerFault &fault : {AnswerFault::shorter(1), AnswerFault::longer(1), AnswerFault::longer(70)}) {
        emulated.driver().faultAnswer(fault);
        Frame answer{};
        int answerLength = 4;
        EXPECT_FALSE(link.SendReceive(versionRequest(), 2, answer, answerLength, 100, 100));
        EXPECT_NE(answerLength, 4);
        dialogs.expectMessages({{Kind::Plain, "SndRcv: Incorrect Receive Length Error!"}});
        EXPECT_EQ(emulated.driver().openPipeCount(), 2);
    }
}

// An expected length of 0 tells the link that no answer follows, so it must report success after
// the send instead of waiting or complaining about the length. Key-table frames of the unanswered
// kinds depend on this.
TEST_F(TransportTest, ZeroLengthReceiveSucceedsWithoutAnAnswer)
{
    ASSERT_TRUE(link.OpenPipes(0));
    Frame request{};
    request[0] = 18;
    request[1] = 37; // a key-table frame of kind 0, which the device does not answer
    Frame answer{};
    int answerLength = 0;
    EXPECT_TRUE(link.SendReceive(request, 37, answer, answerLength, 100, 0));
    EXPECT_EQ(answerLength, 0);
    dialogs.expectNoMessages();
}

// Each link has its own pipes and prompt: what one link opens, closes or prompts leaves the other alone.
TEST(DeviceLinks, TwoLinksOverTwoDriversShareNothing)
{
    test::ScriptedDialogs dialogs;
    test::EmulatedDevice first;
    test::EmulatedDevice second;
    ASSERT_TRUE(first.link().OpenPipes(0));
    EXPECT_EQ(second.link().WritePipe(), UsbDriver::kInvalidHandle);
    EXPECT_EQ(second.driver().openPipeCount(), 0);

    ASSERT_TRUE(second.link().OpenPipes(0));
    first.link().ClosePipes();
    EXPECT_EQ(first.driver().openPipeCount(), 0);
    EXPECT_EQ(second.driver().openPipeCount(), 2);
    Frame answer{};
    // The second link must still work after the first has closed its pipes, and the frame must
    // show up at the second device alone.
    EXPECT_TRUE(exchangeVersion(second.link(), answer));
    EXPECT_EQ(second.takeFrames().size(), 1);
    EXPECT_TRUE(first.takeFrames().isEmpty());

    int prompts = 0;
    first.link().setPasswordPrompt([&prompts] { ++prompts; });
    // No prompt has been set on this link, so the call must do nothing, and above all not run the
    // prompt of the other link.
    second.link().showPasswordPrompt();
    EXPECT_EQ(prompts, 0);
    first.link().showPasswordPrompt();
    EXPECT_EQ(prompts, 1);
    dialogs.expectNoMessages();
}

TEST(DeviceLinks, ALinkClosesItsPipesWhenItEnds)
{
    emulator::EmulatedDriver driver;
    {
        DeviceLink link(driver);
        link.setMessages(DeviceMessagesInBoxes());
        ASSERT_TRUE(link.OpenPipes());
        EXPECT_EQ(driver.openPipeCount(), 2);
    }
    EXPECT_EQ(driver.openPipeCount(), 0);
}

namespace {

// Stands in for the driver where a test needs a particular handle, result or error code. Under
// StrictMock a call without an expectation fails the test, so those tests also prove which calls
// are not made.
class MockDriver : public UsbDriver
{
public:
    MOCK_METHOD(int, deviceCount, (const char *), (override));
    MOCK_METHOD(Handle, open, (int, const char *, const char *, int), (override));
    MOCK_METHOD(bool, write, (Handle, const std::uint8_t *, std::uint32_t, std::uint32_t *, std::uint32_t), (override));
    MOCK_METHOD(bool, read, (Handle, std::uint8_t *, std::uint32_t, std::uint32_t *, std::uint32_t), (override));
    MOCK_METHOD(void, close, (Handle), (override));
    MOCK_METHOD(std::uint32_t, lastError, (), (const, override));
};

} // namespace

TEST(TransportWithDriver, PipeThatOpenedStaysOpenUntilTheNextClose)
{
    test::ScriptedDialogs dialogs;
    ::testing::StrictMock<MockDriver> driver;
    DeviceLink link(driver);
    link.setMessages(DeviceMessagesInBoxes());
    using ::testing::StrEq;
    EXPECT_CALL(driver, open(0, StrEq("vid_04d8&pid_9789"), StrEq("\\MCHP_EP1"), 0)).WillOnce(::testing::Return(7));
    EXPECT_CALL(driver, open(0, StrEq("vid_04d8&pid_9789"), StrEq("\\MCHP_EP1"), 1))
        .WillOnce(::testing::Return(UsbDriver::kInvalidHandle));
    EXPECT_FALSE(link.OpenPipes(0));
    dialogs.expectMessages({{Kind::Error, "SndRcv: Pipe Error!"}});
    EXPECT_EQ(link.WritePipe(), 7);

    EXPECT_CALL(driver, close(7));
    link.ClosePipes();
    EXPECT_EQ(link.WritePipe(), UsbDriver::kInvalidHandle);
}

TEST(TransportWithDriver, TheKeyCaptureSaysInItsOwnWordsThatAPipeDidNotOpen)
{
    test::ScriptedDialogs dialogs;
    ::testing::StrictMock<MockDriver> driver;
    DeviceLink link(driver);
    link.setMessages(DeviceMessagesInBoxes());
    using ::testing::_;
    using ::testing::Return;
    EXPECT_CALL(driver, deviceCount(_)).WillOnce(Return(1));
    EXPECT_CALL(driver, open(0, _, _, 0)).WillOnce(Return(7));
    EXPECT_CALL(driver, open(0, _, _, 1)).WillOnce(Return(UsbDriver::kInvalidHandle));
    EXPECT_CALL(driver, close(7));
    EXPECT_EQ(LookAtReader(link).outcome, ReaderLook::Outcome::Failed);
    dialogs.expectMessages({{Kind::Plain, "SndRcv: Pipe Error1!"}});
    EXPECT_EQ(link.WritePipe(), UsbDriver::kInvalidHandle);

    EXPECT_CALL(driver, deviceCount(_)).WillOnce(Return(0));
    EXPECT_EQ(LookAtReader(link).outcome, ReaderLook::Outcome::NoDevice);
    dialogs.expectNoMessages();
}

TEST(TransportWithDriver, ErrorCodeIsShownUnsigned)
{
    test::ScriptedDialogs dialogs;
    ::testing::NiceMock<MockDriver> driver;
    DeviceLink link(driver);
    link.setMessages(DeviceMessagesInBoxes());
    ON_CALL(driver, write).WillByDefault(::testing::Return(false));
    ON_CALL(driver, lastError).WillByDefault(::testing::Return(0xFFFFFFF9u));
    Frame answer{};
    EXPECT_FALSE(exchangeVersion(link, answer));
    dialogs.expectMessages({{Kind::Plain, "SndRcv: SendDelay Error!"}, {Kind::Plain, "Error Code :4294967289"}});
}

// Which step failed and the system's error code decide the messages and whether the pipes stay open;
// a failed step is never tried again.
TEST(TransportWithDriver, FailedSendOrReceiveByErrorCode)
{
    using ::testing::_;
    using ::testing::Return;
    struct Case
    {
        bool sendFails;
        std::uint32_t code;
        QList<test::ScriptedDialogs::Message> messages;
        bool pipesOpen;
    };
    const Case cases[] = {
        {true, 6, {{Kind::Plain, "SndRcv: SendDelay Error!"}}, false},
        {true, 121, {{Kind::Plain, "SndRcv: SendDelay Error!"}, {Kind::Plain, "Error Code :121"}}, true},
        {false, 6, {{Kind::Plain, "SndRcv: ReceiveDelay Error!"}}, false},
        {false, 31, {{Kind::Plain, "SndRcv: ReceiveDelay Error!"}, {Kind::Plain, "Error Code :31"}}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.sendFails ? "send" : "receive") << " fails with " << c.code);
        test::ScriptedDialogs dialogs;
        ::testing::StrictMock<MockDriver> driver;
        DeviceLink link(driver);
        link.setMessages(DeviceMessagesInBoxes());
        EXPECT_CALL(driver, open(0, _, _, 0)).WillOnce(Return(3));
        EXPECT_CALL(driver, open(0, _, _, 1)).WillOnce(Return(4));
        EXPECT_CALL(driver, write(3, _, 2, _, 100)).WillOnce(Return(!c.sendFails));
        if (!c.sendFails)
            EXPECT_CALL(driver, read(4, _, 4, _, 100)).WillOnce(Return(false));
        EXPECT_CALL(driver, lastError()).WillOnce(Return(c.code));
        EXPECT_CALL(driver, close(3));
        EXPECT_CALL(driver, close(4));
        ASSERT_TRUE(link.OpenPipes(0));

        Frame answer{};
        EXPECT_FALSE(exchangeVersion(link, answer));
        dialogs.expectMessages(c.messages);
        EXPECT_EQ(link.WritePipe() != UsbDriver::kInvalidHandle, c.pipesOpen);
        EXPECT_EQ(link.ReadPipe() != UsbDriver::kInvalidHandle, c.pipesOpen);
        link.ClosePipes();
    }
}
