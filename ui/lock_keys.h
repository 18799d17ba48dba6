#pragma once

/// The keyboard's Caps Lock, Num Lock and Scroll Lock states. Only the X11
/// desktop tells them; elsewhere every lock reads as off.
struct LockKeyState {
  bool caps = false;
  bool num = false;
  bool scroll = false;
};

LockKeyState QueryLockKeys();
