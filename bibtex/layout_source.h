#pragma once

// What a read keeps of a file's layout, and how a save tells what changed
// since: each record's place in the file's text and a hash of its content
// as read.

#include <cstdint>
#include <memory>
#include <vector>

#include "model/bib_database.h"

namespace layout {

/// A number for a part of a read that notes places (SourcePlace::part): one
/// that no other part, of this read or another, has been given.
std::uint32_t NewPlacePart();

/// Moves the places by offset (a piece of a text read on its own).
void ShiftPlaces(std::vector<PlacePart>& parts, std::size_t offset);

/// The part of the places db's read noted so far that holds record's; null
/// when it has none there.
PlacePart* PartRead(CBibDatabase& db, const CBibRecord& record);

/// Notes the free texts record has as those it had as read, at the place
/// of index in part.
void NoteTexts(PlacePart& part, std::uint32_t index, const CBibRecord& record);

/// Where a record read from a file stood in it.
struct RecordPlace {
  const SourceSpan* place = nullptr;  // null: no place in the file
  const PlacePart* part = nullptr;    // the part that holds it
  std::size_t ordinal = 0;   // the record's place among the file's records with a place, from 0
  std::uint64_t before = 0;  // where the text before it begins: the end of the record before
};

/// The place of record in source; none when the record has no place there
/// (read from another file, or made afresh).
RecordPlace PlaceOf(const LayoutSource& source, const CBibRecord& record);

/// Whether record's free texts are those it had as read, at found.
bool TextsAsRead(const RecordPlace& found, const CBibRecord& record);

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

/// After a read with the layout kept into an empty database (which noted
/// each record's place and hashes): source takes over the places, notes
/// the preamble, the macros and the text after the records as read, and
/// becomes the database's m_pLayout.
void KeepLayoutOfRead(CBibDatabase& db, std::shared_ptr<LayoutSource> source);

}  // namespace layout
