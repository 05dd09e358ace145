// Message pumping for tests that drive real windows.
#pragma once

#include <windows.h>

#include <functional>

// Dispatches this thread's messages until done() answers true or timeoutMs
// passes; answers done()'s last value.
bool pumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 3000);

// Dispatches whatever is queued now (and what that posts) for a short while.
void pumpFor(DWORD milliseconds);
