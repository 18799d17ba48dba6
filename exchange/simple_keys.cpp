/*
 * Makes plain citation keys from a family name and a year for records that bring no usable key.
 * GiveMissingKeys gathers the usable keys, then builds the missing ones with BaseKey and adds
 * Suffix letters until neither the batch nor the caller's check holds the result. Two keyless
 * records by Smith from 2020 get smith2020 and smith2020a.
 */
#include "exchange/simple_keys.h"

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <memory>
#include <mutex>
#include <set>

#include "exchange/person_names.h"
#include "exchange/stored_text.h"

namespace exchange {

namespace {

// Letters as plain ASCII ("Müller" to "Muller", "Łukasz" to "Lukasz").
std::string AsciiLetters(const std::string& utf8) {
  static std::unique_ptr<icu::Transliterator> toAscii;
  static std::once_flag once;
  static std::mutex use;
  std::call_once(once, [] {
    UErrorCode status = U_ZERO_ERROR;
    toAscii.reset(icu::Transliterator::createInstance("Any-Latin; Latin-ASCII", UTRANS_FORWARD, status));
    if (U_FAILURE(status)) toAscii.reset();
  });
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(utf8);
  // Without a transliterator the loop below drops letters beyond ASCII, so "Müller" gives "mller"
  // instead of "muller".
  if (toAscii) {
    const std::lock_guard<std::mutex> lock(use);
    toAscii->transliterate(text);
  }
  std::string ascii;
  text.toUTF8String(ascii);
  std::string letters;
  for (const char c : ascii) {
    if (c >= 'A' && c <= 'Z')
      letters += static_cast<char>(c - 'A' + 'a');
    else if (c >= 'a' && c <= 'z')
      letters += c;
  }
  return letters;
}

// The editor counts only when the author field is missing or holds no name. The particle is left
// out: "van Beethoven, Ludwig" with 1801 gives beethoven1801.
std::string BaseKey(const ExchangeRecord& record) {
  std::string name;
  for (const char* field : {"author", "editor"}) {
    const std::string* list = record.Find(field);
    if (!list) continue;
    const std::vector<PersonName> names = SplitNames(*list);
    if (!names.empty()) {
      name = AsciiLetters(ReadableText(names.front().family));
      break;
    }
  }
  if (name.empty()) name = "anon";
  std::string year;
  if (const std::string* value = record.Find("year"))
    for (const char c : *value)
      if (c >= '0' && c <= '9') year += c;
  return name + year;
}

// "a" ... "z", then "aa", "ab" ...
std::string Suffix(int n) {
  std::string suffix;
  // There is no zero digit: n = 26 becomes 27, which gives "a" and leaves 1, which puts another
  // "a" in front.
  for (++n; n > 0; n = (n - 1) / 26) suffix.insert(suffix.begin(), static_cast<char>('a' + (n - 1) % 26));
  return suffix;
}

}  // namespace

bool UsableKey(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text)
    if (std::string_view(" \t\r\n{}()\",#%@'\\=~").find(c) != std::string_view::npos) return false;
  return true;
}

void GiveMissingKeys(std::vector<ExchangeRecord>& records, const KeyTaken& taken) {
  std::set<std::string, std::less<>> given;
  // Reserved first, so that an earlier keyless record can't take a later record's own key.
  for (const ExchangeRecord& record : records)
    if (UsableKey(record.key)) given.insert(record.key);
  const auto free = [&](const std::string& key) { return !given.count(key) && !(taken && taken(key)); };
  for (ExchangeRecord& record : records) {
    if (UsableKey(record.key)) continue;
    const std::string base = BaseKey(record);
    std::string key = base;
    for (int n = 0; !free(key); ++n) key = base + Suffix(n);
    given.insert(key);
    record.key = key;
  }
}

}  // namespace exchange
