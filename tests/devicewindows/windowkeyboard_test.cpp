// What every window of the tool owes a keyboard and screen-reader user, walked window by window:
// the window is announced as a window or a dialog, every control Tab reaches has a name of its own,
// Return presses a focused button and, in a single-line field, the window's default action, Escape
// closes a command window, F1 opens the manual at the window's part, a read-only field is skipped
// by Tab, Tab goes in reading order, and the window fits a 1366x768 screen. The windows are found by
// the walk itself: every menu command of the main window, and every button of the windows those
// open, so that a new window is walked as it comes.
#include "connectfixture.h"
#include "manualwindow.h"
#include "modalexplorer.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTextEdit>

namespace pelu::test {
namespace {

// Room for a window on a 1366x768 screen (the same logical size as 2732x1536 at scale 2) under its
// title bar and beside a desktop panel.
const QSize kSmallScreenRoom(1366, 768 - 64);

// Answers every question No and cancels every file dialog: the walk presses buttons it knows nothing of.
class DecliningDialogs : public Dialogs
{
public:
    DecliningDialogs() : m_previous(installDialogs(this)) {}
    ~DecliningDialogs() override { installDialogs(m_previous); }
    void message(Kind, const QString &) override {}
    bool confirm(const QString &) override { return false; }
    void beep() override {}
    QString saveFileName(const FileDialogRequest &) override { return {}; }
    QString openFileName(const FileDialogRequest &) override { return {}; }

private:
    Dialogs *m_previous;
};

// How the walk reached a window: a menu command, then perhaps a button of the window it opened.
struct Route
{
    QString action;
    int button = -1; // index among the first window's push buttons
    QString window;  // objectName of the window reached
    std::string describe() const
    {
        return QStringLiteral("%1 (%2%3)")
            .arg(window, action, button < 0 ? QString() : QStringLiteral(", button %1").arg(button))
            .toStdString();
    }
};

class WindowWalk : public ConnectTest
{
protected:
    void SetUp() override
    {
        ConnectTest::SetUp();
        deviceState().identification = "Glavni ulaz";
        fillStore({{"Ulaz", 1, 3, 10, "Glavni ulaz"}}, {{"Ulaz", "F6-000000598E16-01", 1, "Ana"}});
        form().setWindowState(Qt::WindowNoState);
        form().resize(form().minimumSize());
    }

    QList<QPointer<QWidget>> shownWindows()
    {
        QList<QPointer<QWidget>> shown;
        for (QWidget *window : QApplication::topLevelWidgets()) {
            const Qt::WindowType type = window->windowType();
            if (window->isVisible() && window != &form() && (type == Qt::Window || type == Qt::Dialog))
                shown << window;
        }
        return shown;
    }

    // The windows the step showed that were not there before it.
    QList<QPointer<QWidget>> newWindows(const std::function<void()> &step)
    {
        const QList<QPointer<QWidget>> before = shownWindows();
        step();
        QApplication::processEvents();
        QList<QPointer<QWidget>> opened;
        for (const QPointer<QWidget> &window : shownWindows())
            if (!before.contains(window))
                opened << window;
        return opened;
    }

    QList<QAction *> menuCommands()
    {
        QList<QAction *> commands;
        QSet<QString> seen;
        for (QAction *menu : form().menuBar()->actions()) {
            for (QAction *action : menu->menu()->actions()) {
                QString name = action->objectName();
                if (name.endsWith(QLatin1String("Item")))
                    name.chop(4);
                if (action->isSeparator() || action->menu() || name == QLatin1String("actFileExit") ||
                    seen.contains(name))
                    continue;
                seen << name;
                commands << action;
            }
        }
        return commands;
    }

    static QList<QPushButton *> buttonsOf(QWidget *window)
    {
        QList<QPushButton *> buttons;
        for (QPushButton *button : window->findChildren<QPushButton *>())
            if (button->window() == window)
                buttons << button;
        return buttons;
    }

    QAction *command(const QString &name)
    {
        for (QAction *action : menuCommands())
            if (action->objectName() == name)
                return action;
        return nullptr;
    }

    // Opens the window again the way the walk first reached it.
    QWidget *open(const Route &route)
    {
        closeCommandWindows();
        QAction *action = command(route.action);
        if (!action || !action->isEnabled())
            return nullptr;
        QList<QPointer<QWidget>> opened = newWindows([action] { action->trigger(); });
        if (route.button >= 0) {
            if (opened.size() != 1)
                return nullptr;
            QWidget *first = opened.first();
            for (QCheckBox *option : first->findChildren<QCheckBox *>())
                if (option->isVisible() && option->isEnabled())
                    option->setChecked(true);
            const QList<QPushButton *> buttons = buttonsOf(first);
            if (route.button >= buttons.size() || !buttons[route.button]->isEnabled())
                return nullptr;
            QPushButton *button = buttons[route.button];
            opened = newWindows([button] { button->click(); });
        }
        for (const QPointer<QWidget> &window : opened)
            if (window && window->objectName() == route.window)
                return window;
        return nullptr;
    }

