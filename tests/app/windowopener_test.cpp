/*
 * Registers one window factory of each kind with a WindowOpener and then runs a table of open
 * calls against it. A call must either show the window its factory made or put an error message in
 * the scripted dialogs.
 */
#include "connectionwindow.h"
#include "scripteddialogs.h"
#include "windowopener.h"

#include <QPointer>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace pelu::test {
namespace {

// The least a ConnectionWindow can be: a plain widget with nothing chosen, there only to be passed
// to the opener.
class Connection : public ConnectionWindow
{
public:
    QWidget *window() override { return &m_window; }
    bool settingsChosen() const override { return false; }
    bool keysChosen() const override { return false; }
    void clearWriteChoice() override {}
    void recordDeviceChange(const QString &, bool) override {}

private:
    QWidget m_window;
};

// The opener makes only the windows it was told of, each through the factory of its own kind, and
// says so when asked for any other instead of opening nothing without a word.
TEST(WindowOpener, OpensTheWindowsItKnowsAndRefusesAnyOtherWithAMessage)
{
    ScriptedDialogs dialogs;
    auto opener = std::make_unique<QWidget>();
    Connection connection;
    // The factories store the new widget here. The pointer turns null when the widget is
    // destroyed, so it never dangles between cases.
    QPointer<QWidget> made;
    WindowOpener windows;
    // The wrapper type names the kind of factory, and the kind decides which overload of open can
    // use it.
    windows.setFactory(WindowId::SettingsEditor, WindowOpener::Factory([&] { return made = new QWidget; }));
    windows.setFactory(WindowId::DeviceWrite,
                       WindowOpener::ConnectionWindowFactory([&](ConnectionWindow &) { return made = new QWidget; }));

    const struct
    {
        const char *what;
        std::function<void()> open;
        bool opens;
        // The number in the message is that of the window id: 0 for SettingsEditor, 1 for
        // ChangeMaster, 2 for DeviceRead and 3 for DeviceWrite.
        const char *message;
    } cases[] = {
        {"known", [&] { windows.open(WindowId::SettingsEditor, opener.get()); }, true, nullptr},
        {"known, with the connection window", [&] { windows.open(WindowId::DeviceWrite, connection); }, true, nullptr},
        {"unknown", [&] { windows.open(WindowId::ChangeMaster, opener.get()); }, false,
         "Interna greska: prozor 1 nije poznat!"},
        {"unknown, with the connection window", [&] { windows.open(WindowId::DeviceRead, connection); }, false,
         "Interna greska: prozor 2 nije poznat!"},
        {"known only with the connection window", [&] { windows.open(WindowId::DeviceWrite, opener.get()); }, false,
         "Interna greska: prozor 3 nije poznat!"},
        {"known only without it", [&] { windows.open(WindowId::SettingsEditor, connection); }, false,
         "Interna greska: prozor 0 nije poznat!"},
    };
    for (const auto &c : cases) {
        // Cleared before the call, so a window found afterwards can only come from this case.
        made = nullptr;
        c.open();
        EXPECT_EQ(!made.isNull(), c.opens) << c.what;
        if (made) {
            EXPECT_TRUE(made->isVisible()) << c.what;
        }
        // Deleting null does nothing, so the refused cases pass through here as well.
        delete made;
        if (c.message)
            dialogs.expectMessages({{Dialogs::Kind::Error, QString::fromUtf8(c.message)}});
        else
            dialogs.expectNoMessages();
    }
    EXPECT_TRUE(windows.canOpen(WindowId::SettingsEditor));
    EXPECT_FALSE(windows.canOpen(WindowId::ChangeMaster));
}

} // namespace
} // namespace pelu::test
