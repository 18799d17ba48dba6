// Runs the built litmark-cli program over the shared corpus of real-world
// files: normalizing a file and then normalizing the result again must give
// the same bytes, or every save in the editor would change the file anew.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "spawn_program.h"
#include "temp_folder.h"

namespace {

std::vector<std::filesystem::path> CorpusFiles(const std::filesystem::path& corpus) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(corpus))
    if (entry.path().extension() == ".bib") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

TEST(CliCorpus, NormalizingTwiceChangesNothingTheSecondTime) {
  const std::filesystem::path corpus = std::filesystem::path(LITMARK_SHARED_DIR) / "corpus";
  if (!std::filesystem::is_directory(corpus)) GTEST_SKIP() << "no shared corpus at " << corpus;

  const std::vector<std::filesystem::path> files = CorpusFiles(corpus);
  ASSERT_FALSE(files.empty());

  TempFolder folder;
  const std::string cli = LITMARK_CLI_PATH;
  for (const auto& file : files) {
    SCOPED_TRACE(file.filename().string());
    const std::string first = folder / "first.bib";
    const std::string second = folder / "second.bib";
    const std::string messages = folder / "messages.jsonl";
    ASSERT_EQ(SpawnProgram({cli, "normalize", file.string(), "--messages", messages}, first,
                    folder / "stderr1"),
              0)
        << ReadBytes(folder / "stderr1");
    ASSERT_EQ(SpawnProgram({cli, "normalize", first}, second, folder / "stderr2"), 0)
        << ReadBytes(folder / "stderr2");
    EXPECT_FALSE(ReadBytes(first).empty());
    EXPECT_TRUE(ReadBytes(second) == ReadBytes(first)) << "the second normalization changed the text";
  }
}

// A file whose lines end in LF must not come back with CR LF on the lines
// the writer makes: in version control every line would show as changed.
TEST(CliCorpus, NormalizingAnLfFileGivesLfLinesOnly) {
  const std::filesystem::path corpus = std::filesystem::path(LITMARK_SHARED_DIR) / "corpus";
  if (!std::filesystem::is_directory(corpus)) GTEST_SKIP() << "no shared corpus at " << corpus;

  TempFolder folder;
  const std::string cli = LITMARK_CLI_PATH;
  int lfFiles = 0;
  for (const auto& file : CorpusFiles(corpus)) {
    SCOPED_TRACE(file.filename().string());
    const std::string original = ReadBytes(file);
    const std::size_t firstLineFeed = original.find('\n');
    if (firstLineFeed == std::string::npos || (firstLineFeed > 0 && original[firstLineFeed - 1] == '\r'))
      continue;
    if (original.find('\r') != std::string::npos) continue;  // carriage returns of its own
    ++lfFiles;
    const std::string first = folder / "first.bib";
    const std::string second = folder / "second.bib";
    ASSERT_EQ(SpawnProgram({cli, "normalize", file.string(), "--messages", folder / "messages.jsonl"},
                    first, folder / "stderr1"),
              0)
        << ReadBytes(folder / "stderr1");
    const std::string written = ReadBytes(first);
    EXPECT_FALSE(written.empty());
    EXPECT_EQ(written.find('\r'), std::string::npos) << "a line ends in CR LF";
    ASSERT_EQ(SpawnProgram({cli, "normalize", first}, second, folder / "stderr2"), 0)
        << ReadBytes(folder / "stderr2");
    EXPECT_TRUE(ReadBytes(second) == written) << "the second normalization changed the text";
  }
  EXPECT_GT(lfFiles, 0);
}

}  // namespace
