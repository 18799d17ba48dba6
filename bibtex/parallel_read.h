#pragma once

// Reading a large file on every core: the text is cut at entries that start
// outside any record, the pieces are read at the same time into databases of
// their own, and their results are joined in file order. A piece is taken
// over only when its result is provably what reading the whole text in one
// go gives at that place; from the first piece that is not, the text is read
// in one go. So the database, the messages and the questions are those of
// the reading in one go, byte for byte.

#include <cstddef>
#include <string_view>

class CBibDatabase;

namespace reader {

class PassedBytes;

struct PieceOptions {
  unsigned threads = 0;                    // 0: one per core the process may use
  std::size_t minPieceBytes = 256 * 1024;  // a text shorter than two of these is read in one go
  unsigned piecesPerThread = 4;            // more pieces than threads even out uneven pieces
  /// Read in one go when the threads turn out to have about one core between
  /// them; off, the pieces are read however few cores there are.
  bool measureCores = true;
  /// Told of the text's bytes as the read goes past them
  /// (reader::ReadStart::passed); by its end, of all of them.
  PassedBytes* passed = nullptr;
  /// When given, the text's bytes are copied there (each at its own
  /// position; it holds the text's size) by the time the read returns. A
  /// piece is copied as it is read, while its bytes are at hand.
  char* copyInto = nullptr;

  /// Options under which every text is read in one go.
  static PieceOptions InOneGo() {
    PieceOptions options;
    options.minPieceBytes = static_cast<std::size_t>(-1);
    return options;
  }
};

/// How a read in pieces went.
struct PieceReport {
  std::size_t pieces = 0;  // 0: the text was read in one go from the start
  std::size_t taken = 0;   // pieces taken over; the rest was read in one go
  int rounds = 0;          // reads of pieces, the first included; 0: all read in one go
};

/// Reads text into db as reader::ReadText does from its beginning, in
/// pieces where that can be done: in records mode, appending, into a
/// database without records. May throw ReadAbandoned.
PieceReport ReadTextInPieces(CBibDatabase& db, std::string_view text, bool intoEmpty,
                             const PieceOptions& options = {});

/// text::IsValidUtf8, with the bytes of a large text checked on every core.
bool IsValidUtf8InPieces(std::string_view bytes, const PieceOptions& options = {});

}  // namespace reader
