#pragma once

#include <string>

/// What the record list view asks of the main frame.
class ListViewHost {
 public:
  virtual ~ListViewHost() = default;
  /// The frame's View Record command (switches to the record form).
  virtual void OnViewRecord() = 0;
  /// Loaded-records message in the status bar (true), or the idle prompt.
  virtual void ShowLoadedCount(bool show) = 0;
  /// Plain text, or the citation format when citation is true.
  virtual void PutClipboardText(const std::string& text, bool citation) = 0;
  virtual std::string GetClipboardText() = 0;
};
