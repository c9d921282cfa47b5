#pragma once

namespace marcora::core {

// How a long run ended: every job reports one of these, and its window or command acts on it.
// Cancelled means the user stopped it; what it kept, if anything, is the run's own to say.
enum class RunOutcome { Completed, Cancelled, Failed };

} // namespace marcora::core
