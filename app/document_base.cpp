/*
 * Makes a document's path absolute and takes its title from the last part of that path.
 */
#include "app/document_base.h"

#include <filesystem>
#include <system_error>

std::string FileNameOfPath(const std::string& path) {
  const std::size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

void CDocumentBase::SetPathName(std::string path, bool addToRecent) {
  if (path.empty()) {
    m_strPathName.clear();
    m_strTitle = "untitled";
    return;
  }
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  // When no absolute form can be had, the path is kept as given and still becomes the document's.
  if (!error) path = absolute.string();
  m_strPathName = std::move(path);
  m_strTitle = FileNameOfPath(m_strPathName);
  if (addToRecent && m_recentFileHook) m_recentFileHook(m_strPathName);
}
