#include "app/litmark_doc.h"

#include <sys/stat.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "app/desktop_interfaces.h"
#include "app/file_bytes.h"
#include "app/link_check.h"
#include "app/litmark_doc_parts.h"
#include "app/safe_save.h"
#include "app/settings_file.h"
#include "app/settings_keys.h"
#include "model/messages.h"
#include "model/text.h"

using namespace litmark_doc;
using text::FillIn;

bool CLitmarkDoc::KeepBackup(const std::string& path, bool evenWithoutBackups) {
  const std::string absolute = AbsolutePath(path);
  if (!evenWithoutBackups && !settings::IsSet(m_settings, settings::kBackup)) return true;
  if (absolute == m_strBackedUp) return true;
  const std::string real = ResolveSymlinks(path);
  struct stat st {};
  if (::stat(real.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return true;  // nothing to keep

  const std::string backup = path + ".bak";
  // A link planted under the backup's name must not lead the old bytes (and
  // the file's permissions) into the file it names: the backup replaces it.
  const std::optional<std::string> replacedLink =
      IsSymbolicLink(backup) ? std::optional(ResolveSymlinks(backup)) : std::nullopt;
  bool kept = false;
  std::error_code trouble;  // of the old bytes
  std::error_code error;
  {
    WaitCursorScope wait(m_waitCursor);
    std::optional<FileBytes> old = m_pFiles->Open(real, &error);
    // Copied in steps that give each step's bytes back, so that a large
    // file is not in memory whole beside the records about to be saved.
    if (old)
      kept = SaveCopySafely(
          backup, real,
          [&old, &trouble](ByteSink& out) {
            old->WriteTo(out);
            // A copy with zeros in place of the file's end is no backup.
            trouble = old->Trouble();
            if (trouble) throw std::runtime_error(trouble.message());
          },
          &error, AtLink::Replace);
    // A system call given bytes past the new end fails (EFAULT) rather
    // than faulting; the shrink is the reason to give.
    if (!kept && old && !trouble) trouble = old->Trouble();
  }
  if (!kept) {
    m_messages.Warning(FillIn("Could not keep the old %1 as %2: %3. The file was not saved.",
                              {path, backup,
                               trouble == ChangedWhileRead()
                                   ? std::string("another program changed it while it was copied")
                               : trouble ? trouble.message()
                               : error   ? error.message()
                                         : std::string("it could not be copied")}));
    return false;
  }
  m_strBackedUp = absolute;
  if (replacedLink)
    m_messages.Status(FillIn("%1 was a link to %2. The backup took the link's place; %2 was not changed.",
                             {backup, *replacedLink}));
  return true;
}
