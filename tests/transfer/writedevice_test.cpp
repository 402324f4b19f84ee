#include "childwindow.h"
#include "safewrite.h"
#include "snapshotfile.h"
#include "transfergauge.h"
#include "transferkeys.h"
#include "transferwindowfixture.h"
#include "writedevice.h"
#include "writehistory.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>

namespace pelu::test {
namespace {

using Kind = Dialogs::Kind;

const QString kTableWriteMessage =
    QStringLiteral("Greska pri upisu tabele kljuceva!!!\rTabela je samo delimicno upisana u memoriju uredjaja!");

class WriteWindowTest : public TransferWindowTest
{
protected:
    emulator::DeviceState &state = m_device.state();
    // Stands in for the connection window that opens the write window.
    std::unique_ptr<QWidget> connection;
    int choiceCleared = 0;

    void SetUp() override
    {
        TransferWindowTest::SetUp();
        connection = std::make_unique<QWidget>();
        connection->show();
    }
    void TearDown() override
    {
        TransferWindowTest::TearDown();
        connection.reset();
    }

    QPointer<QWidget> openWriteWindow(WriteParts parts)
    {
        auto *window = new TfrmWriteDevice(form(), {parts, [this] { ++choiceCleared; }});
        showChildWindow(window, connection.get());
        return window;
    }
    // How the write window's line naming the snapshot begins: its folder, then the device's name.
    QString savedIn()
    {
        return "Sacuvan u: " + QDir::toNativeSeparators(DevicesFolder(form().store().exchangeFolder()) + "/Uredjaj_");
    }
    // The preview table's rows, their cells joined by "|".
    static QStringList previewRows(QWidget *window)
    {
        const auto *table = window->findChild<QTableWidget *>("grdPreview");
        QStringList rows;
        for (int row = 0; row < table->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < table->columnCount(); ++column)
                cells << table->item(row, column)->text();
            rows << cells.join(u'|');
        }
        return rows;
    }
    static bool greyed(QWidget *window, const char *gauge)
    {
        return !window->findChild<TransferGauge *>(QString::fromLatin1(gauge))->isEnabled();
    }
    // The window was closed after its attempt: the choice cleared, the pipes closed, the opener back.
    void expectAttemptEnded(const QPointer<QWidget> &window)
    {
        EXPECT_TRUE(!window || !window->isVisible());
        EXPECT_EQ(choiceCleared, 1);
        EXPECT_TRUE(connection->isEnabled());
        EXPECT_EQ(m_device.driver().openPipeCount(), 0);
        choiceCleared = 0;
    }
    // "Upisi", then "Potvrdi upis" at the preview and "Zatvori" once the read-back is shown.
    static void writeAndConfirm(const QPointer<QWidget> &window)
    {
        click(window, "btnWriteData");
        ASSERT_TRUE(window) << "the preview is shown";
        click(window, "btnConfirmWrite");
        if (window && window->findChild<QPushButton *>("btnClose")->isVisible()) {
            EXPECT_EQ(window->findChild<QLabel *>("lblResult")->text(), WriteVerifiedText());
            click(window, "btnClose");
        }
    }
    int tableFramesSent()
    {
        int count = 0;
        for (const QByteArray &frame : m_device.takeFrames())
            count += frame.at(0) == 18;
        return count;
    }
};

} // namespace

TEST_F(WriteWindowTest, OnlySettingsRunTheirGaugeAndCloseTheWindow)
{
    startWith({{"Ulaz", 2, 50, 20}}, {{"Ulaz", validKey(1), 1, "Ana"}});
    QPointer<QWidget> window = openWriteWindow({.settings = true});
    EXPECT_FALSE(connection->isEnabled());
    EXPECT_FALSE(greyed(window, "ggeConfig"));
    EXPECT_TRUE(greyed(window, "ggeKljucevi"));
    click(window, "btnWriteData");
    click(window, "btnConfirmWrite");
    m_dialogs->expectNoMessages();
    EXPECT_EQ(m_dialogs->takeBeeps(), 1);
    EXPECT_EQ(gauge(window, "ggeConfig"), 100);
    EXPECT_EQ(gauge(window, "ggeKljucevi"), 0);
    // The read's pauses before the snapshot's and the read-back's key tables, the settings' between.
    EXPECT_EQ(m_device.takePauses(), QList<int>({50, 50, 50, 50, 50, 100, 100, 200, 50, 50, 50, 50, 50}));
    click(window, "btnClose");
    EXPECT_EQ(state.mode, 2);
    EXPECT_EQ(state.onTime, 50u);
    EXPECT_EQ(state.minOffTime, 20u);
    EXPECT_EQ(tableFramesSent(), 0);
    expectAttemptEnded(window);
}

