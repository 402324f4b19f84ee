#include "commands.h"
#include "emulateddevice.h"
#include "filepermissions.h"
#include "keyatreader.h"
#include "keytableframes.h"
#include "usbbus.h"

#include <QFile>
#include <functional>
#include <ostream>

namespace pelu::emulator {
// googletest finds this printer by argument-dependent lookup, so it has to stay in the namespace
// of EndpointType. With it a failing parameterised test names the endpoint type instead of dumping
// a raw value.
void PrintTo(EndpointType type, std::ostream *os)
{
    *os << (type == EndpointType::Bulk ? "bulk" : "interrupt");
}
} // namespace pelu::emulator

using namespace pelu;
using namespace pelu::test;
using emulator::AnswerFault;
using emulator::DevicePort;
using emulator::EndpointType;
using Kind = Dialogs::Kind;

namespace {

// The same key in both forms, and the text runs backwards through the bytes: the last byte F6
// comes first, then bytes 6 down to 1 as 000000598E16, then byte 0 as 01. Change both together.
const KeyBytes kKey{0x01, 0x16, 0x8E, 0x59, 0x00, 0x00, 0x00, 0xF6};
const QString kKeyText = QStringLiteral("F6-000000598E16-01");
// The vendor and product numbers are those kDeviceSelector matches, so this controller is counted
// along with a default one and differs from it at most in its endpoints.
constexpr emulator::ControllerIdentity kBulkController{0x04D8, 0x9789, EndpointType::Bulk};

// A device with something in every part of its memory.
void FillDevice(emulator::DeviceModel &device)
{
    // Both devices of the comparison are filled here, so they start from equal memory. The
    // settings 1, 50, 20 differ from the 2, 30, 10 written later, which lets a write without
    // effect show up.
    emulator::DeviceState &state = device.state();
    state.identification = "Glavni ulaz";
    state.masters[0] = kKey;
    state.mode = 1;
    state.onTime = 50;
    state.minOffTime = 20;
    state.keyTable[9] = {kKey, "Petar Petrovic", 7};
    device.putKeyAtReader(kKey);
}

// Every command routine once, in the order a session might send them, with what each gave.
QStringList RunEveryCommand(DeviceLink &link)
{
    QStringList log;
    // The routine runs before its results are read.
    const auto note = [&log](const char *name, bool ok, const std::function<QString()> &results = {}) {
        // The name, the outcome and the result text are joined by spaces. A routine without
        // results leaves the last part empty but keeps the space before it, hence the expected
        // line "AccessGranted ok " with a blank at its end.
        log << QStringLiteral("%1 %2 %3").arg(QLatin1String(name), ok ? "ok" : "failed", results ? results() : "");
    };
    QString text;
    // Starting at -1 makes a read that reports success without storing its value visible in the
    // log.
    int mode = -1, onTime = -1, pause = -1, capacity = -1;
    DeviceKeyBlock block;
    KeyAtReader reader;
    // The result lambdas hold references, so the same lambda gives the current value after each
    // later read into the same variable.
    const auto textResult = [&text] { return text; };
    const auto settingsResult = [&] { return QStringLiteral("%1 %2 %3").arg(mode).arg(onTime).arg(pause); };
    const auto slotResult = [&block](int slot) {
        return [&block, slot] {
            return QStringLiteral("%1 %2 %3").arg(block[slot].KeyID, block[slot].Owner).arg(block[slot].Group);
        };
    };

    note("RequestAccess", RequestAccess(link));
    // Both runs could stop here and still agree with each other. The list of expected lines in the
    // test is what makes such a shortened session fail.
    if (!link.OpenPipes(0))
        return log << "no pipes";
    note("ReadModel", ReadModel(link, text), textResult);
    note("CheckModel", CheckModel(link, "PELU-20USB"));
    note("ReadVersion", ReadVersion(link, text), textResult);
    note("ReadMaxKeys", ReadMaxKeys(link, capacity), [&] { return QString::number(capacity); });
    note("ReadIdentification", ReadIdentification(link, text), textResult);
    note("WriteIdentification", WriteIdentification(link, "Sporedni ulaz"));
    note("ReadIdentification", ReadIdentification(link, text), textResult);
    note("ReadMasters", ReadMasters(link, text), textResult);
    note("WriteMasters", WriteMasters(link, kKeyText, "FF-FFFFFFFFFFFF-FF", kKeyText));
    note("ReadMasters", ReadMasters(link, text), textResult);
    note("ReadSettings", ReadSettings(link, mode, onTime, pause), settingsResult);
    note("WriteSettings", WriteSettings(link, 2, 30, 10));
    note("ReadSettings", ReadSettings(link, mode, onTime, pause), settingsResult);
    // A key block spans eight slots: block 1, record 1 is slot 1 * 8 + 1 = 9, the one FillDevice
    // filled.
    note("ReadKeyBlock", ReadKeyBlock(link, 1, block), slotResult(1));
    // An owner block spans two slots, so block 4 holds slots 8 and 9, and slot 9 is again record 1
    // of the eight. The same block variable is passed on, so the logged line shows the key ID
    // beside the owner.
    note("ReadOwnerBlock", ReadOwnerBlock(link, 4, block), slotResult(1));
    note("ReadKeyAtReader", ReadKeyAtReader(link, reader),
         [&reader] { return reader.present ? KeyIdFromBytes(reader.key) : "none"; });
    DeviceKeyBlock written;
    // Record 3 of key block 2 is slot 2 * 8 + 3 = 19. Its owner is read back through owner block
    // 9, since 9 * 2 + 1 = 19, and the test looks up keyTable[19] directly.
    written[3] = {kKeyText, 12, "Marko Markovic"};
    const auto frames = KeyTableBlockFrames(2, written);
    for (const Frame &frame : frames.value())
        note("SendKeyTableFrame", SendKeyTableFrame(link, frame));
    note("ReadKeyBlock", ReadKeyBlock(link, 2, block), slotResult(3));
    note("ReadOwnerBlock", ReadOwnerBlock(link, 9, block), slotResult(3));
    note("WritePassword", WritePassword(link, "tajna"));
    // The login and the access query run with the pipes closed, as RequestAccess did at the start.
    // The test later checks that the interface is free after them too.
    link.ClosePipes();
    note("LoginWithPassword", LoginWithPassword(link, "tajna"));
    note("AccessGranted", AccessGranted(link));
    return log;
}

// Adds nothing to the base class; it gives the plain tests below a suite name of their own.
class UsbBus : public UsbBusTest
{
};

// TEST_P needs a fixture that also carries the parameter, here the endpoint type the controller is
// attached with.
class EveryCommand : public UsbBusTest, public ::testing::WithParamInterface<EndpointType>
{
};

} // namespace

