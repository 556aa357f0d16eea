#pragma once
// Waiting in tests for work that the event loop does (the embedded browser's, say).

#include <functional>

// Runs the event loop until `done` holds; false when `ms` passed first. The loop waits for
// events rather than sleeping between polls, so queued work runs at once.
bool WaitFor(const std::function<bool()>& done, int ms = 15000);