// The key table takes the key list in its current order; the list stays on the current
// configuration's keys, on its first row.
TEST_F(WriteWindowTest, TheKeyTableTakesTheKeyListInItsOrder)
{
    startWith({{"Ulaz"}, {"Zadnji"}}, {{"Ulaz", validKey(1), 2, "Bora"},
                                       {"Ulaz", validKey(2), 1, "Ana"},
                                       {"Ulaz", validKey(3), 1, "Ceca"},
                                       {"Zadnji", validKey(4), 0, "Drugi"}});
    keys().moveTo(2);
    QPointer<QWidget> window = openWriteWindow({.keys = true});
    EXPECT_TRUE(greyed(window, "ggeConfig"));
    writeAndConfirm(window);
    m_dialogs->expectNoMessages();
    EXPECT_EQ(m_dialogs->takeBeeps(), 1);
    EXPECT_EQ(gauge(window, "ggeKljucevi"), 100);
    EXPECT_EQ(tableFramesSent(), 640);
    EXPECT_EQ(slotRecord(state, 0), (DeviceKeyRecord{validKey(2), 1, "Ana"}));
    EXPECT_EQ(slotRecord(state, 1), (DeviceKeyRecord{validKey(3), 1, "Ceca"}));
    EXPECT_EQ(slotRecord(state, 2), (DeviceKeyRecord{validKey(1), 2, "Bora"}));
    EXPECT_EQ(slotRecord(state, 3), (DeviceKeyRecord{kEmptySlotKey.toString(), 0, ""}));
    EXPECT_EQ(state.mode, 255) << "the settings were not chosen";
    EXPECT_EQ(keyListColumn(2), (QStringList{"Ana", "Ceca", "Bora"}));
    EXPECT_EQ(keys().recNo(), 0);
    expectAttemptEnded(window);
}

TEST_F(WriteWindowTest, OdustaniRightAfterUpisiWritesNothing)
{
    startWith({{"Ulaz", 1}}, {{"Ulaz", validKey(1), 1, "Ana"}});
    QPointer<QWidget> window = openWriteWindow({.settings = true, .keys = true});
    QTimer::singleShot(0, window, [window] { click(window, "bbtnCancel"); });
    click(window, "btnWriteData");
    m_dialogs->expectNoMessages();
    EXPECT_EQ(m_device.takeFrames().size(), 1) << "only the model check";
    EXPECT_EQ(state.mode, 255);
    expectAttemptEnded(window);
}

// Past the point of no return the window takes clicks while it writes: a close waits for the
// write's end, and a second "Upisi" or "Potvrdi upis" starts nothing; the write and its read-back
// go through once.
TEST_F(WriteWindowTest, AClosePastThePointOfNoReturnWaitsForTheEnd)
{
    startWith({{"Ulaz", 1, 5, 5}}, {{"Ulaz", validKey(1), 1, "Ana"}});
    QPointer<QWidget> window = openWriteWindow({.settings = true, .keys = true});
    auto *write = static_cast<TfrmWriteDevice *>(window.data());
    click(window, "btnWriteData");
    m_device.takeFrames();
    bool closedWhileWriting = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, window, [&] {
        if (closedWhileWriting || gauge(window, "ggeKljucevi") == 0)
            return;
        closedWhileWriting = true;
        EXPECT_FALSE(window->close());
        write->btnConfirmWriteClick();
        write->btnWriteDataClick();
    });
    poll.start(0);
    click(window, "btnConfirmWrite");
    poll.stop();
    EXPECT_TRUE(closedWhileWriting);
    ASSERT_TRUE(window && window->isVisible());
    EXPECT_EQ(tableFramesSent(), 640);
    EXPECT_EQ(window->findChild<QLabel *>("lblResult")->text(), WriteVerifiedText());
    EXPECT_EQ(slotRecord(state, 0), (DeviceKeyRecord{validKey(1), 1, "Ana"}));
    EXPECT_EQ(m_dialogs->takeBeeps(), 2);
    click(window, "btnClose");
    expectAttemptEnded(window);
}