// Both endpoint types: the driver picks the transfer type from the descriptors, and the device takes
// and answers every frame as the emulated driver does, byte for byte.
TEST_P(EveryCommand, GivesWhatTheEmulatedDriverGives)
{
    const int device = bus.attach({0x04D8, 0x9789, GetParam()});
    port(device, [](DevicePort &p) { FillDevice(p.device()); });
    const QStringList overUsb = RunEveryCommand(link);
    // Taken before the second run, because both runs report to the same dialogs object and their
    // messages are compared separately.
    const QList<ScriptedDialogs::Message> usbMessages = dialogs.takeMessages();

    EmulatedDevice emulated;
    FillDevice(emulated.device());
    EXPECT_EQ(overUsb, RunEveryCommand(emulated.link()));
    EXPECT_EQ(usbMessages, dialogs.takeMessages());
    // Equal results could still come from different requests, so the bytes each device received
    // are compared as well.
    EXPECT_EQ(takeFrames(device), emulated.takeFrames());

    // Guards against both runs agreeing on something wrong. The list holds selected lines, and the
    // check is for their presence, not their order. "2 30 10" can come only from the read after
    // WriteSettings, as the device started with 1, 50, 20.
    const QStringList expected{"ReadModel ok PELU-20USB",
                               "ReadMaxKeys ok 512",
                               "ReadSettings ok 2 30 10",
                               "ReadOwnerBlock ok F6-000000598E16-01 Petar Petrovic 7",
                               "ReadKeyAtReader ok F6-000000598E16-01",
                               "ReadOwnerBlock ok F6-000000598E16-01 Marko Markovic 12",
                               "AccessGranted ok "};
    for (const QString &line : expected)
        EXPECT_TRUE(overUsb.contains(line)) << line.toStdString() << " in\n" << overUsb.join(u'\n').toStdString();
    EXPECT_TRUE(overUsb.filter(" failed").isEmpty());
    EXPECT_EQ(usbMessages, (QList<ScriptedDialogs::Message>{
                               {Kind::Information,
                                "Autorizacija je uspesno izvrsena!\r\rPonovite postupak i nastavite sa administracijom "
                                "uredjaja!"}}));
    // Looks into the device's memory itself, so the writes are proven without relying on the read
    // routines.
    port(device, [](DevicePort &p) {
        EXPECT_EQ(p.device().state().identification, "Sporedni ulaz");
        EXPECT_EQ(p.device().state().keyTable[19].owner, "Marko Markovic");
    });
    EXPECT_FALSE(bus.counters(device).interfaceClaimed) << "closing the pipes releases the interface";
}

