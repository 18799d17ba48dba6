#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace exchange {

/// A stored value for a plain text from another format: the characters that
/// TeX or BibTeX read as commands (\ { } & % $ # _ ~ ^) written as the TeX
/// forms that typeset them. ReadableText gives the plain text back.
std::string StoredFromPlain(std::string_view plain);

/// A stored value for a text that is never typeset (a link, an identifier,
/// a field kept under its source tag): the text as it is, unless its braces
/// do not pair up or it begins with "#" (which marks a raw value); then
/// StoredFromPlain.
std::string StoredVerbatim(std::string_view plain);

/// A piece of readable text, in italics or not.
struct TextRun {
  std::string text;
  bool italic = false;
};

/// A stored value as a reader sees it typeset: braces gone, TeX forms and
/// accent sequences as characters, "--" and "---" as dashes, "~" as a
/// space, \emph, \textit and {\em ...} (or \it, \sl) as italic runs and the
/// arguments of other commands kept. A raw value (one that begins with "#")
/// is taken without its "#".
std::vector<TextRun> ReadableRuns(std::string_view stored);

/// ReadableRuns joined into one plain text.
std::string ReadableText(std::string_view stored);

/// Text with &, <, > and " written as HTML character references.
std::string HtmlEscaped(std::string_view text);

/// Runs as HTML (italics in <i>) or as Markdown (italics in *...*, with the
/// characters Markdown reads as markup escaped).
std::string RunsAsHtml(const std::vector<TextRun>& runs);
std::string RunsAsMarkdown(const std::vector<TextRun>& runs);
std::string RunsAsPlain(const std::vector<TextRun>& runs);

}  // namespace exchange
