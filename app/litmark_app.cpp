/*
 * Finds the program folder, creates the definitions and settings files in it, keeps the recent
 * files list and opens files into the documents it owns. InitSettings has to run before
 * CreateDocument, which takes the paths it sets, and a document has to exist before Document() is
 * called; Start keeps this order. Commands that name no document act on the first one. Changes to
 * the recent files go through ChangeRecentFiles, which edits the list as the settings file holds
 * it and then keeps the result in m_recentFiles.
 */
#include "app/litmark_app.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "app/ini_text.h"
#include "app/litmark_doc.h"
#include "app/settings_keys.h"
#include "app/desktop_interfaces.h"
#include "bibtex/default_definitions.h"
#include "model/messages.h"

namespace {

constexpr std::string_view kDefinitionsFileName = "Litmark.bib";
constexpr std::string_view kSettingsFileName = "litmark.ini";
/// Where the recovery files of modified documents are written.
constexpr std::string_view kRecoveryFolderName = "recovery/";
constexpr std::string_view kBibFilter = "BibTeX Files (*.bib)|*.bib|All Files (*.*)|*.*||";

// An empty folder becomes "/", the root.
std::string WithSeparator(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

// A failure is dropped here; at start-up it shows when the definitions file can be neither opened
// nor created in the folder.
void CreateFolder(const std::string& folder) {
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
}

// An unset or empty HOME falls back to the user's entry in the password database, and without that
// to the current folder.
std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) return entry->pw_dir;
  return ".";
}

std::string Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return std::string(s);
}

std::string Joined(const std::vector<std::string>& parts, std::size_t from) {
  std::string out;
  for (std::size_t i = from; i < parts.size(); ++i) {
    if (i > from) out += ' ';
    out += parts[i];
  }
  return out;
}

// These numbers count from 1, while indexes into m_recentFiles count from 0.
std::string RecentKey(int number) { return "File" + std::to_string(number); }

/// True when path names something that can be opened for reading as a file.
/// (Without waiting: a pipe without a writer would hold the start for ever.)
bool CanOpenForReading(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  // A folder can be opened for reading too, so the type has to be checked; devices and pipes pass.
  const bool isFile = ::fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
  ::close(fd);
  return isFile;
}

}  // namespace

// The three objects are kept as references and must outlive the application.
CLitmarkApp::CLitmarkApp(Messages& messages, FileChooser& chooser, WaitCursor& waitCursor)
    : m_messages(messages), m_chooser(chooser), m_waitCursor(waitCursor) {}

// Defined here because destroying the documents needs the complete CLitmarkDoc, which the header
// only declares.
CLitmarkApp::~CLitmarkApp() = default;

std::string CLitmarkApp::FindProgramDirectory(const std::string& executableDir) {
  // An empty LITMARK_HOME counts as not set.
  if (const char* home = std::getenv("LITMARK_HOME"); home && *home) {
    CreateFolder(home);
    return WithSeparator(home);
  }
  if (!executableDir.empty() && ::access(executableDir.c_str(), W_OK) == 0)
    return WithSeparator(executableDir);
  // Only an absolute XDG_CONFIG_HOME counts; a relative one is to be ignored.
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const std::string base = (config && *config == '/') ? std::string(config) : HomeFolder() + "/.config";
  // With HOME set to /home/u and no XDG_CONFIG_HOME this gives /home/u/.config/litmark/.
  const std::string folder = WithSeparator(base) + "litmark/";
  CreateFolder(folder);
  return folder;
}

std::string CLitmarkApp::ExecutableDirectory(const std::string& argv0) {
  std::error_code error;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) exe = std::filesystem::absolute(argv0, error);
  // The empty result makes FindProgramDirectory pass over the executable's folder.
  if (error) return std::string();
  return exe.parent_path().string();
}

bool CLitmarkApp::Start(const std::string& programDirectory, const std::vector<std::string>& args) {
  if (!InitSettings(programDirectory)) return false;
  LoadRecentFiles();
  CreateDocument();
  // New reads the definitions file named in the settings, which may be another than the one
  // InitSettings has ensured, so it can still fail here.
  if (!Document().OnNewDocument()) return false;
  // Text a crashed program left is offered only when no file was asked for,
  // so that a file to open never waits behind the question.
  std::string path;
  // This parse only tells whether a path was given; OpenCommandLine parses the arguments again.
  ParseCommandLine(args, path);
  if (path.empty()) {
    Document().RecoverUntitled();
    return true;
  }
  OpenCommandLine(args);
  return true;
}

