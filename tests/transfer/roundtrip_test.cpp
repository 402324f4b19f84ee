#include "safewrite.h"
#include "transferkeys.h"
#include "transferwindowfixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace pelu::test {
namespace {

class RoundTripTest : public TransferWindowTest
{
protected:
    emulator::DeviceState &state = m_device.state();

    QWidget *openConnection()
    {
        form().action("actConnect")->trigger();
        QApplication::processEvents(); // its show step
        QWidget *connection = openWindow(QStringLiteral("frmConnect"));
        EXPECT_NE(connection, nullptr);
        return connection;
    }
    // Connection window, "Procitaj konfiguraciju u uredjaju", a whole read saved under the name.
    void readThroughConnection(const QString &name)
    {
        click(openConnection(), "bbtnReadDevice");
        QWidget *read = openWindow(QStringLiteral("frmConfigFromDevice"));
        ASSERT_NE(read, nullptr);
        click(read, "bbtnRead");
        click(read, "bbtnSaveToDataBase");
        QTest::keyClicks(read->findChild<QLineEdit *>("edtImeConf"), name);
        click(read, "bbtnNewOK");
        EXPECT_EQ(openWindow(QStringLiteral("frmConfigFromDevice")), nullptr);
        EXPECT_TRUE(form().isEnabled());
        m_dialogs->takeBeeps();
    }
    // The current configuration's settings and key list, as the main window shows them.
    QStringList currentConfiguration()
    {
        QStringList lines;
        for (const char *field : {"DeviceModel", "MaxKeys", "Mode", "OnTime", "MinOffTime"})
            lines << settings().value(QString::fromLatin1(field)).toString();
        for (int column = 0; column < 3; ++column)
            lines << keyListColumn(column);
        return lines;
    }
};

} // namespace

// Read the device, save it under a new name, change it, write it back and read it again: the
// second read holds the change, slot by slot.
TEST_F(RoundTripTest, ReadChangeWriteAndReadAgain)
{
    startWith({});
    state.identification = "Glavni ulaz";
    state.mode = 1;
    state.onTime = 30;
    state.minOffTime = 10;
    putSlot(state, 0, validKey(1), 1, "Ana");
    putSlot(state, 5, validKey(2), 2, "Bora");

    readThroughConnection("Procitana");
    ASSERT_EQ(settings().value(u"DeviceConfigID").toString(), "Procitana");
    settings().edit();
    settings().setValue(u"Mode", 2);
    settings().setValue(u"OnTime", 655);
    settings().post();
    keys().append();
    keys().setValue(u"DeviceConfigID", "Procitana");
    keys().setValue(u"KeyID", validKey(3));
    keys().setValue(u"Group", 1);
    keys().setValue(u"Owner", "Ceca");
    keys().post();
    form().ShowCurrentConfiguration();
    const QStringList changed = currentConfiguration();

    QWidget *connection = openConnection();
    connection->findChild<QCheckBox *>("cboxSettings")->setChecked(true);
    connection->findChild<QCheckBox *>("cboxKeys")->setChecked(true);
    click(connection, "bbtnWriteToDevice");
    QWidget *write = openWindow(QStringLiteral("frmWriteDevice"));
    ASSERT_NE(write, nullptr);
    EXPECT_FALSE(write->windowFlags() & Qt::WindowCloseButtonHint) << "no close box";
    EXPECT_FALSE(connection->isEnabled());
    click(write, "btnWriteData");
    click(write, "btnConfirmWrite");
    EXPECT_EQ(write->findChild<QLabel *>("lblResult")->text(), WriteVerifiedText());
    click(write, "btnClose");
    EXPECT_EQ(openWindow(QStringLiteral("frmWriteDevice")), nullptr);
    EXPECT_TRUE(connection->isEnabled());
    EXPECT_FALSE(connection->findChild<QCheckBox *>("cboxSettings")->isChecked());
    EXPECT_FALSE(connection->findChild<QCheckBox *>("cboxKeys")->isChecked());
    EXPECT_EQ(m_dialogs->takeBeeps(), 2); // the settings and the key table
    // The list's order: groups first, so the new key of group 1 went to slot 1.
    EXPECT_EQ(slotRecord(state, 0), (DeviceKeyRecord{validKey(1), 1, "Ana"}));
    EXPECT_EQ(slotRecord(state, 1), (DeviceKeyRecord{validKey(3), 1, "Ceca"}));
    EXPECT_EQ(slotRecord(state, 2), (DeviceKeyRecord{validKey(2), 2, "Bora"}));
    connection->close();

    readThroughConnection("Ponovo procitana");
    EXPECT_EQ(settings().value(u"DeviceConfigID").toString(), "Ponovo procitana");
    EXPECT_EQ(currentConfiguration(), changed);
    m_dialogs->expectNoMessages();
    EXPECT_EQ(m_device.driver().openPipeCount(), 0);
}

} // namespace pelu::test
