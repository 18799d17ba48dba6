#pragma once

#include <algorithm>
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
  /// Sets the path and makes its file name the title; an empty path gives
  /// the title "untitled".
  void SetPathName(std::string path);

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
};