bool CLitmarkApp::InitSettings(const std::string& programDirectory) {
  m_strProgramDirectory = WithSeparator(programDirectory);
  m_strDefinitionsPath = m_strProgramDirectory + std::string(kDefinitionsFileName);
  if (!EnsureDefinitionsFile(m_strDefinitionsPath)) return false;
  m_settings.SetPath(m_strProgramDirectory + std::string(kSettingsFileName));
  // The definitions path doubles as the mark of a first run. Clearing that entry brings the
  // defaults back at the next start, over values set since, though list headings already there are
  // kept.
  if (settings::Get(m_settings, settings::kFieldDefinitions).empty()) WriteDefaultSettings();
  return true;
}

bool CLitmarkApp::EnsureDefinitionsFile(const std::string& path) {
  if (CanOpenForReading(path)) return true;
  // Only a file that does not exist is created: one that exists but cannot
  // be read is not ours to overwrite.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  bool written = fd >= 0;
  std::string_view rest = kDefaultDefinitions;
  while (written && !rest.empty()) {
    const ssize_t n = ::write(fd, rest.data(), rest.size());
    // A signal that came before anything was written is no failure; the same bytes are tried
    // again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      written = false;
      break;
    }
    // A write may take only part of the bytes, so the loop goes on with what is left.
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  // Some write errors are reported only on closing, so a failed close counts as a failed write.
  if (fd >= 0 && ::close(fd) != 0) written = false;
  if (!written) {
    // O_EXCL means that a valid fd belongs to a file made by this call, so no earlier file is
    // removed. A partial file left behind would pass for a complete one at the next start.
    if (fd >= 0) ::unlink(path.c_str());
    m_messages.Warning("Error in creating Litmark.bib, exiting.");
    return false;
  }
  return true;
}

void CLitmarkApp::WriteDefaultSettings() {
  using namespace settings;
  bool written = m_settings.WriteProfileString(kFieldDefinitions.section, kFieldDefinitions.key,
                                               m_strProgramDirectory + std::string(kDefinitionsFileName));
  // Joining with &= still makes each call after a failed one, so as many settings as possible are
  // written and the user is told once at the end.
  written &= m_settings.WriteProfileString(kStyleDirectory.section, kStyleDirectory.key,
                                           m_strProgramDirectory);
  written &= m_settings.WriteProfileString(kBibTeXDirectory.section, kBibTeXDirectory.key,
                                           m_strProgramDirectory);
  written &= m_settings.WriteProfileString(kWindowPos.section, kWindowPos.key, kFirstRunWindowPos);
  written &= Set(m_settings, kTranslate, true);
  // Edit Labels then moves a text to the field chosen for it; reordering
  // the type's fields instead is the choice a user makes.
  written &= Set(m_settings, kKeepTogether, false);
  written &= Set(m_settings, kKeepLayout, false);

  // Without headings the list is one narrow column of cut-off keys.
  if (!m_settings.HasSection(kListHeadings)) {
    written &= m_settings.WriteProfileString(kKeyHeading.section, kKeyHeading.key,
                                             kFirstRunKeyColumn.heading);
    written &= m_settings.WriteProfileInt(kKeyLength.section, kKeyLength.key, kFirstRunKeyColumn.width);
    int n = 0;
    for (const FirstRunColumn& column : kFirstRunFieldColumns) {
      ++n;
      written &= m_settings.WriteProfileString(kListHeadings, FieldHeadingKey(n), column.heading);
      written &= m_settings.WriteProfileInt(kListHeadings, FieldLengthKey(n), column.width);
    }
  }
  if (!written) TellOfFailedSettingsWrite(m_settings, m_messages);
}

void CLitmarkApp::ParseCommandLine(const std::vector<std::string>& args, std::string& path) {
  path.clear();
  m_strGoToText.clear();
  if (args.empty()) return;
  path = args.front();
  // The arguments "my.bib", "graph", "theory" give the search text "graph theory"; a path alone
  // gives an empty text.
  m_strGoToText = Trimmed(Joined(args, 1));
}

