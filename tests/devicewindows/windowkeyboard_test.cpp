// What every window of the tool owes a keyboard and screen-reader user, walked window by window:
// Escape closes a command window, every list, grid, memo and tree is named, a read-only field is
// skipped by Tab, Tab goes in reading order, and the window fits a 1366x768 screen.
#include "connectfixture.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QTextEdit>

namespace pelu::test {
namespace {

// Room for a window on a 1366x768 screen (the same logical size as 2732x1536 at scale 2) under its
// title bar and beside a desktop panel.
const QSize kSmallScreenRoom(1366, 768 - 64);

class WindowKeyboard : public ConnectTest
{
public:
    using ConnectTest::click;
    using ConnectTest::form;
    using ConnectTest::openConnection;

protected:
    void SetUp() override
    {
        ConnectTest::SetUp();
        fillStore({{"Ulaz", 1, 3, 10, "Glavni ulaz"}}, {{"Ulaz", "F6-000000598E16-01", 1, "Ana"}});
    }
};

struct WindowCase
{
    const char *window;
    std::function<void(WindowKeyboard &)> open;
    bool closesOnEscape = true;
};

void connectThenClick(WindowKeyboard &walk, const char *button)
{
    walk.click(walk.openConnection(), QString::fromLatin1(button));
}

void trigger(WindowKeyboard &walk, const char *action)
{
    walk.form().action(QString::fromLatin1(action))->trigger();
}

const WindowCase kWindows[] = {
    {"mainForm", [](WindowKeyboard &) {}, false},
    {"frmConfigForm", [](WindowKeyboard &t) { trigger(t, "actSettings"); }},
    {"frmNewConfig", [](WindowKeyboard &t) { trigger(t, "actConfigNew"); }},
    {"frmCloneConfig", [](WindowKeyboard &t) { trigger(t, "actConfigCopyAs"); }},
    {"frmKeyOwner", [](WindowKeyboard &t) { trigger(t, "actKeysAddNew"); }},
    {"frmKeyOwner", [](WindowKeyboard &t) { trigger(t, "actKeysEditOwner"); }},
    {"frmKeyOwner", [](WindowKeyboard &t) { trigger(t, "actKeysdatabase"); }},
    {"frmFindKey", [](WindowKeyboard &t) { trigger(t, "actKeysFind"); }},
    {"frmWriteHistory", [](WindowKeyboard &t) { trigger(t, "actDeviceHistory"); }},
    {"frmManual", [](WindowKeyboard &t) { trigger(t, "actHelpManual"); }},
    {"frmConnect", [](WindowKeyboard &t) { t.openConnection(); }},
    {"frmNewIdentification", [](WindowKeyboard &t) { connectThenClick(t, "bbtnChangeIdentification"); }},
    {"frmChangePassword", [](WindowKeyboard &t) { connectThenClick(t, "bbtnChangePassword"); }},
    {"frmChangeMaster", [](WindowKeyboard &t) { connectThenClick(t, "bbtnChangeMaster"); }},
    {"frmConfigFromDevice", [](WindowKeyboard &t) { connectThenClick(t, "bbtnReadDevice"); }},
    {"frmWriteDevice",
     [](WindowKeyboard &walk) {
         QWidget *connection = walk.openConnection();
         connection->findChild<QCheckBox *>("cboxSettings")->setChecked(true);
         walk.click(connection, "bbtnWriteToDevice");
     }},
    {"frmGetPasword",
     [](WindowKeyboard &walk) {
         walk.openConnection();
         walk.form().deviceLink().showPasswordPrompt();
     }},
};

QString describe(const QWidget *widget)
{
    return QStringLiteral("%1 %2").arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName());
}

// The widgets Tab reaches in the window, in the order it reaches them.
QList<QWidget *> tabChain(QWidget *window)
{
    QList<QWidget *> chain;
    QWidget *widget = window;
    do {
        widget = widget->nextInFocusChain();
        if (widget->window() == window && widget->isVisible() && widget->isEnabled() &&
            (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy())
            chain << widget;
    } while (widget != window);
    return chain;
}

// Reading order: the next control stands on a later line, or on the same line further right.
bool readsAfter(const QRect &previous, const QRect &next)
{
    const bool laterLine = next.center().y() > previous.bottom();
    const bool sameLine = next.top() <= previous.bottom() && next.bottom() >= previous.top();
    return laterLine || (sameLine && next.left() >= previous.right() - 2);
}

QRect inWindow(const QWidget *widget)
{
    return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
}

void checkWindow(QWidget *window, const std::string &name)
{
    // Also the controls of a view the window shows later (the read window's result).
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        const bool itemView = (qobject_cast<QAbstractItemView *>(widget) && !qobject_cast<QHeaderView *>(widget)) ||
                              qobject_cast<QPlainTextEdit *>(widget) || qobject_cast<QTextEdit *>(widget);
        if (itemView) {
            QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
            ASSERT_NE(accessible, nullptr);
            EXPECT_FALSE(accessible->text(QAccessible::Name).trimmed().isEmpty())
                << name << ": " << describe(widget).toStdString() << " has no accessible name";
        }
        if (auto *field = qobject_cast<QLineEdit *>(widget); field && field->isReadOnly()) {
            EXPECT_EQ(field->focusPolicy(), Qt::NoFocus) << name << ": " << describe(widget).toStdString();
        }
    }

    const QList<QWidget *> chain = tabChain(window);
    for (qsizetype i = 1; i < chain.size(); ++i)
        EXPECT_TRUE(readsAfter(inWindow(chain[i - 1]), inWindow(chain[i])))
            << name << ": Tab goes from " << describe(chain[i - 1]).toStdString() << " back to "
            << describe(chain[i]).toStdString();

    const QSize size = window->frameGeometry().size();
    EXPECT_LE(size.width(), kSmallScreenRoom.width()) << name;
    EXPECT_LE(size.height(), kSmallScreenRoom.height()) << name;
}

TEST_F(WindowKeyboard, EveryWindowIsNamedReadInOrderFitsASmallScreenAndClosesOnEscape)
{
    form().setWindowState(Qt::WindowNoState);
    form().resize(form().minimumSize());
    for (const WindowCase &c : kWindows) {
        const std::string name = c.window;
        c.open(*this);
        QApplication::processEvents();
        QPointer<QWidget> window = QString(c.window) == "mainForm" ? &form() : openWindow(c.window);
        ASSERT_NE(window, nullptr) << name;
        checkWindow(window, name);
        if (c.closesOnEscape) {
            QApplication::setActiveWindow(window);
            QWidget *focused = window->focusWidget() ? window->focusWidget() : window.data();
            QTest::keyClick(focused, Qt::Key_Escape);
            QApplication::processEvents();
            EXPECT_TRUE(!window || !window->isVisible()) << name << ": Escape leaves it open";
        }
        // What the window left open (the connection window under a window it opened) closes before
        // the next one.
        closeCommandWindows();
        m_dialogs->takeBeeps();
        m_dialogs->takeMessages();
    }
}

} // namespace
} // namespace pelu::test
