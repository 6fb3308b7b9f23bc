#include "html/lock_keys.h"

#include <QGuiApplication>

#if defined(HTML_HAVE_X11) && QT_CONFIG(xcb)
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#endif

namespace html {

#if defined(HTML_HAVE_X11) && QT_CONFIG(xcb)

namespace {

// The indicator's bit in XkbGetIndicatorState's mask, looked up by its name; 0 when the keyboard
// has no such indicator.
unsigned IndicatorBit(Display* display, const char* name)
{
    const Atom atom = XInternAtom(display, name, True);
    if (atom == None)
        return 0;
    int index = -1;
    Bool on = False;
    if (!XkbGetNamedIndicator(display, atom, &index, &on, nullptr, nullptr) || index < 0 || index >= 32)
        return 0;
    return 1u << unsigned(index);
}

bool KeyDown(Display* display, const char (&keys)[32], KeySym symbol)
{
    const KeyCode code = XKeysymToKeycode(display, symbol);
    return code != 0 && (keys[code / 8] & (1 << (code % 8))) != 0;
}

}  // namespace

LockKeyState ReadLockKeys()
{
    LockKeyState state;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display)
        return state;
    // The indicators' places are looked up once per display: each lookup is a round trip to the
    // server, and the state is read ten times a second.
    static Display* knownDisplay = nullptr;
    static unsigned capsBit = 0;
    static unsigned numBit = 0;
    if (display != knownDisplay) {
        knownDisplay = display;
        capsBit = IndicatorBit(display, "Caps Lock");
        numBit = IndicatorBit(display, "Num Lock");
    }
    unsigned indicators = 0;
    if (XkbGetIndicatorState(display, XkbUseCoreKbd, &indicators) != Success)
        indicators = 0;
    char keys[32] = {};
    XQueryKeymap(display, keys);
    state.capsLock = (indicators & capsBit) != 0 || KeyDown(display, keys, XK_Caps_Lock);
    state.numLock = (indicators & numBit) != 0 || KeyDown(display, keys, XK_Num_Lock);
    return state;
}

#else

LockKeyState ReadLockKeys()
{
    return {};
}

#endif

}  // namespace html