// The last argument names the two instances. Without it googletest would number them 0 and 1.
INSTANTIATE_TEST_SUITE_P(Endpoints, EveryCommand, ::testing::Values(EndpointType::Interrupt, EndpointType::Bulk),
                         [](const auto &info) { return info.param == EndpointType::Bulk ? "Bulk" : "Interrupt"; });

TEST_F(UsbBus, CountsTheControllersAndOpensEachByItsNumber)
{
    bus.attach({0x1234, 0x5678}); // another kind of device on the same bus
    EXPECT_EQ(driver.deviceCount(kDeviceSelector), 0);
    EXPECT_FALSE(link.DevicePresent());
    dialogs.expectMessages({{Kind::Error, "Uredjaj nije prikljucen na racunar!"}});

    const int first = bus.attach();
    EXPECT_EQ(driver.deviceCount(kDeviceSelector), 1);
    EXPECT_EQ(driver.deviceCount("vid_1234&pid_5678"), 1);
    const int second = bus.attach(kBulkController);
    EXPECT_EQ(driver.deviceCount(kDeviceSelector), 2);

    // Each number reaches a device of its own.
    for (const int instance : {0, 1}) {
        // The pipes are closed again at the end of each round, so the next OpenPipes starts with a
        // free link and can reach the other number.
        ASSERT_TRUE(link.OpenPipes(instance));
        EXPECT_TRUE(WriteIdentification(link, QStringLiteral("uredjaj %1").arg(instance)));
        link.ClosePipes();
    }
    QStringList identifications;
    for (const int device : {first, second})
        identifications << port(device, [](DevicePort &p) { return QString(p.device().state().identification); });
    // The test does not fix which device gets which number, so the texts are sorted. Had both
    // numbers reached one device, the second write would have replaced the first and "uredjaj 0"
    // would be absent.
    identifications.sort();
    EXPECT_EQ(identifications, (QStringList{"uredjaj 0", "uredjaj 1"}));

    // Numbers start at 0, so with two controllers attached 2 is one past the last.
    EXPECT_EQ(driver.open(2, kDeviceSelector, kDeviceEndpoint, 0), UsbDriver::kInvalidHandle);
    EXPECT_EQ(driver.lastError(), 2u);
    bus.unplug(first);
    EXPECT_EQ(driver.deviceCount(kDeviceSelector), 1);
    bus.unplug(second);
    EXPECT_EQ(driver.deviceCount(kDeviceSelector), 0);
}

TEST_F(UsbBus, BothPipesShareOneClaimOfInterfaceZero)
{
    const int device = bus.attach();
    ASSERT_TRUE(link.OpenPipes(0));
    EXPECT_TRUE(bus.counters(device).interfaceClaimed);

    // A second program cannot take the interface while this one holds it.
    LibusbDriver otherProgram;
    DeviceLink otherLink(otherProgram);
    otherLink.setMessages(DeviceMessagesInBoxes());
    EXPECT_FALSE(otherLink.OpenPipes(0));
    dialogs.expectMessages({{Kind::Error, "SndRcv: Pipe Error!"}});
    EXPECT_EQ(otherProgram.lastError(), 31u);

    link.ClosePipes();
    EXPECT_FALSE(bus.counters(device).interfaceClaimed);
    EXPECT_TRUE(otherLink.OpenPipes(0));
    QString model;
    EXPECT_TRUE(ReadModel(otherLink, model));
}

