/*
 * Drives the program's own windows by button clicks against an emulated controller and compares
 * three results: the device's state, the store's tables, and the messages and beeps shown. A click
 * travels from the form through the device link and the driver to the emulated port, where the
 * tests look at what arrived. The fixture builds that chain for each test, and its helpers find
 * windows by object name. Messages and beeps gather in one shared log, so a step takes what it
 * caused before the next step is judged.
 */
#include "devicelink.h"
#include "devicemessageboxes.h"
#include "devicework.h"
#include "driverselection.h"
#include "libusbdriver.h"
#include "mainform.h"
#include "safewrite.h"
#include "scripteddialogs.h"
#include "snapshotfile.h"
#include "transferkeys.h"
#include "usbtestbed.h"
#include "workingfolder.h"
#include "writehistory.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <functional>
#include <gtest/gtest.h>

using namespace pelu;
using namespace pelu::test;
using emulator::DevicePort;
using Kind = Dialogs::Kind;

namespace {

// Visibility counts because a closed window can remain among the top-level widgets. Null therefore
// means "not open", which the write helper also uses to check that a window has gone.
QWidget *OpenWindow(const QString &objectName)
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->objectName() == objectName && window->isVisible())
            return window;
    }
    return nullptr;
}

// A failed ASSERT here leaves only this function. The test records the failure, but the caller
// goes on to its next line.
void Click(QWidget *window, const char *button)
{
    auto *found = window->findChild<QPushButton *>(QLatin1String(button));
    ASSERT_NE(found, nullptr) << button;
    ASSERT_TRUE(found->isEnabled()) << button;
    EXPECT_TRUE(clickThroughDeviceWork(window, found)) << button << " still runs";
}

// The iterator visits a parent before its children, so nested items come out as one flat list in
// display order. The window must contain a TreeViewIdent.
QStringList TreeTexts(QWidget *window)
{
    QStringList texts;
    for (QTreeWidgetItemIterator it(window->findChild<QTreeWidget *>("TreeViewIdent")); *it; ++it)
        texts << (*it)->text(0);
    return texts;
}

const QString kTableWriteMessage =
    QStringLiteral("Greska pri upisu tabele kljuceva!!!\rTabela je samo delimicno upisana u memoriju uredjaja!");

// The program as its main() puts it together, without PELU_DEVICE, on an emulated USB bus to which
// the controller is plugged in after the start.
class WholeProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(emulator::UsbTestbed::preloadActive()) << "run the test under umockdev-wrapper";
        // Cleared before the next line reads it, so a value set in the developer's shell cannot
        // choose the driver.
        qunsetenv("PELU_DEVICE");
        m_driver = createUsbDriver(qEnvironmentVariable("PELU_DEVICE"));
        m_link = std::make_unique<DeviceLink>(*m_driver);
        m_link->setMessages(DeviceMessagesInBoxes());
        m_form = std::make_unique<TmainForm>(*m_link);
        m_form->show();
    }
    // Runs even when SetUp stopped at its assertion. The three pointers are null then, and
    // resetting them does nothing.
    void TearDown() override
    {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window->isVisible() && window != m_form.get())
                window->close();
        }
        // Events queued by closing the windows are handled while the form, the link and the driver
        // still exist.
        QApplication::processEvents();
        // The form holds a reference to the link and the link one to the driver, so they go in the
        // reverse order of their creation.
        m_form.reset();
        m_link.reset();
        m_driver.reset();
    }

    QWidget *openConnection()
    {
        m_form->action("actConnect")->trigger();
        QApplication::processEvents(); // its show step
        return OpenWindow("frmConnect");
    }
    Table &settings() { return m_form->store().cdsConfigSettings(); }
    Table &keys() { return m_form->store().cdsConfigKeys(); }
    // Returns a copy, so a state kept from before a write does not change with the device.
    emulator::DeviceState deviceState()
    {
        return m_bus.withPort(m_deviceNumber, [](DevicePort &port) { return port.device().state(); });
    }
    // The device is attached first and filled afterwards, so call this before opening a window
    // that reads it. The helpers then work on this device.
    void pluggedIn(const std::function<void(emulator::DeviceState &)> &fill)
    {
        m_deviceNumber = m_bus.attach();
        m_bus.withPort(m_deviceNumber, [&fill](DevicePort &port) { fill(port.device().state()); });
    }
    // Serves both successful and failing writes: it judges no messages, leaving them to the
    // caller, and requires only that the write window is closed at the end.
    void writeSettingsAndKeys(QWidget *connection)
    {
        connection->findChild<QCheckBox *>("cboxSettings")->setChecked(true);
        connection->findChild<QCheckBox *>("cboxKeys")->setChecked(true);
        Click(connection, "bbtnWriteToDevice");
        QWidget *write = OpenWindow("frmWriteDevice");
        ASSERT_NE(write, nullptr);
        Click(write, "btnWriteData");
        Click(write, "btnConfirmWrite");
        // A write that went through ends with its read-back shown in the window.
        if (QWidget *stillOpen = OpenWindow("frmWriteDevice"))
            Click(stillOpen, "btnClose");
        EXPECT_EQ(OpenWindow("frmWriteDevice"), nullptr);
    }

    // Declared before the driver, so the bus exists first and is destroyed after it.
    emulator::UsbTestbed m_bus;
    int m_deviceNumber = -1;
    WorkingFolder m_folder;
    ScriptedDialogs m_dialogs;
    std::unique_ptr<UsbDriver> m_driver;
    std::unique_ptr<DeviceLink> m_link;
    std::unique_ptr<TmainForm> m_form;
};

} // namespace

