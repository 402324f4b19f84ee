/*
 * Drives the window that reads an emulated device and saves the result as a new configuration. A
 * test fills the device's slots and settings, opens the window over the main form and clicks its
 * buttons; the read runs to its end within the click, so the next statement can check the outcome.
 * The checks look at the window's tree and grid, the rows in the store, and the emulator's frames
 * and open pipes. Messages and beeps pile up in a record, so a test takes them where it expects
 * them.
 */
#include "childwindow.h"
#include "configfromdevice.h"
#include "transferkeys.h"
#include "transferwindowfixture.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace pelu::test {
namespace {

using Kind = Dialogs::Kind;

// Compared character for character, so the \r and the three spaces that start the second line
// count too.
const QString kOtherModelMessage = QStringLiteral("Ovaj program iskljucivo radi administraciju uredjaja PELU-20USB\r"
                                                  "   i ne moze se primenjivati na drugim uredjajima !!!");

// The window has three views that replace each other: Panel1 with the progress, the tree and grid
// with the result, and Panel2 for the new name and description.
class ReadWindowTest : public TransferWindowTest
{
protected:
    // A reference, not a copy: what a test assigns here is what the device answers at the next
    // read.
    emulator::DeviceState &state = m_device.state();

    QWidget *openReadWindow()
    {
        auto *window = new TfrmConfigFromDevice(form());
        showChildWindow(window, &form());
        return window;
    }
    // Null once the window has closed, which is how the tests tell that a save or an abort ended
    // it.
    QWidget *readWindow() { return openWindow(QStringLiteral("frmConfigFromDevice")); }
    static bool showsView(QWidget *window, const char *part)
    {
        // isVisible() is also false when a parent is hidden, so this tells what the user sees only
        // while the window itself is shown.
        return window->findChild<QWidget *>(QString::fromLatin1(part))->isVisible();
    }
    static QStringList treeOf(QWidget *window)
    {
        QStringList texts;
        // The iterator goes depth first, each parent before its children, so the list reads like
        // the tree fully opened from top to bottom.
        for (QTreeWidgetItemIterator it(window->findChild<QTreeWidget *>("TreeViewInDevice")); *it; ++it)
            texts << (*it)->text(0);
        return texts;
    }
    static QStringList gridColumn(QWidget *window, int column, int role = Qt::DisplayRole)
    {
        // Read through the view's own model, so the rows come in the order the grid shows, sorted
        // or not.
        const QAbstractItemModel *model = window->findChild<QTableView *>("dbgrdInDevice")->model();
        QStringList values;
        for (int row = 0; row < model->rowCount(); ++row)
            values << model->index(row, column).data(role).toString();
        return values;
    }
    static void clickTitle(QWidget *window, int column)
    {
        QHeaderView *header = window->findChild<QTableView *>("dbgrdInDevice")->horizontalHeader();
        // Emits what a real click on the title would, which spares the test from finding the
        // title's place on screen.
        emit header->sectionClicked(column);
    }
    // From the result view: the save view, the name and description typed, "Snimi".
    void saveAs(QWidget *window, const QString &name, const QString &description = {})
    {
        click(window, "bbtnSaveToDataBase");
        EXPECT_TRUE(showsView(window, "Panel2"));
        auto *nameField = window->findChild<QLineEdit *>("edtImeConf");
        // After a refused name the save view stays open, and keyClicks adds to the text that is
        // there: "Ulaz 2" typed after "ULAZ" would give "ULAZUlaz 2".
        nameField->clear();
        QTest::keyClicks(nameField, name);
        QTest::keyClicks(window->findChild<QPlainTextEdit *>("Memo1"), description);
        click(window, "bbtnNewOK");
    }
};

} // namespace

