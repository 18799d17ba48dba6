#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

class CRecordList;

/// How many records of a list hold each key, so that whether a key is
/// shared is known without walking the records. Empty keys are not counted.
///
/// The index is built from the list the first time it is needed and from
/// then on follows the changes it is told of; until then those changes cost
/// nothing, so reading a file never pays for it.
class KeyIndex {
 public:
  bool IsBuilt() const { return m_bBuilt; }
  /// Counts the keys of every record of records.
  void Build(const CRecordList& records);
  /// Forgets the counts; the next Build starts afresh.
  void Invalidate();

  /// A record's key changed from before to after.
  void Rename(std::string_view before, std::string_view after);
  /// A record with key left the list.
  void Remove(std::string_view key);
  /// Records that hold key (0 for an empty key or before Build).
  int Count(std::string_view key) const;

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
  };

  void Add(std::string_view key);

  std::unordered_map<std::string, int, Hash, std::equal_to<>> m_counts;
  bool m_bBuilt = false;
};
