/*
 * Drives the emulator window over a device attached to a test bus, checking both directions: the
 * window shows what the device holds, and its buttons act on the device. The tests reach the
 * device through port() and the widgets by their object names. After a change made through port()
 * the window is refreshed before its texts are compared, while the effect of a button click is
 * checked at once.
 */
#include "emulatorwindow.h"
#include "keytableframes.h"
#include "usbtestbed.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <gtest/gtest.h>

using namespace pelu;
using namespace pelu::emulator;

namespace {

// Bytes are listed here in the reverse of the shown text: this key appears in the window as
// F6-000000598E16-01, last byte first.
const KeyBytes kMaster{0x01, 0x16, 0x8E, 0x59, 0x00, 0x00, 0x00, 0xF6};
const KeyBytes kSlotKey{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x5D};

class EmulatorWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_bus.withPort(m_device, [](DevicePort &port) {
            DeviceState &state = port.device().state();
            state.identification = "Glavni ulaz";
            state.setPassword("tajna");
            state.masters[1] = kMaster;
            state.mode = 1;
            state.onTime = 50;
            state.minOffTime = 20;
            // The only key sits in slot 7, so the table's first row must show the slot's number,
            // 7, and not its own row number, 0.
            state.keyTable[7] = {kSlotKey, "Ana", 3};
        });
        m_window.show();
        // The window is a member, built before the device got this state, so it is brought up to
        // date here.
        m_window.refresh();
    }

    template <typename T = QWidget> T *child(const char *name)
    {
        T *found = m_window.findChild<T *>(QLatin1String(name));
        // EXPECT and not ASSERT, because ASSERT needs a function that returns void. The default T
        // finds a widget of whatever kind, which is enough for isEnabled().
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QString text(const char *label) { return child<QLabel>(label)->text(); }
    void click(const char *button) { child<QPushButton>(button)->click(); }
    // The return type is plain auto, so a result comes back by value and not as a reference into
    // the device.
    template <typename Action> auto port(Action &&action) { return m_bus.withPort(m_device, action); }

    // The order of these members matters: the device is attached to the bus and the window takes
    // both. Destruction runs in reverse, so the window goes before the bus it uses.
    UsbTestbed m_bus;
    int m_device = m_bus.attach();
    EmulatorWindow m_window{m_bus, m_device};
};

} // namespace

TEST_F(EmulatorWindowTest, ShowsWhatTheDeviceHolds)
{
    EXPECT_EQ(m_window.windowTitle(), "Emulator uredjaja PELU-20USB");
    EXPECT_EQ(text("lblIdentification"),
              "Model: PELU-20USB\nMax. kljuceva: 512\nVerzija: 1.5\nIdentifikacija: Glavni ulaz");
    EXPECT_EQ(text("lblAccess"), "Stanje pristupa: 0 (trazi lozinku)\nLozinka: postavljena");
    EXPECT_EQ(text("lblSettings").split(u'\n').size(), 3);
    EXPECT_TRUE(text("lblSettings").startsWith("Nacin rada:"));
    // Masters are numbered from 1 in the window, so masters[1] is MASTER 2, while key slots keep
    // their index from 0.
    EXPECT_EQ(text("lblMasters"), "MASTER 1: nije postavljen\nMASTER 2: F6-000000598E16-01\nMASTER 3: nije postavljen");
    EXPECT_EQ(text("lblKeyCount"), "Zauzeto mesta: 1 od 512");
    auto *keys = child<QTableWidget>("tblKeys");
    ASSERT_EQ(keys->rowCount(), 1);
    QStringList row;
    for (int column = 0; column < keys->columnCount(); ++column)
        row << keys->item(0, column)->text();
    EXPECT_EQ(row, (QStringList{"7", "5D-070605040302-01", "3", "Ana"}));
    // Only the start and the end are compared, since the rest of the node is the bus's choice and
    // changes when the device is plugged in again.
    EXPECT_TRUE(text("lblCable").startsWith("Prikljucen kao /dev/bus/usb/001/"));
    EXPECT_TRUE(text("lblCable").endsWith("prenos: interrupt"));

    // A program on the bus changes the device; the window follows.
    port([](DevicePort &p) {
        p.device().state().identification.clear();
        p.device().state().mode = 255;
    });
    m_window.refresh();
    EXPECT_TRUE(text("lblIdentification").endsWith("Identifikacija: (nema)"));
    EXPECT_TRUE(text("lblSettings").startsWith("Nacin rada: nije podesen (255)"));
}

