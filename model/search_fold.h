#pragma once

// The form in which the live filter compares texts: one that ignores case,
// accents and the way TeX writes them, so that "Müller", "MULLER" and
// M{\"u}ller all read as "muller".

#include <string>
#include <string_view>

namespace text {

/// Appends the search form of a UTF-8 text to out:
/// - lower case by Unicode case folding, compatibility forms decomposed
///   (a ligature becomes its letters) and every combining mark dropped;
///   letters with a stroke or a bar that have no decomposition lose it too
///   (ø, ł, đ, ı), and æ, œ, þ become ae, oe, th;
/// - TeX: braces dropped; an accent command (\" \' \^ \` \~ \= \. and the
///   letter ones \c \v \u \H \k \r \d \b \t) dropped with the blanks after
///   it, leaving its letter; \ss \o \ae \oe \aa \l \i \j and their capitals
///   as their letters; \& \% \$ \# \_ as the sign; \noopsort and its
///   argument, which orders entries and is never printed, dropped; any
///   other command's name dropped, its argument kept;
/// - every run of white space and control characters one space, none at
///   the start or the end of what is appended.
/// The result never holds a byte below 0x20.
void AppendSearchForm(std::string_view utf8, std::string& out);

/// AppendSearchForm into an empty text, without a trailing space.
std::string SearchForm(std::string_view utf8);

}  // namespace text
