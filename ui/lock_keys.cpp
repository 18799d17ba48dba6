/*
 * Reads the three lock states from the keyboard indicators of the X11 display. Without X11
 * support, a running GUI application or an X11 display, the state goes back with its defaults, all
 * false.
 */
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
  // The indicator atoms are looked up once per display: the panes ask often.
  static Display* atomsDisplay = nullptr;
  static Atom atoms[3] = {None, None, None};
  if (atomsDisplay != display) {
    atomsDisplay = display;
    // True asks for existing atoms only: an unknown name gives None, which the lambda below
    // reports as off.
    atoms[0] = XInternAtom(display, "Caps Lock", True);
    atoms[1] = XInternAtom(display, "Num Lock", True);
    atoms[2] = XInternAtom(display, "Scroll Lock", True);
  }
  auto indicator = [display](Atom atom) {
    Bool on = False;
    if (atom == None) return false;
    XkbGetNamedIndicator(display, atom, nullptr, &on, nullptr, nullptr);
    return on == True;
  };
  state.caps = indicator(atoms[0]);
  state.num = indicator(atoms[1]);
  state.scroll = indicator(atoms[2]);
#endif
  return state;
}
