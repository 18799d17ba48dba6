#pragma once

#include <QDialog>
#include <memory>

#include "app/user_options.h"

class CSettingsFile;
class FileChooser;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTabWidget;

namespace Ui {
class OptionsDialog;
}

/// Options: the user's settings on two pages, the citation and file
/// settings first, the list's columns and backups second. The caller sets
/// m_options and, after OK, writes them; Browse alone writes at once.
class COptionsDlg final : public QDialog {
  Q_OBJECT

 public:
  /// The style browser starts in settings' "Style Directory" and stores the
  /// chosen style's folder there.
  COptionsDlg(CSettingsFile& settings, FileChooser& chooser, QWidget* parent = nullptr);
  ~COptionsDlg() override;

  UserOptions m_options;
  bool m_bSettingsWriteFailed = false;  // a choice the settings could not keep

  /// Browse: the style becomes the chosen style file's name without folder
  /// and extension, and its folder is stored as "Style Directory" whether or
  /// not the dialog is then confirmed. What was typed elsewhere stays.
  void OnBrowse();
  void accept() override;

  QLineEdit* StyleEdit() const;
  QPushButton* BrowseButton() const;
  QLineEdit* AddFieldsEdit() const;
  QCheckBox* TranslateBox() const;
  QCheckBox* SortOnSaveBox() const;
  QCheckBox* TciClipboardBox() const;
  QCheckBox* ListEditBox() const;
  /// Row 0 the key column, rows 1 to 29 the field columns; column 0 the
  /// heading, column 1 the width.
  QTableWidget* ColumnsTable() const;
  QCheckBox* BackupBox() const;
  /// "TeX" (item 0) or "UTF-8" (item 1): "Write Accents As".
  QComboBox* AccentsBox() const;
  QLineEdit* VerbatimFieldsEdit() const;
  /// The preview pane's style: "Built-in" or the name or file of a .bst.
  QComboBox* PreviewStyleBox() const { return m_pPreviewStyle; }
  QTabWidget* Pages() const;
  QPushButton* OkButton() const;
  QPushButton* CancelButton() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void AddPreviewStyleRow();
  void LoadControls();
  void StoreControls();

  std::unique_ptr<Ui::OptionsDialog> m_ui;
  CSettingsFile& m_settings;
  FileChooser& m_chooser;
  QComboBox* m_pPreviewStyle = nullptr;
};
