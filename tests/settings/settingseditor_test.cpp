/*
 * Drives the settings editor through its widgets, as a user would, and compares the fields with
 * what ends up in the store. A test opens the editor on one stored configuration, sets fields or
 * chooses a mode, then confirms or cancels and reads the row back through settings(). Two tests
 * run a table of cases and rebuild the whole main form between them, so no case sees the values of
 * the one before.
 */
#include "mainformfixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

namespace pelu::test {
namespace {

// Adds to the main form fixture the steps shared by these tests: opening the editor and finding
// its widgets by object name or by label.
class SettingsEditor : public MainFormTest
{
protected:
    // The order matters: the row has to be in the store before the action opens the editor on it.
    QWidget *openEditor(const ConfigRow &config)
    {
        startMainForm();
        fillStore({config});
        form().show();
        form().action("actSettings")->trigger();
        QWidget *editor = openWindow("frmConfigForm");
        EXPECT_NE(editor, nullptr);
        return editor;
    }
    static QSpinBox *field(QWidget *editor, const QString &name) { return editor->findChild<QSpinBox *>(name); }
    // Reads the five fields of one time as days, hours, minutes, seconds and tenths. The prefix
    // sedtLT_ picks the lock-on time and sedtLP_ the pause.
    static QList<int> group(QWidget *editor, const QString &prefix)
    {
        QList<int> values;
        for (const char *part : {"Days", "Hours", "Min", "Sec", "Sec01"})
            values << field(editor, prefix + part)->value();
        return values;
    }
    static void click(QWidget *editor, const QString &button) { editor->findChild<QPushButton *>(button)->click(); }
    static QAbstractButton *modeItem(QWidget *editor, const QString &text)
    {
        // The text must match exactly, including the space at the end of "Ukljuci/ Iskljuci ". The
        // search stays inside the mode group, so a button elsewhere with the same text is not
        // taken.
        for (QAbstractButton *item : editor->findChild<QGroupBox *>("rgrpNacinRada")->findChildren<QAbstractButton *>())
            if (item->text() == text)
                return item;
        return nullptr;
    }
};

TEST_F(SettingsEditor, LimitsHoldForLoadedAndTypedValues)
{
    const struct
    {
        const char *what;
        // The loaded times, in tenths of a second. A loaded pause of 5 already shows as 1 s with
        // nothing typed, so the limits hold on opening too.
        int onTime, minOffTime;
        // Applied in this order, and the order counts: in the 0.1 s case, setting the seconds of
        // 1.2 s to 0 leaves 0.2 s, and setting the tenths to 1 then comes back as 2.
        QList<std::pair<const char *, int>> typed;
        QList<int> onTimeShown, minOffTimeShown;
        // What the store holds after OK, again in tenths: 15 days are 15 * 864000 = 12960000.
        int onTimeStored, minOffTimeStored;
    } cases[] = {
        {"unchanged", 3, 10, {}, {0, 0, 0, 0, 3}, {0, 0, 0, 1, 0}, 3, 10},
        {"pause of 0.5 s from a device", 3, 5, {}, {0, 0, 0, 0, 3}, {0, 0, 0, 1, 0}, 3, 10},
        {"15 days clears the rest", 3, 10, {{"sedtLT_Days", 15}}, {15, 0, 0, 0, 0}, {0, 0, 0, 1, 0}, 12960000, 10},
        {"hours stay 0 at 15 days",
         3,
         10,
         {{"sedtLT_Days", 15}, {"sedtLT_Hours", 5}},
         {15, 0, 0, 0, 0},
         {0, 0, 0, 1, 0},
         12960000,
         10},
        {"lock-on 0.1 s becomes 0.2 s",
         12,
         10,
         {{"sedtLT_Sec", 0}, {"sedtLT_Sec01", 1}},
         {0, 0, 0, 0, 2},
         {0, 0, 0, 1, 0},
         2,
         10},
        {"lock-on 0 becomes 0.2 s", 10, 10, {{"sedtLT_Sec", 0}}, {0, 0, 0, 0, 2}, {0, 0, 0, 1, 0}, 2, 10},
        {"pause 0.9 s becomes 1 s", 3, 19, {{"sedtLP_Sec", 0}}, {0, 0, 0, 0, 3}, {0, 0, 0, 1, 0}, 3, 10},
        {"pause 1.5 s stays", 3, 10, {{"sedtLP_Sec01", 5}}, {0, 0, 0, 0, 3}, {0, 0, 0, 1, 5}, 3, 15},
        {"loaded 15 days",
         12960000,
         12960000,
         {{"sedtLP_Min", 7}},
         {15, 0, 0, 0, 0},
         {15, 0, 0, 0, 0},
         12960000,
         12960000},
        {"every part",
         3,
         10,
         {{"sedtLT_Days", 1}, {"sedtLT_Hours", 2}, {"sedtLT_Min", 3}, {"sedtLT_Sec", 4}},
         {1, 2, 3, 4, 3},
         {0, 0, 0, 1, 0},
         864000 + 72000 + 1800 + 40 + 3,
         10},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QWidget *editor = openEditor({"Ulaz", 1, c.onTime, c.minOffTime});
        for (const auto &[name, value] : c.typed)
            field(editor, name)->setValue(value);
        // Both groups are compared before OK, so a limit has to show in the fields at once and not
        // just in the stored row.
        EXPECT_EQ(group(editor, "sedtLT_"), c.onTimeShown);
        EXPECT_EQ(group(editor, "sedtLP_"), c.minOffTimeShown);
        click(editor, "btnConfOK");
        EXPECT_EQ(settings().value(u"OnTime").toInt(), c.onTimeStored);
        EXPECT_EQ(settings().value(u"MinOffTime").toInt(), c.minOffTimeStored);
        EXPECT_TRUE(form().isEnabled());
        // Called by hand to give the next case a new form and store. The closing SetUp also leaves
        // something for the fixture's own TearDown after the test.
        TearDown();
        SetUp();
    }
}

TEST_F(SettingsEditor, ATypedNumberAboveTheMaximumComesDownWhenTheFieldIsLeft)
{
    QWidget *editor = openEditor({"Ulaz", 1, 3, 10});
    QSpinBox *minutes = field(editor, "sedtLT_Min");
    minutes->setFocus();
    // The digits must replace the old text; without the selection they would be added to it.
    minutes->findChild<QLineEdit *>()->selectAll();
    QTest::keyClicks(minutes->findChild<QLineEdit *>(), "75");
    // The event is sent directly, so the result does not depend on the window system really moving
    // the focus. It is handled before sendEvent returns, so the value can be read on the next
    // line.
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(minutes, &leave);
    EXPECT_EQ(minutes->value(), 59);
}

TEST_F(SettingsEditor, ModeItemsAndTheCheckBoxChooseTheStoredMode)
{
    const struct
    {
        // Mode 0 is on/off, 1 is impulse and 2 is impulse with the check box ticked. A stored 255
        // opens as impulse without the tick, and confirming it unchanged stores 1.
        QVariant storedMode;
        const char *openItem;
        bool openChecked;
        const char *chosenItem;
        bool chosenChecked;
        // The last case chooses on/off with the box ticked and gets 0, so the tick counts just for
        // impulse mode.
        int storedAfter;
    } cases[] = {
        {255, "Impulsni", false, "Impulsni", false, 1},       {2, "Impulsni", true, "Impulsni", true, 2},
        {1, "Impulsni", false, "Impulsni", true, 2},          {0, "Ukljuci/ Iskljuci ", false, "Impulsni", false, 1},
        {2, "Impulsni", true, "Ukljuci/ Iskljuci ", true, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.storedMode.toInt());
        QWidget *editor = openEditor({"Ulaz", c.storedMode, 655, 10});
        auto *enableCancel = editor->findChild<QCheckBox *>("cbxEnableCancel");
        EXPECT_TRUE(modeItem(editor, c.openItem)->isChecked());
        EXPECT_EQ(enableCancel->isChecked(), c.openChecked);
        // The group gbxVUB is shown in impulse mode and hidden in on/off mode, both on opening and
        // after a click.
        EXPECT_EQ(editor->findChild<QGroupBox *>("gbxVUB")->isVisible(), QString(c.openItem) == "Impulsni");

        modeItem(editor, c.chosenItem)->click();
        enableCancel->setChecked(c.chosenChecked);
        EXPECT_EQ(editor->findChild<QGroupBox *>("gbxVUB")->isVisible(), QString(c.chosenItem) == "Impulsni");
        click(editor, "btnConfOK");
        EXPECT_EQ(settings().value(u"Mode").toInt(), c.storedAfter);
        EXPECT_EQ(settings().value(u"OnTime").toInt(), 655) << "the hidden lock-on time is stored as loaded";
        TearDown();
        SetUp();
    }
}

TEST_F(SettingsEditor, CancelStoresNothingAndTheTreeFollowsAConfirm)
{
    QWidget *editor = openEditor({"Ulaz", 255, 3, 10});
    EXPECT_FALSE(form().isEnabled());
    // Would be stored as 50 tenths if Cancel let it through; the row must still hold 10.
    field(editor, "sedtLP_Sec")->setValue(5);
    click(editor, "btnConfCancel");
    EXPECT_TRUE(form().isEnabled());
    // Still 255, where a confirm would have turned it into 1.
    EXPECT_EQ(settings().value(u"Mode").toInt(), 255);
    EXPECT_EQ(settings().value(u"MinOffTime").toInt(), 10);

    form().action("actSettings")->trigger();
    editor = openWindow("frmConfigForm");
    modeItem(editor, "Ukljuci/ Iskljuci ")->click();
    click(editor, "btnConfOK");
    const QStringList tree = treeTexts();
    // Stops the test here if the tree has another shape, since the lines below are reached by
    // index. In on/off mode the lock-on line keeps its label but has no time.
    ASSERT_EQ(tree.size(), 8);
    EXPECT_EQ(tree[5], "Nacin rada:                   Ukljuci/Iskljuci");
    EXPECT_EQ(tree[6], "Vreme ukljucenosti:       ");
}

} // namespace
} // namespace pelu::test
