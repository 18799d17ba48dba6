#pragma once

// How the bytes of a file become the core's UTF-8 text and back: UTF-8
// itself, or a code page that ICU converts.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace text {

/// The encoding a file is read and written in: UTF-8, or a code page named as
/// ICU knows it ("windows-1251", "ISO-8859-2", "KOI8-R", ...).
///
/// A file in UTF-16 ("UTF-16LE" or "UTF-16BE") begins with a byte order
/// mark: it is known by it, read without it and written with it.
///
/// A UTF-8 file may hold a few stray bytes that are not UTF-8. Such a file is
/// read as UTF-8 with each stray byte kept as a character of its own
/// (StrayByteCharacter); its encoding says so, and writing it turns those
/// characters back into the same bytes.
class Encoding {
 public:
  /// UTF-8.
  Encoding() = default;

  static Encoding Utf8() { return {}; }
  static Encoding Utf8WithStrayBytes();
  static Encoding Windows1252();
  /// A code page by any name ICU knows for it; nothing when ICU has no
  /// converter of that name. "UTF-8" gives Utf8().
  static std::optional<Encoding> Named(std::string_view name);

  bool IsUtf8() const { return m_name.empty(); }
  bool KeepsStrayBytes() const { return m_bStrayBytes; }
  /// The name ICU converts by; empty for UTF-8.
  const std::string& CodePageName() const { return m_name; }
  /// The name shown to the user: "UTF-8", "Windows-1252", "ISO-8859-2", ...
  std::string DisplayName() const;
  /// The bytes a file in this encoding begins with: the byte order mark of
  /// UTF-16, nothing for any other encoding.
  std::string_view ByteOrderMark() const;

  bool operator==(const Encoding&) const = default;

 private:
  std::string m_name;  // the code page's standard name; empty for UTF-8
  bool m_bStrayBytes = false;
};

/// The character a stray byte (0x80 ... 0xFF) of a mostly UTF-8 file is read
/// as: a private-use code point set aside for the purpose.
char32_t StrayByteCharacter(unsigned char byte);

struct Decoded {
  std::string text;  // UTF-8
  Encoding encoding;
  /// Bytes of a mostly UTF-8 file that are not UTF-8 (kept as stray-byte
  /// characters).
  std::size_t strayBytes = 0;
};

/// The bytes of a file in the encoding they are most likely in:
/// - UTF-16 text after a byte order mark is UTF-16 (IsMarkedUtf16);
/// - valid UTF-8 stays as it is;
/// - a file whose multi-byte sequences are valid UTF-8 except for a few
///   stray bytes is UTF-8 with those bytes kept as they are;
/// - otherwise the code page ICU's charset detection names, when it is
///   confident and the code page converts the bytes both ways exactly;
/// - otherwise Windows-1251 when the eight-bit bytes make Cyrillic words
///   there, and runs of accents in Windows-1252;
/// - otherwise Windows-1252, every byte one character (the five bytes that
///   code page leaves undefined become the C1 control characters of the same
///   value).
Decoded DecodeFileBytes(std::string_view bytes);

/// The bytes of a file read in the given encoding, without its byte order
/// mark when they begin with that of the encoding. UTF-8 keeps every byte
/// that is not UTF-8 as a stray byte; a single-byte code page reads every
/// byte as one character (bytes it leaves undefined as the code point of the
/// same value); a multi-byte code page that cannot convert the bytes gives
/// Windows-1252 instead.
Decoded DecodeFileBytes(std::string_view bytes, const Encoding& encoding);

/// Encodes UTF-8 text as the given encoding. Returns nothing when a character
/// cannot be represented in it.
std::optional<std::string> Encode(std::string_view utf8, const Encoding& encoding);

/// Whether Encode would succeed.
bool CanEncode(std::string_view utf8, const Encoding& encoding);

bool IsValidUtf8(std::string_view bytes);

/// Whether the bytes are a byte order mark of UTF-16 followed by UTF-16 text
/// that converts both ways exactly (whole code units, no lone surrogate).
bool IsMarkedUtf16(std::string_view bytes);

}  // namespace text
