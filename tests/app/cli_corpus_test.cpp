// Runs the built litmark-cli program over the shared corpus of real-world
// files: normalizing a file and then normalizing the result again must give
// the same bytes, or every save in the editor would change the file anew.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include "temp_folder.h"

extern char** environ;

namespace {

/// Runs the program with args, standard output and error to files; gives the
/// exit status, or -1 when it did not end normally.
int Spawn(const std::vector<std::string>& args, const std::string& stdoutPath,
          const std::string& stderrPath) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) return -1;
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST(CliCorpus, NormalizingTwiceChangesNothingTheSecondTime) {
  const std::filesystem::path corpus = std::filesystem::path(LITMARK_SHARED_DIR) / "corpus";
  if (!std::filesystem::is_directory(corpus)) GTEST_SKIP() << "no shared corpus at " << corpus;

  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(corpus))
    if (entry.path().extension() == ".bib") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty());

  TempFolder folder;
  const std::string cli = LITMARK_CLI_PATH;
  for (const auto& file : files) {
    SCOPED_TRACE(file.filename().string());
    const std::string first = folder / "first.bib";
    const std::string second = folder / "second.bib";
    const std::string messages = folder / "messages.jsonl";
    ASSERT_EQ(Spawn({cli, "normalize", file.string(), "--messages", messages}, first,
                    folder / "stderr1"),
              0)
        << ReadBytes(folder / "stderr1");
    ASSERT_EQ(Spawn({cli, "normalize", first}, second, folder / "stderr2"), 0)
        << ReadBytes(folder / "stderr2");
    EXPECT_FALSE(ReadBytes(first).empty());
    EXPECT_TRUE(ReadBytes(second) == ReadBytes(first)) << "the second normalization changed the text";
  }
}

}  // namespace
