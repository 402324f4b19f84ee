/*
 * Keeps the state of one device operation and passes its progress to the observer. A run goes from
 * begin() through steps and stop points to finish(); a cancel is only noted when asked for and
 * takes effect at the next mayGoOn(). After commit() cancels are ignored.
 */
#include "deviceoperation.h"

#include "terminationsignals.h"

namespace pelu {

int ReadPercent(const ReadGauges &gauges)
{
    // The three first gauges move once or three times, the key table's 64 times.
    constexpr int kTableWeight = 61;
    // With the first three gauges at 100 and the table at 49 this is (300 + 2989) / 64 = 51.
    return (gauges.Podaci + gauges.Location + gauges.Conf + gauges.Tabela * kTableWeight) / (3 + kTableWeight);
}

bool DeviceOperation::begin()
{
    if (m_running)
        return false;
    m_running = true;
    m_committed = false;
    m_cancelRequested = false;
    m_step = OperationStep::Checks;
    m_result.reset();
    return true;
}

void DeviceOperation::finish(TransferEnd end)
{
    if (!m_running)
        return;
    // The state is settled before the observer is called, so it already sees the operation as
    // ended.
    m_running = false;
    m_result = end;
    if (m_observer.finished)
        m_observer.finished(end);
}

void DeviceOperation::requestCancel()
{
    if (cancellable())
        m_cancelRequested = true;
}

void DeviceOperation::enterStep(OperationStep step)
{
    m_step = step;
    if (m_observer.stepStarted)
        m_observer.stepStarted(step);
}

bool DeviceOperation::mayGoOn()
{
    // Comes first so that a cancel the observer asks for in this call is taken at this same check.
    if (m_observer.stopPoint)
        m_observer.stopPoint();
    // A request to end the program stops the operation as its cancel would.
    if (TerminationSignals::endRequested())
        requestCancel();
    return m_committed || !m_cancelRequested;
}

void DeviceOperation::commit()
{
    m_committed = true;
    // Drops a cancel that came after the last stop point.
    m_cancelRequested = false;
    if (m_observer.committed)
        m_observer.committed();
}

void DeviceOperation::show(const ReadGauges &gauges)
{
    if (m_observer.readGaugesChanged)
        m_observer.readGaugesChanged(gauges);
}

void DeviceOperation::show(const WriteGauges &gauges)
{
    if (m_observer.writeGaugesChanged)
        m_observer.writeGaugesChanged(gauges);
}

} // namespace pelu
