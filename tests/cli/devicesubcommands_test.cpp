/*
 * Runs the device commands of the command line against an emulated device and compares exit
 * status, both output streams, the write history file and the emulator's own state. The fixture's
 * store supplies the configuration Ulaz, and its m_device is the device that run() talks to; tests
 * that need an untouched device put a new one in its place. A write or a restore first reads the
 * device, then stops with status 1 unless yes is set, so the tests often run the same command
 * twice. The later tests use the history that a write leaves behind to check the lists of devices
 * and of pending doors.
 */
#include "clirun.h"
#include "devicekeyrecord.h"
#include "deviceregister.h"
#include "snapshotfile.h"
#include "transferkeys.h"
#include "writehistory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace pelu::test {
namespace {

using DeviceCommands = CommandTest;

TEST_F(DeviceCommands, AScriptReadsTheDeviceAndWritesAConfigurationOnlyWhenConfirmed)
{
    const Answer info = run({{"device", "info"}});
    EXPECT_EQ(info.exitCode, 0) << info.err.toStdString();
    // The comparison ends at the tab after "capacity", so the number itself is not pinned here.
    EXPECT_TRUE(info.out.startsWith("model\tPELU-20USB\ncapacity\t")) << info.out.toStdString();

    const Answer unconfirmed = run({{"device", "write", "Ulaz"}});
    EXPECT_EQ(unconfirmed.exitCode, 1);
    // The snapshot is reported even though the write is refused: the device is read before the
    // confirmation is looked at.
    EXPECT_TRUE(unconfirmed.err.contains("Snimak uredjaja: ")) << unconfirmed.err.toStdString();
    EXPECT_TRUE(unconfirmed.err.contains("Nista nije upisano: potvrdite upis sa --yes"));

    const Answer written = run({.command = {"device", "write", "Ulaz"}, .yes = true});
    EXPECT_EQ(written.exitCode, 0) << written.err.toStdString();
    EXPECT_TRUE(written.out.startsWith("provereno\t")) << written.out.toStdString();
    QFile history(path("Konfiguracije/Uredjaji/Istorija_upisa.txt"));
    ASSERT_TRUE(history.open(QIODevice::ReadOnly));
    EXPECT_TRUE(history.readAll().contains("Ulaz"));

    // The store has no configuration of this name, so yes alone does not make the run succeed.
    EXPECT_EQ(run({.command = {"device", "write", "Nema"}, .yes = true}).exitCode, 1);

    const Answer read = run({{"device", "read", path("procitano.puc")}});
    EXPECT_EQ(read.exitCode, 0) << read.err.toStdString();
    // Ulaz holds Ana's and Bora's keys, hence the count 2 after the tab.
    EXPECT_EQ(read.out, path("procitano.puc") + "\t2\n") << "the two keys written";
    const Answer imported = run({{"import", path("procitano.puc")}});
    EXPECT_EQ(imported.exitCode, 0) << imported.err.toStdString();
    // The store starts with Garaza and Ulaz, and the list prints a line for each configuration. A
    // third line therefore means that the imported one came in under a name the store did not have
    // yet.
    EXPECT_EQ(run({{"list"}}).out.count('\n'), 3) << "the device's configuration joined the store";
}

// A script must learn from the exit status that the device does not hold what was sent: a write cut
// off half-way and one whose read-back differs both fail, with the snapshot to restore named.
TEST_F(DeviceCommands, AFailedOrUnverifiedWriteEndsWithStatusOne)
{
    // Each is set once the frames before the write (access, snapshot) are known.
    const std::function<void(EmulatedDevice &, int)> faults[] = {
        [](EmulatedDevice &device, int framesBefore) { device.driver().unplugAfterFrames(framesBefore + 20); },
        [](EmulatedDevice &device, int) { device.device().alterOwnerWrite(1); },
    };
    for (const auto &fault : faults) {
        // A new device for each fault, so that the unplugging set by the first does not reach the
        // second.
        m_device = std::make_unique<EmulatedDevice>();
        // This run goes through the access and the snapshot and then stops, which measures how
        // many frames come before the write.
        const Answer unconfirmed = run({{"device", "write", "Ulaz"}});
        ASSERT_EQ(unconfirmed.exitCode, 1) << unconfirmed.err.toStdString();
        // The frame count of the unconfirmed run places the first fault: if it took 30 frames, the
        // device is unplugged after frame 50, which is 20 frames into the write. The second fault
        // ignores the count.
        fault(*m_device, int(m_device->takeFrames().size()));
        const Answer written = run({.command = {"device", "write", "Ulaz"}, .yes = true});
        EXPECT_EQ(written.exitCode, 1) << written.out.toStdString();
        // A script that looks for "provereno" must not find it on standard output after a failure.
        EXPECT_FALSE(written.out.startsWith("provereno\t")) << written.out.toStdString();
        EXPECT_TRUE(written.err.contains("snimak za vracanje: ")) << written.err.toStdString();
        // The emulated device has no identification here, so the snapshot's name starts with
        // "Uredjaj_bez-identifikacije_"; the check stops there because the rest of the name
        // varies.
        EXPECT_TRUE(written.err.contains("\nVracanje snimka: pelu-admin device restore '" +
                                         path("Konfiguracije/Uredjaji/Uredjaj_bez-identifikacije_")))
            << written.err.toStdString();
    }
}

// A device another tool filled (keys at places 0 and 300, a group of 150): "device diff" writes
// nothing; a write and "device restore" of its snapshot leave the device as it was, field by field;
// an export goes back packed from slot 1, and says so.
TEST_F(DeviceCommands, DiffWritesNothingAndRestoreGivesTheDeviceBack)
{
    // A reference into m_device: replacing m_device in this test would leave it dangling.
    emulator::DeviceState &state = m_device->state();
    putSlot(state, 0, validKey(1), 4, "Prvi");
    putSlot(state, 300, validKey(2), 150, "Drugi");
    // Ulaz has mode 0, so the write changes this value and the restore has to bring the 1 back.
    state.mode = 1;
    // A copy, because the commands below go on changing the state behind the reference.
    const emulator::DeviceState before = state;
    const auto tableOrSettingsFrames = [this] {
        int count = 0;
        // Counts frames by their first byte, 18 or 16; the comparison yields 0 or 1, which is
        // added. A frame must not be empty here, as at(0) needs a byte.
        for (const QByteArray &frame : m_device->takeFrames())
            count += frame.at(0) == 18 || frame.at(0) == 16;
        return count;
    };
    const QString devices = path("Konfiguracije/Uredjaji");
    // Reads the file again at each call, so a later check sees the entries added since.
    const auto history = [&] { return ReadWriteHistory(devices + "/Istorija_upisa.txt").entries; };

    // Drops the frames recorded so far, so that the count below covers the diff alone.
    m_device->takeFrames();
    const Answer diff = run({{"device", "diff", "Ulaz"}});
    EXPECT_EQ(diff.exitCode, 0) << diff.err.toStdString();
    EXPECT_TRUE(diff.out.contains("Dodaju se kljucevi (1):\n")) << diff.out.toStdString();
    // The device holds keys 1 and 2, Ulaz holds Ana's and Bora's. Key 1 is Bora's and stays, so
    // one key is added (Ana's) and one is deleted (key 2, in group 150).
    EXPECT_TRUE(diff.out.contains("Brisu se kljucevi (1):\n    53-000000000002-01, grupa 150, Drugi\n"));
    EXPECT_EQ(tableOrSettingsFrames(), 0);
    EXPECT_TRUE(QDir(devices).entryList({"*.puc", "*.slika"}, QDir::Files).isEmpty()) << "no snapshot";
    // The comparison leaves a line in the history although it sends no write and keeps no
    // snapshot.
    ASSERT_EQ(history().size(), 1u);
    EXPECT_EQ(history()[0].result.text(), "uporedjeno");

    const Answer written = run({.command = {"device", "write", "Ulaz"}, .yes = true});
    ASSERT_EQ(written.exitCode, 0) << written.err.toStdString();
    // The output is "provereno", a tab, the path and a newline: item 1 after the split is the
    // path, and trimmed() removes the newline. Without a tab the value is empty and the next check
    // fails.
    const QString snapshot = written.out.split(u'\t').value(1).trimmed();
    ASSERT_TRUE(QFileInfo(snapshot).isFile()) << written.out.toStdString();

    const Answer unconfirmed = run({{"device", "restore", snapshot}});
    EXPECT_EQ(unconfirmed.exitCode, 1);
    EXPECT_TRUE(unconfirmed.err.contains("Nista nije upisano: potvrdite upis sa --yes"));
    m_device->takeFrames();
    const Answer restored = run({.command = {"device", "restore", snapshot}, .yes = true});
    ASSERT_EQ(restored.exitCode, 0) << restored.err.toStdString();
    EXPECT_TRUE(restored.out.startsWith("provereno\t")) << restored.out.toStdString();
    EXPECT_TRUE(restored.out.endsWith("\texact\n"));
    EXPECT_EQ(state.mode, before.mode);
    EXPECT_EQ(state.onTime, before.onTime);
    EXPECT_EQ(state.minOffTime, before.minOffTime);
    // Comparing the whole table, and not just slots 0 and 300, also catches a key of Ulaz left
    // behind by the write.
    for (int slot = 0; slot < kKeyTableSlots; ++slot) {
        EXPECT_EQ(state.keyTable[slot].key, before.keyTable[slot].key) << slot;
        EXPECT_EQ(state.keyTable[slot].group, before.keyTable[slot].group) << slot;
        EXPECT_EQ(state.keyTable[slot].owner, before.keyTable[slot].owner) << slot;
    }
    // The history names the snapshot by its file name, without the folder.
    EXPECT_EQ(history().back().source, QFileInfo(snapshot).fileName());

    ASSERT_EQ(run({{"export", "Ulaz", path("izvoz.puc")}}).exitCode, 0);
    // The exported rows have no field for a slot, so the keys can only be placed one after
    // another. The run still succeeds, but it ends in "packed" instead of "exact" and explains
    // this on the error stream.
    const Answer packed = run({.command = {"device", "restore", path("izvoz.puc")}, .yes = true});
    ASSERT_EQ(packed.exitCode, 0) << packed.err.toStdString();
    EXPECT_TRUE(packed.out.endsWith("\tpacked\n")) << packed.out.toStdString();
    EXPECT_TRUE(packed.err.contains(PackedFromFirstSlotText())) << packed.err.toStdString();
}

// A device with a password opens to the one given in a file or on standard input, never to another.
TEST_F(DeviceCommands, TheDevicesPasswordComesFromAFileOrTheInput)
{
    QFile passwordFile(path("lozinka.txt"));
    ASSERT_TRUE(passwordFile.open(QIODevice::WriteOnly));
    // The device's password is "tajna" without the newline, so the line end must not count as part
    // of the password.
    passwordFile.write("tajna\n");
    passwordFile.close();

    struct Case
    {
        QString passwordFile;
        QByteArray input;
        int exitCode;
    };
    // A password file, when named, decides alone: in the last case the file is missing, and the
    // right password on standard input does not help. Empty input is refused like a wrong
    // password.
    const Case cases[] = {
        {path("lozinka.txt"), {}, 0},     {{}, "tajna\n", 0}, {{}, "druga\n", 1}, {{}, {}, 1},
        {path("nema.txt"), "tajna\n", 1},
    };
    for (const Case &c : cases) {
        // A new device for each case, since access gained in one must not carry over. The history
        // file does carry over, which is why the last entry is the one examined below.
        m_device = std::make_unique<EmulatedDevice>();
        m_device->state().setPassword("tajna");
        const Answer written =
            run({.command = {"device", "write", "Ulaz"}, .yes = true, .passwordFile = c.passwordFile}, c.input);
        EXPECT_EQ(written.exitCode, c.exitCode)
            << c.passwordFile.toStdString() << " / " << c.input.toStdString() << ": " << written.err.toStdString();
        if (c.exitCode == 0) {
            // The message about the accepted password comes before the result, so "provereno" is
            // not at the start of the output as it is for a device without a password.
            EXPECT_TRUE(written.out.startsWith("Autorizacija je uspesno izvrsena!\n\nPonovite postupak i nastavite sa "
                                               "administracijom uredjaja!\nprovereno\t"))
                << written.out.toStdString();
        } else {
            EXPECT_TRUE(written.err.contains("Lozinka se ne moze procitati") ||
                        written.err.contains("lozinka nije prihvacena"))
                << written.err.toStdString();
        }
        // Refused or not, the attempt has its line, naming the device even when it stayed closed.
        const WriteHistory history = ReadWriteHistory(path("Konfiguracije/Uredjaji/Istorija_upisa.txt"));
        // back() on an empty list is undefined, so the test has to stop here if no entry was
        // written.
        ASSERT_FALSE(history.entries.empty());
        const WriteHistoryEntry &last = history.entries.back();
        EXPECT_EQ(last.result.text(), c.exitCode == 0 ? "provereno" : "neuspelo pre upisa (lozinka)");
        EXPECT_EQ(last.source, "Ulaz");
        EXPECT_EQ(last.model, "PELU-20USB");
    }
}

} // namespace
} // namespace pelu::test