    // Checks every window the routes reach, each opened afresh, and adds it to reached.
    void walk(const QList<Route> &routes, QSet<QString> &reached);

    // Every window a menu command opens, and every window a button of one of those opens.
    QList<Route> discover()
    {
        QList<Route> routes;
        for (QAction *action : menuCommands()) {
            if (!action->isEnabled())
                continue;
            closeCommandWindows();
            const QList<QPointer<QWidget>> opened = newWindows([action] { action->trigger(); });
            for (const QPointer<QWidget> &window : opened)
                if (window)
                    routes.append({action->objectName(), -1, window->objectName()});
            if (opened.size() != 1 || !opened.first())
                continue;
            const qsizetype buttons = buttonsOf(opened.first()).size();
            const Route first{action->objectName(), -1, opened.first()->objectName()};
            for (int i = 0; i < int(buttons); ++i) {
                QWidget *window = open(first);
                if (!window)
                    continue;
                for (QCheckBox *option : window->findChildren<QCheckBox *>())
                    if (option->isVisible() && option->isEnabled())
                        option->setChecked(true);
                const QList<QPushButton *> pressable = buttonsOf(window);
                if (i >= pressable.size() || !pressable[i]->isEnabled() || !pressable[i]->isVisible())
                    continue;
                QPushButton *button = pressable[i];
                for (const QPointer<QWidget> &next : newWindows([button] { button->click(); }))
                    if (next && next != window)
                        routes.append({action->objectName(), i, next->objectName()});
            }
        }
        closeCommandWindows();
        return routes;
    }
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

QString accessibleText(QWidget *widget, QAccessible::Text text)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(text).trimmed() : QString();
}

void checkAnnouncedAndNamed(QWidget *window, const std::string &name)
{
    QAccessibleInterface *announced = QAccessible::queryAccessibleInterface(window);
    ASSERT_NE(announced, nullptr) << name;
    EXPECT_TRUE(announced->role() == QAccessible::Dialog || announced->role() == QAccessible::Window)
        << name << " is announced with role " << announced->role();
    EXPECT_FALSE(announced->text(QAccessible::Name).isEmpty()) << name << " has no title";

    // Also the controls of a view the window shows later (the read window's result).
    QHash<QString, QWidget *> named;
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        if (widget->window() != window || widget->focusProxy())
            continue;
        const bool itemView = (qobject_cast<QAbstractItemView *>(widget) && !qobject_cast<QHeaderView *>(widget)) ||
                              qobject_cast<QPlainTextEdit *>(widget) || qobject_cast<QTextEdit *>(widget);
        if (itemView || (widget->focusPolicy() & Qt::TabFocus)) {
            const QString accessibleName = accessibleText(widget, QAccessible::Name);
            EXPECT_FALSE(accessibleName.isEmpty() && accessibleText(widget, QAccessible::Description).isEmpty())
                << name << ": " << describe(widget).toStdString() << " has no accessible name";
            // Two controls shown together never share a name (views shown in turn may).
            QWidget *other = named.value(accessibleName);
            if (other && !accessibleName.isEmpty() && widget->isVisibleTo(window) && other->isVisibleTo(window)) {
                ADD_FAILURE() << name << ": " << describe(widget).toStdString() << " and "
                              << describe(other).toStdString() << " are both named \"" << accessibleName.toStdString()
                              << "\"";
            }
            named.insert(accessibleName, widget);
        }
        if (auto *field = qobject_cast<QLineEdit *>(widget); field && field->isReadOnly()) {
            EXPECT_EQ(field->focusPolicy(), Qt::NoFocus) << name << ": " << describe(widget).toStdString();
        }
    }
}

void checkReadingOrderAndSize(QWidget *window, const std::string &name)
{
    const QList<QWidget *> chain = tabChain(window);
    for (qsizetype i = 1; i < chain.size(); ++i)
        EXPECT_TRUE(readsAfter(inWindow(chain[i - 1]), inWindow(chain[i])))
            << name << ": Tab goes from " << describe(chain[i - 1]).toStdString() << " back to "
            << describe(chain[i]).toStdString();

    const QSize size = window->frameGeometry().size();
    EXPECT_LE(size.width(), kSmallScreenRoom.width()) << name;
    EXPECT_LE(size.height(), kSmallScreenRoom.height()) << name;
}

bool isSingleLineField(const QWidget *widget)
{
    const auto *field = qobject_cast<const QLineEdit *>(widget);
    return (field && !field->isReadOnly()) || qobject_cast<const QAbstractSpinBox *>(widget);
}

// Return on each focused button presses it, and Return in each single-line field presses the
// default button; the buttons are cut from what they do first, so that every press is counted.
void checkReturn(QWidget *window, const std::string &name)
{
    QApplication::setActiveWindow(window);
    QList<QPushButton *> buttons;
    for (QPushButton *button : window->findChildren<QPushButton *>())
        if (button->window() == window)
            buttons << button;
    QHash<QPushButton *, QSharedPointer<QSignalSpy>> presses;
    for (QPushButton *button : buttons) {
        QObject::disconnect(button, &QAbstractButton::clicked, nullptr, nullptr);
        presses.insert(button, QSharedPointer<QSignalSpy>::create(button, &QAbstractButton::clicked));
    }
    QPushButton *defaultButton = nullptr;
    for (QPushButton *button : buttons)
        if (button->isDefault() && button->isVisible() && button->isEnabled())
            defaultButton = button;

    for (QWidget *control : tabChain(window)) {
        auto *button = qobject_cast<QPushButton *>(control);
        const bool field = isSingleLineField(control);
        if (!button && !(field && defaultButton))
            continue;
        QPushButton *pressed = button ? button : defaultButton;
        const qsizetype before = presses[pressed]->size();
        control->setFocus();
        QTest::keyClick(control, Qt::Key_Return);
        EXPECT_EQ(presses[pressed]->size(), before + 1) << name << ": Return in " << describe(control).toStdString()
                                                        << " does not press " << describe(pressed).toStdString();
    }
}

// F1 opens the manual at the part that describes the window.
void checkHelp(QWidget *window, const std::string &name)
{
    QApplication::setActiveWindow(window);
    QWidget *focused = window->focusWidget() ? window->focusWidget() : window;
    QTest::keyClick(focused, Qt::Key_F1);
    ManualWindow *manual = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *shown = qobject_cast<ManualWindow *>(top); shown && shown->isVisible())
            manual = shown;
    ASSERT_NE(manual, nullptr) << name << ": F1 opens no manual";
    EXPECT_EQ(manual->shownSection(), window->objectName())
        << name << ": F1 opens the manual elsewhere than at the window's part (doc/manual/index.html needs an "
        << "element with id=\"" << window->objectName().toStdString() << "\")";
    manual->close();
    QApplication::processEvents();
}

