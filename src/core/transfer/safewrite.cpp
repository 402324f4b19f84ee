#include "safewrite.h"

#include "commanderror.h"
#include "deviceregister.h"
#include "snapshotfile.h"

#include <QDir>
#include <QFileInfo>

namespace pelu {

namespace {

const QString kNothingWritten = QStringLiteral("\r\rNista nije upisano u memoriju uredjaja!");

} // namespace

QString WriteVerifiedText()
{
    return QStringLiteral("Upis je zavrsen i proveren: uredjaj sadrzi upisanu konfiguraciju.");
}

QString WrittenPartsText(WriteParts parts)
{
    if (parts.settings && parts.keys)
        return QStringLiteral("podesavanja i kljucevi");
    return parts.settings ? QStringLiteral("podesavanja") : QStringLiteral("kljucevi");
}

SafeWrite::SafeWrite(DeviceLink &link, DeviceOperation &operation, SafeWriteJob job, Clock clock)
    : m_link(link), m_operation(operation), m_job(std::move(job)),
      m_clock(clock ? std::move(clock) : Clock(&QDateTime::currentDateTime)),
      m_keysRead(QStringLiteral("cdsConfigInDevice"), KeysInDeviceFields())
{
    // The one key table serves both the snapshot read and the read-back, so after confirm() it no
    // longer stands for the state before the write.
    m_keysRead.createDataSet();
}

QString SafeWrite::snapshotFileName() const
{
    return m_snapshotPath.isEmpty() ? QString() : QFileInfo(m_snapshotPath).fileName();
}

TransferEnd SafeWrite::prepare()
{
    return RunToEnd(m_link, prepareSteps());
}

DeviceSteps SafeWrite::prepareSteps()
{
    if (!m_operation.begin())
        co_return TransferEnd::Failed;
    m_startedAt = m_clock();
    m_operation.enterStep(OperationStep::Checks);
    const ConfigurationToWrite &configuration = m_job.configuration;
    if (!ConfigurationWritable(m_link, configuration, m_job.parts))
        co_return end(TransferEnd::Failed, {WriteResult::FailedBefore});
    {
        const PipesClosedAtEnd closing(m_link);
        if (!OpenToModel(m_link, *configuration.DeviceModel))
            co_return end(TransferEnd::Failed, {WriteResult::FailedBefore});
    }
    co_yield 0;
    if (!m_operation.mayGoOn())
        co_return end(TransferEnd::Cancelled, {WriteResult::Cancelled});

    m_operation.enterStep(OperationStep::Snapshot);
    DeviceSteps reading = ReadDeviceSteps(m_link, m_snapshot, m_keysRead, m_snapshotGauges, m_operation);
    while (reading.next())
        co_yield reading.pauseMs();
    if (reading.end() == TransferEnd::Cancelled)
        co_return end(TransferEnd::Cancelled, {WriteResult::Cancelled});
    if (reading.end() == TransferEnd::Failed) {
        m_link.tell(DeviceMessage::Kind::Plain,
                    QStringLiteral("Stanje uredjaja pre upisa nije procitano.") + kNothingWritten);
        co_return end(TransferEnd::Failed, {WriteResult::FailedBefore});
    }
    try {
        if (!m_job.compareOnly)
            m_snapshotPath = SaveSnapshot(m_job.devicesFolder, m_snapshot, m_startedAt);
    } catch (const CommandError &error) {
        m_link.tell(DeviceMessage::Kind::Plain, QStringLiteral("Snimak stanja uredjaja pre upisa nije sacuvan:\r") +
                                                    error.message() + kNothingWritten);
        co_return end(TransferEnd::Failed, {WriteResult::FailedBefore});
    }
    m_operation.enterStep(OperationStep::Preview);
    m_preview = PreviewOfWrite(m_snapshot, configuration, m_job.parts);
    m_identityDoubt = DoubtAboutDevice(m_snapshot.identification, m_job.source, m_job.expected,
                                       ReadWriteHistory(WriteHistoryPath(m_job.devicesFolder)).entries);
    if (m_identityDoubt)
        m_preview.identityLine = m_identityDoubt->previewLine;
    co_return TransferEnd::Completed;
}

TransferEnd SafeWrite::confirm()
{
    return RunToEnd(m_link, confirmSteps());
}

DeviceSteps SafeWrite::confirmSteps()
{
    int framesSent = 0;
    DeviceSteps writing =
        WriteDeviceSteps(m_link, m_job.configuration, m_job.parts, m_writeGauges, m_operation, &framesSent);
    while (writing.next())
        co_yield writing.pauseMs();
    if (writing.end() == TransferEnd::Cancelled)
        co_return end(TransferEnd::Cancelled, {WriteResult::Cancelled});
    if (writing.end() == TransferEnd::Failed) {
        if (!m_operation.committed())
            co_return end(TransferEnd::Failed, {WriteResult::FailedBefore});
        co_return end(TransferEnd::Failed, {WriteResult::FailedAtFrame, framesSent + 1});
    }

    m_operation.enterStep(OperationStep::Verify);
    DeviceReading readBack;
    DeviceSteps verifying = ReadDeviceSteps(m_link, readBack, m_keysRead, m_verifyGauges, m_operation);
    while (verifying.next())
        co_yield verifying.pauseMs();
    if (verifying.end() != TransferEnd::Completed) {
        m_link.tell(DeviceMessage::Kind::Plain,
                    QStringLiteral("Provera upisa nije izvrsena: uredjaj nije procitan posle upisa.\r\rStanje "
                                   "uredjaja pre upisa sacuvano je u snimku:\r") +
                        snapshotFileName());
        co_return end(TransferEnd::Failed, {WriteResult::Unverified});
    }
    m_check = CheckWrittenConfiguration(readBack, m_job.configuration, m_job.parts);
    if (!m_check.equal()) {
        m_link.tell(DeviceMessage::Kind::Plain, WriteCheckFailedMessage(m_check, snapshotFileName()));
        co_return end(TransferEnd::Failed, {WriteResult::Differs});
    }
    co_return end(TransferEnd::Completed, {WriteResult::Verified});
}

QString SafeWrite::wayBackText() const
{
    QString what;
    switch (m_result.kind) {
    case WriteResult::Differs:
        what = QStringLiteral("Uredjaj ne sadrzi upisanu konfiguraciju!");
        break;
    case WriteResult::Unverified:
        what = QStringLiteral("Upis nije proveren: uredjaj nije procitan posle upisa.");
        break;
    case WriteResult::FailedAtFrame:
        what = QStringLiteral("Upis je prekinut na okviru %1: uredjaj je samo delimicno upisan.").arg(m_result.frame);
        break;
    default:
        return {};
    }
    return what + QStringLiteral(" Snimak za vracanje: ") + snapshotFileName();
}

void SafeWrite::endComparison()
{
    if (m_operation.running())
        static_cast<void>(end(TransferEnd::Completed, {WriteResult::Compared}));
}

void SafeWrite::cancel()
{
    // After an attempt has ended this does nothing, which keeps a late cancel from adding a second
    // history line.
    if (m_operation.running())
        static_cast<void>(end(TransferEnd::Cancelled, {WriteResult::Cancelled}));
}

TransferEnd SafeWrite::end(TransferEnd end, WriteResult result)
{
    m_result = result;
    recordAttempt();
    noteInRegister();
    m_operation.finish(end);
    return end;
}

void SafeWrite::recordAttempt()
{
    const WriteResult::Kind kind = result().kind;
    const bool nothingWritten =
        kind == WriteResult::FailedBefore || kind == WriteResult::Cancelled || kind == WriteResult::Compared;
    const WriteDigests digests = nothingWritten ? WriteDigests{} : DigestsOfWrite(m_job.configuration, m_job.parts);
    const WriteHistoryEntry entry{attemptTime(),      m_snapshot.identification,
                                  m_snapshot.model,   m_snapshot.version,
                                  m_job.source,       WrittenPartsText(m_job.parts),
                                  snapshotFileName(), m_result,
                                  digests.settings,   digests.keys};
    if (const QString warning = RecordInWriteHistory(m_job.devicesFolder, entry); !warning.isEmpty())
        m_link.tell(DeviceMessage::Kind::Warning, warning);
}

QDateTime SafeWrite::attemptTime() const
{
    return m_startedAt.isValid() ? m_startedAt : m_clock();
}

void SafeWrite::noteInRegister()
{
    // Only a device that was read is known by its identification.
    if (m_snapshot.model.isEmpty())
        return;
    const DeviceSummary device{m_snapshot.model, m_snapshot.maxKeys, m_snapshot.version, m_snapshot.identification};
    const QDateTime at = attemptTime();
    m_registerFailure =
        m_result.kind == WriteResult::Verified
            ? NoteDeviceWritten(m_job.devicesFolder, device, m_job.source, m_job.configuration, m_job.parts, at)
            : NoteDeviceSeen(m_job.devicesFolder, device, at);
}

} // namespace pelu
