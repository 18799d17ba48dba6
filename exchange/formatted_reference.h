#pragma once

#include <string>
#include <vector>

#include "exchange/exchange_record.h"
#include "exchange/stored_text.h"

namespace exchange {

/// One record as a reference list in a style close to BibTeX's plain shows
/// it: authors, title, what holds it with volume(number):pages, publisher,
/// year; names and TeX forms as readable text, titles of books and
/// journals and the text TeX sets in italics in italics.
struct FormattedReference {
  std::vector<TextRun> runs;
  std::string text;      // plain text
  std::string html;      // a piece of HTML: text with <i> elements
  std::string markdown;  // Markdown, italics in *...*
};

FormattedReference FormatReference(const ExchangeRecord& record);

enum class ListFormat { kHtml, kMarkdown, kText };

/// The records as a numbered reference list: a whole HTML document with an
/// ordered list, a Markdown numbered list, or plain text with "[n]" before
/// each reference. Lines end with "\n".
std::string FormattedList(const std::vector<ExchangeRecord>& records, ListFormat format);

}  // namespace exchange
