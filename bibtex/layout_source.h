#pragma once

// What a read keeps of a file's layout, and how a save tells what changed
// since: each record's place in the file's text and a hash of its content
// as read.

#include <cstdint>
#include <limits>
#include <memory>

#include "model/bib_database.h"

namespace layout {

/// The place of a record that has no bytes of its own in the file's text
/// (one of several records an entry text made).
/// Such a record's end is where its entry text begins, and until the read is
/// over its before where the text after it begins.
inline constexpr std::uint64_t kNoBytes = std::numeric_limits<std::uint64_t>::max();

/// Moves the places of source by offset (a piece of a text read on its own).
void ShiftSource(SourceSpan& source, std::size_t offset);

/// A hash of what a record's entry says: its type, key, every slot with its
/// present-empty mark, and the text kept inside it.
std::uint64_t EntryHash(const CBibRecord& record);

/// A hash of a record's entry as its memory holds it: equal to the one taken
/// when it was read while the record is untouched (a record changed and
/// changed back may differ), and quicker than EntryHash.
std::uint64_t QuickHash(const CBibRecord& record);

/// A hash of the free texts a record carries outside its entry: the text
/// before it and after it.
std::uint64_t TextsHash(const CBibRecord& record);

/// A hash of a text.
std::uint64_t TextHash(std::string_view text);

/// After a read with the layout kept into an empty database (which gave each
/// record its place and hashes): gives every record the place where the
/// text before it begins and its ordinal, notes
/// the preamble, the macros and the text after the records as read, and
/// makes source the database's m_pLayout.
void KeepLayoutOfRead(CBibDatabase& db, std::shared_ptr<LayoutSource> source);

}  // namespace layout