namespace pelu::test {
namespace {

// A lost key taken out of both doors on the command line makes the written door wait for a write
// until it is written again; without --yes nothing changes.
TEST_F(DeviceCommands, ARevokedKeyMakesItsDoorPendingUntilItIsWrittenAgain)
{
    // With an identification the device is listed under this name, which keeps the device's name
    // apart from that of its configuration, Ulaz.
    m_device->state().identification = "Ulazna vrata";
    ASSERT_EQ(run({.command = {"device", "write", "Ulaz"}, .yes = true}).exitCode, 0);
    const Answer devices = run({{"devices"}});
    EXPECT_EQ(devices.exitCode, 0) << devices.err.toStdString();
    EXPECT_TRUE(devices.out.startsWith("Ulazna vrata\tPELU-20USB\t")) << devices.out.toStdString();
    EXPECT_TRUE(devices.out.endsWith("\tUlaz\tprovereno\tu skladu\n")) << devices.out.toStdString();
    EXPECT_EQ(run({{"pending"}}).out, "");

    const QByteArray before = storeBytes();
    const Answer listed = run({{"revoke", kAna}});
    EXPECT_EQ(listed.exitCode, 1);
    // Both configurations hold Ana's key, so both are named, and the run ends with status 1
    // because nothing was confirmed.
    EXPECT_TRUE(listed.err.startsWith("Garaza\nUlaz\n")) << listed.err.toStdString();
    EXPECT_EQ(storeBytes(), before);
    // A key is found whatever the letter case of its ID; Bora's is in Ulaz alone.
    EXPECT_EQ(run({.command = {"revoke", kBora.toLower()}, .yes = true}).out, "Ulaz\n");
    EXPECT_EQ(run({.command = {"revoke", kBora}, .yes = true}).exitCode, 1) << "no configuration holds it any more";
    // Ulaz had Bora's key in slot 1 and Ana's in slot 2. Without Bora's, Ana's moves up to slot 1,
    // so the device differs by one key fewer and by one key in another place.
    EXPECT_EQ(run({{"pending"}}).out, "Ulazna vrata\tUlaz\t-1 kljuc, 1 kljuc na drugom mestu\n");

    ASSERT_EQ(run({.command = {"device", "write", "Ulaz"}, .yes = true}).exitCode, 0);
    EXPECT_EQ(run({{"pending"}}).out, "");
}

// Devices numbered in their names are listed as they are read, 2 before 10.
TEST_F(DeviceCommands, DevicesAreListedInTheOrderTheirNamesAreRead)
{
    const QDateTime seen = QDateTime::currentDateTime();
    for (const QString identification : {"Uredjaj 10", "Uredjaj 2", "Uredjaj 1"}) {
        // All three get the same time and are noted as 10, 2, 1, so neither time nor insertion
        // gives the expected order. An empty string is the result of a successful call.
        ASSERT_EQ(NoteDeviceSeen(path("Konfiguracije/Uredjaji"), {"PELU-20USB", 512, "1.5", identification}, seen),
                  QString());
    }
    const Answer devices = run({{"devices"}});
    EXPECT_EQ(devices.exitCode, 0) << devices.err.toStdString();
    QStringList names;
    for (const QString &line : devices.out.split(u'\n', Qt::SkipEmptyParts))
        names << line.section(u'\t', 0, 0);
    // Plain text order would put "Uredjaj 10" before "Uredjaj 2".
    EXPECT_EQ(names, QStringList({"Uredjaj 1", "Uredjaj 2", "Uredjaj 10"}));
}

} // namespace
} // namespace pelu::test
