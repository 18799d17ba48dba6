#include "app/file_bytes.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "temp_folder.h"

namespace {

// A file's pages given back after a read has passed them are fetched again
// when looked at: the bytes stay the file's, however much was given back,
// ranges that do not fall on page bounds and ranges beyond the end included.
TEST(FileBytes, BytesGivenBackReadAsTheFile) {
  TempFolder folder;
  const std::string path = folder / "large.bib";
  std::string content;
  for (int i = 0; content.size() < 3 * 1024 * 1024 + 123; ++i)
    content += "@misc{k" + std::to_string(i) + ", title = {T " + std::to_string(i * 7) + "}}\n";
  WriteBytes(path, content);

  std::optional<FileBytes> bytes = FileBytes::Open(path);
  ASSERT_TRUE(bytes);
  ASSERT_EQ(bytes->View(), content);
  bytes->Passed(1, 100000);
  bytes->Passed(4096, 2 * 1024 * 1024);
  bytes->Passed(0, content.size());
  bytes->Passed(content.size() - 10, content.size() + 5000);
  EXPECT_EQ(bytes->View(), content);

  // A moved object owns the bytes; the old one is left empty.
  FileBytes moved(std::move(*bytes));
  EXPECT_EQ(moved.View(), content);
  EXPECT_TRUE(bytes->View().empty());
  WriteBytes(folder / "small.bib", "@misc{a}");
  std::optional<FileBytes> small = FileBytes::Open(folder / "small.bib");
  ASSERT_TRUE(small);
  moved = std::move(*small);
  EXPECT_EQ(moved.View(), "@misc{a}");
}

TEST(FileBytes, EmptyMissingAndFolder) {
  TempFolder folder;
  WriteBytes(folder / "empty.bib", "");
  std::optional<FileBytes> empty = FileBytes::Open(folder / "empty.bib");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->View().empty());
  empty->Passed(0, 0);

  const struct {
    std::string path;
    int reason;
  } failures[] = {{folder / "missing.bib", ENOENT}, {folder.Path().string(), EISDIR}};
  for (const auto& f : failures) {
    SCOPED_TRACE(f.path);
    std::error_code reason;
    EXPECT_FALSE(FileBytes::Open(f.path, &reason));
    EXPECT_EQ(reason.value(), f.reason);
  }
}

}  // namespace
