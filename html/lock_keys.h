#pragma once

// The keyboard's lock keys as the status bar shows them. Read from the X server's XKB indicators
// when the application runs on X11; everywhere else (offscreen, Wayland) the state is unknown and
// both keys read as off.

namespace html {

struct LockKeyState {
    bool capsLock = false;  // Caps Lock toggled on or held down
    bool numLock = false;   // Num Lock likewise
};

LockKeyState ReadLockKeys();

}  // namespace html
