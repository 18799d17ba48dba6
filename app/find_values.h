#pragma once

#include <string>

/// The last Find values, shared by the list's and the form's Find dialogs for
/// the whole run of the program and never saved.
struct FindValues {
  std::string m_strText;  // as typed
  bool m_bMatchCase = false;
  bool m_bBackward = false;
  bool m_bFromBeginning = false;
};
