#pragma once

#include <QDialog>
#include <memory>
#include <string>
#include <vector>

class CSettingsFile;
class Messages;
class QComboBox;
class QPushButton;

namespace Ui {
class AddFieldDialog;
}

/// Asks for the name of a field to add to an entry type. The list offers,
/// in alphabetical order, the names of the "Add Fields" setting and the
/// common BibTeX field names (doi, url, isbn, keywords ...), leaving out the
/// names the type already has; any other name may be typed. OK refuses, with a warning, a name that holds a
/// character keys cannot hold or is longer than kMaxNameLength characters,
/// and keeps the dialog open.
class CAddFieldDlg final : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kMaxNameLength = 20;

  CAddFieldDlg(const CSettingsFile& settings, Messages& messages, QWidget* parent = nullptr);
  ~CAddFieldDlg() override;

  std::string m_strName;
  /// The fields of the entry type, which the list leaves out.
  std::vector<std::string> m_astrTypeFields;

  void accept() override;

  QComboBox* NamesCombo() const;
  QPushButton* OkButton() const;
  QPushButton* CancelButton() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FillNames();

  std::unique_ptr<Ui::AddFieldDialog> m_ui;
  const CSettingsFile& m_settings;
  Messages& m_messages;
};
