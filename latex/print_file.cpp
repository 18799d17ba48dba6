#include "latex/print_file.h"

#include <filesystem>
#include <system_error>

#include "app/litmark_doc.h"
#include "app/safe_save.h"
#include "app/settings_keys.h"
#include "bibtex/bib_writer.h"
#include "latex/citation.h"
#include "model/messages.h"
#include "model/text.h"

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kStyleSuffix = ".bst";
constexpr std::string_view kDatabaseSuffix = ".bib";

// The size is compared first, as the subtraction would wrap around for a text shorter than the
// suffix. Letter case counts: ".BIB" does not match ".bib".
bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool HoldsBlank(std::string_view text) {
  return text.find_first_of(" \t") != std::string_view::npos;
}

// On an error the path is used as given. lexically_normal removes "." and ".." from the text
// alone, without following links.
fs::path AbsolutePath(const std::string& path) {
  std::error_code error;
  fs::path absolute = fs::absolute(path, error);
  return (error ? fs::path(path) : absolute).lexically_normal();
}

/// True when path lies in folder or below it (both absolute and normal).
bool LiesIn(const fs::path& path, const fs::path& folder) {
  // Compares whole names rather than characters, so "/a/bc" does not lie in "/a/b".
  auto p = path.begin();
  for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
    if (f->empty()) continue;  // the empty name after a trailing separator
    if (p == path.end() || *p != *f) return false;
  }
  return true;
}

// A print file that does not exist yet is not the same file, so a new name passes.
bool IsSameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  return fs::equivalent(a, b, error) && !error;
}

/// Why BibTeX will not read what the print file names, if it will not.
void WarnAboutArguments(Messages& messages, const std::string& databasePath,
                        std::string_view bibliography, std::string_view style) {
  // The suffix is tested on databasePath, because BibliographyArgument has already cut it from
  // bibliography.
  if (HoldsBlank(bibliography))
    messages.Warning("LaTeX will not find the database under the path " + std::string(bibliography) +
                     ": BibTeX cannot read a path that holds a blank.");
  else if (!EndsWith(databasePath, kDatabaseSuffix))
    messages.Warning("LaTeX will not find the database " + databasePath +
                     ": BibTeX reads only files whose names end in \".bib\".");
  if (HoldsBlank(style))
    messages.Warning("BibTeX will not find the style " + std::string(style) +
                     ": a style name or path cannot hold a blank.");
}

}  // namespace

std::string PrintFileText(const std::vector<std::string>& keys, std::string_view style,
                          std::string_view bibliography) {
  // "\nocite{*}" makes BibTeX take every entry. A list of nothing but empty keys is not empty
  // itself and would give "\nocite{}", so CreatePrintFile drops empty keys first.
  const std::string cited = keys.empty() ? std::string("*") : JoinKeys(keys);
  std::string text = "\\documentclass{article}\n\\begin{document}\n";
  text += "\\nocite{" + cited + "}\n";
  text += "\\bibliographystyle{" + std::string(style) + "}\n";
  text += "\\bibliography{" + std::string(bibliography) + "}\n";
  text += "\\end{document}\n";
  return text;
}

// BibTeX adds ".bst" itself, so "plain.bst" becomes "plain".
std::string StyleArgument(std::string_view style) {
  if (EndsWith(style, kStyleSuffix)) style.remove_suffix(kStyleSuffix.size());
  return std::string(style);
}

// A database in or below the print file's folder is named relative to it: "/w/db/refs.bib" with
// "/w/print.tex" gives "db/refs". Any other gets its absolute path. generic_string writes "/"
// between the names on Windows too, where LaTeX would take a backslash for a command.
std::string BibliographyArgument(const std::string& databasePath, const std::string& printFilePath) {
  const fs::path database = AbsolutePath(databasePath);
  const fs::path folder = AbsolutePath(printFilePath).parent_path();
  std::string argument = LiesIn(database, folder) ? database.lexically_relative(folder).generic_string()
                                                  : database.generic_string();
  if (EndsWith(argument, kDatabaseSuffix)) argument.resize(argument.size() - kDatabaseSuffix.size());
  return argument;
}

