#include "devicelink.h"
#include "driverselection.h"
#include "libusbdriver.h"
#include "mainform.h"
#include "scripteddialogs.h"
#include "usbtestbed.h"
#include "workingfolder.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

using namespace pelu;
using namespace pelu::test;
using emulator::DevicePort;
using Kind = Dialogs::Kind;

namespace {

QWidget *OpenWindow(const QString &objectName)
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->objectName() == objectName && window->isVisible())
            return window;
    }
    return nullptr;
}

void Click(QWidget *window, const char *button)
{
    auto *found = window->findChild<QPushButton *>(QLatin1String(button));
    ASSERT_NE(found, nullptr) << button;
    ASSERT_TRUE(found->isEnabled()) << button;
    found->click();
}

QStringList TreeTexts(QWidget *window)
{
    QStringList texts;
    for (QTreeWidgetItemIterator it(window->findChild<QTreeWidget *>("TreeViewIdent")); *it; ++it)
        texts << (*it)->text(0);
    return texts;
}

// The program as its main() puts it together, without PELU_DEVICE, on an emulated USB bus to which
// the controller is plugged in after the start.
class WholeProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(emulator::UsbTestbed::preloadActive()) << "run the test under umockdev-wrapper";
        qunsetenv("PELU_DEVICE");
        m_driver = createUsbDriver(qEnvironmentVariable("PELU_DEVICE"));
        m_link = std::make_unique<DeviceLink>(*m_driver);
        m_form = std::make_unique<TmainForm>(*m_link);
        m_form->show();
    }
    void TearDown() override
    {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window->isVisible() && window != m_form.get())
                window->close();
        }
        QApplication::processEvents();
        m_form.reset();
        m_link.reset();
        m_driver.reset();
    }

    emulator::UsbTestbed m_bus;
    WorkingFolder m_folder;
    ScriptedDialogs m_dialogs;
    std::unique_ptr<UsbDriver> m_driver;
    std::unique_ptr<DeviceLink> m_link;
    std::unique_ptr<TmainForm> m_form;
};

} // namespace

TEST_F(WholeProgram, ConnectsAndWritesThroughTheRealUsbPath)
{
    EXPECT_NE(dynamic_cast<LibusbDriver *>(m_driver.get()), nullptr);
    m_form->action("actConnect")->trigger();
    m_dialogs.expectMessages({{Kind::Error, "Uredjaj nije prikljucen na racunar!"}});
    m_dialogs.takeBeeps();

    const int device = m_bus.attach();
    m_bus.withPort(device, [](DevicePort &port) { port.device().state().identification = "Glavni ulaz"; });
    m_form->action("actConnect")->trigger();
    QWidget *connection = OpenWindow("frmConnect");
    ASSERT_NE(connection, nullptr);
    EXPECT_EQ(TreeTexts(connection),
              (QStringList{"PELU", "Uredjaj:", "Model:                           PELU-20USB",
                           "Max. kljuceva:               512", "Verzija:                          1.5",
                           "Identifikacija:", "[Glavni ulaz]"}));
    m_dialogs.expectNoMessages();

    Click(connection, "bbtnChangeIdentification");
    QWidget *identification = OpenWindow("frmNewIdentification");
    ASSERT_NE(identification, nullptr);
    QTest::keyClicks(identification->findChild<QLineEdit *>("edtNewIdentification"), "Sporedni ulaz");
    Click(identification, "bbtnWriteIdentification");
    EXPECT_EQ(m_bus.withPort(device, [](DevicePort &port) { return port.device().state().identification; }),
              "Sporedni ulaz");
    EXPECT_EQ(TreeTexts(connection).last(), "[Sporedni ulaz]");
    EXPECT_EQ(m_dialogs.takeBeeps(), 1);
    EXPECT_FALSE(m_bus.counters(device).interfaceClaimed) << "no pipe stays open between user actions";

    // The cable is pulled; the next command finds no device.
    m_bus.unplug(device);
    Click(connection, "bbtnChangeIdentification");
    m_dialogs.expectMessages({{Kind::Error, "Uredjaj nije prikljucen na racunar!"}});
    m_dialogs.takeBeeps();
    EXPECT_EQ(OpenWindow("frmNewIdentification"), nullptr);
}
