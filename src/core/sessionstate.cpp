/*
 * Gives every caller the same SessionState, created on first call.
 */
#include "sessionstate.h"

namespace marcora::core {

SessionState& session()
{
    static SessionState state;
    return state;
}

} // namespace marcora::core
