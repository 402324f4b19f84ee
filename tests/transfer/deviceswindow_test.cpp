/*
 * Opens the devices window over a prepared store, history and register, and checks the grid, the
 * notes under it and the filter for pending devices. The fixture's write() leaves the two files as
 * a verified write would; the test then changes the store, opens the window through its action and
 * reads the grid back as texts with rows(). The order matters: what is added to the store after
 * write() is what the window has to report as pending.
 */
#include "configurationsource.h"
#include "deviceregister.h"
#include "devicesoverview.h"
#include "safewrite.h"
#include "snapshotfile.h"
#include "transferkeys.h"
#include "transferwindowfixture.h"
#include "writehistory.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>

namespace pelu::test {
namespace {

const QDateTime kMonday(QDate(2027, 1, 4), QTime(8, 0, 0));

class DevicesWindowTest : public TransferWindowTest
{
protected:
    QString devicesFolder() { return DevicesFolder(form().store().exchangeFolder()); }

    // A verified write of the configuration as it is now into the device "Vrata <name>".
    void write(const QString &name)
    {
        // History line and register record are made from the same content, the store's at this
        // moment, so that the digests in the one match the rows in the other.
        const ConfigurationToWrite now = ConfigurationsToWrite(form().store(), {name}).value(name);
        const WriteDigests digests = DigestsOfWrite(now, {true, true});
        const DeviceSummary device{QStringLiteral("PELU-20USB"), 512, QStringLiteral("1.0"), "Vrata " + name};
        ASSERT_EQ(AppendWriteHistory(WriteHistoryPath(devicesFolder()), {kMonday,
                                                                         *device.identification,
                                                                         *device.model,
                                                                         *device.version,
                                                                         name,
                                                                         WrittenPartsText({true, true}),
                                                                         QString(),
                                                                         {WriteResult::Verified},
                                                                         digests.settings,
                                                                         digests.keys}),
                  QString());
        ASSERT_EQ(NoteDeviceWritten(devicesFolder(), device, name, now, {true, true}, kMonday), QString());
    }

    static QStringList rows(QWidget *window)
    {
        const auto *grid = window->findChild<QTableWidget *>("grdDevices");
        QStringList texts;
        // Column 0 holds the device's name and column 1 its status; the rows are taken in the
        // order shown, so the comparison covers the sorting too.
        for (int row = 0; row < grid->rowCount(); ++row)
            texts << grid->item(row, 0)->text() + ": " + grid->item(row, 1)->text();
        return texts;
    }
};

// Garaza changed since its write, Ulaz did not, a device without identification was only connected,
// and the register holds a line that is no register line.
TEST_F(DevicesWindowTest, ListsEveryDeviceWithWhatItLacksAndTheDoorsToVisit)
{
    startWith({{"Garaza"}, {"Ulaz"}}, {{"Garaza", validKey(1), 1, "Ana"}, {"Ulaz", validKey(2), 2, "Marko"}});
    write("Garaza");
    write("Ulaz");
    // The empty identification is listed as "(bez identifikacije)" and is also what brings the
    // advice into the notes.
    ASSERT_EQ(NoteDeviceSeen(devicesFolder(), {QStringLiteral("PELU-20USB"), 512, QStringLiteral("1.0"), QString()},
                             kMonday.addSecs(60)),
              QString());
    QFile registerFile(DeviceRegisterPath(devicesFolder()));
    ASSERT_TRUE(registerFile.open(QIODevice::Append));
    registerFile.write("nesto sasvim drugo\n");
    registerFile.close();
    // Added after the write, so Garaza's device lacks just this one key.
    form().store().keyRows().append({{"Garaza", validKey(3), 1, "Nov"}});

    form().findChild<QAction *>("actDevices")->trigger();
    // QPointer turns null by itself if the window is destroyed, so the check that follows never
    // looks at a dangling pointer.
    QPointer<QWidget> window = openWindow(QStringLiteral("frmDevices"));
    ASSERT_TRUE(window);
    EXPECT_EQ(rows(window), QStringList({"(bez identifikacije): nepoznato", "Vrata Garaza: ceka upis (+1 kljuc)",
                                         "Vrata Ulaz: u skladu"}));
    const QString notes = window->findChild<QLabel *>("lblNotes")->text();
    // The appended line is counted here and does not keep the valid records from being listed.
    EXPECT_TRUE(notes.contains("neprocitanih redova: 1")) << notes.toStdString();
    EXPECT_TRUE(notes.contains(MissingIdentificationAdvice())) << notes.toStdString();
    EXPECT_TRUE(window->findChild<QPushButton *>("btnWalkList")->isEnabled());

    // The filter lists what was read; the files are not read again for it.
    ASSERT_TRUE(QFile::remove(DeviceRegisterPath(devicesFolder())));
    // With both files gone, a window that read them again could not give Garaza's status, so the
    // rows below must come from what it already holds.
    ASSERT_TRUE(QFile::remove(WriteHistoryPath(devicesFolder())));
    auto *pendingOnly = window->findChild<QCheckBox *>("cbxPendingOnly");
    pendingOnly->setChecked(true);
    // The filter leaves out the device in line and also the one whose state is unknown: only a
    // known difference counts as pending.
    EXPECT_EQ(rows(window), QStringList({"Vrata Garaza: ceka upis (+1 kljuc)"}));
    pendingOnly->setChecked(false);
    EXPECT_EQ(rows(window).size(), 3);
    window->close();
}

} // namespace
} // namespace pelu::test
