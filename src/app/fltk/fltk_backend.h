// Functions the FLTK back-end's files share with each other (never with the core).
#pragma once

#include <cstdint>
#include <string>

namespace fltkapp {

// CP932 bytes as UTF-8; a byte that is no CP932 character becomes U+FFFD.
std::string toUtf8(const char* cp932, size_t length);
// Picks the card font once (from fontconfig) and registers it with FLTK at both weights.
void chooseFonts();
// Closes the card view's fonts (the chooser shows no card); the next card opens them again.
void closeViewFonts();
// Closes the list's and boxes' font at `size`, which FLTK would keep for the whole run; FLTK
// opens it again when it next draws in it.
void releaseUiFont(int size);

// Whether the key press being handled is an Alt key itself: Alt, a Meta key where the keymap
// calls Alt so, or AltGr.
bool isAltKeyPress();
// The Windows virtual-key number of an FLTK key, 255 for a key without one.
uint32_t virtualKeyOf(int flKey);
// The button word of the mouse event being handled, with `ownButton` (1 left, 2 right) set.
uint32_t buttonWordOf(uint32_t ownButton);
// The wheel word of the wheel event being handled: the delta in the high 16 bits.
uint32_t wheelWordOf(int dy);

// Makes SIGTERM, SIGHUP and SIGINT end the run through the event loop, and the loss of the
// display save the deck from the toolkit's fatal-error hook (shutdown.cpp).
void watchForShutdown();
// True from the moment a signal came or the display was lost.
bool shuttingDown();
// What a box would have said, on standard error, for a box that cannot wait for the user.
void reportInsteadOfBox(const std::string& caption, const std::string& text);

// Loads the embedded icon images into ui.icons.
void loadIcons();
// Opens the modal About box and returns when it has been closed.
void runAboutBox();
// Shows a modal box with one OK button; returns when the user has closed it.
void runMessageBox(bool ownedByMain, const std::string& caption, const std::string& text);

}  // namespace fltkapp