TEST_F(ReadWindowTest, ReadsTheDeviceAndSavesItAsANewConfigurationInTheGridsOrder)
{
    // The configuration already in the store shows that a save adds its rows and leaves the others
    // as they were.
    startWith({{"Postojeca"}}, {{"Postojeca", validKey(90), 1, "Neko"}});
    state.identification = "Glavni ulaz";
    state.mode = 2;
    // Both times are in tenths of a second: 655 is 65.5 seconds, shown as 00:01:05.500, and 5 is
    // shown as 00:00:00.500. The store keeps the plain numbers.
    state.onTime = 655;
    state.minOffTime = 5;
    putSlot(state, 0, validKey(1), 2, "Bora");
    putSlot(state, 1, validKey(2), 1, "Ana");
    // The length 7 keeps the three zero bytes after the four letters; without it the array would
    // end at the first of them. Slots 2 to 8 stay empty, so three rows in the grid show that gaps
    // are passed over.
    putSlot(state, 9, validKey(3), 150, QByteArray("Ceca\0\0\0", 7));

    QWidget *window = openReadWindow();
    EXPECT_FALSE(form().isEnabled());
    EXPECT_TRUE(showsView(window, "Panel1"));
    EXPECT_FALSE(showsView(window, "TreeViewInDevice"));
    click(window, "bbtnRead");
    EXPECT_EQ(m_dialogs->takeBeeps(), 1);
    EXPECT_FALSE(showsView(window, "Panel1"));
    EXPECT_TRUE(showsView(window, "TreeViewInDevice"));
    EXPECT_TRUE(showsView(window, "dbgrdInDevice"));
    EXPECT_EQ(treeOf(window),
              (QStringList{"PELU", "Uredjaj:", "Model:                           PELU-20USB",
                           "Max. kljuceva:               512", "Verzija:                          1.5",
                           "Identifikacija:", "[Glavni ulaz]",
                           "Podesavanja:", "Nacin rada:                   Impulsni sa prekidom",
                           "Vreme ukljucenosti:       00:01:05.500", "Zastitna pauza:             00:00:00.500"}));
    // Slot order; a group above 99 is 0 and the owner's padding is dropped.
    EXPECT_EQ(gridColumn(window, 0), (QStringList{validKey(1), validKey(2), validKey(3)}));
    EXPECT_EQ(gridColumn(window, 1), (QStringList{"2", "1", "0"}));
    EXPECT_EQ(gridColumn(window, 2), (QStringList{"Bora", "Ana", "Ceca"}));
    EXPECT_EQ(storedKeyRows().size(), 1) << "nothing is stored before Snimi";

    // The slots hold the groups 2, 1 and 0, so sorting by group turns the list round, and the
    // saved order can be told from the slot order.
    clickTitle(window, 1);
    EXPECT_EQ(gridColumn(window, 1), (QStringList{"0", "1", "2"}));
    saveAs(window, "Iz uredjaja", "procitano");
    m_dialogs->expectNoMessages();

    EXPECT_EQ(readWindow(), nullptr);
    EXPECT_TRUE(form().isEnabled());
    EXPECT_EQ(configNames(), (QStringList{"Iz uredjaja", "Postojeca"}));
    EXPECT_EQ(settings().value(u"DeviceConfigID").toString(), "Iz uredjaja") << "the new one is current";
    EXPECT_EQ(settings().value(u"Memo").toString(), "procitano");
    EXPECT_EQ(settings().value(u"DeviceModel").toString(), "PELU-20USB");
    EXPECT_EQ(settings().value(u"MaxKeys").toInt(), 512);
    EXPECT_EQ(settings().value(u"Mode").toInt(), 2);
    EXPECT_EQ(settings().value(u"OnTime").toInt(), 655);
    EXPECT_EQ(settings().value(u"MinOffTime").toInt(), 5);
    // The new keys follow the old one in the order of the sorted grid, Ceca, Ana, Bora, with the
    // group already cut to 0 for Ceca.
    EXPECT_EQ(storedKeyRows(),
              (QStringList{"Postojeca/" + validKey(90) + "/1/Neko", "Iz uredjaja/" + validKey(3) + "/0/Ceca",
                           "Iz uredjaja/" + validKey(2) + "/1/Ana", "Iz uredjaja/" + validKey(1) + "/2/Bora"}));
    EXPECT_EQ(keyListColumn(2), (QStringList{"Ceca", "Ana", "Bora"}));
    EXPECT_EQ(child<QLineEdit>("ledtUkupnoVlasnika")->text(), "3");
    EXPECT_EQ(m_device.driver().openPipeCount(), 0);
}