void CLitmarkApp::OpenCommandLine(const std::vector<std::string>& args) {
  std::string path;
  ParseCommandLine(args, path);
  if (path.empty()) return;
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  const std::string full = error ? path : absolute.string();
  // A name that nothing has yet (not even a broken link) is a file to be
  // made, as editors take it; anything else is opened, and a failure has
  // said why and left a new untitled document.
  struct stat st {};
  const bool toCreate = ::lstat(full.c_str(), &st) != 0 && errno == ENOENT;
  const bool opened = toCreate ? Document().StartNewFile(full) : OpenDocumentFile(full);
  // There is no record to look for in an empty document.
  if (!opened || toCreate) m_strGoToText.clear();
  Document().MentionUntitledRecovery();
}

namespace {

// Missing and empty entries are skipped, so File1 and File3 alone come back as two neighbouring
// entries.
std::vector<std::string> RecentFilesIn(const std::string& iniText) {
  std::vector<std::string> files;
  for (int n = 1; n <= settings::kRecentFileCount; ++n) {
    std::optional<std::string> path = ini::Lookup(iniText, settings::kRecentFileList, RecentKey(n));
    if (path && !path->empty()) files.push_back(std::move(*path));
  }
  return files;
}

// Numbers beyond the list are blanked only when they hold something, so no empty entries are
// added. With two files, File1 and File2 are set and a File3 left from a longer list becomes
// empty.
std::string WithRecentFiles(std::string iniText, const std::vector<std::string>& files) {
  for (int n = 1; n <= settings::kRecentFileCount; ++n) {
    const std::string key = RecentKey(n);
    if (n <= static_cast<int>(files.size()))
      iniText = ini::SetValue(iniText, settings::kRecentFileList, key, files[n - 1]);
    else if (!ini::Lookup(iniText, settings::kRecentFileList, key).value_or("").empty())
      iniText = ini::SetValue(iniText, settings::kRecentFileList, key, "");
  }
  return iniText;
}

}  // namespace

void CLitmarkApp::LoadRecentFiles() {
  m_recentFiles.clear();
  for (int n = 1; n <= settings::kRecentFileCount; ++n) {
    std::string path = m_settings.GetProfileString(settings::kRecentFileList, RecentKey(n));
    if (!path.empty()) m_recentFiles.push_back(std::move(path));
  }
}

// The list is read from the text and written back into it, which moves entries up over empty
// numbers; m_recentFiles plays no part.
void CLitmarkApp::SaveRecentFiles() const {
  // Every change was written as it was made; what the file holds now is
  // this program's list with another program's changes since.
  const bool written = m_settings.UpdateText(
      [](const std::string& text) { return WithRecentFiles(text, RecentFilesIn(text)); });
  if (!written) TellOfFailedSettingsWrite(m_settings, m_messages);
}

// When the write fails, change runs a second time, on m_recentFiles, so it must not depend on
// running once or use up what it captures.
void CLitmarkApp::ChangeRecentFiles(const std::function<void(std::vector<std::string>&)>& change) {
  std::vector<std::string> files;
  const bool written = m_settings.UpdateText([&](const std::string& text) {
    files = RecentFilesIn(text);
    change(files);
    return WithRecentFiles(text, files);
  });
  if (!written) {
    // The list still changes for this program's menus.
    TellOfFailedSettingsWrite(m_settings, m_messages);
    files = m_recentFiles;
    change(files);
  }
  m_recentFiles = std::move(files);
}

void CLitmarkApp::AddToRecentFiles(const std::string& path) {
  if (path.empty()) return;
  ChangeRecentFiles([&](std::vector<std::string>& files) {
    // Erasing first moves a known path to the front instead of doubling it: adding c to a, b, c
    // gives c, a, b. Only a new path can make a full list too long, and then the oldest entry is
    // cut.
    std::erase(files, path);
    files.insert(files.begin(), path);
    if (static_cast<int>(files.size()) > settings::kRecentFileCount)
      files.resize(settings::kRecentFileCount);
  });
}

void CLitmarkApp::RemoveFromRecentFiles(int index) {
  if (index < 0 || index >= static_cast<int>(m_recentFiles.size())) return;
  // The entry is removed by its path, not its index, since another program may have reordered the
  // list in the file.
  const std::string path = m_recentFiles[index];
  ChangeRecentFiles([&](std::vector<std::string>& files) { std::erase(files, path); });
}

bool CLitmarkApp::FileNew() {
  // False means that the user cancelled or the save failed; the document then stays open.
  if (!Document().SaveModified()) return false;
  return Document().OnNewDocument();
}

