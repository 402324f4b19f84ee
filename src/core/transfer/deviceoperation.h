#pragma once

#include "operationgauges.h"
#include "transferend.h"

#include <functional>
#include <optional>

namespace pelu {

// The steps a device operation goes through, in the order a write takes them.
enum class OperationStep { Checks, Snapshot, Preview, Read, Write, Verify, Masters };

// One running device operation (a read, a write with its snapshot and verify, a restore, the master
// keys): the step it is at, the gauges of that step, a cancel that holds until its point of no return,
// and how it ended. The routines of core/transfer drive it as steps (see DeviceSteps); a window or the
// command line follows it through its observer and asks it to stop between two steps.
class DeviceOperation
{
public:
    struct Observer
    {
        // A point where the operation may stop was reached; a stop asked for now is taken there.
        std::function<void()> stopPoint;
        std::function<void(OperationStep)> stepStarted;
        std::function<void(const ReadGauges &)> readGaugesChanged;
        std::function<void(const WriteGauges &)> writeGaugesChanged;
        // From here on the operation cannot be stopped.
        std::function<void()> committed;
        std::function<void(TransferEnd)> finished;
    };

    DeviceOperation() = default;
    explicit DeviceOperation(Observer observer) : m_observer(std::move(observer)) {}
    DeviceOperation(const DeviceOperation &) = delete;
    DeviceOperation &operator=(const DeviceOperation &) = delete;

    // Starts the operation: false (and nothing changes) while one is running.
    [[nodiscard]] bool begin();
    // Ends it with its result; the observer hears of it once.
    void finish(TransferEnd end);

    bool running() const { return m_running; }
    // Running and not yet past its point of no return.
    bool cancellable() const { return m_running && !m_committed; }
    bool committed() const { return m_committed; }
    // A stop asked for while the operation can still stop; taken at its next check. Ignored otherwise.
    void requestCancel();
    bool cancelRequested() const { return m_cancelRequested; }
    OperationStep step() const { return m_step; }
    // How the last operation ended; nothing before the first ends.
    std::optional<TransferEnd> result() const { return m_result; }

    // Used by the routines that drive the operation.
    void enterStep(OperationStep step);
    // A point where the operation may stop: whether it goes on, false once a stop was asked for before
    // the point of no return.
    [[nodiscard]] bool mayGoOn();
    // The point of no return: the next frame changes the device.
    void commit();
    void show(const ReadGauges &gauges);
    void show(const WriteGauges &gauges);

private:
    Observer m_observer;
    bool m_running = false;
    bool m_committed = false;
    bool m_cancelRequested = false;
    OperationStep m_step = OperationStep::Checks;
    std::optional<TransferEnd> m_result;
};

} // namespace pelu
