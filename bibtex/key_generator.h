#pragma once

// Citation keys made from a pattern and a record's fields.
//
// A pattern is literal text with fields in brackets, each with optional
// modifiers: [auth][year], [auth:lower][shorttitle:(8)]. The fields:
//   [auth]            the first author's last name
//   [authors2]        the last names of both authors of a two-author work;
//                     the first one's and "EtAl" when there are more
//   [authEtAl]        the first author's last name, and "EtAl" when there
//                     are other authors
//   [editor]          the first editor's last name
//   [year]            the first run of digits of the year
//   [shorttitle]      the first three words of the title that are not in
//                     the stop list, each with a capital first letter
//   [veryshorttitle]  the first such word
//   [title]           every word of the title, each with a capital first
//                     letter
//   [journal]         every word of the journal, likewise
//   [type]            the entry type's name, as "article"
// The author fields take the editors of a record that has no authors.
// Modifiers, applied in order: :lower, :upper, :(N) for the first N
// characters. Names are read by BibTeX's name rules; TeX forms and braces
// are read as their text. Letters beyond ASCII are folded to ASCII, a field
// gives only its letters and digits, and characters that keys cannot hold
// are dropped from the literal text.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CBibDatabase;
class CBibRecord;

inline constexpr std::string_view kDefaultKeyPattern = "[auth][year]";

/// How letters beyond ASCII become ASCII letters.
enum class KeyFolding {
  kPlain,   ///< the letter without its accent: Müller gives Muller
  kGerman,  ///< umlauts as German writes them without: Müller gives Mueller
};

/// What is wrong with a pattern, and the character (counted from 0) where.
struct KeyPatternError {
  std::size_t position;
  std::string message;
};

/// Makes the key a pattern gives each record of one records database, which
/// must outlive it.
class KeyGenerator {
 public:
  /// The pattern is read at once; Error says whether it can be used.
  KeyGenerator(const CBibDatabase& records, std::string_view pattern, KeyFolding folding);
  ~KeyGenerator();
  KeyGenerator(const KeyGenerator&) = delete;
  KeyGenerator& operator=(const KeyGenerator&) = delete;

  const std::optional<KeyPatternError>& Error() const { return m_error; }

  /// The record's key by the pattern, without regard to the keys other
  /// records hold; empty when the pattern has an error or the record has
  /// nothing the pattern asks for.
  std::string KeyFor(const CBibRecord& record) const;

 private:
  struct Part;
  class Fields;

  std::vector<Part> m_parts;
  std::optional<KeyPatternError> m_error;
  std::unique_ptr<Fields> m_fields;
};
