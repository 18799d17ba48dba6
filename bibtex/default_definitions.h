#pragma once

#include <string_view>

/// The definitions text written when the definitions file does not exist:
/// 14 entry types, no white space, no line end.
extern const std::string_view kDefaultDefinitions;
