/*
 * Fills the citation templates of the settings with the texts of a request, and joins keys into
 * the list those templates take.
 */
#include "latex/citation.h"

#include "app/settings_keys.h"
#include "latex/citation_template.h"

std::string CitationText(const CSettingsFile& settings, const CitationRequest& request, bool tci) {
  using namespace settings;
  switch (request.kind) {
    case CitationKind::Nocite:
      return FillTemplate(Get(settings, tci ? kTciNocite : kNocite), {request.keys});
    case CitationKind::Cite:
      // The order matters: the first "%s" of the template takes the remark, the second the keys.
      return FillTemplate(Get(settings, tci ? kTciCite : kCite), {request.remark, request.keys});
    case CitationKind::Bibliography:
      return FillTemplate(Get(settings, tci ? kTciBibliography : kBibliography),
                          {Get(settings, kDefaultStyle), request.bibliographyName});
  }
  return std::string();
}

std::string JoinKeys(const std::vector<std::string>& keys) {
  std::string joined;
  for (const std::string& key : keys) {
    // Skipped before the comma is added, so "a", "", "b" gives "a,b".
    if (key.empty()) continue;
    if (!joined.empty()) joined += ',';
    joined += key;
  }
  return joined;
}
