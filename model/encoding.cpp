#include "model/encoding.h"

#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/ucsdet.h>
#include <unicode/uscript.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "model/text.h"

namespace text {
namespace {

// Stray bytes 0x80 ... 0xFF become U+10FE80 ... U+10FEFF, code points of the
// last private use plane that no text of a bibliography has reason to hold.
constexpr char32_t kStrayBase = 0x10FE00;

// ICU's detection must be at least this sure of a code page, and have at
// least this many bytes of 0x80 and above to weigh; below either the guess
// is little better than chance (a name or two with an accent can come out as
// any Latin code page).
constexpr int32_t kMinConfidence = 20;
constexpr std::size_t kMinEightBitBytes = 20;

constexpr std::string_view kWindows1252 = "windows-1252";
constexpr std::string_view kWindows1251 = "windows-1251";

struct MarkedUnicode {
  std::string_view name;
  std::string_view mark;
};
constexpr MarkedUnicode kMarkedUtf16[] = {{"UTF-16LE", "\xFF\xFE"}, {"UTF-16BE", "\xFE\xFF"}};

bool IsStrayCharacter(char32_t c) { return c >= kStrayBase + 0x80 && c <= kStrayBase + 0xFF; }

/// Length of the valid UTF-8 sequence at p[i] (n bytes in all), or 0 when
/// the bytes there are not one. cp receives its code point.
std::size_t ValidSequenceAt(const unsigned char* p, std::size_t i, std::size_t n, char32_t& cp) {
  const unsigned char c = p[i];
  if (c < 0x80) {
    cp = c;
    return 1;
  }
  std::size_t len;
  char32_t min;
  if ((c & 0xE0) == 0xC0) {
    len = 2, min = 0x80, cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    len = 3, min = 0x800, cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    len = 4, min = 0x10000, cp = c & 0x07;
  } else {
    return 0;
  }
  if (i + len > n) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    if ((p[i + k] & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (p[i + k] & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

// Decodes one character of valid UTF-8 at s[i] and advances i.
char32_t NextCodePoint(std::string_view s, std::size_t& i) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  char32_t cp = 0;
  const std::size_t len = ValidSequenceAt(p, i, s.size(), cp);
  if (len == 0) {
    ++i;
    return 0xFFFD;
  }
  i += len;
  return cp;
}

struct Utf8Census {
  std::size_t multiByte = 0;  // valid sequences of two or more bytes
  std::size_t stray = 0;      // bytes that are part of no valid sequence
};

Utf8Census CountUtf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  Utf8Census census;
  for (std::size_t i = 0; i < n;) {
    if (p[i] < 0x80) {
      ++i;
      continue;
    }
    char32_t cp = 0;
    const std::size_t len = ValidSequenceAt(p, i, n, cp);
    if (len == 0) {
      ++census.stray;
      ++i;
    } else {
      ++census.multiByte;
      i += len;
    }
  }
  return census;
}

/// UTF-8 with every byte that is not part of a valid sequence kept as its
/// stray-byte character.
Decoded DecodeUtf8KeepingStrayBytes(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  Decoded result{{}, Encoding::Utf8WithStrayBytes(), 0};
  result.text.reserve(n + n / 16);
  for (std::size_t i = 0; i < n;) {
    char32_t cp = 0;
    const std::size_t len = ValidSequenceAt(p, i, n, cp);
    if (len == 0) {
      AppendUtf8(result.text, StrayByteCharacter(p[i]));
      ++result.strayBytes;
      ++i;
    } else {
      result.text.append(bytes.substr(i, len));
      i += len;
    }
  }
  return result;
}

struct ConverterCloser {
  void operator()(UConverter* c) const { ucnv_close(c); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

/// A converter that stops at the first byte or character it cannot convert.
ConverterPtr OpenStrictConverter(const std::string& name) {
  UErrorCode status = U_ZERO_ERROR;
  ConverterPtr conv(ucnv_open(name.c_str(), &status));
  if (U_FAILURE(status)) return nullptr;
  ucnv_setToUCallBack(conv.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  ucnv_setFromUCallBack(conv.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  return U_SUCCESS(status) ? std::move(conv) : nullptr;
}

// One code page as ICU defines it. Single-byte code pages are held as a
// table, so that reading and writing a file costs a lookup per character;
// others are converted by ICU each time.
class CodePage {
 public:
  explicit CodePage(std::string name) : m_name(std::move(name)) {
    ConverterPtr conv = OpenStrictConverter(m_name);
    if (!conv) return;
    m_bSingleByte = ucnv_getMaxCharSize(conv.get()) == 1;
    if (!m_bSingleByte) return;
    for (int b = 0; b < 256; ++b) {
      m_toUnicode[static_cast<std::size_t>(b)] = static_cast<char32_t>(b);
      const char byte = static_cast<char>(b);
      UChar out[4];
      UErrorCode status = U_ZERO_ERROR;
      ucnv_reset(conv.get());
      const int32_t len = ucnv_toUChars(conv.get(), out, 4, &byte, 1, &status);
      if (U_SUCCESS(status) && len == 1 && out[0] != 0xFFFD && (out[0] != 0x1A || b == 0x1A)) {
        m_toUnicode[static_cast<std::size_t>(b)] = out[0];
        m_defined[static_cast<std::size_t>(b)] = true;
      }
      if (b < 0x80 && m_toUnicode[static_cast<std::size_t>(b)] != static_cast<char32_t>(b))
        m_bAsciiIdentity = false;
    }
    // A byte the code page leaves undefined reads as the code point of its
    // own value, so every byte is one character and comes back unchanged.
    for (int b = 255; b >= 0; --b)
      m_fromUnicode[m_toUnicode[static_cast<std::size_t>(b)]] = static_cast<unsigned char>(b);
  }

  bool IsSingleByte() const { return m_bSingleByte; }

  /// The character a byte of a single-byte code page reads as.
  char32_t CharacterOf(unsigned char byte) const { return m_toUnicode[byte]; }

  /// Every byte as one character.
  std::string DecodeSingleByte(std::string_view bytes) const {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (const char ch : bytes) {
      const auto b = static_cast<unsigned char>(ch);
      if (b < 0x80 && m_bAsciiIdentity)
        out += ch;
      else
        AppendUtf8(out, m_toUnicode[b]);
    }
    return out;
  }

  /// The text when every byte converts and converts back to itself.
  std::optional<std::string> DecodeExactly(std::string_view bytes) const {
    std::optional<std::string> text;
    if (m_bSingleByte) {
      for (const char ch : bytes)
        if (!m_defined[static_cast<unsigned char>(ch)]) return std::nullopt;
      text = DecodeSingleByte(bytes);
    } else {
      text = DecodeWithIcu(bytes);
    }
    if (!text) return std::nullopt;
    const std::optional<std::string> back = Encode(*text);
    if (!back || *back != bytes) return std::nullopt;
    return text;
  }

  /// Through ICU; nothing when a byte does not convert.
  std::optional<std::string> DecodeWithIcu(std::string_view bytes) const {
    ConverterPtr conv = OpenStrictConverter(m_name);
    if (!conv) return std::nullopt;
    std::vector<UChar> units(bytes.size() * 2 + 4);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t len = ucnv_toUChars(conv.get(), units.data(), static_cast<int32_t>(units.size()),
                                      bytes.data(), static_cast<int32_t>(bytes.size()), &status);
    if (U_FAILURE(status)) return std::nullopt;
    std::string out;
    out.reserve(bytes.size() * 2);
    for (int32_t i = 0; i < len;) {
      char32_t c = units[static_cast<std::size_t>(i++)];
      if (c >= 0xD800 && c <= 0xDBFF && i < len) {
        const char32_t low = units[static_cast<std::size_t>(i)];
        if (low >= 0xDC00 && low <= 0xDFFF) {
          c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
          ++i;
        }
      }
      AppendUtf8(out, c);
    }
    return out;
  }

  std::optional<std::string> Encode(std::string_view utf8) const {
    if (!m_bSingleByte) return EncodeWithIcu(utf8);
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
      const auto c = static_cast<unsigned char>(utf8[i]);
      if (c < 0x80 && m_bAsciiIdentity) {
        out += static_cast<char>(c);
        ++i;
        continue;
      }
      const auto it = m_fromUnicode.find(NextCodePoint(utf8, i));
      if (it == m_fromUnicode.end()) return std::nullopt;
      out += static_cast<char>(it->second);
    }
    return out;
  }

  bool CanEncode(std::string_view utf8) const {
    if (!m_bSingleByte) return EncodeWithIcu(utf8).has_value();
    for (std::size_t i = 0; i < utf8.size();) {
      if (static_cast<unsigned char>(utf8[i]) < 0x80 && m_bAsciiIdentity) {
        ++i;
        continue;
      }
      if (!m_fromUnicode.contains(NextCodePoint(utf8, i))) return false;
    }
    return true;
  }

 private:
  std::optional<std::string> EncodeWithIcu(std::string_view utf8) const {
    ConverterPtr conv = OpenStrictConverter(m_name);
    if (!conv) return std::nullopt;
    std::vector<UChar> units;
    units.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
      const char32_t c = NextCodePoint(utf8, i);
      if (c >= 0x10000) {
        units.push_back(static_cast<UChar>(0xD800 + ((c - 0x10000) >> 10)));
        units.push_back(static_cast<UChar>(0xDC00 + ((c - 0x10000) & 0x3FF)));
      } else {
        units.push_back(static_cast<UChar>(c));
      }
    }
    std::string out(units.size() * 4 + 16, '\0');
    UErrorCode status = U_ZERO_ERROR;
    const int32_t len =
        ucnv_fromUChars(conv.get(), out.data(), static_cast<int32_t>(out.size()), units.data(),
                        static_cast<int32_t>(units.size()), &status);
    if (U_FAILURE(status)) return std::nullopt;
    out.resize(static_cast<std::size_t>(len));
    return out;
  }

  std::string m_name;
  bool m_bSingleByte = false;
  bool m_bAsciiIdentity = true;
  std::array<char32_t, 256> m_toUnicode{};
  std::array<bool, 256> m_defined{};
  std::unordered_map<char32_t, unsigned char> m_fromUnicode;
};

/// The code page of that name, built once per run. Callers pass names that
/// Encoding::Named accepted.
const CodePage& CodePageNamed(const std::string& name) {
  static std::mutex mutex;
  static std::map<std::string, std::unique_ptr<CodePage>, std::less<>> pages;
  const std::lock_guard lock(mutex);
  std::unique_ptr<CodePage>& page = pages[name];
  if (!page) page = std::make_unique<CodePage>(name);
  return *page;
}

/// The name of a code page as files and users know it: its MIME name, else
/// its IANA name, else the name asked for; empty when ICU has no converter.
std::string StandardName(std::string_view name) {
  const std::string asked(name);
  UErrorCode status = U_ZERO_ERROR;
  const ConverterPtr conv(ucnv_open(asked.c_str(), &status));
  if (U_FAILURE(status) || !conv) return {};
  const char* canonical = ucnv_getName(conv.get(), &status);
  if (U_FAILURE(status) || !canonical) return asked;
  for (const char* standard : {"MIME", "IANA"}) {
    status = U_ZERO_ERROR;
    const char* found = ucnv_getStandardName(canonical, standard, &status);
    if (U_SUCCESS(status) && found) return found;
  }
  return asked;
}

/// The words of the bytes that hold a byte of 0x80 or above, separated by
/// blanks. The markup of a bibliography is ASCII and says nothing of the
/// language; left in, it drowns the letters the detection weighs.
std::string NonAsciiWords(std::string_view bytes, std::size_t& eightBitBytes) {
  auto inWord = [](unsigned char c) {
    return c >= 0x80 || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  };
  std::string words;
  for (std::size_t i = 0; i < bytes.size();) {
    if (!inWord(static_cast<unsigned char>(bytes[i]))) {
      ++i;
      continue;
    }
    std::size_t end = i;
    bool high = false;
    while (end < bytes.size() && inWord(static_cast<unsigned char>(bytes[end]))) {
      if (static_cast<unsigned char>(bytes[end]) >= 0x80) {
        high = true;
        ++eightBitBytes;
      }
      ++end;
    }
    if (high) {
      if (!words.empty()) words += ' ';
      words.append(bytes.substr(i, end - i));
    }
    i = end;
  }
  return words;
}

/// Whether ICU's guess may be taken at all: not a Unicode form (the bytes
/// are not UTF-8, and a bibliography in UTF-16 or UTF-32 would hold zero
/// bytes), not a code page for text running right to left in EBCDIC.
bool IsCandidate(std::string_view name) {
  return !name.starts_with("UTF-") && !name.starts_with("IBM42");
}

/// ICU's most likely code page for the bytes when it is confident of it.
std::optional<std::string> DetectCodePage(std::string_view bytes) {
  std::size_t eightBitBytes = 0;
  const std::string words = NonAsciiWords(bytes, eightBitBytes);
  if (eightBitBytes < kMinEightBitBytes) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  UCharsetDetector* detector = ucsdet_open(&status);
  if (U_FAILURE(status)) return std::nullopt;
  std::optional<std::string> found;
  ucsdet_setText(detector, words.data(), static_cast<int32_t>(words.size()), &status);
  int32_t count = 0;
  const UCharsetMatch** matches = ucsdet_detectAll(detector, &count, &status);
  for (int32_t k = 0; U_SUCCESS(status) && k < count; ++k) {
    const char* name = ucsdet_getName(matches[k], &status);
    const int32_t confidence = ucsdet_getConfidence(matches[k], &status);
    if (U_FAILURE(status) || !name || !IsCandidate(name)) continue;
    if (confidence >= kMinConfidence) found = name;
    break;  // matches come most likely first
  }
  ucsdet_close(detector);
  return found;
}

bool IsAsciiLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

/// Whether the eight-bit bytes of a file read better as Cyrillic words in
/// Windows-1251 than as Windows-1252: a few Russian or Belarusian names in
/// a Latin bibliography are too little for ICU's detection to weigh.
///
/// A word counts as Cyrillic when in Windows-1251 it is two or more letters,
/// all Cyrillic, with upper case at most at its start. In Windows-1252 the
/// same bytes are a run of accents without a plain letter among them, which
/// no Western language writes. Any other word with eight-bit letters, one
/// that mixes them with plain letters ("Müller") or one with upper case
/// inside, speaks against; a single eight-bit letter (an initial, the French
/// "à") says nothing.
bool ReadsAsCyrillicWords(std::string_view bytes) {
  // What each byte is in Windows-1251: no letter, a Latin letter, or a
  // Cyrillic letter in lower or upper case.
  enum Kind : unsigned char { kNone, kLatin, kLower, kUpper };
  static const std::array<Kind, 256> kinds = [] {
    std::array<Kind, 256> table{};
    const CodePage& cyrillic = CodePageNamed(std::string(kWindows1251));
    for (int b = 0; b < 256; ++b) {
      const auto c = static_cast<UChar32>(cyrillic.CharacterOf(static_cast<unsigned char>(b)));
      UErrorCode status = U_ZERO_ERROR;
      if (b < 0x80)
        table[static_cast<std::size_t>(b)] = IsAsciiLetter(static_cast<unsigned char>(b)) ? kLatin : kNone;
      else if (u_isalpha(c) && uscript_getScript(c, &status) == USCRIPT_CYRILLIC)
        table[static_cast<std::size_t>(b)] = u_isupper(c) ? kUpper : kLower;
    }
    return table;
  }();
  std::size_t cyrillicWords = 0;
  std::size_t otherWords = 0;
  for (std::size_t i = 0; i < bytes.size();) {
    if (kinds[static_cast<unsigned char>(bytes[i])] == kNone) {
      ++i;
      continue;
    }
    std::size_t plain = 0;
    std::size_t eightBit = 0;
    bool upperAfterStart = false;
    for (; i < bytes.size(); ++i) {
      const Kind kind = kinds[static_cast<unsigned char>(bytes[i])];
      if (kind == kNone) break;
      if (kind == kLatin) {
        ++plain;
        continue;
      }
      if (kind == kUpper && plain + eightBit > 0) upperAfterStart = true;
      ++eightBit;
    }
    if (eightBit == 0 || plain + eightBit < 2) continue;
    if (plain == 0 && !upperAfterStart)
      ++cyrillicWords;
    else
      ++otherWords;
  }
  return cyrillicWords > otherWords;
}

/// The bytes as UTF-16 when they begin with its byte order mark and the text
/// after it converts both ways exactly.
std::optional<Decoded> DecodeMarkedUtf16(std::string_view bytes) {
  for (const MarkedUnicode& utf16 : kMarkedUtf16) {
    if (!bytes.starts_with(utf16.mark)) continue;
    const std::string name(utf16.name);
    std::optional<std::string> text = CodePageNamed(name).DecodeExactly(bytes.substr(utf16.mark.size()));
    if (!text) return std::nullopt;
    return Decoded{std::move(*text), *Encoding::Named(name), 0};
  }
  return std::nullopt;
}

Decoded DecodeWindows1252(std::string_view bytes) {
  const std::string name(kWindows1252);
  return {CodePageNamed(name).DecodeSingleByte(bytes), Encoding::Windows1252(), 0};
}

}  // namespace

Encoding Encoding::Utf8WithStrayBytes() {
  Encoding e;
  e.m_bStrayBytes = true;
  return e;
}

Encoding Encoding::Windows1252() {
  Encoding e;
  e.m_name = kWindows1252;
  return e;
}

std::optional<Encoding> Encoding::Named(std::string_view name) {
  const std::string standard = StandardName(name);
  if (standard.empty()) return std::nullopt;
  if (standard == "UTF-8") return Utf8();
  Encoding e;
  e.m_name = standard;
  return e;
}

std::string Encoding::DisplayName() const {
  if (IsUtf8()) return "UTF-8";
  std::string shown = m_name;
  if (shown.starts_with("windows-")) shown[0] = 'W';
  return shown;
}

std::string_view Encoding::ByteOrderMark() const {
  for (const MarkedUnicode& utf16 : kMarkedUtf16)
    if (m_name == utf16.name) return utf16.mark;
  return {};
}

char32_t StrayByteCharacter(unsigned char byte) { return kStrayBase + byte; }

bool IsValidUtf8(std::string_view s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const std::size_t n = s.size();
  std::size_t i = 0;
  while (i < n) {
    // Plain ASCII eight bytes at a time.
    while (i + 8 <= n) {
      std::uint64_t word;
      std::memcpy(&word, p + i, 8);
      if (word & 0x8080808080808080ull) break;
      i += 8;
    }
    if (i >= n) break;
    if (p[i] < 0x80) {
      ++i;
      continue;
    }
    char32_t cp = 0;
    const std::size_t len = ValidSequenceAt(p, i, n, cp);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

bool IsMarkedUtf16(std::string_view bytes) { return DecodeMarkedUtf16(bytes).has_value(); }

Decoded DecodeFileBytes(std::string_view bytes) {
  if (IsValidUtf8(bytes)) return {std::string(bytes), Encoding::Utf8(), 0};
  // Never valid UTF-8: the bytes of either mark are not.
  if (std::optional<Decoded> utf16 = DecodeMarkedUtf16(bytes)) return std::move(*utf16);

  // UTF-8 with a few stray bytes: as many valid multi-byte sequences as
  // stray bytes at least. Text in a code page of eight-bit letters almost
  // never forms a valid sequence by chance.
  const Utf8Census census = CountUtf8(bytes);
  if (census.multiByte > 0 && census.stray <= census.multiByte)
    return DecodeUtf8KeepingStrayBytes(bytes);

  if (const std::optional<std::string> detected = DetectCodePage(bytes)) {
    const std::optional<Encoding> encoding = Encoding::Named(*detected);
    // Western text is read as Windows-1252, as when nothing is detected: it
    // agrees with ISO-8859-1 on every letter and also names the bytes
    // 0x80 ... 0x9F.
    if (encoding && !encoding->IsUtf8() && encoding->CodePageName() != "ISO-8859-1" &&
        encoding->CodePageName() != kWindows1252) {
      if (std::optional<std::string> text = CodePageNamed(encoding->CodePageName()).DecodeExactly(bytes))
        return {std::move(*text), *encoding, 0};
    }
  }
  if (ReadsAsCyrillicWords(bytes)) {
    const std::string name(kWindows1251);
    if (std::optional<std::string> text = CodePageNamed(name).DecodeExactly(bytes))
      return {std::move(*text), *Encoding::Named(name), 0};
  }
  return DecodeWindows1252(bytes);
}

Decoded DecodeFileBytes(std::string_view bytes, const Encoding& encoding) {
  if (const std::string_view mark = encoding.ByteOrderMark(); !mark.empty() && bytes.starts_with(mark))
    bytes.remove_prefix(mark.size());
  if (encoding.IsUtf8()) {
    if (IsValidUtf8(bytes)) return {std::string(bytes), Encoding::Utf8(), 0};
    return DecodeUtf8KeepingStrayBytes(bytes);
  }
  const CodePage& page = CodePageNamed(encoding.CodePageName());
  if (page.IsSingleByte()) return {page.DecodeSingleByte(bytes), encoding, 0};
  if (std::optional<std::string> text = page.DecodeExactly(bytes)) return {std::move(*text), encoding, 0};
  return DecodeWindows1252(bytes);
}

std::optional<std::string> Encode(std::string_view utf8, const Encoding& encoding) {
  if (!encoding.IsUtf8()) return CodePageNamed(encoding.CodePageName()).Encode(utf8);
  if (!encoding.KeepsStrayBytes()) return std::string(utf8);
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    if (lead != 0xF4) {  // every stray-byte character begins with F4
      out += static_cast<char>(lead);
      ++i;
      continue;
    }
    const std::size_t start = i;
    const char32_t c = NextCodePoint(utf8, i);
    if (IsStrayCharacter(c))
      out += static_cast<char>(c - kStrayBase);
    else
      out.append(utf8.substr(start, i - start));
  }
  return out;
}

bool CanEncode(std::string_view utf8, const Encoding& encoding) {
  if (encoding.IsUtf8()) return true;
  return CodePageNamed(encoding.CodePageName()).CanEncode(utf8);
}

}  // namespace text
