#pragma once

// What the files that define CLitmarkDoc's member functions share.

#include <cstddef>
#include <string>
#include <string_view>
#include <system_error>

namespace litmark_doc {

constexpr std::string_view kBibFilter = "BibTeX Files (*.bib)|*.bib|All Files (*.*)|*.*||";
constexpr std::string_view kBibSuffix = ".bib";
constexpr std::string_view kCannotOpen = "Could not open file";
constexpr std::string_view kNotARegularFile = "%1 is not a regular file.";

/// A failure's message with the path and, when the system gave one, its
/// reason on a second line.
std::string WithPathAndReason(std::string_view message, const std::string& path,
                              const std::error_code& reason);
/// Why path could not be read, as the user is told it.
std::string CannotReadText(const std::string& path, const std::error_code& reason);
/// Why the bytes of path a read had were not the file's (FileBytes::Trouble),
/// as the user is told it.
std::string ReadTroubleText(const std::string& path, const std::error_code& trouble);
/// Whether bytes look like those of a program or an image rather than text.
bool LooksBinary(std::string_view bytes);
std::string AbsolutePath(const std::string& path);

/// Marks the document busy for as long as it lives: an operation that may
/// ask the user something, and so run the event loop, is under way.
class BusyScope {
 public:
  explicit BusyScope(int& busy) : m_busy(busy) { ++m_busy; }
  ~BusyScope() { --m_busy; }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  int& m_busy;
};

}  // namespace litmark_doc
