#pragma once

// A record's links: its DOI or URL as a web address, and the documents its
// `file` field names, found beside the database or where the field says.
// The desktop opens them (LinkOpener); nothing here runs a program.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CBibDatabase;
class FileChooser;
class LinkOpener;
class Messages;

namespace links {

/// The doi.org address of a DOI given bare ("10.1000/x"), as a doi.org or
/// dx.doi.org link, or after "doi:"; the characters a URL cannot hold are
/// percent-encoded (a link's own escapes are kept). Nothing when the text
/// is no DOI.
std::optional<std::string> DoiUrl(std::string_view doi);

/// The web address a url field gives (http, https or ftp), with the TeX
/// escapes of the file taken away ("\_", "\%"), "\url{...}" unwrapped,
/// "https://" put before an address without a scheme ("www.example.org"),
/// and what a URL cannot hold percent-encoded. Nothing for other texts and
/// schemes (a "file:" or "javascript:" link is no web page).
std::optional<std::string> WebUrl(std::string_view url);

/// One document of a file field. Reference managers write
/// "Description:path:Type" with "\:", "\;" and "\\" for the characters
/// themselves; a plain path has neither description nor type.
struct LinkedFile {
  std::string description;
  std::string path;
  std::string type;
  bool described = false;  // written in the Description:path:Type form
  bool operator==(const LinkedFile&) const = default;
};

/// The documents of a file field, separated by ";"; blank ones are left out.
std::vector<LinkedFile> ParseFileField(std::string_view field);

/// The file field with path added after the documents it names. The new
/// document is written in the form the field already uses, and in the
/// Description:path:Type form whenever the path holds ":", ";" or "\".
std::string FileFieldWith(std::string_view field, const std::string& path);

/// What the file field is to hold for the chosen file: its path relative to
/// folder (with "/") when it lies inside folder, else its absolute path.
std::string PathForFileField(const std::string& chosen, const std::string& folder);

/// Where a document of a file field may be, in the order to look: an
/// absolute path as it is ("~/" is the home folder), a relative one in
/// folder, and also from the root, where some reference managers leave out
/// the first "/".
std::vector<std::string> PlacesToLook(const std::string& path, const std::string& folder);

/// The folder a database's relative paths start from: its file's folder,
/// or the current folder for a database not saved yet.
std::string DatabaseFolder(const std::string& documentPath);

}  // namespace links

/// Open Link, Open File and Attach File on the current record of a records
/// database (its working record, which holds what the form shows).
class RecordLinks {
 public:
  /// documentPath: the database's file ("" before it is first saved).
  RecordLinks(CBibDatabase& records, std::string documentPath, Messages& messages,
              LinkOpener& opener);

  /// Whether the record has a doi or a url to open.
  bool HasLink() const;
  /// Whether its file field names a document.
  bool HasFiles() const;

  /// Opens the doi's address, or else the url; says why when neither is a
  /// web address or the desktop could not open it.
  void OpenLink();
  /// Opens every document the file field names that is found; names each
  /// one that is not and where it was looked for. A program is never
  /// started: an executable file or a desktop launcher is refused.
  void OpenFiles();
  /// Lets the user choose a document and adds it to the file field of the
  /// working record (which gets the field when its type has none). True
  /// when the record changed; the caller stores it and shows it.
  bool AttachFile(FileChooser& chooser);

 private:
  std::string Value(std::string_view name) const;
  /// The slot of name in the working record's entry type, which gets the
  /// field at its end when it has none.
  int SlotForWriting(std::string_view name);

  CBibDatabase& m_records;
  std::string m_strFolder;
  Messages& m_messages;
  LinkOpener& m_opener;
};
