#pragma once

// Reading a file's decoded text from any entry on: ReadFile reads a whole
// text with it, and a read in pieces goes on with it where a piece cannot be
// taken over.

#include <cstddef>
#include <string_view>

class CBibDatabase;
class CBibRecord;

namespace reader {

/// Where a read of a file's text starts.
struct ReadStart {
  std::size_t offset = 0;          // byte position of an entry's "@" or of text before one
  int entryNumber = 1;             // the number of the first entry read, counting from 1
  CBibRecord* lastRead = nullptr;  // the record read last before offset in this read
};

/// Reads text from start.offset to its end the way ReadFile reads a file
/// (without the empty record it adds to an empty list). intoEmpty is true for
/// a read into a database that held no records when the read began. Returns
/// the number the entry after the last one read would have had. May throw
/// ReadAbandoned.
int ReadText(CBibDatabase& db, std::string_view text, bool intoEmpty, const ReadStart& start = {});

}  // namespace reader
