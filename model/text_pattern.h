#pragma once

// What Replace and Edit Selected Records look for in a field's text and what
// they put in its place: a plain text or an ICU regular expression, in any
// letter case or only in the one typed, anywhere or only as a whole word.
//
// Positions and lengths count characters (code points), as the rest of the
// core does.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

struct PatternOptions {
  bool regex = false;      ///< the text to find is a regular expression
  bool matchCase = false;  ///< letters match only in the case typed
  bool wholeWord = false;  ///< a match may not have a letter or digit beside it
};

/// What is wrong with the text to find or with the replacement, and the
/// character (counted from 0) where.
struct PatternError {
  enum class Part { kFind, kReplacement };
  Part part = Part::kFind;
  std::size_t position = 0;
  std::string message;
};

/// "At character 4 of the text to find: …", for the user.
std::string DescribePatternError(const PatternError& error);

struct TextMatch {
  std::size_t start = 0;
  std::size_t length = 0;
};

/// A text after every match in it was replaced.
struct ReplacedText {
  std::string text;
  int matches = 0;
  /// The expression took too long on this text, which is left as it was.
  bool stopped = false;
};

/// In a regular expression's replacement, $1 … $9 (and $10 … as far as the
/// expression has groups) stand for what the groups matched, $0 for the
/// whole match, and a backslash takes the character after it as it is
/// (\$ for a dollar sign). A plain text's replacement is taken as it is.
/// Texts that are not valid UTF-8 (bytes of a file kept as they were) are
/// never matched, so that they are never rewritten.
class TextPattern {
 public:
  /// Both texts are read at once; Error says whether they can be used.
  TextPattern(std::string_view find, std::string_view replacement, PatternOptions options);
  ~TextPattern();
  TextPattern(TextPattern&&) noexcept;
  TextPattern& operator=(TextPattern&&) noexcept;

  const std::optional<PatternError>& Error() const { return m_error; }

  /// The first match that starts at or after character from; nothing when
  /// there is none or the pattern has an error.
  std::optional<TextMatch> FindIn(std::string_view text, std::size_t from = 0) const;
  /// The text with every match replaced.
  ReplacedText ReplaceAll(std::string_view text) const;
  /// The text with only the match at match.start replaced, and the
  /// character just after the replacement; nothing when the pattern no
  /// longer matches there as it did.
  std::optional<std::pair<std::string, std::size_t>> ReplaceAt(std::string_view text,
                                                               TextMatch match) const;

 private:
  struct Compiled;  // the expression and the replacement's pieces, in ICU's terms

  std::unique_ptr<Compiled> m_compiled;  // none while there is an error
  std::optional<PatternError> m_error;
};
