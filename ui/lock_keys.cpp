#include "ui/lock_keys.h"

#include <QGuiApplication>

#ifdef LITMARK_HAVE_X11
#include <X11/XKBlib.h>
#endif

LockKeyState QueryLockKeys() {
  LockKeyState state;
#ifdef LITMARK_HAVE_X11
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  Display* display = x11 ? x11->display() : nullptr;
  if (display == nullptr) return state;
  // Which indicator bit each lock has is looked up once per display; after
  // that a look at the three locks is one request to the server.
  static Display* knownDisplay = nullptr;
  static int bits[3] = {-1, -1, -1};
  if (knownDisplay != display) {
    knownDisplay = display;
    const char* const names[3] = {"Caps Lock", "Num Lock", "Scroll Lock"};
    for (int i = 0; i < 3; ++i) {
      bits[i] = -1;
      const Atom atom = XInternAtom(display, names[i], True);
      int index = -1;
      if (atom != None && XkbGetNamedIndicator(display, atom, &index, nullptr, nullptr, nullptr))
        bits[i] = index;
    }
  }
  unsigned int lit = 0;
  if (XkbGetIndicatorState(display, XkbUseCoreKbd, &lit) != Success) return state;
  auto on = [lit](int bit) { return bit >= 0 && bit < 32 && (lit & (1u << bit)) != 0; };
  state.caps = on(bits[0]);
  state.num = on(bits[1]);
  state.scroll = on(bits[2]);
#endif
  return state;
}
