#pragma once

#include <QDialog>
#include <memory>
#include <string>
#include <vector>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace Ui {
class MacroDialog;
}

/// Define Macro: lists the string macros as "name, tab, text" lines and
/// adds, changes and deletes them in the two parallel lists it is given,
/// in place; the lists keep what was done also when the dialog is
/// cancelled.
class CMacroDlg final : public QDialog {
  Q_OBJECT

 public:
  explicit CMacroDlg(QWidget* parent = nullptr);
  ~CMacroDlg() override;

  /// The longest line the list shows, in characters.
  static constexpr int kMaxLineLength = 199;
  /// Distance of the list's tab stop, in dialog units.
  static constexpr int kTabStopUnits = 40;

  // Not owned; set by the caller before the dialog is shown.
  std::vector<std::string>* m_pNames = nullptr;
  std::vector<std::string>* m_pTexts = nullptr;
  std::string m_strName;
  std::string m_strText;
  /// Position of the macro Edit took into the edits; -1 when none.
  int m_nEditing = -1;

  void OnEdit();
  void OnUpdate();
  void OnAdd();
  void OnDelete();
  /// Done: a macro typed in full is stored (changed when taken by Edit,
  /// else added), then the dialog closes with OK.
  void accept() override;

  QLineEdit* NameEdit() const;
  QLineEdit* TextEdit() const;
  QListWidget* MacroList() const;
  QPushButton* DoneButton() const;
  QPushButton* EditButton() const;
  QPushButton* UpdateButton() const;
  QPushButton* AddButton() const;
  QPushButton* DeleteButton() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FillMacroList();
  void LoadEdits();
  void StoreEdits();
  int MacroCount() const;

  std::unique_ptr<Ui::MacroDialog> m_ui;
};