TEST_F(ReadWindowTest, ModeLinesOfTheReadWindow)
{
    startWith({});
    struct Case
    {
        int mode;
        QString modeLine;
        QString onTimeLine;
    };
    const Case cases[] = {
        {0, "Nacin rada:                   On/Off", "Vreme ukljucenosti:       "},
        {1, "Nacin rada:                   Impulsni", "Vreme ukljucenosti:       00:00:00.300"},
        {2, "Nacin rada:                   Impulsni sa prekidom", "Vreme ukljucenosti:       00:00:00.300"},
    };
    state.onTime = 3;
    // 864000 tenths of a second are 86400 seconds, exactly one day, so the day is written in front
    // and the clock part starts again at zero.
    state.minOffTime = 864000;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        state.mode = static_cast<std::uint8_t>(c.mode);
        QWidget *window = openReadWindow();
        click(window, "bbtnRead");
        // The first eight lines, up to "Podesavanja:", do not depend on the mode. In mode 0 the on
        // time keeps its label but has no value, although the device holds 3.
        EXPECT_EQ(treeOf(window).mid(8),
                  (QStringList{c.modeLine, c.onTimeLine, "Zastitna pauza:             1dan  00:00:00.000"}));
        click(window, "bbtnAbort2");
        EXPECT_EQ(readWindow(), nullptr);
        EXPECT_TRUE(form().isEnabled());
    }
    m_dialogs->takeBeeps();
    EXPECT_TRUE(configNames().isEmpty());
}

TEST_F(ReadWindowTest, AnotherModelLeavesTheProgressViewAtZero)
{
    startWith({});
    state.model = "PELU-10USB";
    QWidget *window = openReadWindow();
    click(window, "bbtnRead");
    // The model is the first thing read, so a wrong one ends the read before any gauge moves.
    m_dialogs->expectMessages({{Kind::Error, kOtherModelMessage}});
    EXPECT_TRUE(showsView(window, "Panel1"));
    EXPECT_EQ(gauge(window, "ggePodaci"), 0);
    EXPECT_EQ(treeOf(window), QStringList{});
    EXPECT_EQ(m_device.driver().openPipeCount(), 0);
}

TEST_F(ReadWindowTest, AnEmptyTableSavesASettingsRowWithoutKeys)
{
    startWith({});
    QWidget *window = openReadWindow();
    click(window, "bbtnRead");
    EXPECT_EQ(gridColumn(window, 0), QStringList{});
    saveAs(window, "Prazan");
    EXPECT_EQ(configNames(), QStringList{"Prazan"});
    EXPECT_TRUE(storedKeyRows().isEmpty());
    EXPECT_EQ(keyListColumn(0), QStringList{});
    EXPECT_EQ(child<QLineEdit>("ledtUkupnoVlasnika")->text(), "0");
    // Deleting needs a current configuration, not keys in it.
    EXPECT_TRUE(form().action("actConfigDelete")->isEnabled());
    m_dialogs->takeBeeps();
}

