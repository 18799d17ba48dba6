/*
 * Decides whether a file still holds the bytes a stamp describes, going from cheap signs to the
 * costly one: size, then modification time, then an XXH3 hash. The one-shot hash and the streaming
 * sink agree on the same bytes, so a hash taken while writing can be compared with one read back
 * in steps.
 */
#include "app/file_stamp.h"

#include <sys/stat.h>
#include <xxhash.h>

#include <algorithm>
#include <new>

#include "app/file_bytes.h"

namespace {

std::int64_t ModifiedNs(const struct stat& st) {
  return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

}  // namespace

std::uint64_t HashBytes(std::string_view bytes) { return XXH3_64bits(bytes.data(), bytes.size()); }

std::optional<FileStamp> StampOf(const std::string& path, std::uint64_t hash) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileStamp{static_cast<std::int64_t>(st.st_size), ModifiedNs(st), hash, {}};
}

namespace {

bool Changed(const std::string& path, FileStamp& stamp, bool evenAtTheSameTime) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  if (static_cast<std::int64_t>(st.st_size) != stamp.size) return true;
  if (!evenAtTheSameTime && ModifiedNs(st) == stamp.modifiedNs) return false;
  std::optional<FileBytes> bytes = FileBytes::Open(path);
  if (!bytes) return false;
  const std::uint64_t hash = HashFileBytes(*bytes);
  // Trouble is asked only after hashing, because a mapped page that faults meanwhile reads as
  // zeros.
  if (bytes->Trouble() || hash != stamp.hash) return true;
  // This time was read before the bytes, so a write that lands after the hashing normally shows a
  // newer time and is looked at again.
  stamp.modifiedNs = ModifiedNs(st);
  return false;
}

}  // namespace

bool ChangedOnDisk(const std::string& path, FileStamp& stamp) { return Changed(path, stamp, false); }

bool ContentChangedOnDisk(const std::string& path, FileStamp& stamp) {
  return Changed(path, stamp, true);
}

namespace {

class DroppingSink final : public ByteSink {
 public:
  void Write(std::string_view) override {}
};

}  // namespace

std::uint64_t HashFileBytes(FileBytes& bytes) {
  DroppingSink dropped;
  HashingSink hashing(dropped);
  bytes.WriteTo(hashing);
  return hashing.Hash();
}

struct HashingSink::State {
  XXH3_state_t* xxh = nullptr;
  ~State() { XXH3_freeState(xxh); }
};

HashingSink::HashingSink(ByteSink& out) : m_out(out), m_pState(std::make_unique<State>()) {
  m_pState->xxh = XXH3_createState();
  // m_pState is already built here, so the throw destroys it; XXH3_freeState accepts its null
  // pointer.
  if (!m_pState->xxh) throw std::bad_alloc();
  XXH3_64bits_reset(m_pState->xxh);
}

// Defaulted here because unique_ptr needs the complete State to delete it.
HashingSink::~HashingSink() = default;

void HashingSink::Write(std::string_view bytes) {
  m_out.Write(bytes);
  XXH3_64bits_update(m_pState->xxh, bytes.data(), bytes.size());
}

std::uint64_t HashingSink::Hash() const { return XXH3_64bits_digest(m_pState->xxh); }
