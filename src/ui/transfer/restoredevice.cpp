#include "restoredevice.h"

#include "childwindow.h"
#include "commanderror.h"
#include "commands.h"
#include "configstore.h"
#include "devicelink.h"
#include "dialogs.h"
#include "exchangefolder.h"
#include "fileownership.h"
#include "mainwindow.h"
#include "snapshotfile.h"
#include "writedevice.h"

#include <QDir>
#include <QFileInfo>

namespace pelu {

void StartRestore(MainWindow &mainWindow, QWidget *opener, QString filePath)
{
    DeviceLink &link = mainWindow.deviceLink();
    if (link.driver().deviceCount(kDeviceSelector) == 0) {
        dialogs().beep();
        dialogs().error(QStringLiteral("Uredjaj nije prikljucen na racunar!"));
        return;
    }
    const QString folder = DevicesFolder(mainWindow.store().exchangeFolder());
    if (filePath.isEmpty()) {
        // Best effort: the dialog opens in the folder when it can be made.
        (void)makeFolder(folder, FolderAccess::OwnerOnly);
        filePath = dialogs().openFileName({.title = QStringLiteral("Izaberite snimak za vracanje u uredjaj:"),
                                           .folder = folder,
                                           .fileName = {},
                                           .filter = kConfigFileFilter,
                                           .defaultSuffix = kConfigFileSuffix});
        if (filePath.isEmpty())
            return;
    }
    FileConfiguration file;
    if (!runGuarded([&] { file = ReadSnapshotToRestore(filePath); }))
        return;
    if (!RequestAccess(link)) {
        dialogs().beep();
        dialogs().warning(QStringLiteral("Uredjaj ne dozvoljava pristup.\r\rOtvorite pristup u prozoru "
                                         "\"Povezivanje\" (lozinkom ili MASTER kljucem), pa ponovite vracanje "
                                         "snimka."));
        return;
    }
    const QString fileName = QFileInfo(filePath).fileName();
    const WriteParts both{.settings = true, .keys = true};
    SafeWriteJob job{.configuration = file.configuration,
                     .parts = both,
                     .source = fileName,
                     .devicesFolder = folder,
                     .expected = {.lastConfigurationCounts = false, .snapshotIdentification = file.identification}};
    auto *window =
        new TfrmWriteDevice(mainWindow, {.parts = both,
                                         .clear = {},
                                         .job = [job] { return job; },
                                         .note = QStringLiteral("Vraca se u uredjaj: ") + fileName,
                                         .packedNote = file.packedNote,
                                         .print = mainWindow.reportOutput(QStringLiteral("Vracanje_snimka.pdf"))});
    window->setWindowTitle(QStringLiteral("Vracanje snimka u uredjaj:"));
    showChildWindow(window, opener, CloseBox::Hidden);
}

} // namespace pelu
