#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

/// A view attached to a document: told to refresh itself when the document
/// changes.
class DocumentView {
 public:
  virtual ~DocumentView() = default;
  virtual void OnUpdate(DocumentView* sender) = 0;
};

/// Title, path, modified flag and attached views of a document.
class CDocumentBase {
 public:
  virtual ~CDocumentBase() = default;

  const std::string& GetTitle() const { return m_strTitle; }
  void SetTitle(std::string title) { m_strTitle = std::move(title); }
  const std::string& GetPathName() const { return m_strPathName; }
  /// Sets the path (made absolute) and makes its file name the title; an
  /// empty path gives the title "untitled". A path that is set is also
  /// handed to the recent-file hook when addToRecent is on.
  void SetPathName(std::string path, bool addToRecent = true);
  /// Called with every path that becomes the document's through SetPathName
  /// (opened or saved files): the application's recently used file list.
  void SetRecentFileHook(std::function<void(const std::string&)> hook) {
    m_recentFileHook = std::move(hook);
  }

  bool IsModified() const { return m_bModified; }
  void SetModifiedFlag(bool modified = true) { m_bModified = modified; }

  void AddView(DocumentView* view) { m_views.push_back(view); }
  void RemoveView(DocumentView* view) {
    m_views.erase(std::remove(m_views.begin(), m_views.end(), view), m_views.end());
  }
  /// Every attached view except sender refreshes itself.
  void UpdateAllViews(DocumentView* sender) {
    for (DocumentView* v : m_views)
      if (v != sender) v->OnUpdate(sender);
  }

 private:
  std::string m_strTitle = "untitled";
  std::string m_strPathName;
  bool m_bModified = false;
  std::vector<DocumentView*> m_views;
  std::function<void(const std::string&)> m_recentFileHook;
};

/// The file name of a path: the part after the last "/" or "\\" (paths
/// written on Windows split too); all of it when there is none.
std::string FileNameOfPath(const std::string& path);
