#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

/// Fills a citation template of the settings file: each "%s" takes the next
/// argument, "%%" gives one "%", and every other character, a "%" before
/// anything else included, is copied. A "%s" beyond the arguments gives
/// empty text, so a template may ask for more than its command supplies.
std::string FillTemplate(std::string_view templ, std::initializer_list<std::string_view> arguments);
