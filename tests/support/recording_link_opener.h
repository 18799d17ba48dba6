#pragma once

#include <string>
#include <vector>

#include "app/desktop_interfaces.h"

/// Keeps every web address and document the desktop is asked to open, in
/// order, and answers with m_bOpens.
class RecordingLinkOpener final : public LinkOpener {
 public:
  bool OpenUrl(const std::string& url) override {
    m_urls.push_back(url);
    return m_bOpens;
  }
  bool OpenFile(const std::string& path) override {
    m_files.push_back(path);
    return m_bOpens;
  }

  std::vector<std::string> m_urls;
  std::vector<std::string> m_files;
  bool m_bOpens = true;
};