// A receive that fails shows the transport's messages with the code the driver reports; the pipes
// stay open and the next exchange works.
TEST_F(UsbBus, AnswerFaultsGiveTheirErrorCodes)
{
    struct Case
    {
        const char *name;
        AnswerFault fault;
        std::uint32_t code;
    };
    // The last case adds 70 bytes to the answer, which alone is more than the 64-byte buffer of a
    // transfer. A few extra bytes would still fit and count as a successful read.
    const Case cases[] = {
        {"no answer: the URB waits until libusb discards it", AnswerFault::stalled(), UsbDriver::kErrorTimeout},
        {"stalled endpoint: EPIPE", AnswerFault::halted(), 31},
        {"more than a packet: the URB overflows", AnswerFault::longer(70), 31},
    };
    const int device = bus.attach();
    ASSERT_TRUE(link.OpenPipes(0));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The fault hits one answer. The second ReadVersion in this round succeeds without the
        // fault being cleared.
        port(device, [&c](DevicePort &p) { p.faultAnswer(c.fault); });
        QString version = "unchanged";
        EXPECT_FALSE(ReadVersion(link, version));
        EXPECT_EQ(driver.lastError(), c.code);
        dialogs.expectMessages({{Kind::Plain, "SndRcv: ReceiveDelay Error!"},
                                {Kind::Plain, QStringLiteral("Error Code :%1").arg(c.code)}});
        EXPECT_EQ(version, "unchanged");
        EXPECT_NE(link.ReadPipe(), UsbDriver::kInvalidHandle);
        // After the halted endpoint this also shows that the halt does not outlast the failed
        // exchange.
        EXPECT_TRUE(ReadVersion(link, version));
        EXPECT_EQ(version, "1.5");
    }
}