TEST_F(EmulatorWindowTest, HoldsAKeyAtTheReaderAndTakesItAway)
{
    auto *key = child<QComboBox>("cbxReaderKey");
    EXPECT_EQ(key->count(), 2) << "the master and the table's key are offered";
    // Lower case is accepted on input, and the label below shows the same key in upper case.
    key->setEditText("f6-000000598e16-01");
    click("btnHoldKey");
    EXPECT_EQ(port([](DevicePort &p) { return p.device().keyAtReader(); }), kMaster);
    EXPECT_EQ(text("lblAtReader"), "Na citacu: F6-000000598E16-01");
    EXPECT_EQ(text("lblAccess").section(u'\n', 0, 0), "Stanje pristupa: 2 (pristup otvoren)")
        << "a master at the reader opens access";

    // Seven serial digits instead of twelve, and no last part: the label explains the format in
    // place of naming a key.
    key->setEditText("F6-0000005");
    click("btnHoldKey");
    EXPECT_EQ(text("lblAtReader"), "Kljuc se pise kao CC-SSSSSSSSSSSS-FF (heksadecimalne cifre)");
    EXPECT_EQ(port([](DevicePort &p) { return p.device().keyAtReader(); }), kMaster) << "the held key stays";

    click("btnTakeKey");
    EXPECT_FALSE(port([](DevicePort &p) { return p.device().keyAtReader(); }));
    EXPECT_EQ(text("lblAtReader"), "Na citacu: nema kljuca");
}

TEST_F(EmulatorWindowTest, PullsAndPlugsTheCable)
{
    const QString node = m_bus.deviceNode(m_device);
    child<QSpinBox>("sedtUnplugAfter")->setValue(3);
    click("btnUnplugLater");
    EXPECT_EQ(port([](DevicePort &p) { return p.framesBeforeUnplug(); }), 3);
    EXPECT_TRUE(text("lblCable").endsWith("(izvlaci se posle jos 3 okvira)"));

    click("btnUnplug");
    EXPECT_FALSE(m_bus.isPlugged(m_device));
    EXPECT_EQ(text("lblCable"), "Izvucen");
    EXPECT_FALSE(child("btnUnplug")->isEnabled());
    EXPECT_TRUE(child("btnPlugIn")->isEnabled());
    // Pulling the cable by hand also drops the countdown of 3 frames armed above; -1 means that
    // none is armed.
    EXPECT_EQ(port([](DevicePort &p) { return p.framesBeforeUnplug(); }), -1);

    click("btnPlugIn");
    EXPECT_TRUE(m_bus.isPlugged(m_device));
    EXPECT_NE(m_bus.deviceNode(m_device), node);
    EXPECT_FALSE(child("btnPlugIn")->isEnabled());
}

TEST_F(EmulatorWindowTest, TheCloseGuardCanKeepTheWindowOpen)
{
    bool allow = false;
    // The guard holds allow by reference, so the same guard refuses the first close() and permits
    // the second.
    m_window.setCloseGuard([&allow] { return allow; });
    m_window.close();
    EXPECT_TRUE(m_window.isVisible());
    allow = true;
    m_window.close();
    EXPECT_FALSE(m_window.isVisible());
}

// The owner fault armed in the window: the next owner written into that slot (numbered as the key
// table shows it) is stored wrong while the frame is accepted.
TEST_F(EmulatorWindowTest, StoresTheNextOwnerOfASlotWrongWhenAsked)
{
    child<QSpinBox>("sedtAlterSlot")->setValue(7);
    click("btnAlterOwner");
    const auto [answer, owner] = port([](DevicePort &p) {
        DeviceState &state = p.device().state();
        // With the password and master from SetUp the device asks for a password; with both
        // cleared it accepts the frame without a login first.
        state.passwordHash.clear();
        state.masters = {kNoKey, kNoKey, kNoKey};
        const Frame frame = KeyTableOwnerFrame(SecondOwner, 3, QStringLiteral("Bora"), 4);
        const QByteArray reply = p.device().answer(frame.data(), kKeyTableFrameLength);
        // The pair copies the owner, so it can be compared after the port is released.
        return std::pair{reply, state.keyTable[7].owner};
    });
    ASSERT_GE(answer.size(), 3);
    EXPECT_EQ(answer.at(2), 1) << "accepted";
    // "Bora" was sent and only its first letter is stored differently, so the frame did replace
    // "Ana".
    EXPECT_EQ(owner, "#ora");
}