TEST_F(ReadWindowTest, ATransportErrorInBlock40StopsInTheProgressViewAndCanBeReadAgain)
{
    startWith({});
    putSlot(state, 0, validKey(1), 1, "Ana");
    // 5 + 5 * 40 is answer 205, which falls within the key table: the three gauges before it are
    // full and ggeTabela stops at 61.
    m_device.driver().faultAnswer(emulator::AnswerFault::stalled(), 5 + 5 * 40);
    QWidget *window = openReadWindow();
    click(window, "bbtnRead");
    m_dialogs->expectMessages({{Kind::Plain, "SndRcv: ReceiveDelay Error!"}, {Kind::Plain, "Error Code :121"}});
    EXPECT_TRUE(showsView(window, "Panel1"));
    EXPECT_EQ(gauge(window, "ggePodaci"), 100);
    EXPECT_EQ(gauge(window, "ggeLocation"), 100);
    EXPECT_EQ(gauge(window, "ggeConf"), 100);
    EXPECT_EQ(gauge(window, "ggeTabela"), 61);
    EXPECT_EQ(treeOf(window), QStringList{});
    EXPECT_EQ(m_device.driver().openPipeCount(), 0);
    EXPECT_EQ(m_dialogs->takeBeeps(), 0);

    // The fault strikes a single answer, so the same window reads to the end now, and the beep
    // that was missing after the failure comes.
    click(window, "bbtnRead");
    EXPECT_EQ(m_dialogs->takeBeeps(), 1);
    EXPECT_TRUE(showsView(window, "TreeViewInDevice"));
    EXPECT_EQ(gridColumn(window, 2), QStringList{"Ana"});
}

// "Odustani" or the close box while the read runs: the read stops at its next step, the pipes are
// closed, the window closes and nothing is stored.
TEST_F(ReadWindowTest, StoppingWhileReadingClosesTheWindow)
{
    startWith({});
    for (const bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox);
        QWidget *window = openReadWindow();
        // Set before the click because the click does not return until the read is over; the timer
        // fires when the read lets events through. With the window as its context, the call is
        // dropped if the window goes first.
        QTimer::singleShot(0, window, [window, closeBox] {
            if (closeBox)
                window->close();
            else
                click(window, "btnAbort");
        });
        // Empties the frame record, so the count below holds this read alone.
        m_device.takeFrames();
        click(window, "bbtnRead");
        EXPECT_EQ(readWindow(), nullptr);
        EXPECT_TRUE(form().isEnabled());
        EXPECT_EQ(m_device.takeFrames().size(), 1) << "only the model was read";
        EXPECT_EQ(m_device.driver().openPipeCount(), 0);
    }
    EXPECT_TRUE(configNames().isEmpty());
    m_dialogs->expectNoMessages();
}

// The window takes clicks while it reads: "Procitaj" once more starts no second read beside it.
TEST_F(ReadWindowTest, ASecondReadWhileReadingStartsNothing)
{
    startWith({});
    putSlot(state, 0, validKey(1), 1, "Ana");
    // The first round measures a read left alone; the second must send just as many frames
    // although the handler is called again in the middle.
    qsizetype oneRead = 0;
    for (const bool clickAgain : {false, true}) {
        SCOPED_TRACE(clickAgain);
        auto *window = static_cast<TfrmConfigFromDevice *>(openReadWindow());
        // Calls the handler itself, not the button, so a button that is hidden or disabled
        // meanwhile cannot stand in for the handler's own check.
        if (clickAgain)
            QTimer::singleShot(0, window, [window] { window->bbtnReadClick(); });
        m_device.takeFrames();
        click(window, "bbtnRead");
        const qsizetype frames = m_device.takeFrames().size();
        if (!clickAgain)
            oneRead = frames;
        EXPECT_EQ(frames, oneRead);
        EXPECT_TRUE(showsView(window, "TreeViewInDevice"));
        EXPECT_EQ(gridColumn(window, 2), QStringList{"Ana"});
        EXPECT_EQ(m_dialogs->takeBeeps(), 1);
        click(window, "bbtnAbort2");
    }
    // Guards the comparison above: two reads that both broke off early would also have equal
    // counts.
    EXPECT_GT(oneRead, 300);
}