bool CLitmarkApp::FileOpen() {
  if (!Document().SaveModified()) return false;
  std::optional<std::string> path = m_chooser.ChooseFileToOpen(
      {std::string(), std::string(kBibFilter), ".bib", std::string()});
  // Without a choice the current document stays open, with its changes too if the user chose not
  // to save them.
  if (!path || path->empty()) return false;
  return OpenDocumentFile(*path);
}

bool CLitmarkApp::OpenFile(const std::string& path) {
  if (!Document().SaveModified()) return false;
  return OpenDocumentFile(path);
}

bool CLitmarkApp::OpenRecentFile(int index) { return OpenRecentFile(Document(), index); }

bool CLitmarkApp::OpenRecentFile(CLitmarkDoc& document, int index) {
  if (index < 0 || index >= static_cast<int>(m_recentFiles.size())) return false;
  // A copy, because the recent files list can be replaced while the path is still needed.
  const std::string path = m_recentFiles[index];
  if (OpenDocumentFile(document, path)) return true;
  if (!document.DeclinedLastOpen()) {
    ChangeRecentFiles([&](std::vector<std::string>& files) { std::erase(files, path); });
  }
  return false;
}

bool CLitmarkApp::ReopenWithEncoding(const text::Encoding& encoding) {
  return ReopenWithEncoding(Document(), encoding);
}

bool CLitmarkApp::ReopenWithEncoding(CLitmarkDoc& document, const text::Encoding& encoding) {
  // A copy, because loading runs the document's New, which clears its path; SetPathName puts it
  // back after a successful read.
  const std::string path = document.GetPathName();
  if (path.empty() || !document.OnOpenDocument(path, encoding)) return false;
  document.SetPathName(path);
  return true;
}

bool CLitmarkApp::OpenDocumentFile(const std::string& path) {
  return OpenDocumentFile(Document(), path);
}

bool CLitmarkApp::OpenDocumentFile(CLitmarkDoc& document, const std::string& path) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  const std::string full = error ? path : absolute.string();
  // After a failure the document is not always what it was: a file the user declined leaves its
  // contents alone, while one that cannot be read leaves a new untitled document.
  if (!document.OnOpenDocument(full)) return false;
  document.SetPathName(full);
  return true;
}

CLitmarkDoc& CLitmarkApp::CreateDocument() {
  auto document = std::make_unique<CLitmarkDoc>(m_settings, m_messages, m_chooser, m_waitCursor,
                                                m_strDefinitionsPath);
  document->SetRecentFileHook([this](const std::string& path) { AddToRecentFiles(path); });
  // The number only goes up, so a closed document's number is not given to a later one in the same
  // run.
  document->SetRecoveryFolder(m_strProgramDirectory + std::string(kRecoveryFolderName),
                              m_nDocumentsMade++);
  document->SetOpenElsewhereCheck([this, self = document.get()](const std::string& path) {
    const CLitmarkDoc* holder = FindDocument(path);
    return holder && holder != self;
  });
  m_documents.push_back(std::move(document));
  // The reference stays valid when more documents are added, since the list holds pointers; it
  // ends with CloseDocument.
  return *m_documents.back();
}

// Documents are matched by address. Once the first one is closed, Document() means the next in the
// list, and it must not be called when none is left.
void CLitmarkApp::CloseDocument(const CLitmarkDoc& document) {
  std::erase_if(m_documents, [&](const auto& open) { return open.get() == &document; });
}

CLitmarkDoc* CLitmarkApp::FindDocument(const std::string& path) const {
  if (path.empty()) return nullptr;
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  // Dots are resolved in the text alone: /a/x/../b.bib becomes /a/b.bib.
  const std::string full = error ? path : absolute.lexically_normal().string();
  for (const auto& document : m_documents) {
    const std::string& own = document->GetPathName();
    if (own.empty()) continue;
    // Comparing the text first also finds a document whose file has not been created yet, which a
    // comparison of existing files cannot.
    if (std::filesystem::path(own).lexically_normal().string() == full) return document.get();
    // A link, or a name with "..", for a file already open.
    if (std::filesystem::equivalent(own, full, error) && !error) return document.get();
  }
  return nullptr;
}

bool CLitmarkApp::OpensInNewWindow(CLitmarkDoc& document) {
  if (!settings::IsSet(m_settings, settings::kOpenInNewWindow)) return false;
  // Text still in the form counts as a change only once it is taken, so this has to come before
  // IsModified.
  document.CollectEdits();
  return document.IsModified() || !document.GetPathName().empty();
}