TEST_F(UsbBus, ADeviceRemovedBetweenOrDuringExchangesClosesThePipes)
{
    const int device = bus.attach();
    struct Case
    {
        const char *name;
        std::function<void()> pull;
        QString message;
    };
    // The message tells how far the exchange got. In the first two cases the request does not get
    // through, so sending fails; in the third the device has taken the request and receiving
    // fails.
    const Case cases[] = {
        {"between exchanges", [&] { bus.unplug(device); }, "SndRcv: SendDelay Error!"},
        {"at its next frame", [&] { port(device, [](DevicePort &p) { p.unplugAfterFrames(0); }); },
         "SndRcv: SendDelay Error!"},
        {"while the host waits for the answer",
         [&] { port(device, [](DevicePort &p) { p.faultAnswer(AnswerFault::unplugged()); }); },
         "SndRcv: ReceiveDelay Error!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(link.OpenPipes(0));
        c.pull();
        QString version = "unchanged";
        EXPECT_FALSE(ReadVersion(link, version));
        EXPECT_EQ(driver.lastError(), UsbDriver::kErrorInvalidHandle);
        dialogs.expectMessages({{Kind::Plain, c.message}}); // error 6 closes the pipes without a message
        EXPECT_EQ(link.WritePipe(), UsbDriver::kInvalidHandle);
        EXPECT_EQ(link.ReadPipe(), UsbDriver::kInvalidHandle);
        EXPECT_FALSE(bus.isPlugged(device));
        EXPECT_FALSE(link.DevicePresent());
        dialogs.expectMessages({{Kind::Error, "Uredjaj nije prikljucen na racunar!"}});
        // The device number stays valid over unplugging, so the next round finds the same
        // controller plugged in again.
        bus.plugIn(device);
    }
}

TEST_F(UsbBus, AReplugGivesANewDeviceWithTheSameMemory)
{
    const int device = bus.attach();
    port(device, [](DevicePort &p) { p.device().state().setPassword("tajna"); });
    ASSERT_TRUE(LoginWithPassword(link, "tajna"));
    dialogs.takeMessages();
    // Opened directly on the driver, so that a handle from before the unplugging is still at hand
    // afterwards. The last argument selects the pipe: 0 for writing, 1 for reading.
    const UsbDriver::Handle out = driver.open(0, kDeviceSelector, kDeviceEndpoint, 0);
    const QString node = bus.deviceNode(device);

    bus.unplug(device);
    bus.plugIn(device);
    // A new node means a new device to the system, so the old handle must fail rather than reach
    // the controller now plugged in.
    EXPECT_NE(bus.deviceNode(device), node);
    const std::uint8_t request[] = {5, 2};
    std::uint32_t sent = 0;
    EXPECT_FALSE(driver.write(out, request, 2, &sent, 100)) << "a handle of the earlier plug stays invalid";
    EXPECT_EQ(driver.lastError(), UsbDriver::kErrorInvalidHandle);
    driver.close(out);

    EXPECT_TRUE(link.DevicePresent());
    EXPECT_FALSE(AccessGranted(link)) << "the power loss ended the open access";
    EXPECT_TRUE(LoginWithPassword(link, "tajna")) << "the password is still the device's";
    dialogs.takeMessages();
}

TEST_F(UsbBus, ANodeWithoutPermissionRefusesThePipesWithAccessDenied)
{
    const int device = bus.attach();
    ASSERT_TRUE(QFile::setPermissions(bus.nodeFile(device), {}));
    {
        // Root passes over permission bits, so the removed rights would otherwise not refuse the
        // open. The block limits this to the checks that need it.
        FilePermissionsEnforced enforced; // also when the tests run as root
        EXPECT_EQ(driver.deviceCount(kDeviceSelector), 1) << "counting needs no access";
        EXPECT_FALSE(link.OpenPipes(0));
        EXPECT_EQ(driver.lastError(), 5u);
    }
    dialogs.expectMessages({{Kind::Error, "SndRcv: Pipe Error!"}});
}

TEST_F(UsbBus, AReadTakesAWholePacketAndAnEmptyReadNone)
{
    const int device = bus.attach();
    const UsbDriver::Handle out = driver.open(0, kDeviceSelector, kDeviceEndpoint, 0);
    const UsbDriver::Handle in = driver.open(0, kDeviceSelector, kDeviceEndpoint, 1);
    std::uint8_t buffer[8];
    // The fill value and the 99 below are marks: an untouched buffer byte stays 0xAA, and a count
    // that is not set stays 99 instead of passing for 0.
    std::fill(std::begin(buffer), std::end(buffer), 0xAA);
    std::uint32_t received = 99;
    const int urbsBefore = bus.counters(device).submittedUrbs;
    EXPECT_TRUE(driver.read(in, buffer, 0, &received, 0));
    EXPECT_EQ(received, 0u);
    EXPECT_EQ(bus.counters(device).submittedUrbs, urbsBefore) << "no transfer for an empty read";

    // The plain answer has 4 bytes, so this one has 4 + 3 = 7.
    port(device, [](DevicePort &p) { p.faultAnswer(AnswerFault::longer(3)); });
    const std::uint8_t request[] = {5, 2};
    std::uint32_t sent = 0;
    EXPECT_TRUE(driver.write(out, request, 2, &sent, 100));
    EXPECT_EQ(sent, 2u);
    // The caller asks for 4 bytes, yet the transfer gets a buffer of 64, a whole packet. With a
    // 4-byte buffer the 7-byte answer would overflow and the read would fail.
    EXPECT_TRUE(driver.read(in, buffer, 4, &received, 100));
    EXPECT_EQ(bus.counters(device).lastInBufferLength, 64);
    // The count is the answer's length, not the number of bytes stored: 7 arrived, 4 were copied.
    // A caller must not read the buffer up to this count.
    EXPECT_EQ(received, 7u) << "a longer answer is reported with its length";
    EXPECT_EQ(buffer[0], 5);
    EXPECT_EQ(buffer[3], 1) << "major version";
    for (int i = 4; i < 8; ++i)
        EXPECT_EQ(buffer[i], 0xAA) << "nothing is written behind the expected bytes";
    driver.close(out);
    driver.close(in);
}
