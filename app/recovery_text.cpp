/*
 * Carries field texts that BibTeX could not hold intact through a recovery file. For writing, a
 * SetAsideUnmatched swaps them for marks; Head and the BibTeX text must both be produced while it
 * lives, since its destructor puts the texts back. For reading, Split takes the head off, the
 * remaining BibTeX is parsed into a database, and PutBackUnmatched swaps the marks for the texts.
 * The number at the end of a mark is the text's index in the head, so the order there must not
 * change.
 */
#include "app/recovery_text.h"

#include <charconv>
#include <cstdio>
#include <random>

#include "model/bib_database.h"
#include "model/record_checks.h"

namespace recovery {

namespace {

// Split recognises a head by exactly these bytes, the last blank included; a file that starts
// otherwise is read as plain BibTeX.
constexpr std::string_view kHeadStart = "litmark recovery head ";

/// A mark no text typed by a user holds: a random part makes each write's
/// marks its own.
std::string NewMark() {
  std::random_device random;
  const unsigned long long bits =
      (static_cast<unsigned long long>(random()) << 32) ^ static_cast<unsigned long long>(random());
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", bits);
  return std::string("litmark-kept-") + hex + "-";
}

/// Reads a decimal number ended by a line feed at pos and moves past both.
bool ReadNumberLine(std::string_view bytes, std::size_t& pos, std::size_t& number) {
  const std::size_t end = bytes.find('\n', pos);
  if (end == std::string_view::npos) return false;
  // The number must fill the whole line: "12x", an empty line or a value too large for size_t
  // fails, and pos is then left where it was.
  const auto [stop, error] = std::from_chars(bytes.data() + pos, bytes.data() + end, number);
  if (error != std::errc() || stop != bytes.data() + end) return false;
  pos = end + 1;
  return true;
}

}  // namespace

SetAsideUnmatched::SetAsideUnmatched(CBibDatabase& db) : m_db(db) {
  for (int k = 0; k < db.GetCount(); ++k) {
    CBibRecord& record = *db.RecordAt(k);
    for (int i = 0; i < record.FieldCount(); ++i) {
      const std::string_view text = record.FieldRef(i);
      if (text.empty() || IsBalancedFieldText(text)) continue;
      if (m_strMark.empty()) m_strMark = NewMark();
      // The text is copied before SetField replaces what the view refers to. Its index is then the
      // new size less one, so the first mark ends in "0".
      m_kept.push_back({k, i, std::string(text)});
      record.SetField(i, m_strMark + std::to_string(m_kept.size() - 1));
    }
  }
}

SetAsideUnmatched::~SetAsideUnmatched() {
  // Texts go back by record index and slot, so records must not be added, removed or reordered
  // during this object's life.
  for (const Kept& kept : m_kept) m_db.RecordAt(kept.record)->SetField(kept.slot, kept.text);
}

std::string SetAsideUnmatched::Head() const {
  if (m_kept.empty()) return std::string();
  std::string head(kHeadStart);
  head += m_strMark;
  head += ' ';
  head += std::to_string(m_kept.size());
  head += '\n';
  // Each text follows its size in bytes, so it may hold line feeds or anything else without
  // escaping: "a{b" is written as "3", a line feed, "a{b" and a line feed.
  for (const Kept& kept : m_kept) {
    head += std::to_string(kept.text.size());
    head += '\n';
    head += kept.text;
    head += '\n';
  }
  return head;
}

RecoveredText Split(std::string_view bytes) {
  RecoveredText all{bytes, {}, {}};
  if (bytes.substr(0, kHeadStart.size()) != kHeadStart) return all;
  std::size_t pos = kHeadStart.size();
  const std::size_t blank = bytes.find(' ', pos);
  if (blank == std::string_view::npos) return all;
  RecoveredText split;
  split.mark = std::string(bytes.substr(pos, blank - pos));
  pos = blank + 1;
  std::size_t count = 0;
  if (split.mark.empty() || !ReadNumberLine(bytes, pos, count)) return all;
  for (std::size_t n = 0; n < count; ++n) {
    std::size_t size = 0;
    // pos never exceeds the size, so the subtraction cannot wrap. A size equal to what is left is
    // refused too, because the closing line feed needs one more byte.
    if (!ReadNumberLine(bytes, pos, size) || size >= bytes.size() - pos ||
        bytes[pos + size] != '\n')
      return all;
    split.texts.emplace_back(bytes.substr(pos, size));
    pos += size + 1;
  }
  // This is a view into bytes, which must outlive the result; the mark and the texts are copies.
  split.bibtex = bytes.substr(pos);
  return split;
}

void PutBackUnmatched(CBibDatabase& db, const RecoveredText& recovered) {
  // Without a head the mark is empty and would match the start of every field.
  if (recovered.texts.empty()) return;
  for (int k = 0; k < db.GetCount(); ++k) {
    CBibRecord& record = *db.RecordAt(k);
    for (int i = 0; i < record.FieldCount(); ++i) {
      const std::string_view text = record.FieldRef(i);
      if (text.substr(0, recovered.mark.size()) != recovered.mark) continue;
      const std::string_view digits = text.substr(recovered.mark.size());
      std::size_t n = 0;
      const auto [stop, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
      // After the mark there must be a number and nothing else, and it must index a text of the
      // head; with two texts, 0 and 1 are replaced and 2 is left as it stands.
      if (error != std::errc() || stop != digits.data() + digits.size() || n >= recovered.texts.size())
        continue;
      record.SetField(i, recovered.texts[n]);
    }
  }
}

}  // namespace recovery
