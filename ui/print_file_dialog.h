#pragma once

#include <QDialog>
#include <memory>

#include "latex/print_file.h"

class FileChooser;
class Messages;
class QCheckBox;
class QLineEdit;
class QPushButton;

namespace Ui {
class PrintFileDialog;
}

/// Print File: the file to create (typed, or chosen with its Browse), the
/// bibliography style (typed, or a style file found with Browse) and
/// whether only the selected records are printed. The caller sets m_choice
/// and reads it back after OK. OK needs a file name, and gives one without
/// an extension ".tex".
class CPrintFileDlg final : public QDialog {
  Q_OBJECT

 public:
  /// The dialog's own message (a name is needed) goes to messages.
  CPrintFileDlg(FileChooser& chooser, Messages& messages, QWidget* parent = nullptr);
  /// The same, with the message in a message box of its own.
  explicit CPrintFileDlg(FileChooser& chooser, QWidget* parent = nullptr);
  ~CPrintFileDlg() override;

  PrintFileChoice m_choice;

  /// Browse: a style file, from m_strBibTeXDir on; its full path becomes
  /// the style. What was typed in the other boxes stays.
  void OnBrowse();
  /// The file's Browse: a file to write, from the name typed so far on.
  void OnBrowseFile();
  void accept() override;

  QLineEdit* FileNameEdit() const;
  QPushButton* FileBrowseButton() const;
  QLineEdit* StyleEdit() const;
  QPushButton* BrowseButton() const;
  QCheckBox* SelectedOnlyBox() const;
  QPushButton* OkButton() const;
  QPushButton* CancelButton() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void LoadControls();
  void StoreControls();

  std::unique_ptr<Ui::PrintFileDialog> m_ui;
  FileChooser& m_chooser;
  Messages* m_pMessages;  // not owned; none: a message box
};
