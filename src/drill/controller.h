// The drill's state machine: abstract input events from the window layer become drill actions.
#pragma once

#include <cstdint>

void onKey(uint32_t keyCode);
void onLeftClick(uint32_t buttonWord);   // 0 = synthetic
void onRightClick(uint32_t buttonWord);  // 0 = synthetic
void onWheel(uint32_t wheelWord);        // signed delta in the high 16 bits
void onTimerTick();
void onCreate();
void onDestroy();
// The session ends (a logout, a shutdown) and the window will not be destroyed first: the
// lesson is saved as onDestroy saves it, and the quit is left to the window.
void onSessionEnd();
// The user asks to close the main window (its close box, the window manager's close, Alt+F4).
// Returns whether the back-end goes on to close it, as at platformRequestClose(): a close while
// one of the program's boxes is open is dropped like any other input then (the user closes the
// box first), so no save runs in the middle of a load or of another save.
bool onCloseRequest();
// A selection change made on the chooser's list itself (routed here by the window layer).
void onListSelectionChange();
