/*
 * Keeps both flags as function-local statics, initialised once even under racing threads.
 */
#include "game/shell/gameflags.h"

std::atomic<uint8_t>& gameInputFlag()
{
    static std::atomic<uint8_t> flag{1};
    return flag;
}

std::atomic<uint8_t>& automaticReplayFlag()
{
    static std::atomic<uint8_t> flag{0};
    return flag;
}
