#pragma once

#include "devicelink.h"
#include "transferend.h"

#include <coroutine>
#include <exception>
#include <utility>

namespace pelu {

// Device work written as one routine that stops between its steps: each co_yield gives the pause in
// milliseconds the device needs before the next step (0: none, only a point where the user may be
// heard), co_return how the work ended. Whoever runs it decides how to wait: the command line sleeps,
// a window lets its event loop run, so that a click or a close is handled between two steps and never
// inside one. Destroyed before its end, the routine's locals end with it (its pipes are closed).
class DeviceSteps
{
public:
    struct promise_type
    {
        int pauseMs = 0;
        TransferEnd end = TransferEnd::Failed;
        std::exception_ptr error;

        DeviceSteps get_return_object() { return DeviceSteps(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        std::suspend_always yield_value(int milliseconds) noexcept
        {
            pauseMs = milliseconds;
            return {};
        }
        void return_value(TransferEnd value) noexcept { end = value; }
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    DeviceSteps(DeviceSteps &&other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
    DeviceSteps &operator=(DeviceSteps &&other) noexcept
    {
        std::swap(m_handle, other.m_handle);
        return *this;
    }
    DeviceSteps(const DeviceSteps &) = delete;
    DeviceSteps &operator=(const DeviceSteps &) = delete;
    ~DeviceSteps()
    {
        if (m_handle)
            m_handle.destroy();
    }

    // Runs up to the next pause: true when the work stopped there, false once it has ended. What the
    // work threw comes out here.
    [[nodiscard]] bool next();
    // The pause asked for at the step it stopped at.
    int pauseMs() const { return m_handle.promise().pauseMs; }
    // How the work ended, once next() said it has.
    TransferEnd end() const { return m_handle.promise().end; }

private:
    explicit DeviceSteps(Handle handle) : m_handle(handle) {}

    Handle m_handle;
};

// Runs the steps to their end on the calling thread, with the link's pauses between them.
[[nodiscard]] TransferEnd RunToEnd(const DeviceLink &link, DeviceSteps steps);

} // namespace pelu
