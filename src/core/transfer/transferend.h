#pragma once

namespace pelu {

// How a long device transfer ended: it went through, a device step failed (its message shown), or
// the user stopped it while it could still be stopped.
enum class [[nodiscard]] TransferEnd{Completed, Failed, Cancelled};

} // namespace pelu
