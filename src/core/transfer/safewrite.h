#pragma once

#include "deviceidentity.h"
#include "deviceoperation.h"
#include "deviceread.h"
#include "devicewrite.h"
#include "writehistory.h"
#include "writepreview.h"

#include <QDateTime>
#include <functional>

namespace pelu {

// What a write takes into the device, and where its snapshot and history line go.
struct SafeWriteJob
{
    ConfigurationToWrite configuration;
    WriteParts parts;
    QString source;        // the configuration's name, or the file written back
    QString devicesFolder; // see DevicesFolder
    // Only the device's read and the preview: no snapshot is kept, and the attempt ends with
    // endComparison().
    bool compareOnly = false;
    // What tells whether the device is the one meant (DoubtAboutDevice).
    DeviceExpectation expected = {};
};

// A write that can be seen before, checked after and undone, as one device operation in two halves:
// prepare() checks what is to be written and the device's model, reads the device and keeps it as a
// snapshot (a configuration file and the device's exact image), works out the preview and whether the
// device may not be the one meant; after the user's answer, confirm() writes (the established write,
// its messages and gauges; an image slot by slot), reads the device back and compares it with what was
// sent (an image byte for byte), or cancel() leaves the device untouched. A compareOnly job keeps no
// snapshot and ends with endComparison(). Every attempt ends with a line in the write history.
// Between the halves the pipes are closed and the operation waits, cancellable.
class SafeWrite
{
public:
    using Clock = std::function<QDateTime()>;
    SafeWrite(DeviceLink &link, DeviceOperation &operation, SafeWriteJob job, Clock clock = {});

    // Completed when the preview is ready; otherwise the operation has ended (its messages shown).
    TransferEnd prepare();
    // The write, the read-back and the comparison; ends the operation: Completed only when the device
    // holds what was sent.
    TransferEnd confirm();
    // The same two halves as steps for a caller that waits between them in its own way.
    DeviceSteps prepareSteps();
    DeviceSteps confirmSteps();
    void cancel();
    // Ends a compareOnly attempt after its preview: nothing is written, the history line says
    // "uporedjeno".
    void endComparison();

    const WritePreview &preview() const { return m_preview; }
    // What is written (the configuration's name, or the file), and the identification the device read.
    const QString &source() const { return m_job.source; }
    const QString &deviceIdentification() const { return m_snapshot.identification; }
    // Whether the device may not be the one meant, found by prepare(): the question to ask before
    // confirm(). Nothing when there is no doubt.
    const std::optional<DeviceIdentityDoubt> &identityDoubt() const { return m_identityDoubt; }
    // The snapshot file's path, empty until it is saved.
    const QString &snapshotPath() const { return m_snapshotPath; }
    QString snapshotFileName() const;
    const WriteResult &result() const { return m_result; }
    // After an end past the point of no return that left the device without what was sent: what it
    // holds now and the snapshot that gives it back. Empty after any other end.
    QString wayBackText() const;
    const WriteCheck &check() const { return m_check; }
    // Why the device register could not note the attempt's device (and what a verified write put into
    // it); empty when it did.
    const QString &registerFailure() const { return m_registerFailure; }

private:
    TransferEnd end(TransferEnd end, WriteResult result);
    void recordAttempt();
    void noteInRegister();
    QDateTime attemptTime() const;

    DeviceLink &m_link;
    DeviceOperation &m_operation;
    SafeWriteJob m_job;
    Clock m_clock;
    QDateTime m_startedAt;
    Table m_keysRead;
    DeviceReading m_snapshot;
    QString m_snapshotPath;
    WritePreview m_preview;
    std::optional<DeviceIdentityDoubt> m_identityDoubt;
    WriteCheck m_check;
    WriteResult m_result;
    QString m_registerFailure;
    ReadGauges m_snapshotGauges;
    WriteGauges m_writeGauges;
    ReadGauges m_verifyGauges;
};

// The success text of a write that the read-back confirmed.
QString WriteVerifiedText();

// What the parts of a write are called in its history line.
QString WrittenPartsText(WriteParts parts);

} // namespace pelu