TEST_F(WriteWindowTest, OdustaniBeforeUpisiClosesTheWindow)
{
    startWith({{"Ulaz"}});
    QPointer<QWidget> window = openWriteWindow({.settings = true});
    click(window, "bbtnCancel");
    EXPECT_TRUE(!window || !window->isVisible());
    EXPECT_EQ(choiceCleared, 0) << "no write was attempted";
    EXPECT_TRUE(connection->isEnabled());
    EXPECT_TRUE(m_device.takeFrames().isEmpty());
}

TEST_F(WriteWindowTest, FailuresWriteNothingAndEndTheAttempt)
{
    struct Case
    {
        const char *name;
        QList<ConfigRow> configs;
        QList<ScriptedDialogs::Message> messages;
    };
    const QString mismatch = QStringLiteral("Paznja! Program ocekuje komunikaciju sa uredjajem: \r\r") +
                             QString(22, u' ') + "PELU-10USB\r\ra pronasao uredjaj:\r\r" + QString(22, u' ') +
                             "PELU-20USB\r\r\r\rKomunikacija sa uredjajem je obustavljena!!!\r";
    const Case cases[] = {
        {"no configuration", {}, {{Kind::Error, "Interna greska E070!"}}},
        {"empty model", {{"Ulaz", 1, 3, 10, {}, QVariant()}}, {{Kind::Error, "Interna greska E070!"}}},
        {"another model", {{"Ulaz", 1, 3, 10, {}, "PELU-10USB"}}, {{Kind::Error, mismatch}}},
        {"empty setting", {{"Ulaz", 1, QVariant(), 10}}, {{Kind::Error, "Interna greska E071!"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        startWith(c.configs);
        QPointer<QWidget> window = openWriteWindow({.settings = true, .keys = true});
        click(window, "btnWriteData");
        m_dialogs->expectMessages(c.messages);
        EXPECT_EQ(state.mode, 255);
        EXPECT_EQ(tableFramesSent(), 0);
        expectAttemptEnded(window);
    }
}

TEST_F(WriteWindowTest, AKeyThatIsNoKeyIsNamedAndNothingIsWritten)
{
    startWith({{"Ulaz", 2}}, {{"Ulaz", validKey(1), 1, "Ana"}, {"Ulaz", keyWithBadCrc(2), 2, "Bora"}});
    QPointer<QWidget> window = openWriteWindow({.settings = true, .keys = true});
    click(window, "btnWriteData");
    m_dialogs->expectMessages(
        {{Kind::Plain, "Proces upisa prekinut!\r\rU tabeli je kljuc koji je zapisan u "
                       "nedozvoljenom formatu:\r\r\"" +
                           keyWithBadCrc(2) + "\" (red 2, vlasnik Bora)\r\rNista nije upisano u memoriju uredjaja!"}});
    EXPECT_EQ(state.mode, 255);
    EXPECT_EQ(tableFramesSent(), 0);
    expectAttemptEnded(window);
}

// The device pulled out during the table write, at frames spread over it: the table-write
// message, no pipe left open; the window names the snapshot and its "Vrati snimak" gives the device
// back once it is plugged in again; after "Zatvori" the connection window is usable again.
TEST_F(WriteWindowTest, UnpluggedDuringTheTableWrite)
{
    startWith({{"Ulaz"}}, {{"Ulaz", validKey(1), 1, "Ana"}});
    putSlot(state, 4, validKey(9), 120, "Stari");
    // The first attempt is undone; the others start from what the one before left.
    for (const int frame : {333, 0, 1, 9, 10, 639}) {
        SCOPED_TRACE(frame);
        const emulator::DeviceState before = state;
        m_device.driver().plugIn();
        QPointer<QWidget> window = openWriteWindow({.keys = true});
        click(window, "btnWriteData");
        m_device.takeFrames();
        // The write's model check comes before the table.
        m_device.driver().unplugAfterFrames(1 + frame);
        click(window, "btnConfirmWrite");
        m_dialogs->expectMessages({{Kind::Plain, "SndRcv: SendDelay Error!"}, {Kind::Plain, kTableWriteMessage}});
        EXPECT_EQ(tableFramesSent(), frame);
        const QString result = window->findChild<QLabel *>("lblResult")->text();
        EXPECT_TRUE(result.startsWith(QStringLiteral("Upis je prekinut na okviru %1: uredjaj je samo delimicno "
                                                     "upisan. Snimak za vracanje: Uredjaj_")
                                          .arg(frame + 1)))
            << result.toStdString();
        ASSERT_TRUE(window->findChild<QPushButton *>("btnRestoreSnapshot")->isVisible());
        EXPECT_EQ(m_device.driver().openPipeCount(), 0);
        if (frame == 333) {
            m_device.driver().plugIn();
            click(window, "btnRestoreSnapshot");
            QPointer<QWidget> restore;
            for (QWidget *shown : QApplication::topLevelWidgets()) {
                if (shown->objectName() == "frmWriteDevice" && shown->isVisible() && shown != window)
                    restore = shown;
            }
            ASSERT_TRUE(restore);
            EXPECT_EQ(restore->windowTitle(), "Vracanje snimka u uredjaj:");
            click(restore, "btnWriteData");
            click(restore, "btnConfirmWrite");
            EXPECT_EQ(restore->findChild<QLabel *>("lblResult")->text(), WriteVerifiedText());
            click(restore, "btnClose");
            m_dialogs->takeBeeps();
            for (int slot = 0; slot < kKeyTableSlots; ++slot)
                EXPECT_EQ(slotRecord(state, slot), slotRecord(before, slot)) << slot;
            EXPECT_EQ(state.keyTable[4].group, 120) << "a group above 99 as it was";
        }
        click(window, "btnClose");
        expectAttemptEnded(window);
    }
}

} // namespace pelu::test

namespace pelu::test {

// The write shows what it will change and waits: "Odustani" there writes nothing; "Potvrdi upis"
// writes, and the window says that the device was read back and holds it.
TEST_F(WriteWindowTest, ThePreviewWaitsForTheUsersAnswer)
{
    startWith({{"Ulaz", 2, 50, 20}}, {{"Ulaz", validKey(1), 1, "Ana"}, {"Ulaz", validKey(2), 2, "Bora"}});
    putSlot(state, 0, validKey(1), 1, "Stara Ana");
    for (const bool confirm : {false, true}) {
        SCOPED_TRACE(confirm);
        QPointer<QWidget> window = openWriteWindow({.settings = true, .keys = true});
        click(window, "btnWriteData");
        ASSERT_TRUE(window->findChild<QTableWidget *>("grdPreview")->isVisible());
        // The settings first, then the keys by place, each with its sign, its place, before and after.
        const QStringList rows = previewRows(window);
        ASSERT_EQ(rows.size(), 4) << rows.join(u'\n').toStdString();
        EXPECT_EQ(rows[0], "~||Vreme ukljucenosti|00:00:00.000|00:00:05.000");
        EXPECT_EQ(rows[2], "~|1|" + validKey(1) + "|grupa 1, Stara Ana|grupa 1, Ana");
        EXPECT_EQ(rows[3], "+|2|" + validKey(2) + "||grupa 2, Bora");
        EXPECT_TRUE(window->findChild<QLabel *>("lblSnapshot")->toolTip().startsWith(savedIn()));
        EXPECT_EQ(tableFramesSent(), 0);
        EXPECT_TRUE(window->findChild<QPushButton *>("bbtnCancel")->isVisible());
        if (!confirm) {
            click(window, "bbtnCancel");
            m_dialogs->expectNoMessages();
            EXPECT_EQ(state.mode, 255);
            EXPECT_EQ(slotRecord(state, 0), (DeviceKeyRecord{validKey(1), 1, "Stara Ana"}));
            expectAttemptEnded(window);
            continue;
        }
        click(window, "btnConfirmWrite");
        m_dialogs->expectNoMessages();
        EXPECT_EQ(m_dialogs->takeBeeps(), 2);
        EXPECT_EQ(tableFramesSent(), 640);
        EXPECT_EQ(gauge(window, "ggeVerify"), 100);
        auto *result = window->findChild<QLabel *>("lblResult");
        EXPECT_TRUE(result->isVisible());
        EXPECT_EQ(result->text(), "Upis je zavrsen i proveren: uredjaj sadrzi upisanu konfiguraciju.");
        EXPECT_FALSE(window->findChild<QPushButton *>("bbtnCancel")->isVisible());
        EXPECT_FALSE(connection->isEnabled()) << "open until the user has read it";
        click(window, "btnClose");
        expectAttemptEnded(window);
    }
}

// "Uporedi sa uredjajem": the device is read and the preview shown; nothing is written, no snapshot
// kept, and the history line says "uporedjeno".
TEST_F(WriteWindowTest, AComparisonShowsThePreviewAndWritesNothing)
{
    startWith({{"Ulaz", 2, 50, 20}}, {{"Ulaz", validKey(1), 1, "Ana"}});
    putSlot(state, 0, validKey(1), 1, "Stara Ana");
    auto *window = new TfrmWriteDevice(
        form(), {.parts = {.settings = true, .keys = true}, .clear = [this] { ++choiceCleared; }, .compareOnly = true});
    showChildWindow(window, connection.get());
    QPointer<QWidget> compare = window;
    EXPECT_EQ(compare->windowTitle(), "Poredjenje uredjaja sa konfiguracijom:");
    click(compare, "btnWriteData");
    m_dialogs->expectNoMessages();
    EXPECT_EQ(tableFramesSent(), 0);
    EXPECT_EQ(state.mode, 255) << "the settings as they were";
    EXPECT_TRUE(previewRows(compare).contains("~|1|" + validKey(1) + "|grupa 1, Stara Ana|grupa 1, Ana"));
    EXPECT_FALSE(compare->findChild<QPushButton *>("btnConfirmWrite")->isVisible());
    QStringList captions;
    for (QLabel *caption : compare->findChildren<QLabel *>())
        if (caption->buddy() && caption->isVisible())
            captions << caption->text();
    EXPECT_EQ(captions, (QStringList{"Citanje uredjaja:", "Upis ove konfiguracije bi u uredjaju promenio:"}))
        << "the gauges of a write are hidden with their captions";
    const QString devices = DevicesFolder(form().store().exchangeFolder());
    EXPECT_TRUE(QDir(devices).entryList({"*.puc", "*.slika"}, QDir::Files).isEmpty());
    const WriteHistory history = ReadWriteHistory(WriteHistoryPath(devices));
    ASSERT_EQ(history.entries.size(), 1u);
    EXPECT_EQ(history.entries[0].result.text(), "uporedjeno");
    click(compare, "btnClose");
    expectAttemptEnded(compare);
}

// A device whose last write was another configuration: the preview's first line says so and the
// write asks; "Ne" keeps it at the preview with nothing written, "Da" writes.
TEST_F(WriteWindowTest, ADeviceThatLastTookAnotherConfigurationIsAskedAbout)
{
    startWith({{"Ulaz", 2, 50, 20}}, {{"Ulaz", validKey(1), 1, "Ana"}});
    state.identification = "Garaza";
    WriteHistoryEntry garaza;
    garaza.at = QDateTime::currentDateTime();
    garaza.identification = "Garaza";
    garaza.source = "Garaza";
    garaza.result = {WriteResult::Verified};
    garaza.keysDigest = "k";
    ASSERT_TRUE(AppendWriteHistory(WriteHistoryPath(DevicesFolder(form().store().exchangeFolder())), garaza).isEmpty());
    QPointer<QWidget> window = openWriteWindow({.keys = true});
    click(window, "btnWriteData");
    EXPECT_TRUE(window->findChild<QLabel *>("lblPreviewNotes")
                    ->text()
                    .startsWith("Paznja: uredjaj 'Garaza' je poslednji put primio konfiguraciju 'Garaza', a sada se "
                                "upisuje 'Ulaz'."));
    const QString question = "Uredjaj 'Garaza' je poslednji put primio konfiguraciju 'Garaza'. Upisati 'Ulaz'?";
    m_dialogs->answerConfirm(false);
    click(window, "btnConfirmWrite");
    EXPECT_EQ(m_dialogs->takeDefaultNoQuestions(), QStringList{question});
    m_dialogs->takeQuestions();
    EXPECT_EQ(tableFramesSent(), 0);
    EXPECT_TRUE(window->findChild<QPushButton *>("btnConfirmWrite")->isVisible()) << "still at the preview";
    m_dialogs->answerConfirm(true);
    click(window, "btnConfirmWrite");
    EXPECT_EQ(m_dialogs->takeDefaultNoQuestions(), QStringList{question});
    m_dialogs->takeQuestions();
    m_dialogs->takeBeeps();
    EXPECT_EQ(tableFramesSent(), 640);
    EXPECT_EQ(window->findChild<QLabel *>("lblResult")->text(), WriteVerifiedText());
    click(window, "btnClose");
    expectAttemptEnded(window);
}

// The program ended while the preview waits for "Potvrdi upis" (a request to end leaves every event
// loop, the doubt's question included): the window goes with the program, and the attempt it began
// keeps its history line, nothing written.
TEST_F(WriteWindowTest, AWindowEndedAtThePreviewKeepsTheAttemptsHistoryLine)
{
    startWith({{"Ulaz", 2, 50, 20}}, {{"Ulaz", validKey(1), 1, "Ana"}});
    QPointer<QWidget> window = openWriteWindow({.keys = true});
    click(window, "btnWriteData");
    ASSERT_TRUE(window->findChild<QPushButton *>("btnConfirmWrite")->isVisible());
    delete window.data();
    EXPECT_EQ(tableFramesSent(), 0);
    const WriteHistory history = ReadWriteHistory(WriteHistoryPath(DevicesFolder(form().store().exchangeFolder())));
    ASSERT_EQ(history.entries.size(), 1u);
    EXPECT_EQ(history.entries[0].result.kind, WriteResult::Cancelled);
    EXPECT_FALSE(history.entries[0].snapshotFile.isEmpty()) << "the snapshot the attempt saved is named";
}

// A device that keeps another owner than it was sent: the window says that it does not hold the
// configuration, and the box names the slot and the snapshot.
TEST_F(WriteWindowTest, AnAlteredOwnerIsShownInTheWindow)
{
    startWith({{"Ulaz", 2, 50, 20}}, {{"Ulaz", validKey(1), 1, "Ana"}});
    m_device.device().alterOwnerWrite(0);
    QPointer<QWidget> window = openWriteWindow({.keys = true});
    click(window, "btnWriteData");
    click(window, "btnConfirmWrite");
    m_dialogs->takeBeeps();
    const QList<ScriptedDialogs::Message> messages = m_dialogs->takeMessages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].text.contains("razlikuju se: mesta tabele kljuceva 1.")) << messages[0].text.toStdString();
    EXPECT_TRUE(window->findChild<QLabel *>("lblResult")
                    ->text()
                    .startsWith("Uredjaj ne sadrzi upisanu konfiguraciju! Snimak za vracanje: Uredjaj_"));
    click(window, "btnClose");
    expectAttemptEnded(window);
}

// A write of what the device already holds: before it the preview says nothing will change, after
// it, under "Upis je u uredjaju promenio:", that nothing was changed.
TEST_F(WriteWindowTest, AWriteThatChangesNothingSaysSoAfterwardsInThePastTense)
{
    startWith({{"Ulaz", 2, 50, 20}}, {{"Ulaz", validKey(1), 1, "Ana"}});
    QPointer<QWidget> window = openWriteWindow({.keys = true});
    putSlot(state, 0, validKey(1), 1, "Ana");
    click(window, "btnWriteData");
    auto *preview = window->findChild<QLabel *>("lblPreviewNotes");
    EXPECT_EQ(preview->text(), "Uredjaj vec sadrzi ono sto se upisuje: upis nista nece promeniti.");
    EXPECT_EQ(window->findChild<QTableWidget *>("grdPreview")->rowCount(), 0);
    click(window, "btnConfirmWrite");
    m_dialogs->takeBeeps();
    m_dialogs->expectNoMessages();
    EXPECT_EQ(preview->text(), "Uredjaj je vec sadrzao ono sto je upisano: upis nista nije promenio.");
    click(window, "btnClose");
    expectAttemptEnded(window);
}

// The configuration list follows each attempt at once: a verified write takes the mark of a changed
// configuration away, an attempt that wrote nothing leaves it.
TEST_F(WriteWindowTest, AVerifiedWriteTakesTheChangedMarkAwayAtOnce)
{
    startWith({{"Ulaz", 2, 50, 20}, {"Zadnji"}}, {{"Ulaz", validKey(1), 1, "Ana"}});
    writeAndConfirm(openWriteWindow({.settings = true}));
    settings().edit();
    settings().setValue(u"OnTime", 60);
    settings().post();
    form().CreateTree();
    EXPECT_EQ(markedConfigurations(), QStringList{"Ulaz"});

    QPointer<QWidget> window = openWriteWindow({.settings = true});
    click(window, "btnWriteData");
    click(window, "bbtnCancel");
    EXPECT_EQ(markedConfigurations(), QStringList{"Ulaz"}) << "cancelled at the preview";

    writeAndConfirm(openWriteWindow({.settings = true}));
    EXPECT_TRUE(markedConfigurations().isEmpty());
    m_dialogs->takeBeeps();
    m_dialogs->expectNoMessages();
}

// The window is placed once, when it opens: the preview and the result take room it kept for them,
// so its bottom and "Zatvori" stay where a small screen can show them. The longest result, a device
// that does not hold the write, names a snapshot of a device with the longest identification.
TEST_F(WriteWindowTest, TheWindowKeepsTheSizeItOpenedAt)
{
    startWith({{"Ulaz", 2, 50, 20}}, {{"Ulaz", validKey(1), 1, "Ana"}, {"Ulaz", validKey(2), 2, "Bora"}});
    state.identification = QByteArray(31, 'W');
    for (const bool altered : {false, true}) {
        SCOPED_TRACE(altered);
        if (altered)
            m_device.device().alterOwnerWrite(0);
        QPointer<QWidget> window = openWriteWindow({.settings = true, .keys = true});
        const auto settledSize = [&window] {
            window->layout()->activate();
            return window->size();
        };
        const QSize opened = settledSize();
        click(window, "btnWriteData");
        ASSERT_TRUE(window->findChild<QTableWidget *>("grdPreview")->isVisible());
        EXPECT_EQ(settledSize(), opened) << "at the preview";
        const QString saved = window->findChild<QLabel *>("lblSnapshot")->toolTip();
        EXPECT_TRUE(saved.startsWith(savedIn() + QString(31, u'W')) && saved.endsWith(".puc")) << "whole";
        click(window, "btnConfirmWrite");
        m_dialogs->takeBeeps();
        m_dialogs->takeMessages();
        ASSERT_TRUE(window->findChild<QLabel *>("lblResult")->isVisible());
        EXPECT_EQ(settledSize(), opened) << "with the result";
        click(window, "btnClose");
        expectAttemptEnded(window);
    }
}

} // namespace pelu::test

