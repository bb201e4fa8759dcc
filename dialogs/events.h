// Hooks of the event source: routines the event loop and the wait window
// call when they are set. Both are nullptr at start; the program sets
// neither.
#pragma once

struct Event;

using IdleRoutine = void (*)();
using EventRoutine = void (*)(Event& event);

// Called on every idle pass of the event loop and after every step of a
// wait window.
inline IdleRoutine IdleHook = nullptr;
// Called with every event the event loop hands out.
inline EventRoutine EventHook = nullptr;
