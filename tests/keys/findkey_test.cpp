#include "configurationsource.h"
#include "findkey.h"
#include "keytestutil.h"
#include "mainformfixture.h"
#include "modelcheck.h"
#include "snapshotfile.h"
#include "writehistory.h"

#include <QAction>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace pelu::test {
namespace {

using Kind = Dialogs::Kind;

const QString kWindow = QStringLiteral("frmFindKey");
// Serial 0x77 keeps this key apart from the others in the store, which use serials 1 to 3.
const QString kLost = validKeyId(0x77);

// Three doors; the lost key is in Garaza and Ulaz (in Ulaz behind a key of group 0), Podrum has
// another; Garaza is current.
class FindWindow : public MainFormTest
{
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        startMainForm();
        fillStore({{"Garaza"}, {"Podrum"}, {"Ulaz"}}, {{"Garaza", kLost, 4, "O'Brien"},
                                                       {"Garaza", validKeyId(1), 5, "Ana"},
                                                       {"Podrum", validKeyId(2), 1, "Ana"},
                                                       {"Ulaz", validKeyId(3), 0, "Zoran"},
                                                       {"Ulaz", kLost, 4, "O'Brien"}});
        // The register gets its own record of the key and owner, so that the revoke test can show
        // that this record outlives the rows in the configurations.
        ASSERT_TRUE(form().keysRegister().notePair(kLost, QStringLiteral("O'Brien"), QDateTime::currentDateTime()));
        form().show();
        form().action("actKeysFind")->trigger();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on without
        // the window.
        ASSERT_NE(window(), nullptr);
        checkModelsOf(window());
    }
    // The window is looked up anew at each call, so after it closes this returns null instead of a
    // stale pointer.
    QWidget *window() const { return openWindow(kWindow); }
    template <typename T> T *field(const char *name) const
    {
        T *found = window()->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Sends real key strokes rather than setting the text, so the handling of single characters
    // runs too. The checksum and serial go in as lower case on purpose: the first test expects
    // them to come out in upper case.
    void typeKey(const QString &keyId) const
    {
        const KeyIdParts parts = SplitKeyId(keyId);
        QTest::keyClicks(field<QLineEdit>("ledtCRC"), parts.crc.toLower());
        QTest::keyClicks(field<QLineEdit>("ledtSerial"), parts.serial.toLower());
        QTest::keyClicks(field<QLineEdit>("ledtFW"), parts.family);
    }
    // Each listed row as its columns joined by "|".
    QStringList listed() const
    {
        const QAbstractItemModel *model = field<QTableView>("dbgrdFoundKeys")->model();
        QStringList rows;
        for (int row = 0; row < model->rowCount(); ++row) {
            QStringList columns;
            for (int column = 0; column < model->columnCount(); ++column)
                columns << model->index(row, column).data().toString();
            rows << columns.join(u'|');
        }
        return rows;
    }
    QString found() const { return field<QLabel>("lblFound")->text(); }
    bool revokeEnabled() const { return field<QPushButton>("btnRevoke")->isEnabled(); }
    // The menu is opened and hidden before the caption is read, so that whatever refreshes the
    // caption on opening has run. popup() returns at once, while exec() would wait for a choice.
    QString popupUndoCaption()
    {
        auto *popup = child<QMenu>("PopupMenuKeys");
        popup->popup(form().mapToGlobal(QPoint(10, 10)));
        popup->hide();
        return form().action("actKeysUndo")->text();
    }
};

TEST_F(FindWindow, ATypedIdentifierListsEveryDoorWithGroupOwnerAndSlot)
{
    EXPECT_TRUE(form().findChild<QWidget *>("tbtnFindKey")) << "a toolbar button beside the menu item";
    EXPECT_FALSE(form().isEnabled()) << "the main window waits for the window";
    typeKey(kLost);
    EXPECT_EQ(field<QLineEdit>("ledtCRC")->text(), SplitKeyId(kLost).crc) << "upper case, as in the key window";
    // The last column is the key's place within its own configuration, counted from 1. In Ulaz the
    // key of group 0 comes first, which makes the lost key number 2 there.
    EXPECT_EQ(listed(), (QStringList{"Garaza|" + kLost + "|4|O'Brien|1", "Ulaz|" + kLost + "|4|O'Brien|2"}));
    EXPECT_EQ(found(), "Kljuceva: 2, konfiguracija: 2");
    EXPECT_TRUE(revokeEnabled());

    // Removing the last character leaves the identifier incomplete, and G is refused because it is
    // no hexadecimal digit. The 2 typed afterwards completes a different identifier, so the window
    // now says that the key is in no configuration instead of just showing an empty list.
    QTest::keyClick(field<QLineEdit>("ledtFW"), Qt::Key_Backspace);
    QTest::keyClick(field<QLineEdit>("ledtFW"), Qt::Key_G);
    EXPECT_EQ(m_dialogs->takeBeeps(), 1) << "a refused character beeps";
    EXPECT_TRUE(listed().isEmpty()) << "an identifier not yet whole finds nothing";
    QTest::keyClicks(field<QLineEdit>("ledtFW"), "2");
    EXPECT_EQ(found(), "Kljuc nije ni u jednoj konfiguraciji.");
    EXPECT_FALSE(revokeEnabled());
}

TEST_F(FindWindow, AnOwnerIsFoundByTheBeginningOfTheName)
{
    // The first two cases both list two rows, but o'b finds one key in two doors, while ANA finds
    // two different keys, and that alone turns the button off. The apostrophe in o'b has to match
    // as an ordinary character. Anab is longer than the stored name Ana, so it is not a beginning
    // of it.
    const struct
    {
        const char *owner;
        QStringList rows;
        bool revocable;
    } cases[] = {
        {"o'b", {"Garaza|" + kLost + "|4|O'Brien|1", "Ulaz|" + kLost + "|4|O'Brien|2"}, true},
        {"ANA", {"Garaza|" + validKeyId(1) + "|5|Ana|2", "Podrum|" + validKeyId(2) + "|1|Ana|1"}, false},
        {"Anab", {}, false},
    };
    for (const auto &c : cases) {
        field<QLineEdit>("ledtVlasnik")->setText(QString::fromUtf8(c.owner));
        EXPECT_EQ(listed(), c.rows) << c.owner;
        EXPECT_EQ(revokeEnabled(), c.revocable) << c.owner << ": only one key can be revoked at once";
    }
    // The text of the last case is still in the field, so this is the message for an owner without
    // keys.
    EXPECT_EQ(found(), "Nijedan kljuc tog vlasnika nije ni u jednoj konfiguraciji.");
}

TEST_F(FindWindow, RevokeAsksNamingTheDoorsThenOneUndoPutsTheKeyBack)
{
    typeKey(kLost);
    // The first click is answered with No and has to leave all five rows in place; the second
    // click, answered with Yes, does the work.
    m_dialogs->answerConfirm(false);
    field<QPushButton>("btnRevoke")->click();
    const QString question = "Da li ste sigurni da zelite povuci kljuc " + kLost +
                             " iz svih konfiguracija u listi?\r\rBroj konfiguracija: 2\rGaraza, Ulaz\r\r"
                             "Otkazi (Undo) vraca kljuc u sve te konfiguracije; u bazi kljuceva i vlasnika kljuc "
                             "ostaje.";
    EXPECT_EQ(m_dialogs->takeDefaultNoQuestions(), QStringList{question}) << "No is the default answer";
    (void)m_dialogs->takeQuestions();
    EXPECT_EQ(allKeys().size(), 5);

    m_dialogs->answerConfirm(true);
    field<QPushButton>("btnRevoke")->click();
    (void)m_dialogs->takeDefaultNoQuestions();
    (void)m_dialogs->takeQuestions();
    EXPECT_EQ(m_dialogs->takeBeeps(), 1);
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_EQ(found(), "Kljuc " + kLost + " je povucen iz konfiguracija: 2");
    EXPECT_EQ(allKeys(), (QStringList{"Garaza/" + validKeyId(1) + "/5/Ana", "Podrum/" + validKeyId(2) + "/1/Ana",
                                      "Ulaz/" + validKeyId(3) + "/0/Zoran"}));
    // Garaza is current and held two keys, the lost one and Ana's; without the lost one a single
    // owner is left.
    EXPECT_EQ(child<QLineEdit>("ledtUkupnoVlasnika")->text(), "1") << "the main window's counter follows";
    EXPECT_TRUE(form().store().cdsKeysDatabase().anyStoredRowMatches("KeyID = " + quotedFilterValue(kLost)))
        << "the register keeps the owner's record";

    // The main window is disabled while the search window is open, so that one is closed before
    // the undo is used.
    field<QPushButton>("btnClose")->click();
    EXPECT_EQ(popupUndoCaption(), "Otkazi (Undo) -> Povuci kljuc (Revoke) -> Kljuc: '" + kLost + "'");
    form().action("actKeysUndo")->trigger();
    EXPECT_EQ(allKeys().size(), 5);
    EXPECT_EQ(child<QLineEdit>("ledtUkupnoVlasnika")->text(), "2");
    // A caption without a command behind it means that nothing is left to undo: the removal from
    // both doors was one entry.
    EXPECT_EQ(popupUndoCaption(), "Otkazi (Undo)");
}

TEST_F(FindWindow, ADoubleClickSelectsTheConfigurationAndTheKeyInTheMainWindow)
{
    typeKey(kLost);
    auto *grid = field<QTableView>("dbgrdFoundKeys");
    const QModelIndex ulaz = grid->model()->index(1, 0);
    grid->setCurrentIndex(ulaz);
    const QRect cell = grid->visualRect(ulaz);
    // Qt's item views accept a double click only on the cell that was pressed before, hence the
    // single click first. Both go to the viewport, since visualRect() gives its coordinates.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(form().store().settingsRows().current().DeviceConfigID, "Ulaz");
    EXPECT_EQ(form().store().keyRows().current().KeyID, kLost);
    // Rows count from 0 here, so row 1 is the same place that the result list shows as 2.
    EXPECT_EQ(child<QTableView>("dbgrdKeys")->currentIndex().row(), 1);
    EXPECT_EQ(child<QLineEdit>("ledtUkupnoVlasnika")->text(), "2");
    EXPECT_NE(window(), nullptr) << "the window stays for the next look";
}

TEST_F(FindWindow, AnOwnersNameTypedIntoTheIdentifierIsLookedForAsTheOwner)
{
    QApplication::setActiveWindow(window());
    field<QLineEdit>("ledtCRC")->setFocus();
    for (const QChar typed : QStringLiteral("Olga"))
        QTest::keyClick(QApplication::focusWidget(), typed.toLatin1());
    EXPECT_EQ(field<QLineEdit>("ledtVlasnik")->text(), "Olga") << "the letter O stays a letter";
    EXPECT_EQ(field<QLineEdit>("ledtCRC")->text(), "");
    EXPECT_EQ(QApplication::focusWidget(), field<QLineEdit>("ledtVlasnik"));
    EXPECT_EQ(m_dialogs->takeBeeps(), 0);
}

TEST_F(FindWindow, AKeyHeldAtTheReaderIsLookedFor)
{
    // The timer's handler is called directly, so the test decides when each look at the reader
    // happens and need not wait for the interval. The cast gives access to that handler.
    auto *finder = static_cast<TfrmFindKey *>(window());
    EXPECT_TRUE(field<QTimer>("tmrAutoKey")->isActive());
    m_device.device().putKeyAtReader(*KeyIdToBytes(kLost));
    finder->tmrAutoKeyTimer();
    EXPECT_TRUE(listed().isEmpty()) << "the first key seen is taken on a later look";
    finder->tmrAutoKeyTimer();
    EXPECT_EQ(listed().size(), 2);
    EXPECT_EQ(field<QLineEdit>("ledtSerial")->text(), SplitKeyId(kLost).serial);
    // Nothing has taken the beeps since the key was put at the reader, so this single beep covers
    // both looks: only the one that accepted the key made a sound.
    EXPECT_EQ(m_dialogs->takeBeeps(), 1);
    finder->tmrAutoKeyTimer();
    EXPECT_EQ(m_dialogs->takeBeeps(), 0) << "a key that stays is not taken again";
    QTest::keyClick(field<QLineEdit>("ledtVlasnik"), Qt::Key_Escape);
    EXPECT_EQ(window(), nullptr) << "Escape closes the window";
    EXPECT_EQ(m_device.driver().openPipeCount(), 0);
    EXPECT_TRUE(form().isEnabled());
}

TEST_F(FindWindow, ARevokedDoorIsMarkedAsChangedSinceItsLastWriteToADevice)
{
    // Ulaz was written into a device as it is now; Garaza never was.
    ConfigStore &store = form().store();
    std::vector<KeyRecord> ulazKeys;
    store.cdsConfigKeys().forEachIndexedRow([&](RowView row) {
        if (row[0].toString() == "Ulaz")
            ulazKeys.push_back(store.keyRows().of(row));
    });
    const ConfigurationRecord ulaz = store.settingsRows().at(2);
    ASSERT_EQ(ulaz.DeviceConfigID, "Ulaz");
    const WriteDigests digests = DigestsOfWrite(ConfigurationToWriteFrom(ulaz, ulazKeys), {true, true});
    WriteHistoryEntry entry;
    entry.at = QDateTime::currentDateTime();
    entry.source = "Ulaz";
    entry.written = "podesavanja i kljucevi";
    entry.result = {WriteResult::Verified};
    entry.settingsDigest = digests.settings;
    entry.keysDigest = digests.keys;
    ASSERT_TRUE(AppendWriteHistory(WriteHistoryPath(DevicesFolder(store.exchangeFolder())), entry).isEmpty());

    const QAbstractItemModel *list = child<QTableView>("dbgrdConfSettings")->model();
    const auto marks = [&] {
        form().CreateTree();
        return markedConfigurations();
    };
    EXPECT_TRUE(marks().isEmpty());
    typeKey(kLost);
    m_dialogs->answerConfirm(true);
    field<QPushButton>("btnRevoke")->click();
    (void)m_dialogs->takeDefaultNoQuestions();
    (void)m_dialogs->takeQuestions();
    (void)m_dialogs->takeBeeps();
    EXPECT_EQ(marks(), QStringList{"Ulaz"});
    EXPECT_EQ(list->index(2, 0).data(Qt::ToolTipRole).toString(), "Promenjena posle poslednjeg upisa u uredjaj");
    EXPECT_EQ(list->index(2, 0).data(Qt::AccessibleDescriptionRole).toString(),
              "Promenjena posle poslednjeg upisa u uredjaj");
    const QIcon mark = list->index(2, 0).data(Qt::DecorationRole).value<QIcon>();
    ASSERT_FALSE(mark.isNull());
    EXPECT_EQ(mark.pixmap(16, QIcon::Selected).toImage(), mark.pixmap(16, QIcon::Normal).toImage())
        << "the mark stays on a selected row";
    field<QPushButton>("btnClose")->click();
    form().action("actKeysUndo")->trigger();
    EXPECT_TRUE(marks().isEmpty()) << "the undo makes it agree with the device again";
}

} // namespace
} // namespace pelu::test