namespace pelu::test {

// The cable pulled while the snapshot is read or while the device is read back: the step's message,
// and the attempt ends with the window closed and the connection window usable again.
TEST_F(WriteWindowTest, APulledCableInTheSnapshotOrTheReadBackEndsTheAttempt)
{
    struct Case
    {
        const char *name;
        int framesBeforeUpisi; // -1: the cable stays in until "Potvrdi upis"
        int framesBeforeConfirm;
        QString message;
    };
    const Case cases[] = {
        {"snapshot", 1 + 100, 0,
         "Stanje uredjaja pre upisa nije procitano.\r\rNista nije upisano u memoriju uredjaja!"},
        {"read-back", -1, 1 + 640 + 100, "Provera upisa nije izvrsena: uredjaj nije procitan posle upisa."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        startWith({{"Ulaz"}}, {{"Ulaz", validKey(1), 1, "Ana"}});
        m_device.driver().plugIn();
        if (c.framesBeforeUpisi >= 0)
            m_device.driver().unplugAfterFrames(c.framesBeforeUpisi);
        QPointer<QWidget> window = openWriteWindow({.keys = true});
        click(window, "btnWriteData");
        if (c.framesBeforeUpisi < 0) {
            m_device.driver().unplugAfterFrames(c.framesBeforeConfirm);
            click(window, "btnConfirmWrite");
        }
        m_dialogs->takeBeeps();
        const QList<ScriptedDialogs::Message> messages = m_dialogs->takeMessages();
        ASSERT_EQ(messages.size(), 2);
        EXPECT_EQ(messages[0].text, "SndRcv: SendDelay Error!");
        EXPECT_TRUE(messages[1].text.startsWith(c.message)) << messages[1].text.toStdString();
        if (window && window->isVisible()) {
            EXPECT_TRUE(window->findChild<QLabel *>("lblResult")
                            ->text()
                            .startsWith("Upis nije proveren: uredjaj nije procitan posle upisa. Snimak za vracanje: "
                                        "Uredjaj_"));
            click(window, "btnClose");
        }
        expectAttemptEnded(window);
    }
}

} // namespace pelu::test