TEST_F(ReadWindowTest, TheSaveViewGoesBackAndRefusesNamesGivenBefore)
{
    startWith({{"Ulaz"}});
    putSlot(state, 0, validKey(1), 1, "Ana");
    QWidget *window = openReadWindow();
    click(window, "bbtnRead");
    m_dialogs->takeBeeps();

    click(window, "bbtnSaveToDataBase");
    click(window, "btnNewAbort");
    EXPECT_TRUE(showsView(window, "TreeViewInDevice"));
    EXPECT_FALSE(showsView(window, "Panel2"));

    saveAs(window, "");
    m_dialogs->expectMessages({{Kind::Warning, "Morate dati naziv novoj kofiguraciji!"}});
    // Names are compared without regard to case, and the message quotes the stored spelling,
    // "Ulaz", not the typed one.
    saveAs(window, "ULAZ");
    m_dialogs->expectMessages(
        {{Kind::Warning,
          "U listi konfiguracija vec postoji konfiguracija sa imenom:\r\r\"Ulaz\"\r\rIzaberite drugi naziv!"}});
    EXPECT_TRUE(showsView(window, "Panel2"));
    EXPECT_EQ(configNames(), QStringList{"Ulaz"});

    // A name that merely begins like an existing one is accepted.
    saveAs(window, "Ulaz 2");
    EXPECT_EQ(configNames(), (QStringList{"Ulaz", "Ulaz 2"}));
    EXPECT_EQ(readWindow(), nullptr);
}

// Keys that a garbled answer gives are named after the read, marked in the grid and left out of
// the new configuration unless the user keeps them.
TEST_F(ReadWindowTest, KeysThatAreNoKeysAreNamedMarkedAndLeftOutUnlessKept)
{
    startWith({});
    // Slots count from 0 but the warning counts from 1, so the bad keys in slots 3 and 511 are
    // named as 4 and 512. The good key between them must stay unmarked.
    putSlot(state, 3, "FF-FFFFFFFFFFFF-EE", 0, "");
    putSlot(state, 4, validKey(4), 1, "Ana");
    putSlot(state, 511, keyWithBadCrc(5), 2, "Bora");
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        QWidget *window = openReadWindow();
        click(window, "bbtnRead");
        m_dialogs->takeBeeps();
        m_dialogs->expectMessages(
            {{Kind::Warning, "Procitani su kljucevi u nedozvoljenom formatu, na mestima tabele uredjaja: 4, 512.\r\r"
                             "U listi su oznaceni crvenom bojom. Pri snimanju konfiguracije izaberite da li ih "
                             "snimiti."}});
        EXPECT_EQ(gridColumn(window, 0, Qt::ToolTipRole),
                  (QStringList{"Kljuc u nedozvoljenom formatu", "", "Kljuc u nedozvoljenom formatu"}));
        auto *keepBox = window->findChild<QCheckBox *>("cboxKeepInvalidKeys");
        click(window, "bbtnSaveToDataBase");
        EXPECT_TRUE(keepBox->isVisible());
        EXPECT_FALSE(keepBox->isChecked());
        EXPECT_EQ(keepBox->text(), "Snimi i neispravne kljuceve (2)");
        keepBox->setChecked(keep);
        // saveAs starts from the result view, so the test goes back first. The tick has to outlast
        // this, since saveAs opens the save view anew.
        click(window, "btnNewAbort");
        saveAs(window, keep ? "Sa svima" : "Bez losih");
    }
    // "Bez losih" gets the one good key, "Sa svima" all three, each in slot order.
    EXPECT_EQ(storedKeyRows(),
              (QStringList{"Bez losih/" + validKey(4) + "/1/Ana", "Sa svima/FF-FFFFFFFFFFFF-EE/0/",
                           "Sa svima/" + validKey(4) + "/1/Ana", "Sa svima/" + keyWithBadCrc(5) + "/2/Bora"}));
}

TEST_F(ReadWindowTest, WithoutSuchKeysTheSaveViewOffersNoChoice)
{
    startWith({});
    putSlot(state, 4, validKey(4), 1, "Ana");
    QWidget *window = openReadWindow();
    click(window, "bbtnRead");
    // The save view must be open before the check, since a box in a hidden panel is not visible
    // anyway.
    click(window, "bbtnSaveToDataBase");
    EXPECT_FALSE(window->findChild<QCheckBox *>("cboxKeepInvalidKeys")->isVisible());
    m_dialogs->takeBeeps();
}

} // namespace pelu::test
