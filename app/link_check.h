#pragma once

// Noticing that the name of a document's file has become a symbolic link
// to another file since the document read or wrote it, so that a save does
// not write into that other file unasked.

#include <optional>
#include <string>

struct FileStamp;

/// The file path leads to, every link followed (in its folders too): an
/// absolute path without "." or "..". Two names that lead to the same file
/// give the same text.
std::string FileTargetOf(const std::string& path);

/// When path is now a symbolic link that leads elsewhere than the file
/// stamp was taken of, the file it leads to; nothing otherwise (not a link,
/// or the link the document read or wrote through all along).
std::optional<std::string> NewLinkTarget(const std::string& path, const FileStamp& stamp);