// Connect, read the device into a new configuration, add a key, write it back, and pull the cable in
// the middle of a second write.
TEST_F(WholeProgram, ConnectsReadsAndWritesThroughTheRealUsbPath)
{
    // Without this check the test could pass on another driver and prove nothing about the USB
    // path.
    EXPECT_NE(dynamic_cast<LibusbDriver *>(m_driver.get()), nullptr);
    m_form->action("actConnect")->trigger();
    m_dialogs.expectMessages({{Kind::Error, "Uredjaj nije prikljucen na racunar!"}});
    m_dialogs.takeBeeps();

    // Slots 0 and 5 are filled with a gap between them, to show that the read takes over only the
    // occupied ones, as two rows.
    pluggedIn([](emulator::DeviceState &state) {
        state.identification = "Glavni ulaz";
        state.mode = 1;
        state.onTime = 30;
        state.minOffTime = 10;
        putSlot(state, 0, validKey(1), 1, "Ana");
        putSlot(state, 5, validKey(2), 2, "Bora");
    });
    QWidget *connection = openConnection();
    ASSERT_NE(connection, nullptr);
    EXPECT_EQ(TreeTexts(connection),
              (QStringList{"PELU", "Uredjaj:", "Model:                           PELU-20USB",
                           "Max. kljuceva:               512", "Verzija:                          1.5",
                           "Identifikacija:", "[Glavni ulaz]"}));

    Click(connection, "bbtnReadDevice");
    QWidget *read = OpenWindow("frmConfigFromDevice");
    ASSERT_NE(read, nullptr);
    Click(read, "bbtnRead");
    Click(read, "bbtnSaveToDataBase");
    // The typed name becomes the DeviceConfigID of the saved configuration. The key added below
    // carries the same name to belong to it.
    QTest::keyClicks(read->findChild<QLineEdit *>("edtImeConf"), "Procitana");
    Click(read, "bbtnNewOK");
    m_dialogs.expectNoMessages();
    m_dialogs.takeBeeps();
    EXPECT_EQ(settings().value(u"DeviceConfigID").toString(), "Procitana");
    EXPECT_EQ(settings().value(u"OnTime").toInt(), 30);
    EXPECT_EQ(keys().recordCount(), 2);

    keys().append();
    keys().setValue(u"DeviceConfigID", "Procitana");
    keys().setValue(u"KeyID", validKey(3));
    keys().setValue(u"Group", 1);
    keys().setValue(u"Owner", "Ceca");
    keys().post();
    // The row went straight into the table, so the form is told to show the configuration again
    // before the write.
    m_form->ShowCurrentConfiguration();
    connection = openConnection();
    ASSERT_NE(connection, nullptr);
    writeSettingsAndKeys(connection);
    m_dialogs.expectNoMessages();
    EXPECT_EQ(m_dialogs.takeBeeps(), 2); // the settings and the key table
    // The new key was appended last but lands in slot 1, ahead of Bora, who moves from slot 5 to
    // slot 2. The groups then run 1, 1, 2 without a gap.
    EXPECT_EQ(slotRecord(deviceState(), 1), (DeviceKeyRecord{validKey(3), 1, "Ceca"}));
    EXPECT_EQ(slotRecord(deviceState(), 2), (DeviceKeyRecord{validKey(2), 2, "Bora"}));
    EXPECT_FALSE(m_bus.counters(m_deviceNumber).interfaceClaimed) << "no pipe stays open between user actions";

    // The cable is pulled while the key table goes out: after the model check and the snapshot (326
    // frames), the model check and the settings of the write, and 100 frames of the table.
    m_bus.withPort(m_deviceNumber, [](DevicePort &port) { port.unplugAfterFrames(326 + 2 + 100); });
    // The limit adds up to 428 frames. It was set with the connection window already open, so the
    // frames that opened it are not part of the sum.
    writeSettingsAndKeys(connection);
    // The failed transfer is reported first, then its consequence: the table is only partly
    // written.
    m_dialogs.expectMessages({{Kind::Plain, "SndRcv: SendDelay Error!"}, {Kind::Plain, kTableWriteMessage}});
    m_dialogs.takeBeeps();
    EXPECT_FALSE(m_bus.isPlugged(m_deviceNumber));
}

