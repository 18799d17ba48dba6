#pragma once

#include <string>
#include <string_view>

/// The text a reader sees in a field written in TeX, as plain UTF-8: accent
/// forms become their letters (\"o and {\"o} give ö, \v{c} gives č, \'\i
/// gives í), letter commands become letters (\ss ß, \o ø, \AE Æ, \l ł),
/// escaped characters stand for themselves (\& gives &), font and emphasis
/// commands go and their argument stays (\emph{Fast} gives Fast), any other
/// command gives its name (\TeX gives TeX), braces and math shifts go, "~"
/// is a space, and each run of white space becomes one space, none at
/// either end. Letters already in UTF-8 stay as they are.
std::string PlainText(std::string_view tex);