bool CreatePrintFile(CLitmarkDoc& document, const std::vector<std::string>& selectedKeys,
                     const PrintFileDialog& runDialog, const std::vector<std::string>* shownKeys) {
  Messages& messages = document.GetMessages();
  if (document.GetPathName().empty()) {
    messages.Warning("Save the database before creating a print file.");
    return false;
  }
  if (!document.SaveModified()) return false;

  CSettingsFile& file = document.Settings();
  PrintFileChoice choice;
  choice.m_bSelectedOnly = selectedKeys.size() > 1;
  choice.m_strBibTeXDir = settings::Get(file, settings::kBibTeXDirectory);
  choice.m_strFileName = settings::Get(file, settings::kPrintFile);
  choice.m_strStyle = settings::Get(file, settings::kPrintStyle);
  // Without a style BibTeX stops at once; the citation style is the better
  // first proposal.
  if (choice.m_strStyle.empty()) choice.m_strStyle = settings::Get(file, settings::kDefaultStyle);
  if (!runDialog(choice)) return false;

  // Remembered for the next time; the print goes on without.
  bool remembered =
      file.WriteProfileString(settings::kPrintStyle.section, settings::kPrintStyle.key, choice.m_strStyle);
  remembered &=
      file.WriteProfileString(settings::kPrintFile.section, settings::kPrintFile.key, choice.m_strFileName);
  if (!remembered) TellOfFailedSettingsWrite(file, document.GetMessages());

  // Every record is \nocite{*}; the selected ones, or those a filter shows,
  // are cited by their keys.
  std::vector<std::string> keys;
  const std::vector<std::string>* cited = choice.m_bSelectedOnly ? &selectedKeys : shownKeys;
  if (cited) {
    for (const std::string& key : *cited)
      if (!key.empty()) keys.push_back(key);
    if (keys.empty()) {
      messages.Warning(choice.m_bSelectedOnly
                           ? "None of the selected records has a key, so no print file was written."
                           : "None of the records shown has a key, so no print file was written.");
      return false;
    }
  }

  if (choice.m_strFileName.empty()) {
    messages.Warning("The print file has no name, so no print file was written.");
    return false;
  }
  // A name without a folder goes beside the database, not wherever the
  // program happened to be started.
  const fs::path databaseFolder = AbsolutePath(document.GetPathName()).parent_path();
  const std::string path = (databaseFolder / choice.m_strFileName).lexically_normal().string();
  // LaTeX text over the database would lose every record.
  if (IsSameFile(path, document.GetPathName())) {
    messages.Warning("Could not create the file " + path + ". It is the database itself.");
    return false;
  }
  const std::string style = StyleArgument(choice.m_strStyle);
  const std::string bibliography = BibliographyArgument(document.GetPathName(), path);
  const std::string text = PrintFileText(keys, style, bibliography);
  // The file names the database's records: it is no easier to read than
  // the database, whose permissions it takes when it has one.
  const auto produce = [&](ByteSink& sink) { sink.Write(text); };
  std::error_code noFile;
  const bool hasFile = !document.GetPathName().empty() &&
                       fs::is_regular_file(document.GetPathName(), noFile);
  // A link under the print file's name is replaced, not written through:
  // the name is typed or remembered, and a planted link could lead the
  // text into any file the user may write.
  const bool replacesLink = IsSymbolicLink(path);
  const std::string linkTarget = replacesLink ? ResolveSymlinks(path) : std::string();
  const bool written = hasFile ? SaveCopySafely(path, document.GetPathName(), produce, nullptr, AtLink::Replace)
                               : SaveFileSafely(path, produce, nullptr, AtLink::Replace);
  if (!written) {
    messages.Warning("Could not create the file " + path + ".");
    return false;
  }
  // One text, as the status bar shows one at a time.
  const std::string printed =
      !choice.m_bSelectedOnly && shownKeys
          ? "the " + text::Counted(static_cast<long long>(keys.size()), "record", "records") +
                " shown"
          : std::string("the database");
  std::string said =
      "Wrote " + path + ". Run pdflatex, bibtex and pdflatex twice on it to print " + printed + ".";
  if (replacesLink)
    said = path + " was a link to " + linkTarget + ". The print file took the link's place; " + linkTarget +
           " was not changed. " + said;
  messages.Status(said);
  WarnAboutArguments(messages, document.GetPathName(), bibliography, style);
  return true;
}