void checkEscape(QPointer<QWidget> window, const std::string &name)
{
    QApplication::setActiveWindow(window);
    QWidget *focused = window->focusWidget() ? window->focusWidget() : window.data();
    QTest::keyClick(focused, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(!window || !window->isVisible()) << name << ": Escape leaves it open";
}

void WindowWalk::walk(const QList<Route> &routes, QSet<QString> &reached)
{
    for (const Route &route : routes) {
        reached << route.window;
        QPointer<QWidget> window = open(route);
        ASSERT_NE(window, nullptr) << route.describe() << " does not open again";
        checkAnnouncedAndNamed(window, route.describe());
        checkReadingOrderAndSize(window, route.describe());
        if (route.window != QLatin1String("frmManual"))
            checkHelp(window, route.describe());
        checkEscape(window, route.describe());

        window = open(route);
        ASSERT_NE(window, nullptr) << route.describe();
        checkReturn(window, route.describe());
    }
    closeCommandWindows();
}

TEST_F(WindowWalk, EveryWindowIsAnnouncedNamedConfirmsOnReturnClosesOnEscapeAndFitsASmallScreen)
{
    DecliningDialogs declining;
    // A modal dialog that a button opens (a printer's, the about box) is closed as it comes.
    ModalExplorer modals([](QWidget *) {});
    checkAnnouncedAndNamed(&form(), "mainForm");
    checkReadingOrderAndSize(&form(), "mainForm");

    QSet<QString> reached;
    walk(discover(), reached);
    // A device with a password asks for it first.
    deviceState().setPassword("tajna");
    m_device.device().powerDown();
    QList<Route> locked;
    for (const Route &route : discover()) {
        if (!reached.contains(route.window) &&
            std::none_of(locked.begin(), locked.end(), [&](const Route &r) { return r.window == route.window; }))
            locked << route;
    }
    walk(locked, reached);

    // The walk reaches what it should: a window it no longer finds is a window a user cannot open.
    for (const char *window :
         {"frmConfigForm", "frmNewConfig", "frmCloneConfig", "frmKeyOwner", "frmFindKey", "frmWriteHistory",
          "frmManual", "frmConnect", "frmNewIdentification", "frmChangePassword", "frmChangeMaster",
          "frmConfigFromDevice", "frmWriteDevice", "frmGetPasword", "frmDevices"})
        EXPECT_TRUE(reached.contains(QLatin1String(window))) << "the walk did not reach " << window;
}

} // namespace
} // namespace pelu::test
