#pragma once

#include <optional>
#include <string>

#include "bibtex/bib_writer.h"
#include "model/encoding.h"

class CBibDatabase;

/// Writes the whole database keeping the layout of the file it was read
/// from (db.m_pLayout): a record that has not changed since the read goes
/// out as the bytes it was read from, with the text before it; a changed
/// one as those bytes with only its changes made in them (a value replaced
/// inside its own braces or quotes, a field taken out with its line, a new
/// one added on a line like its others, the key or type replaced). New and
/// pasted records, and a record whose bytes cannot take its changes, are
/// written as WriteFile writes them. The records go in list order; the text
/// before the first record and after the last stays where it stood. Macros
/// change in place; a changed preamble replaces the text before the records.
/// Without a kept layout, or when the file's macros cannot be told apart,
/// the file is written as WriteFile writes it. Bytes are in db.m_encoding, or UTF-8 when
/// a changed text holds a character that encoding cannot hold; written, when
/// given, is told which. The caller stores the working record first.
void WriteFileKeepingLayout(CBibDatabase& db, ByteSink& out, text::Encoding* written = nullptr);

/// WriteFileKeepingLayout into a string.
std::string WriteFileKeepingLayoutToString(CBibDatabase& db);

/// The entry of record k (an index into the list) as WriteFileKeepingLayout
/// writes it: the bytes it was read from, with its changes made in them;
/// nothing without a kept layout, for a record not read from the file, or
/// one whose bytes cannot take its changes.
std::optional<std::string> LaidOutEntry(CBibDatabase& db, int k);
