#pragma once

#include <string_view>

/// The built-in definitions for biblatex databases, in the form of the
/// definitions file: the entry types of biblatex with their required fields
/// (kind "R"; "r" for a field that another of the type's "r" fields may
/// stand in for, such as author or editor, date or year), the optional ones
/// ("O") and the fields every type has. The classic names biblatex takes
/// as aliases (conference, electronic, mastersthesis, phdthesis,
/// techreport, www) are types of their own with the fields of the type
/// they stand for, so that a file keeps the names it uses. The types of
/// biblatex's data model that its standard styles print as misc (artwork,
/// letter, review, standard, ...) have misc's fields.
extern const std::string_view kBiblatexDefinitions;
