#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "bibtex/bib_reader.h"
#include "bibtex/bib_writer.h"
#include "bibtex/default_definitions.h"
#include "model/bib_database.h"
#include "recording_messages.h"

struct Written {
  std::string bytes;
  std::vector<std::string> messages;
};

/// Opens a file's bytes with the default definitions, as a new document
/// does, and saves it again: the bytes written and every message shown.
/// Every question is answered Yes.
inline Written ReadAndWrite(std::string_view fileBytes, bool translate = true) {
  RecordingMessages messages;
  CBibDatabase definitions(&messages);
  ReadFile(definitions, kDefaultDefinitions);
  CBibDatabase records(&messages);
  records.m_pTypes = &definitions;
  records.m_bTranslate = translate;
  ReadFile(records, fileBytes);
  return {WriteFileToString(records), messages.Texts()};
}
