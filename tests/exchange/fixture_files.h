#pragma once

#include <fstream>
#include <iterator>
#include <string>

#include "exchange/exchange_record.h"

// The text of a file of tests/exchange/fixtures.
inline std::string FixtureText(const std::string& name) {
  std::ifstream in(std::string(LITMARK_SOURCE_DIR) + "/tests/exchange/fixtures/" + name, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A record's fields as "name=value" lines, in order, for comparisons that
// show the whole record when they fail.
inline std::string FieldLines(const exchange::ExchangeRecord& record) {
  std::string out = "@" + record.type + "{" + record.key + "\n";
  for (const exchange::Field& field : record.fields) out += field.name + "=" + field.value + "\n";
  return out;
}
