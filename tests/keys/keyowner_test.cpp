/*
 * Drives the window where a key identifier, a group and an owner are entered, in its add, edit and
 * register modes, and the key-list commands that surround it. KeyWindow::start builds two
 * configurations and a register of three pairs; a test then triggers an action, works the window's
 * widgets by object name and checks the fields, the key list and the register. Messages, questions
 * and beeps gather in m_dialogs, so a test takes those of one step before it counts those of the
 * next. KeyCapture adds an emulated device and calls the timer's handler by hand, which makes
 * every look at the reader a separate step.
 */
#include "emulateddevice.h"
#include "keylistactions.h"
#include "keyowner.h"
#include "keysregister.h"
#include "keytestutil.h"
#include "mainformfixture.h"
#include "tablemodel.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace pelu::test {
namespace {

using Kind = Dialogs::Kind;

// The object name by which openWindow finds the window; a closed window gives null, which is how
// the tests tell that it has gone.
const QString kWindow = QStringLiteral("frmKeyOwner");
// The owner follows in single quotes, so a test appends for example "'Bora'" to get the whole
// caption.
const QString kDeleteCaption = QStringLiteral("Otkazi (Undo) -> Izbrisi (Delete) -> Vlasnik: ");
// Petar's pair carries this time, PERA's is a day later and Ana's a day earlier. Sorted by time
// the rows are Ana, Petar, PERA, while they were entered as Petar, PERA, Ana, so a sort can be
// told from the order of entry.
const QDateTime kEntered(QDate(2024, 1, 31), QTime(12, 34, 56));

// The example key of the explanation window, and another one.
const QString kF6 = QStringLiteral("F6-000000598E16-01");
// Built from a number instead of written out, because the window checks an identifier:
// F7-000000598E16-01 is refused where F6-000000598E16-01 passes.
const QString kOther = validKeyId(0x1234);

// Fixture for the key window. Its helpers look the window and its fields up again on each call and
// keep no pointers, so they go on working when a test closes the window and opens it again.
class KeyWindow : public MainFormTest
{
protected:
    // The main window with Ulaz (the current configuration) and Garaza, and a register of three pairs.
    void start(const QList<KeyRow> &keyRows = {}, int maxKeys = 512)
    {
        // The form has to exist before the store is filled and the register is written, since both
        // are reached through it.
        startMainForm();
        ConfigRow garaza{"Garaza"};
        ConfigRow ulaz{"Ulaz"};
        // The limit is given to Ulaz alone; Garaza keeps what ConfigRow sets by default.
        ulaz.maxKeys = maxKeys;
        fillStore({garaza, ulaz}, keyRows);
        selectConfiguration("Ulaz");
        // The order of these three pairs matters: tests pick register rows by number, such as row
        // 2 for Ana. The ASSERTs end this helper and not the calling test, so after a failure here
        // the test body still runs.
        KeysRegister &register_ = form().keysRegister();
        ASSERT_TRUE(register_.notePair(kOther, QStringLiteral("Petar"), kEntered));
        ASSERT_TRUE(register_.notePair(kF6, QStringLiteral("PERA"), kEntered.addDays(1)));
        ASSERT_TRUE(register_.notePair(validKeyId(0x99), QStringLiteral("Ana"), kEntered.addDays(-1)));
        form().show();
    }
    void selectConfiguration(const QString &name)
    {
        // The settings table's current row decides which configuration the form shows, so the loop
        // stops on the wanted row and leaves the cursor there. A name that is not in the table
        // runs the cursor to the end.
        for (settings().first(); !settings().eof(); settings().next())
            if (settings().value(u"DeviceConfigID").toString() == name)
                break;
        form().ShowCurrentConfiguration();
    }
    QWidget *open(const char *action)
    {
        // Returns null when the action opens no window, as with a full list, so a test can assert
        // on the result directly.
        form().action(QString::fromLatin1(action))->trigger();
        return openWindow(kWindow);
    }
    QWidget *window() const { return openWindow(kWindow); }
    template <typename T> T *field(const char *name) const
    {
        // Call this while the window is open, because the result of window() is used at once. A
        // name that is not found, or has another type, is reported with that name, and null is
        // returned.
        T *found = window()->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QLineEdit *edit(const char *name) const { return field<QLineEdit>(name); }
    // QPushButton::click() runs the handler without moving the focus, so a focusName() read
    // afterwards tells where the handler put it. A disabled button ignores the call.
    void click(const char *button) const { field<QPushButton>(button)->click(); }
    // The keys go to the named field whatever has the focus, so text typed here stays with that
    // field even when the window moves the focus on halfway. typeIntoTheFocus is for following the
    // focus.
    void type(const char *name, const QString &text) const { QTest::keyClicks(field<QWidget>(name), text); }
    void typeKey(const QString &keyId, const QString &owner) const
    {
        // The three parts are typed and so add to what the fields already hold; start from empty
        // fields. The owner is set as a whole and replaces the old text.
        const KeyIdParts parts = SplitKeyId(keyId);
        type("ledtCRC", parts.crc);
        type("ledtSerial", parts.serial);
        type("ledtFW", parts.family);
        edit("ledtVlasnik")->setText(owner);
    }
    KeyIdParts shownKey() const
    {
        // The order is that of KeyIdParts: crc, serial, family. The family digits are the ones in
        // ledtFW.
        return {edit("ledtCRC")->text(), edit("ledtSerial")->text(), edit("ledtFW")->text()};
    }
    // QWidget::focusWidget() names the child that last got the focus within this window, also when
    // the window is not the active one, so the tests do not depend on window activation.
    QString focusName() const { return window()->focusWidget() ? window()->focusWidget()->objectName() : QString(); }
    // Types as a person does: each character into whichever field has the focus at that moment.
    void typeIntoTheFocus(const QString &text) const
    {
        for (const QChar character : text) {
            // Looked up again for each character because a full field passes the focus on: after
            // "F6" the third character belongs to ledtSerial.
            QWidget *focused = window()->focusWidget();
            ASSERT_NE(focused, nullptr) << "before " << character.toLatin1();
            QTest::keyClicks(focused, QString(character));
        }
    }
    // An empty string means that the line under the fields shows no refusal. The cast holds
    // because the window found under kWindow is a TfrmKeyOwner.
    QString entryRefusal() const { return static_cast<TfrmKeyOwner *>(window())->entryRefusal(); }
    // The controls of the register part that the window shows.
    QStringList shownControls() const
    {
        // The result follows the order of the names below and not that on the screen, so expected
        // lists have to be written in the same order.
        QStringList shown;
        for (const char *name : {"bbtnKeyOwnerOK", "bbtnSearchInDatabase", "dbgrdKeysDatabase", "bbtnGet",
                                 "bbtnRefresh", "bbtnDelete", "bbtnWriteToDatabase"})
            if (field<QWidget>(name)->isVisible())
                shown << QString::fromLatin1(name);
        return shown;
    }
    // What the register's grid shows: identifier and owner of each row.
    QStringList registerRows() const
    {
        // Read through the grid's model, so the register's filter and sorting count. A row reads
        // "F6-000000598E16-01 PERA", with one blank between the two.
        const QAbstractItemModel *model = field<QTableView>("dbgrdKeysDatabase")->model();
        QStringList rows;
        for (int row = 0; row < model->rowCount(); ++row)
            rows << model->index(row, 0).data().toString() + u' ' + model->index(row, 1).data().toString();
        return rows;
    }
    QString popupUndoCaption()
    {
        // The menu is opened before the caption is read, so that whatever the form brings up to
        // date on showing it has been done; it is hidden again at once. Some tests call this for
        // that effect alone and ignore the result.
        auto *popup = child<QMenu>("PopupMenuKeys");
        popup->popup(form().mapToGlobal(QPoint(10, 10)));
        popup->hide();
        return form().action("actKeysUndo")->text();
    }
    // The table behind the register, with its filter and current row. form().keysRegister() is a
    // different object, the one that notes and looks up pairs.
    Table &keysRegister() { return form().store().cdsKeysDatabase(); }
};

// What each mode and state shows, with the caption and height of the window.
TEST_F(KeyWindow, EachModeShowsItsControlsAndLayout)
{
    // The edit case needs a key in the current configuration; the other cases would open without
    // one.
    start({{"Ulaz", kOther, 3, "Petar"}});
    // There are two layouts: 180 pixels without the grid and 499 with it. Searching in add mode
    // keeps the caption and the OK button but swaps the search button for the grid and bbtnGet.
    const struct
    {
        const char *what;
        std::function<void()> open;
        const char *caption;
        int height;
        QStringList shown;
    } cases[] = {
        {"add",
         [this] { open("actKeysAddNew"); },
         "Dodavanje novog kljuca:",
         180,
         {"bbtnKeyOwnerOK", "bbtnSearchInDatabase"}},
        {"add, searching",
         [this] {
             open("actKeysAddNew");
             click("bbtnSearchInDatabase");
         },
         "Dodavanje novog kljuca:",
         499,
         {"bbtnKeyOwnerOK", "dbgrdKeysDatabase", "bbtnGet"}},
        {"edit", [this] { open("actKeysEditOwner"); }, "Promena imena vlasnika:", 180, {"bbtnKeyOwnerOK"}},
        {"register",
         [this] { open("actKeysdatabase"); },
         "Baza kljuceva sa imenima vlasnika:",
         499,
         {"dbgrdKeysDatabase", "bbtnGet", "bbtnRefresh", "bbtnDelete", "bbtnWriteToDatabase"}},
    };
    for (const auto &c : cases) {
        c.open();
        ASSERT_NE(window(), nullptr) << c.what;
        // The main form is disabled for as long as the window is open and must be enabled again on
        // closing, whichever mode was used.
        EXPECT_FALSE(form().isEnabled()) << c.what;
        EXPECT_EQ(window()->windowTitle(), c.caption) << c.what;
        EXPECT_EQ(window()->height(), c.height) << c.what;
        EXPECT_EQ(shownControls(), c.shown) << c.what;
        // The hint belongs to the grid, so it is expected in exactly the cases with the tall
        // layout.
        EXPECT_EQ(field<QLabel>("lblPickHint")->isVisible(), c.height == 499) << c.what;
        EXPECT_TRUE(field<QPushButton>("btnKeyOwnerCancel")->isVisible()) << c.what;
        // Sent to a text field on purpose: the field must let Escape through to the window.
        QTest::keyClick(edit("ledtVlasnik"), Qt::Key_Escape);
        EXPECT_EQ(window(), nullptr) << c.what << ": Escape closes the window";
        EXPECT_TRUE(form().isEnabled()) << c.what;
    }
}

TEST_F(KeyWindow, TheLastPlaceOfTheListOpensTheWindowAndAFullListSaysSo)
{
    // Identifiers are made from 1 to 512, so the one made from 600 further down is no duplicate.
    // The list is filled to its limit and then loses its last key, which leaves room for exactly
    // one.
    QList<KeyRow> rows;
    for (int i = 0; i < 512; ++i)
        rows << KeyRow{"Ulaz", validKeyId(quint64(i) + 1), 0, "Ana"};
    start(rows);
    keys().last();
    keys().remove();
    // The row was removed straight from the table, so the form is rebuilt before its action is
    // used.
    form().CreateTree();
    ASSERT_NE(open("actKeysAddNew"), nullptr) << "511 keys of 512";
    typeKey(validKeyId(600), QStringLiteral("Bora"));
    click("bbtnKeyOwnerOK");
    EXPECT_EQ(window(), nullptr);
    EXPECT_EQ(child<QLineEdit>("ledtUkupnoVlasnika")->text(), "512");
    // With 512 of 512 keys the action shows a message and opens no window, so the user never fills
    // in a key that could not be stored.
    EXPECT_EQ(open("actKeysAddNew"), nullptr);
    m_dialogs->expectMessages({{Kind::Plain, "U tabeli nema mesta za novi kljuc!"}});
}

TEST_F(KeyWindow, IdentifierFieldsTakeHexDigitsInUpperCaseAndMoveOn)
{
    // Walks through the fields in entry order. A field moves the focus on when it is full and not
    // before: after "f" the focus is still in ledtCRC, after "f6" it is in ledtSerial.
    start();
    open("actKeysAddNew");
    type("ledtCRC", "f");
    EXPECT_EQ(focusName(), "ledtCRC");
    type("ledtCRC", "6");
    EXPECT_EQ(edit("ledtCRC")->text(), "F6");
    EXPECT_EQ(focusName(), "ledtSerial");
    // Fourteen characters, of which twelve stay: the letters o and O become zeros, G and the blank
    // are refused with a beep each, and e becomes E. That gives exactly 000000598E16, which fills
    // the field and moves the focus.
    type("ledtSerial", "oOG00 00598e16");
    EXPECT_EQ(m_dialogs->takeBeeps(), 2) << "G and the blank";
    EXPECT_EQ(edit("ledtSerial")->text(), "000000598E16");
    EXPECT_EQ(focusName(), "ledtFW");
    type("ledtFW", "01");
    EXPECT_EQ(focusName(), "sedtGrupa");
    type("sedtGrupa", "x4");
    EXPECT_EQ(m_dialogs->takeBeeps(), 1);
    EXPECT_EQ(field<QSpinBox>("sedtGrupa")->value(), 4);
    type("ledtVlasnik", "Zoran Oo!");
    EXPECT_EQ(edit("ledtVlasnik")->text(), "Zoran Oo!") << "the owner takes any character";

    // Pasted text is refused unless it is hexadecimal; the owner refuses what the device cannot hold.
    edit("ledtCRC")->clear();
    // insert() passes through the field's validator as one piece of text, so "G1" is refused whole
    // and its valid 1 is not kept.
    edit("ledtCRC")->insert("G1");
    EXPECT_EQ(edit("ledtCRC")->text(), "");
    EXPECT_EQ(m_dialogs->takeBeeps(), 1);
    EXPECT_EQ(entryRefusal(), "ID kljuca se pise ciframa 0-9 i slovima A-F (slovo O se uzima kao nula).");
    edit("ledtCRC")->insert("ab");
    EXPECT_EQ(edit("ledtCRC")->text(), "AB");
    EXPECT_EQ(entryRefusal(), "") << "what the field takes clears the line";
    edit("ledtVlasnik")->clear();
    // A tab, a line break, Cyrillic letters and a null character: four insertions, one beep each.
    for (const QString &refused : {QStringLiteral("a\tb"), QStringLiteral("Ivan\nIvic"), QString::fromUtf8("Жарко"),
                                   QStringLiteral("x") + QChar(0)})
        edit("ledtVlasnik")->insert(refused);
    EXPECT_EQ(edit("ledtVlasnik")->text(), "");
    EXPECT_EQ(m_dialogs->takeBeeps(), 4);
    // 16 characters and 40 more make 56, of which the field keeps 30. The letters Đ, Š and ć are
    // accepted, unlike the Cyrillic ones above. A Ctrl+V of text that is too long behaves
    // differently: it is refused whole.
    edit("ledtVlasnik")->insert(QString::fromUtf8("Đorđe Šćepanović") + QString(40, u'x'));
    EXPECT_EQ(edit("ledtVlasnik")->text().size(), 30);

    // The first button empties all three identifier fields, the second sets the group to 0 and the
    // third empties the owner.
    click("btnDeleteID");
    click("btnDeleteGroup");
    click("btnDeleteOwner");
    EXPECT_EQ(shownKey(), KeyIdParts{});
    EXPECT_EQ(field<QSpinBox>("sedtGrupa")->value(), 0);
    EXPECT_EQ(edit("ledtVlasnik")->text(), "");
    EXPECT_EQ(field<QPushButton>("btnDeleteID")->toolTip(), "Izbrisi tekst");
    EXPECT_EQ(field<QPushButton>("btnDeleteOwner")->statusTip(), "Izbrisi tekst za Vlasnika kljuca");
}

// A person types the identifier printed on a key in one go, without looking where the focus is.
TEST_F(KeyWindow, AnIdentifierTypedInOneGoFillsItsThreeFields)
{
    start();
    // Sixteen digits divide as 2, 12 and 2. In the dashed form the focus has already moved on when
    // a dash arrives, so it is the next field that refuses it, and the digits after it still land
    // in the right place.
    const struct
    {
        const char *typed;
        int beeps; // each dash typed is refused: the fields hold digits only
    } cases[] = {
        {"F6000000598E1601", 0},
        {"f6000000598e1601", 0},
        {"F6-000000598E16-01", 2},
    };
    for (const auto &c : cases) {
        open("actKeysAddNew");
        typeIntoTheFocus(QString::fromLatin1(c.typed));
        EXPECT_EQ(shownKey(), SplitKeyId(kF6)) << c.typed;
        EXPECT_EQ(focusName(), "sedtGrupa") << c.typed;
        EXPECT_EQ(m_dialogs->takeBeeps(), c.beeps) << c.typed;
        // The character after a complete identifier goes to the group, so digits typed on do not
        // spoil the key.
        typeIntoTheFocus(QStringLiteral("7"));
        EXPECT_EQ(field<QSpinBox>("sedtGrupa")->value(), 7) << c.typed;
        // Closing the window gives the next case a new one with empty fields.
        click("btnKeyOwnerCancel");
    }
}

// A whole identifier in the clipboard, with or without its dashes, fills the three fields from any
// of them; other text keeps to the field's rule.
TEST_F(KeyWindow, PastingAWholeIdentifierFillsTheThreeFields)
{
    start();
    open("actKeysAddNew");
    // Blanks and line breaks around a whole identifier are ignored. "0000" is not a whole
    // identifier but fits the serial's rule, so it stays in that field; "F6-0000" is neither whole
    // nor free of a dash, so nothing is taken and it beeps once.
    const struct
    {
        const char *field;
        QString clipboard;
        KeyIdParts shown;
        int beeps;
    } cases[] = {
        {"ledtCRC", kF6, SplitKeyId(kF6), 0},
        {"ledtSerial", kF6, SplitKeyId(kF6), 0},
        {"ledtFW", "f6000000598e1601", SplitKeyId(kF6), 0},
        {"ledtCRC", " F6-000000598E16-01\n", SplitKeyId(kF6), 0},
        {"ledtSerial", "0000", {"", "0000", ""}, 0},
        {"ledtSerial", "F6-0000", {}, 1},
        {"ledtCRC", "Petar", {}, 1},
    };
    for (const auto &c : cases) {
        // Empties all three fields, not just the one pasted into; digits left from the case before
        // would otherwise be read as part of this one.
        click("btnDeleteID");
        QGuiApplication::clipboard()->setText(c.clipboard);
        field<QWidget>(c.field)->setFocus();
        QTest::keyClick(field<QWidget>(c.field), Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(shownKey(), c.shown) << c.field << " " << c.clipboard.toStdString();
        EXPECT_EQ(m_dialogs->takeBeeps(), c.beeps) << c.field << " " << c.clipboard.toStdString();
    }
    // Ctrl+A takes the whole field, so that typing replaces it.
    edit("ledtSerial")->setText("123456");
    QTest::keyClick(edit("ledtSerial"), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit("ledtSerial"), "7");
    // Had the text not been selected, the 7 would have been added to 123456.
    EXPECT_EQ(edit("ledtSerial")->text(), "7");
    EXPECT_EQ(m_dialogs->takeBeeps(), 0);
}

// Each field says why it refused a character, once, on the line under the fields: no box.
TEST_F(KeyWindow, ARefusedCharacterBeepsAndTheLineUnderTheFieldsSaysWhy)
{
    start();
    open("actKeysAddNew");
    // The three identifier fields share one message and the group has its own. The owner's message
    // names the character, because what the device can hold is not a simple set such as the
    // digits.
    const struct
    {
        const char *field;
        QString typed;
        const char *why;
    } cases[] = {
        {"ledtCRC", "G", "ID kljuca se pise ciframa 0-9 i slovima A-F (slovo O se uzima kao nula)."},
        {"ledtSerial", " ", "ID kljuca se pise ciframa 0-9 i slovima A-F (slovo O se uzima kao nula)."},
        {"ledtFW", "-", "ID kljuca se pise ciframa 0-9 i slovima A-F (slovo O se uzima kao nula)."},
        {"sedtGrupa", "x", "Grupa se pise samo ciframa 0-9."},
        {"ledtVlasnik", QString::fromUtf8("Ø"), "Uredjaj ne moze da zapamti znak \"Ø\" u imenu vlasnika."},
    };
    for (const auto &c : cases) {
        field<QWidget>(c.field)->setFocus();
        QTest::keyClicks(field<QWidget>(c.field), c.typed);
        EXPECT_EQ(m_dialogs->takeBeeps(), 1) << c.field;
        // The line shows the reason for the latest refusal: each new one replaces the one before
        // it.
        EXPECT_EQ(entryRefusal(), QString::fromUtf8(c.why)) << c.field;
        m_dialogs->expectNoMessages();
    }
    edit("ledtVlasnik")->setFocus();
    QGuiApplication::clipboard()->setText("Ana\nPetar");
    QTest::keyClick(edit("ledtVlasnik"), Qt::Key_V, Qt::ControlModifier);
    // The Ø was refused above, so the field was empty before the paste, and an empty field
    // afterwards means that not even "Ana" was kept.
    EXPECT_EQ(edit("ledtVlasnik")->text(), "") << "a paste of two lines";
    EXPECT_EQ(m_dialogs->takeBeeps(), 1);
    EXPECT_EQ(entryRefusal(), "Ime vlasnika je jedan red teksta, bez tabulatora i kontrolnih znakova.");
    // A paste that is no whole identifier and does not fit its field is refused whole, never cut.
    for (const char *name : {"ledtSerial", "ledtVlasnik"}) {
        edit(name)->clear();
        edit(name)->setFocus();
        // Thirty-one characters are one more than the owner takes and far more than the serial's
        // twelve. A is a hexadecimal digit, so length is the one thing wrong in either field.
        QGuiApplication::clipboard()->setText(QString(31, u'A'));
        QTest::keyClick(edit(name), Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(edit(name)->text(), "") << name;
        EXPECT_EQ(m_dialogs->takeBeeps(), 1) << name;
        EXPECT_EQ(entryRefusal(), "Nalepljeni tekst je duzi nego sto polje prima, pa nije unet.") << name;
    }
    // The character goes into the owner field, the last one the loop pasted into.
    QTest::keyClicks(edit("ledtVlasnik"), "A");
    EXPECT_EQ(entryRefusal(), "") << "the next character the field takes clears the line";
}

// An emptied group field is group 0, also once the focus has left it.
TEST_F(KeyWindow, AnEmptiedGroupStoresZero)
{
    // The group starts at 5 so that a value put back by the spin box could be told from the
    // expected 0.
    start({{"Ulaz", kF6, 5, "Petar"}});
    open("actKeysEditOwner");
    auto *group = field<QSpinBox>("sedtGrupa");
    ASSERT_EQ(group->value(), 5);
    group->setFocus();
    QTest::keyClick(group, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(group, Qt::Key_Backspace);
    // On losing the focus a QSpinBox by default replaces text that is no number with its last
    // value. Here that would bring back 5, so the move is made before the key is accepted.
    edit("ledtVlasnik")->setFocus();
    click("bbtnKeyOwnerOK");
    EXPECT_EQ(window(), nullptr);
    EXPECT_EQ(keyListColumn(1), QStringList{"0"});

    open("actKeysAddNew");
    typeKey(kOther, QStringLiteral("Ana"));
    // The second way to the same result: the field is emptied after holding 4 and OK is clicked
    // without the focus leaving it.
    field<QSpinBox>("sedtGrupa")->setValue(4);
    field<QSpinBox>("sedtGrupa")->clear();
    click("bbtnKeyOwnerOK");
    EXPECT_EQ(window(), nullptr);
    // The list holds kF6 and then the key just added, so the new one is the last row.
    keys().last();
    EXPECT_EQ(keys().value(u"Group").toInt(), 0);
}

// Text that reaches the fields other than by typing (an input method, an accessibility tool) meets
// the same rules when the key is accepted: refused, or taken as typing would take it.
TEST_F(KeyWindow, AcceptChecksEveryFieldAgainWithTheTypingRules)
{
    start();
    // The third case has a serial of twelve characters, so its length is right and the dash alone
    // gets it refused. The last case is accepted: small letters are raised and each o or O becomes
    // 0, which turns f6, OOOOOO598e16 and o1 into F6-000000598E16-01.
    const struct
    {
        KeyIdParts parts;
        QString owner;
        const char *message; // nothing when the key is stored
        const char *focus;
    } cases[] = {
        {SplitKeyId(kF6), "Ana\nPetar", "Ime vlasnika je jedan red teksta, bez tabulatora i kontrolnih znakova.",
         "ledtVlasnik"},
        {SplitKeyId(kF6), QString::fromUtf8("Jürgen Ørsted"), "Uredjaj ne moze da zapamti znak \"Ø\" u imenu vlasnika.",
         "ledtVlasnik"},
        {{"F6", "000000598E-6", "01"},
         "Ana",
         "ID kljuca se pise ciframa 0-9 i slovima A-F (slovo O se uzima kao nula).",
         "ledtSerial"},
        {{"f6", "OOOOOO598e16", "o1"}, "Ana", nullptr, nullptr},
    };
    for (const auto &c : cases) {
        open("actKeysAddNew");
        for (const auto &[name, text] : {std::pair{"ledtCRC", c.parts.crc}, std::pair{"ledtSerial", c.parts.serial},
                                         std::pair{"ledtFW", c.parts.family}, std::pair{"ledtVlasnik", c.owner}}) {
            QLineEdit *target = edit(name);
            // As an accessibility tool sets a field's text, past the field's own check.
            const QValidator *rule = target->validator();
            // The validator is off just while the text is set and is back before OK is clicked, so
            // the window checks the text with its usual rules in place.
            target->setValidator(nullptr);
            target->setText(text);
            target->setValidator(rule);
        }
        click("bbtnKeyOwnerOK");
        if (c.message) {
            m_dialogs->expectMessages({{Kind::Error, QString::fromUtf8(c.message)}});
            ASSERT_NE(window(), nullptr) << c.message;
            EXPECT_EQ(focusName(), c.focus) << c.message;
            click("btnKeyOwnerCancel");
            // None of the refused cases may have stored a key, which also means that the accepted
            // case finds an empty list.
            EXPECT_TRUE(keys().isEmpty()) << c.message;
        } else {
            EXPECT_EQ(window(), nullptr);
            EXPECT_EQ(keyListColumn(0), QStringList{kF6}) << "stored as typing takes it";
        }
    }
    // The refusals may have beeped; the number is not part of this test, so the beeps are just
    // cleared.
    m_dialogs->takeBeeps();
}

TEST_F(KeyWindow, AddingAKeyStoresItAndNotesThePairInTheRegister)
{
    // The one key in the store belongs to Garaza, so the list of Ulaz starts empty and the total
    // shown after the addition is 1, not 2.
    start({{"Garaza", kOther, 1, "Petar"}});
    open("actKeysAddNew");
    typeKey(kF6, QStringLiteral("O'Brien"));
    type("sedtGrupa", "7");
    // Return in the group field accepts the key just as the OK button does.
    QTest::keyClick(field<QSpinBox>("sedtGrupa"), Qt::Key_Return);
    EXPECT_EQ(window(), nullptr);
    EXPECT_TRUE(form().isEnabled());
    // Columns 0, 1 and 2 of the key list are the identifier, the group and the owner.
    EXPECT_EQ(keyListColumn(0), QStringList{kF6});
    EXPECT_EQ(keyListColumn(1), QStringList{"7"});
    EXPECT_EQ(keyListColumn(2), QStringList{"O'Brien"});
    EXPECT_EQ(child<QLineEdit>("ledtUkupnoVlasnika")->text(), "1");
    EXPECT_TRUE(form().action("actKeysEditOwner")->isEnabled());
    // The pair was noted as O'Brien and is found as o'brien: the register compares owners without
    // regard to case. The apostrophe also shows that a quote in a name does no harm to the lookup.
    EXPECT_TRUE(form().keysRegister().holdsPair(kF6, QStringLiteral("o'brien")));
    // The window filters the register while it is open, and that filter must not stay behind after
    // closing.
    EXPECT_FALSE(keysRegister().isFiltered());
    EXPECT_EQ(popupUndoCaption(), "Otkazi (Undo)") << "adding pushes no caption";
}

// The journal counts what the user did: a key added with its register pair is one change, as the
// next start's question tells it.
TEST_F(KeyWindow, EachAddedKeyIsOneEntryOfTheJournal)
{
    start();
    // Closes whatever the set-up left in the open entry, so that the difference below counts the
    // two added keys and nothing else.
    form().recoveryJournal().commitEntry();
    const int before = form().recoveryJournal().committedEntries();
    for (const QString &keyId : {kF6, validKeyId(0x4321)}) {
        open("actKeysAddNew");
        typeKey(keyId, QStringLiteral("Vlasnik"));
        QTest::keyClick(field<QSpinBox>("sedtGrupa"), Qt::Key_Return);
        // Lets queued events run before the next key is added, as they would between two keys
        // entered by a person.
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(keyListColumn(0).size(), 2);
    EXPECT_EQ(form().recoveryJournal().committedEntries() - before, 2);
}

TEST_F(KeyWindow, ARefusedKeyKeepsTheWindowAndNamesTheField)
{
    // The last case needs this key. It belongs to Garaza while Ulaz is current, yet it is refused:
    // adding looks for the identifier in every configuration. Pasting looks in the current one
    // alone, so a key can be copied from one configuration to another.
    start({{"Garaza", kOther, 1, "Petar"}});
    // The first case has a serial of eleven digits, one short. The third has the right length
    // throughout but F7 where F6 belongs, so it gets past the length check and fails the check of
    // the identifier.
    const struct
    {
        QString crc, serial, family, owner;
        ScriptedDialogs::Message message;
        const char *focus;
    } cases[] = {
        {"F6", "000000598E1", "01", "Ana", {Kind::Error, "Popunite do kraja polja za ID kljuca!"}, "ledtCRC"},
        {"F6", "000000598E16", "01", "", {Kind::Error, "Polje za ime vlasnika ne sme ostati prazno!"}, "ledtVlasnik"},
        {"F7", "000000598E16", "01", "Ana", {Kind::Error, "Niste pravilno uneli ID kljuca!"}, "ledtCRC"},
        {"00", "000000000000", "00", "Ana", {Kind::Error, "Niste pravilno uneli ID kljuca!"}, "ledtCRC"},
        {SplitKeyId(kOther).crc,
         SplitKeyId(kOther).serial,
         SplitKeyId(kOther).family,
         "Ana",
         {Kind::Warning, "U tabeli vec postoji kljuc sa tim ID-om!"},
         "ledtCRC"},
    };
    // Opened once for all cases: a refusal has to leave the window and its text as they were, and
    // the next case relies on that.
    open("actKeysAddNew");
    for (const auto &c : cases) {
        edit("ledtCRC")->setText(c.crc);
        edit("ledtSerial")->setText(c.serial);
        edit("ledtFW")->setText(c.family);
        edit("ledtVlasnik")->setText(c.owner);
        // Starting from the owner field makes a move to ledtCRC visible as the work of the
        // refusal.
        edit("ledtVlasnik")->setFocus();
        click("bbtnKeyOwnerOK");
        m_dialogs->expectMessages({c.message});
        ASSERT_NE(window(), nullptr) << c.message.text.toStdString();
        EXPECT_EQ(focusName(), c.focus) << c.message.text.toStdString();
        EXPECT_EQ(edit("ledtVlasnik")->text(), c.owner);
    }
    EXPECT_TRUE(keys().isEmpty());
    EXPECT_FALSE(form().keysRegister().holdsPair(kF6, "Ana"));
}

TEST_F(KeyWindow, ChangingTheOwnerKeepsTheKeyAndPushesAnUndoCaption)
{
    start({{"Ulaz", kF6, 2, "Petar"}});
    // Filling the store notes nothing in the register, so a pair found there later was put there
    // by the window.
    EXPECT_FALSE(form().keysRegister().holdsPair(kF6, "Petar"));
    open("actKeysEditOwner");
    EXPECT_EQ(shownKey(), SplitKeyId(kF6));
    // While an owner is edited the identifier cannot be changed, so its fields, the dashes between
    // them and the button that would empty them are all disabled.
    for (const char *fixed : {"ledtCRC", "ledtSerial", "ledtFW", "ledtCrta1", "ledtCrta2", "btnDeleteID"})
        EXPECT_FALSE(field<QWidget>(fixed)->isEnabled()) << fixed;
    EXPECT_EQ(field<QSpinBox>("sedtGrupa")->value(), 2);
    EXPECT_EQ(edit("ledtVlasnik")->text(), "Petar");

    edit("ledtVlasnik")->clear();
    click("bbtnKeyOwnerOK");
    m_dialogs->expectMessages({{Kind::Error, "Polje za ime vlasnika ne sme ostati prazno!"}});
    EXPECT_EQ(focusName(), "ledtVlasnik");
    type("ledtVlasnik", "pera");
    field<QSpinBox>("sedtGrupa")->setValue(5);
    click("bbtnKeyOwnerOK");
    EXPECT_EQ(window(), nullptr);
    EXPECT_EQ(keyListColumn(0), QStringList{kF6});
    EXPECT_EQ(keyListColumn(1), QStringList{"5"});
    EXPECT_EQ(keyListColumn(2), QStringList{"pera"});
    EXPECT_EQ(keys().value(u"DeviceConfigID").toString(), "Ulaz");
    EXPECT_EQ(popupUndoCaption(), "Otkazi (Undo) -> Izmeni (Edit) -> Vlasnik: 'pera'");
    // The filter is lifted so that the count covers the whole register. kF6 with "pera" equals the
    // pair already held as PERA, so there are still three rows and not four.
    keysRegister().setFiltered(false);
    EXPECT_EQ(keysRegister().recordCount(), 3) << "the register holds the pair as PERA";

    open("actKeysEditOwner");
    edit("ledtVlasnik")->setText("Mika");
    click("bbtnKeyOwnerOK");
    EXPECT_TRUE(form().keysRegister().holdsPair(kF6, "Mika"));
    // A pair that is new to the register is appended, so it is the last row, and it is stamped
    // with the current time; the comparison allows a minute for a slow run.
    keysRegister().last();
    EXPECT_EQ(keysRegister().value(u"Owner").toString(), "Mika");
    EXPECT_GE(keysRegister().value(u"Created").toDateTime(), QDateTime::currentDateTime().addSecs(-60));
}

TEST_F(KeyWindow, DeletingAKeyAsksFirstAndItsUndoCaptionDoublesTheQuote)
{
    // The first row is the current one and so the key that the command deletes. Its apostrophe
    // shows up doubled in the caption: 'O''Brien'.
    start({{"Ulaz", kF6, 1, "O'Brien"}, {"Ulaz", kOther, 2, "Ana"}});
    m_dialogs->answerConfirm(false);
    form().action("actKeysDeleteOne")->trigger();
    EXPECT_EQ(m_dialogs->takeQuestions(), QStringList{"Da li ste sigurni da zelite izbrisati kljuc?"});
    EXPECT_EQ(keyListColumn(0).size(), 2) << "No or closing the box deletes nothing";

    m_dialogs->answerConfirm(true);
    form().action("actKeysDeleteOne")->trigger();
    m_dialogs->takeQuestions();
    EXPECT_EQ(keyListColumn(0), QStringList{kOther});
    EXPECT_EQ(child<QLineEdit>("ledtUkupnoVlasnika")->text(), "1");
    EXPECT_EQ(popupUndoCaption(), kDeleteCaption + "'O''Brien'");
    EXPECT_TRUE(form().action("actKeysUndo")->isEnabled());
    form().action("actKeysUndo")->trigger();
    // The key comes back at its old place, ahead of kOther. With that step undone nothing is left
    // to undo, so the caption loses its suffix and the command is disabled.
    EXPECT_EQ(keyListColumn(0), (QStringList{kF6, kOther}));
    EXPECT_EQ(keys().value(u"KeyID").toString(), kF6) << "undo moves to the key it concerns";
    EXPECT_EQ(popupUndoCaption(), "Otkazi (Undo)");
    EXPECT_FALSE(form().action("actKeysUndo")->isEnabled());

    // Deletes kF6 a second time so that kOther remains; its owner is then changed directly in the
    // table, which gives the next deletion a name with an ampersand.
    keys().first();
    m_dialogs->answerConfirm(true);
    form().action("actKeysDeleteOne")->trigger();
    m_dialogs->takeQuestions();
    keys().first();
    keys().edit();
    keys().setValue(u"Owner", "Tom & Jerry");
    keys().post();
    m_dialogs->answerConfirm(true);
    form().action("actKeysDeleteOne")->trigger();
    m_dialogs->takeQuestions();
    // Qt reads a single & in a menu text as the mark of a shortcut letter, so the caption carries
    // it doubled.
    EXPECT_EQ(popupUndoCaption(), kDeleteCaption + "'Tom && Jerry'") << "the menu shows the ampersand itself";
}

TEST_F(KeyWindow, CopyPasteDeleteUndoUndo)
{
    // kF6 exists in Ulaz alone, so after the switch to Garaza the paste meets no duplicate.
    start({{"Ulaz", kF6, 1, "Petar"}, {"Garaza", kOther, 1, "Ana"}, {"Garaza", validKeyId(5), 2, "Bora"}});
    form().action("actKeysCopy")->trigger();
    selectConfiguration("Garaza");
    EXPECT_TRUE(form().action("actKeysPaste")->isEnabled());
    form().action("actKeysPaste")->trigger();
    EXPECT_EQ(keyListColumn(0), (QStringList{kOther, kF6, validKeyId(5)}));
    // Row 2 is Bora's key, which is not the pasted one, so the two undo steps concern different
    // keys and cannot be mistaken for each other.
    keys().moveTo(2);
    m_dialogs->answerConfirm(true);
    form().action("actKeysDeleteOne")->trigger();
    m_dialogs->takeQuestions();
    EXPECT_EQ(popupUndoCaption(), kDeleteCaption + "'Bora'");

    // Steps are undone newest first: this one takes back the deletion, after which the caption
    // names the paste; the next takes back the paste.
    form().action("actKeysUndo")->trigger();
    EXPECT_EQ(keyListColumn(0), (QStringList{kOther, kF6, validKeyId(5)}));
    EXPECT_FALSE(form().action("actKeysPaste")->isEnabled()) << "undo empties the clipboard";
    EXPECT_EQ(popupUndoCaption(), "Otkazi (Undo) -> Nalepi (Paste) -> Vlasnik: 'Petar'");
    form().action("actKeysUndo")->trigger();
    EXPECT_EQ(keyListColumn(0), (QStringList{kOther, validKeyId(5)}));
    EXPECT_EQ(popupUndoCaption(), "Otkazi (Undo)");
    EXPECT_FALSE(form().action("actKeysUndo")->isEnabled());
    EXPECT_EQ(child<QLineEdit>("ledtUkupnoVlasnika")->text(), "2");
}

TEST_F(KeyWindow, PasteRefusesAKeyTheConfigurationHolds)
{
    start({{"Ulaz", kF6, 1, "Petar"}});
    // Copied and pasted within the same configuration, so the identifier is already there. The
    // refusal leaves the list as it was.
    form().action("actKeysCopy")->trigger();
    popupUndoCaption(); // the popup enables paste once a key is held
    form().action("actKeysPaste")->trigger();
    m_dialogs->expectMessages({{Kind::Warning, "U konfiguraciji vec postoji kljuc sa isti ID-om!"}});
    EXPECT_EQ(keyListColumn(0), QStringList{kF6});
}

TEST_F(KeyWindow, DeleteAllEmptiesTheListAndEveryUndo)
{
    start({{"Ulaz", kF6, 1, "Petar"}, {"Ulaz", kOther, 1, "Ana"}, {"Garaza", validKeyId(5), 2, "Bora"}});
    // The copy fills the clipboard and the deletion that follows leaves an undo step, so deleting
    // all has both to clear.
    form().action("actKeysCopy")->trigger();
    m_dialogs->answerConfirm(true);
    form().action("actKeysDeleteOne")->trigger();
    m_dialogs->answerConfirm(true);
    form().action("actKeysDeleteAll")->trigger();
    EXPECT_EQ(m_dialogs->takeQuestions(),
              (QStringList{"Da li ste sigurni da zelite izbrisati kljuc?",
                           "Da li ste sigurni da zelite izbrisati sve kljuceve?\r\r(Paznja! Za ovu akciju nemate "
                           "mogucnost \"Otkazi (Undo)\", a\rtakodje cete gubiti tu mogucnost i za sve prethodne "
                           "akcije...)"}));
    EXPECT_TRUE(keyListColumn(0).isEmpty());
    EXPECT_EQ(popupUndoCaption(), "Otkazi (Undo)");
    // Neither actKeysPaste nor actKeysUndo is in the list: deleting all has emptied the clipboard
    // as well as the undo steps. What remains are the commands that make sense without a key.
    EXPECT_EQ(enabledActions().filter("actKeys"),
              (QStringList{"actKeysAddNew", "actKeysExportCsv", "actKeysFind", "actKeysImportCsv", "actKeysdatabase"}));
    // Deleting all covers the current configuration; the key in Garaza is still there.
    selectConfiguration("Garaza");
    EXPECT_EQ(keyListColumn(0), QStringList{validKeyId(5)});
}

TEST_F(KeyWindow, CutAsksEvenForAnEmptyList)
{
    start({{"Garaza", kF6, 1, "Petar"}});
    // The command is disabled for an empty list; its handler still asks first.
    EXPECT_FALSE(form().action("actKeysCut")->isEnabled());
    m_dialogs->answerConfirm(true);
    form().findChild<KeyListActions *>()->actKeysCutExecute();
    EXPECT_EQ(m_dialogs->takeQuestions(),
              QStringList{"Ovom akcijom izvrsicete i brisanje kljuca iz konfiguracije.\rPotvrdjujete li akciju?"});
    // The question was answered with yes, but there was no key to cut, so the clipboard stays
    // empty and no undo step is added.
    EXPECT_FALSE(form().action("actKeysPaste")->isEnabled());
    EXPECT_EQ(popupUndoCaption(), "Otkazi (Undo)");

    selectConfiguration("Garaza");
    // Refused first and confirmed afterwards: a refusal must leave the key in the list.
    m_dialogs->answerConfirm(false);
    form().action("actKeysCut")->trigger();
    m_dialogs->takeQuestions();
    EXPECT_EQ(keyListColumn(0), QStringList{kF6});
    m_dialogs->answerConfirm(true);
    form().action("actKeysCut")->trigger();
    m_dialogs->takeQuestions();
    EXPECT_TRUE(keyListColumn(0).isEmpty());
    EXPECT_EQ(popupUndoCaption(), "Otkazi (Undo) -> Iseci (Cut) -> Vlasnik: 'Petar'");
    // A cut key can be pasted into another configuration, which makes cut and paste a move.
    selectConfiguration("Ulaz");
    form().action("actKeysPaste")->trigger();
    EXPECT_EQ(keyListColumn(0), QStringList{kF6});
}

TEST_F(KeyWindow, TheHelpButtonShowsTheExplanationModally)
{
    start();
    open("actKeysAddNew");
    QString shown;
    // The explanation is modal, so the click below does not return until it closes. The timer is
    // therefore set first: it fires in the explanation's own event loop, notes the window's name
    // and closes it. Without it the test would hang there.
    QTimer::singleShot(0, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        shown = modal ? modal->objectName() : QString();
        if (modal)
            modal->close();
    });
    click("bbtnIDhelp");
    // If the click returned at once, the timer would not have fired and the name would still be
    // empty, so this also checks that the window is modal.
    EXPECT_EQ(shown, "frmiButtonExplane");
}

TEST_F(KeyWindow, TheRegisterFiltersByWhatTheFieldsHold)
{
    start();
    open("actKeysdatabase");
    EXPECT_EQ(registerRows().size(), 3);
    // A complete CRC filters as 'F6-*': the dash is added because identifiers are stored with
    // their dashes.
    type("ledtCRC", "f6");
    EXPECT_EQ(keysRegister().filter(), "KeyID = 'F6-*'");
    EXPECT_EQ(registerRows(), QStringList{kF6 + " PERA"});
    click("btnDeleteID");
    type("ledtSerial", "0000");
    EXPECT_EQ(keysRegister().filter(), "") << "a serial without a CRC does not filter by key";
    click("btnDeleteID");
    // The owner is matched from its start and without regard to case, so "pe" finds both Petar and
    // PERA.
    type("ledtVlasnik", "pe");
    EXPECT_EQ(registerRows(), (QStringList{kOther + " Petar", kF6 + " PERA"}));
    // An apostrophe is doubled inside the filter's quotes, so O'B gives 'O''B*' and the expression
    // stays well formed.
    edit("ledtVlasnik")->setText("O'B");
    EXPECT_EQ(keysRegister().filter(), "Owner = 'O''B*'");
    EXPECT_TRUE(registerRows().isEmpty());

    auto *grid = field<QTableView>("dbgrdKeysDatabase");
    EXPECT_EQ(grid->model()->headerData(2, Qt::Horizontal).toString(), "Vreme unosa");
    edit("ledtVlasnik")->clear();
    // Emitting the header's signal stands for a click on the column title. Column 2 is the time of
    // entry: 30 January, 31 January and 1 February give Ana, Petar, PERA.
    grid->horizontalHeader()->sectionClicked(2);
    EXPECT_EQ(registerRows(), (QStringList{validKeyId(0x99) + " Ana", kOther + " Petar", kF6 + " PERA"}));
    EXPECT_EQ(grid->model()->index(1, 2).data().toString(), displayText(kEntered));
    // Column 1 sorts by owner, which also puts Ana first.
    grid->horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(registerRows().first(), validKeyId(0x99) + " Ana");
}

TEST_F(KeyWindow, PickingARowInAddModeFillsTheFieldsAndReturnsToTheCompactLayout)
{
    start();
    open("actKeysAddNew");
    const QPoint compact = window()->pos();
    // Text left in the owner field would narrow the search from the start, so opening the search
    // has to clear it.
    edit("ledtVlasnik")->setText("x");
    click("bbtnSearchInDatabase");
    // The window grows from 180 to 499 pixels, which is 319 more, and moves up by 160, about half
    // of that, so it stays centred where it was.
    EXPECT_EQ(window()->pos(), compact - QPoint(0, 160));
    EXPECT_EQ(edit("ledtVlasnik")->text(), "") << "the search starts from the whole register";
    EXPECT_EQ(registerRows().size(), 3);
    type("ledtVlasnik", "pe");
    // "pe" leaves Petar and PERA, so row 1 of the filtered rows is PERA's.
    keysRegister().moveTo(1);
    // Picking a row has to reset the group to 0: the register holds no groups, and the 9 would
    // otherwise be stored with a key it was never meant for.
    field<QSpinBox>("sedtGrupa")->setValue(9);
    click("bbtnGet");
    EXPECT_EQ(shownKey(), SplitKeyId(kF6));
    EXPECT_EQ(edit("ledtVlasnik")->text(), "PERA");
    EXPECT_EQ(field<QSpinBox>("sedtGrupa")->value(), 0);
    EXPECT_EQ(focusName(), "sedtGrupa");
    // The filter follows the fields, so filling them from the row narrows the register to that
    // pair.
    EXPECT_EQ(keysRegister().filter(), "KeyID = 'F6-000000598E16-01*' and Owner = 'PERA*'");
    EXPECT_EQ(window()->height(), 180);
    EXPECT_EQ(window()->pos(), compact);
    EXPECT_EQ(shownControls(), (QStringList{"bbtnKeyOwnerOK", "bbtnSearchInDatabase"}));
    click("bbtnKeyOwnerOK");
    EXPECT_EQ(keyListColumn(0), QStringList{kF6});
    EXPECT_EQ(keyListColumn(1), QStringList{"0"});
}

TEST_F(KeyWindow, ADoubleClickPicksARowInRegisterModeWithoutLeavingIt)
{
    start();
    open("actKeysdatabase");
    keysRegister().moveTo(2);
    auto *grid = field<QTableView>("dbgrdKeysDatabase");
    // The table's current row and the index in the signal both name Ana's row. Picking it fills
    // the fields, which in turn filters the grid down to that row.
    grid->doubleClicked(grid->model()->index(2, 0));
    EXPECT_EQ(JoinKeyId(shownKey()), validKeyId(0x99));
    EXPECT_EQ(registerRows(), QStringList{validKeyId(0x99) + " Ana"});
    EXPECT_EQ(window()->height(), 499);
    // The x is added to the picked name, and "Anax" matches no row.
    type("ledtVlasnik", "x");
    EXPECT_TRUE(registerRows().isEmpty());
    grid->doubleClicked({});
    EXPECT_EQ(edit("ledtVlasnik")->text(), "Anax") << "no row shown, nothing to pick";
}

TEST_F(KeyWindow, WritingAPairChecksItAndEmptiesTheFields)
{
    start();
    open("actKeysdatabase");
    // The register holds this pair as PERA, so the spelling with small letters is a duplicate. The
    // fields are emptied even though nothing was written.
    typeKey(kF6, "pera");
    // In register mode Return in the owner field writes the pair to the register; it does not add
    // a key to the list.
    QTest::keyClick(edit("ledtVlasnik"), Qt::Key_Return);
    EXPECT_EQ(m_dialogs->takeBeeps(), 1);
    m_dialogs->expectMessages({{Kind::Warning, "U bazi vec postoji kljuc sa istim vlasnikom!"}});
    EXPECT_EQ(shownKey(), KeyIdParts{});
    EXPECT_EQ(edit("ledtVlasnik")->text(), "");
    EXPECT_EQ(registerRows().size(), 3);

    // An empty owner is refused with the identifier left in place, which is why the second attempt
    // sets the owner alone.
    typeKey(kF6, "");
    click("bbtnWriteToDatabase");
    m_dialogs->expectMessages({{Kind::Error, "Polje za ime vlasnika ne sme ostati prazno!"}});
    EXPECT_EQ(focusName(), "ledtVlasnik");
    edit("ledtVlasnik")->setText("O'Brien");
    field<QSpinBox>("sedtGrupa")->setValue(4);
    click("bbtnWriteToDatabase");
    EXPECT_EQ(field<QSpinBox>("sedtGrupa")->value(), 0);
    // The fields are emptied after writing, so no filter applies and all four pairs are shown.
    EXPECT_EQ(registerRows().size(), 4);
    EXPECT_TRUE(form().keysRegister().holdsPair(kF6, "O'BRIEN"));
    EXPECT_TRUE(keys().isEmpty()) << "the register is no configuration";
}

TEST_F(KeyWindow, DeletingARegisterRowAsksFirst)
{
    start();
    open("actKeysdatabase");
    // Narrows the grid to one row, so the deletion has a single possible target.
    type("ledtVlasnik", "Ana");
    m_dialogs->answerConfirm(false);
    click("bbtnDelete");
    EXPECT_EQ(registerRows().size(), 1);
    m_dialogs->answerConfirm(true);
    click("bbtnDelete");
    EXPECT_EQ(m_dialogs->takeQuestions(), QStringList(2, "Da li ste sigurni da zelite izbrisati oznaceni kljuc?"));
    // Two questions but one beep: the click answered with no and the one answered with yes do not
    // sound alike.
    EXPECT_EQ(m_dialogs->takeBeeps(), 1);
    EXPECT_TRUE(registerRows().isEmpty());
    click("bbtnDelete"); // nothing shown, nothing asked
    click("btnDeleteOwner");
    // Without the owner filter the other two pairs are back, so just the one row was deleted.
    EXPECT_EQ(registerRows().size(), 2);
}

TEST_F(KeyWindow, RefreshTakesEveryConfigurationsPairsOnce)
{
    // "pera" is already in the register as PERA, so two of the three pairs are new and the
    // register grows from three to five.
    start({{"Ulaz", kF6, 1, "pera"}, {"Ulaz", validKeyId(7), 1, "Zika"}, {"Garaza", validKeyId(8), 1, "O'Brien"}});
    open("actKeysdatabase");
    // Sets a filter that the refresh has to lift; with "z" still in the field the grid would not
    // show all five rows.
    type("ledtVlasnik", "z");
    click("bbtnRefresh");
    m_dialogs->expectMessages(
        {{Kind::Information,
          "U tabelu Kljuceva i vlasnika dodato 2 kljuceva\rpod danasnjim datumom i trenutnim vremenom!"}});
    EXPECT_EQ(registerRows().size(), 5);
    EXPECT_EQ(edit("ledtVlasnik")->text(), "");
    // A second refresh finds every pair already there and adds none, but still reports its count.
    click("bbtnRefresh");
    m_dialogs->expectMessages(
        {{Kind::Information,
          "U tabelu Kljuceva i vlasnika dodato 0 kljuceva\rpod danasnjim datumom i trenutnim vremenom!"}});
    // Refreshing reads the keys of all configurations and must then put the list's filter back, so
    // that the form again shows those of Ulaz.
    EXPECT_EQ(keys().filter(), "DeviceConfigID = 'Ulaz'");
    EXPECT_EQ(keyListColumn(0).size(), 2);
}

TEST_F(KeyWindow, RefreshWithoutKeysSaysNothing)
{
    start();
    open("actKeysdatabase");
    click("bbtnRefresh");
    m_dialogs->expectNoMessages();
    // With no keys to read there is no message, but the filter of the key list has to survive all
    // the same.
    EXPECT_TRUE(keys().isFiltered());
}

// Adds an emulated device with a key reader to the fixture. Ulaz starts with one key, kOther, so
// that edit mode can be opened.
class KeyCapture : public KeyWindow
{
protected:
    void SetUp() override
    {
        KeyWindow::SetUp();
        start({{"Ulaz", kOther, 3, "Petar"}});
        // Forgets what the form exchanged with the device on starting, so that readerRequests
        // counts what the key window sends.
        m_device.driver().clearTraffic();
    }
    // One call is one look at the reader. Calling the handler directly saves waiting for the timer
    // and lets a test change what lies at the reader between two looks.
    void tick() { static_cast<TfrmKeyOwner *>(window())->tmrAutoKeyTimer(); }
    bool timerOn() const { return field<QTimer>("tmrAutoKey")->isActive(); }
    // The key-at-reader requests the device took.
    int readerRequests()
    {
        // A frame counts when it consists of exactly these two bytes, so other commands to the
        // device are left out.
        int count = 0;
        for (const QByteArray &frame : m_device.takeFrames())
            count += frame == QByteArray("\x03\x02", 2) ? 1 : 0;
        return count;
    }
    // The identifier has to be a valid one, since the converted bytes are used without a check.
    void holdAtReader(const QString &keyId) { m_device.device().putKeyAtReader(*KeyIdToBytes(keyId)); }
};

TEST_F(KeyCapture, TheTimerStartsWithTheWindowAndAKeyIsTakenOnTheSecondLook)
{
    open("actKeysAddNew");
    const auto *timer = field<QTimer>("tmrAutoKey");
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 300);

    // The first look finds the reader empty, the second sees the key and the third takes it. That
    // makes three requests and one beep.
    tick(); // nothing at the reader
    holdAtReader(kF6);
    tick(); // seen once
    EXPECT_EQ(shownKey(), KeyIdParts{});
    EXPECT_EQ(m_dialogs->takeBeeps(), 0);
    tick();
    EXPECT_EQ(shownKey(), SplitKeyId(kF6));
    EXPECT_EQ(focusName(), "sedtGrupa");
    EXPECT_EQ(m_dialogs->takeBeeps(), 1);
    EXPECT_EQ(readerRequests(), 3);
    EXPECT_EQ(m_device.driver().openPipeCount(), 0) << "pipes are opened and closed within each look";
    EXPECT_TRUE(timerOn());

    tick(); // the key stays at the reader and in the fields
    EXPECT_EQ(m_dialogs->takeBeeps(), 0);
    // The key still lies at the reader but was taken already, so it must not overwrite what the
    // user has typed since.
    edit("ledtCRC")->setText("00");
    tick(); // what the user typed over a key that stays at the reader stays
    EXPECT_EQ(edit("ledtCRC")->text(), "00");
    EXPECT_EQ(m_dialogs->takeBeeps(), 0);
    holdAtReader(kOther);
    tick(); // a new key is taken on the look that sees it
    EXPECT_EQ(shownKey(), SplitKeyId(kOther));
    EXPECT_EQ(edit("ledtVlasnik")->text(), "") << "the owner field stays";
    EXPECT_EQ(m_dialogs->takeBeeps(), 1);
    // Ulaz already holds kOther, yet taking it from the reader raises no message: duplicates are
    // looked for when the key is accepted.
    m_dialogs->expectNoMessages();
}

TEST_F(KeyCapture, AKeyLeftAtTheReaderFillsANewKeyOnlyWhenPresentedAgain)
{
    // The key is there before the window's first look, and three looks pass it over. Once a look
    // has found the reader empty, the next one that sees the key takes it.
    holdAtReader(kF6);
    open("actKeysAddNew");
    tick();
    tick();
    type("ledtCRC", "12");
    tick();
    EXPECT_EQ(edit("ledtCRC")->text(), "12") << "the key left at the reader is passed over";
    EXPECT_EQ(m_dialogs->takeBeeps(), 0);
    m_device.device().takeKeyFromReader();
    tick();
    holdAtReader(kF6);
    tick();
    EXPECT_EQ(shownKey(), SplitKeyId(kF6)) << "presented again, it is taken";
    EXPECT_EQ(m_dialogs->takeBeeps(), 1);
}

TEST_F(KeyCapture, WithoutADeviceTheTimerPollsSilently)
{
    open("actKeysdatabase");
    // A missing device is not an error here: the looks stay silent and the timer keeps running, so
    // a device plugged in later is picked up without reopening the window.
    m_device.driver().unplug();
    tick();
    tick();
    EXPECT_TRUE(timerOn());
    m_dialogs->expectNoMessages();
    m_device.driver().plugIn();
    holdAtReader(kF6);
    tick();
    tick();
    EXPECT_EQ(shownKey(), SplitKeyId(kF6));
    EXPECT_EQ(registerRows(), QStringList{kF6 + " PERA"}) << "the register shows the rows of the key";
    EXPECT_EQ(m_dialogs->takeBeeps(), 1);
}

TEST_F(KeyCapture, EditModeNeverAsksTheDevice)
{
    holdAtReader(kF6);
    open("actKeysEditOwner");
    // The timer starts in this mode too, but its first run stops it before anything is sent, so
    // the identifier being edited is never replaced by the one at the reader.
    EXPECT_TRUE(timerOn());
    tick();
    EXPECT_FALSE(timerOn());
    EXPECT_EQ(readerRequests(), 0);
    EXPECT_EQ(shownKey(), SplitKeyId(kOther));
}

TEST_F(KeyCapture, AFailedLookStopsTheTimerForGood)
{
    // Unlike a missing device, a bad answer stops the polling, so the message comes once and not
    // on every look. A wrong echo also beeps; a short answer does not.
    const struct
    {
        const char *what;
        emulator::AnswerFault fault;
        QList<ScriptedDialogs::Message> messages;
        int beeps;
    } cases[] = {
        {"wrong echo", emulator::AnswerFault::wrongEcho(7), {{Kind::Plain, "Error: Wrong ID 7"}}, 1},
        {"short answer",
         emulator::AnswerFault::shorter(2),
         {{Kind::Plain, "SndRcv: Incorrect Receive Length Error!"}},
         0},
    };
    for (const auto &c : cases) {
        open("actKeysAddNew");
        holdAtReader(kF6);
        m_device.driver().faultAnswer(c.fault);
        tick();
        m_dialogs->expectMessages(c.messages);
        EXPECT_EQ(m_dialogs->takeBeeps(), c.beeps) << c.what;
        EXPECT_FALSE(timerOn()) << c.what;
        EXPECT_EQ(m_device.driver().openPipeCount(), 0) << c.what;
        // The timer stays off for the life of this window; the next case opens a new one, whose
        // timer runs again.
        click("btnKeyOwnerCancel");
    }
}

TEST_F(KeyCapture, ClosingTheWindowClosesThePipes)
{
    open("actKeysAddNew");
    // Opened by the test and not by a look, which closes its own pipes, so the pipes can be closed
    // by nothing but the closing window.
    ASSERT_TRUE(form().deviceLink().OpenPipes());
    // Closing may delete the window together with its timer. The QPointer then turns null instead
    // of dangling, and both outcomes, deleted or stopped, are accepted.
    QPointer<QTimer> timer = field<QTimer>("tmrAutoKey");
    click("btnKeyOwnerCancel");
    EXPECT_EQ(m_device.driver().openPipeCount(), 0);
    EXPECT_TRUE(!timer || !timer->isActive());
}

} // namespace
} // namespace pelu::test
