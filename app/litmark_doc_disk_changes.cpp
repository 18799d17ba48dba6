/*
 * Detects that the document's file, or the link its name stands for, changed since the last read
 * or write. Every check compares the disk with m_stamp, and reports no change without a stamp or
 * for a path other than m_strStampPath. CheckFileOnDisk acts on the result by reopening the file.
 */
#include "app/litmark_doc.h"

#include <optional>
#include <string>

#include "app/file_stamp.h"
#include "app/link_check.h"
#include "app/litmark_doc_parts.h"
#include "model/messages.h"
#include "model/text.h"

using namespace litmark_doc;

namespace {

using text::FillIn;

constexpr std::string_view kChangedReloadQuestion =
    "The file %1 has been changed by another program. Reload it?";

}  // namespace

std::optional<std::string> CLitmarkDoc::NewLinkTarget(const std::string& path) const {
  if (!m_stamp || AbsolutePath(path) != m_strStampPath) return std::nullopt;
  return ::NewLinkTarget(path, *m_stamp);
}

bool CLitmarkDoc::ChangedByAnotherProgram(const std::string& path, bool beforeSave) {
  if (!m_stamp || AbsolutePath(path) != m_strStampPath) return false;
  const std::string real = ResolveSymlinks(path);
  return beforeSave ? ContentChangedOnDisk(real, *m_stamp) : ChangedOnDisk(real, *m_stamp);
}

bool CLitmarkDoc::CheckFileOnDisk() {
  if (m_nBusy > 0) return false;  // asked again at the next activation
  const std::string& path = GetPathName();
  if (path.empty() || !ChangedByAnotherProgram(path, false)) return false;
  // Must come before IsModified: text still in the form can make the document modified, and a
  // reload would lose it.
  if (m_collectEdits) m_collectEdits();
  if (IsModified()) return false;
  const std::optional<FileStamp> now = StampOf(ResolveSymlinks(path), 0);
  // After No at 900 bytes, the same size and time stay silent; growth to 950 asks again.
  if (now && m_declinedReload && now->size == m_declinedReload->size &&
      now->modifiedNs == m_declinedReload->modifiedNs)
    return false;
  if (!m_messages.AskYesNo(FillIn(kChangedReloadQuestion, {path}))) {
    m_declinedReload = now;
    return false;
  }
  // Copied because path may refer to the document's own name, which the open can change.
  const std::string reopened = path;
  if (!OnOpenDocument(reopened)) {
    // No to a file that no longer looks like BibTeX keeps the document as
    // No to the reload does; any other failure has emptied it.
    if (!m_bDeclinedOpen) return true;
    m_declinedReload = now;
    return false;
  }
  SetPathName(reopened, false);
  return true;
}