// Over the real USB path: a device that keeps a wrong owner without saying so is caught by the
// read-back, the history says so, and the snapshot of the write, chosen in the device menu, brings the
// device back.
TEST_F(WholeProgram, TheReadBackCatchesASilentFaultAndTheSnapshotUndoesTheWrite)
{
    pluggedIn([](emulator::DeviceState &state) {
        state.identification = "Glavni ulaz";
        putSlot(state, 0, validKey(1), 1, "Ana");
        putSlot(state, 1, validKey(2), 2, "Bora");
    });
    // Taken before the fault is set and anything is written, as the measure for the restore at the
    // end.
    const emulator::DeviceState before = deviceState();
    settings().append();
    settings().setValue(u"DeviceConfigID", "Novi");
    settings().setValue(u"DeviceModel", "PELU-20USB");
    settings().setValue(u"Mode", 1);
    settings().setValue(u"OnTime", 30);
    settings().setValue(u"MinOffTime", 10);
    settings().post();
    // Makes three keys, for example group 3 with owner "Vlasnik 3", to fill slots 0 to 2.
    for (int n = 3; n <= 5; ++n) {
        keys().append();
        keys().setValue(u"DeviceConfigID", "Novi");
        keys().setValue(u"KeyID", validKey(n));
        keys().setValue(u"Group", n);
        keys().setValue(u"Owner", QStringLiteral("Vlasnik %1").arg(n));
        keys().post();
    }
    m_form->ShowCurrentConfiguration();
    // The argument counts slots from 0 while the message below counts places from 1, so 2 here is
    // reported as place 3.
    m_bus.withPort(m_deviceNumber, [](DevicePort &port) { port.device().alterOwnerWrite(2); });
    QWidget *connection = openConnection();
    ASSERT_NE(connection, nullptr);
    m_dialogs.takeMessages(); // the summary's
    writeSettingsAndKeys(connection);
    const QList<ScriptedDialogs::Message> messages = m_dialogs.takeMessages();
    // Stops the test here if the count differs, since the next lines index the first message.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].text.startsWith("Provera upisa nije uspela!")) << messages[0].text.toStdString();
    EXPECT_TRUE(messages[0].text.contains("mesta tabele kljuceva 3.")) << messages[0].text.toStdString();
    m_dialogs.takeBeeps();
    connection->close();

    const QString folder = DevicesFolder(m_form->store().exchangeFolder());
    const WriteHistory history = ReadWriteHistory(WriteHistoryPath(folder));
    // A write that failed its check is still entered in the history, together with its snapshot.
    ASSERT_EQ(history.entries.size(), 1u);
    EXPECT_EQ(history.entries[0].result.text(), "uredjaj ne sadrzi upisano");
    // The answer is prepared before the action asks for a file. The history keeps only the file's
    // name, so the folder is put in front.
    m_dialogs.answerFileName(folder + u'/' + history.entries[0].snapshotFile);
    m_form->action("actDeviceRestore")->trigger();
    m_dialogs.takeFileRequests();
    // The restore uses the same window name as a write, so this lookup relies on the earlier write
    // window being closed.
    QWidget *restore = OpenWindow("frmWriteDevice");
    ASSERT_NE(restore, nullptr);
    Click(restore, "btnWriteData");
    Click(restore, "btnConfirmWrite");
    EXPECT_EQ(restore->findChild<QLabel *>("lblResult")->text(), WriteVerifiedText());
    Click(restore, "btnClose");
    m_dialogs.expectNoMessages();
    m_dialogs.takeBeeps();
    const emulator::DeviceState after = deviceState();
    EXPECT_EQ(after.mode, before.mode);
    // Slots 0 and 1 must hold Ana and Bora again, and slot 2, which took the altered owner, its
    // former content. Slot 3 lies just past the written keys.
    for (int slot = 0; slot < 4; ++slot)
        EXPECT_EQ(slotRecord(after, slot), slotRecord(before, slot)) << slot;
    // The restore changes the device only: the configuration and its three keys stay in the store.
    EXPECT_EQ(settings().value(u"DeviceConfigID").toString(), "Novi") << "the store is as it was";
    EXPECT_EQ(keys().recordCount(), 3);
}
