#pragma once

#include <string>
#include <vector>

class CSettingsFile;

/// The three texts Copy Citation can put on the clipboard.
enum class CitationKind {
  Cite,          // \cite with the remark, then the keys
  Nocite,        // \nocite with the keys
  Bibliography,  // \bibliographystyle and \bibliography
};

struct CitationRequest {
  CitationKind kind = CitationKind::Cite;
  /// Placed directly after \cite, so the user types an optional argument's
  /// brackets; the other kinds ignore it.
  std::string remark;
  /// The keys to cite, joined by "," (JoinKeys).
  std::string keys;
  /// The document's file name without folder and extension, lower-cased.
  std::string bibliographyName;
};

/// The text of the request from the templates of section "Clipboard": the
/// "TCI" ones when tci is set. The style of the bibliography commands is
/// "Files"/"Default Style".
std::string CitationText(const CSettingsFile& settings, const CitationRequest& request, bool tci);

/// The keys joined by "," without blanks; empty keys are left out.
std::string JoinKeys(const std::vector<std::string>& keys);
