#pragma once

#include <memory>
#include <string>

#include "bibtex/bib_reader.h"
#include "bibtex/default_definitions.h"
#include "model/bib_database.h"

// A records database with the built-in entry types, as a new document has.
struct ExchangeDatabase {
  ExchangeDatabase() {
    ReadFile(definitions, kDefaultDefinitions);
    records.m_pTypes = &definitions;
  }
  ExchangeDatabase(const ExchangeDatabase&) = delete;
  ExchangeDatabase& operator=(const ExchangeDatabase&) = delete;

  /// Reads BibTeX text into the (empty) records database, as Open does.
  void Open(const std::string& bibtex) {
    ReadFile(records, bibtex);
    records.GoFirst(true);
  }

  CBibDatabase definitions;
  CBibDatabase records;
};
