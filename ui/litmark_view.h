#pragma once

#include <QScrollArea>
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "ui/dialog_runner.h"
#include "ui/dialog_units.h"
#include "ui/field_controls.h"
#include "ui/record_form_view.h"

class CBibDatabase;
class CLitmarkApp;
class CLitmarkDoc;
class CMainFrame;
class QDialog;
class QLabel;

/// The record form view: the working record of the records database as a
/// form of its key, its entry type and one row per field of the type. Each
/// row has an edit (one line, or several when its "Field Heights" setting
/// says so), a label made from the field's name and kind, and a list of the
/// type's field names shown instead of the label in edit-labels mode.
///
/// Texts typed go into the working record at every key, and reach the
/// record list when the run of typing ends (the field is left, or a command
/// runs): each run is one step of the document's history. Leaving the record
/// waits for the record's checks to pass.
class CLitmarkView final : public QScrollArea, public RecordFormView {
  Q_OBJECT

 public:
  /// Rows the form can show: enough for the largest biblatex types (42
  /// fields) with the fields a file adds to them.
  static constexpr int kRowCount = 100;

  CLitmarkView(CLitmarkDoc& document, CMainFrame& frame, QWidget* parent);
  ~CLitmarkView() override;

  /// The form for the frame: every main window of the program gets one.
  static RecordFormFactory Factory();

  // RecordFormView
  QWidget* Widget() override { return this; }
  void OnInitialUpdate() override;
  bool UpdateRecord(bool save) override;
  void OnRecordRestore() override;
  bool AddNewRecord() override;
  bool InsertNewRecord() override;
  void CutCurrentRecord() override;
  void CopyCurrentRecord() override;
  void GetCurrentKey(std::string& key) override;
  void FocusField(const std::string& name) override;
  bool QueryCommand(int id, CommandState& state) override;
  void ExecuteCommand(int id) override;
  /// Other views' changes only repaint the form.
  void OnUpdate(DocumentView* sender) override;

  // Layout.
  void DoDataExchange(bool save);
  int FieldHeight(int row);
  void LayoutFields();
  void RefreshFields();
  void FillLabelCombos();
  /// What a field's kind letter makes of its label: capitals for a
  /// required field, a capital first letter for an optional one, lower case
  /// for the others.
  enum class FieldKind { Required, Optional, Other };
  FieldKind KindOf(int row) const;
  /// The label of a row: the field name by its kind letter.
  std::string LabelText(int row) const;
  /// The row's tool tip and What's This text: the field's name and kind.
  QString RowHelp(int row) const;

  // Editing.
  void CollectModified();
  bool ValidateRecord();
  void EndFieldEdit(int index);
  void ShowCurrentRecord();
  void NextField();
  void PreviousField();
  bool HandleFieldKey(int key);
  void OnFieldComboSelect(int index);
  /// A field control's text changed by the user (not by an exchange).
  void OnFieldChanged(int index);
  /// An edit received the focus: leaving the field typed in last ends its
  /// run of typing.
  void OnFieldFocused(int index);
  /// Stores the working record when it differs from the current record, as
  /// one step of the history named after the field typed in last ("Typing
  /// in title", "Change key"): a run of typing ends so.
  void EndTypingRun();
  std::string TypingRunName() const override;
  /// The text of the edit at index (-1: the key) into the working record;
  /// the first change marks the document modified.
  void TakeTypedText(int index);

  // Commands.
  void OnNextRecord();
  void OnPrevRecord();
  void OnFirstRecord();
  void OnLastRecord();
  void OnRecordUpdate();
  void OnFindRecord();
  void OnSelectRecord();
  void OnSortRecords();
  void OnFileSave(bool saveAs);
  void OnEditCopy();
  void OnEditCut();
  void OnEditPaste();
  void OnEditLabels();
  void OnFieldNameSelected(int row);
  void OnAddField();
  void OnEditField();

  /// Replaces how the form's dialogs are run (tests answer them without a
  /// modal loop).
  void SetDialogRunner(DialogRunner runner) { m_runDialog = std::move(runner); }

  // What tests look at.
  CFieldEdit* KeyEdit() const { return m_pKeyEdit; }
  CTypeCombo* TypeCombo() const { return m_pTypeCombo; }
  /// Row j's edit, or nullptr before the row was first used.
  CFieldEdit* FieldEdit(int row) const;
  QLabel* Label(int row) const;
  CTypeCombo* NameCombo(int row) const;
  QWidget* Form() const { return m_pForm; }
  const FieldFocusState& Focus() const { return m_focus; }

  CBibDatabase* m_pDatabase = nullptr;  // not owned
  int m_nVisibleRows = 0;
  bool m_bEditLabels = false;
  int m_nLayoutBottom = 0;  // pixels: where a row after the last would begin

 protected:
  void resizeEvent(QResizeEvent* event) override;
  /// The focus goes on to the edit that had it last.
  void focusInEvent(QFocusEvent* event) override;

 private:
  struct Row {
    CFieldEdit* edit = nullptr;  // its widget is a child of the form
    QLabel* label = nullptr;
    CTypeCombo* names = nullptr;
    int lines = 0;  // the height read from the settings; 0 until read
  };

  /// Number of rows of the working record's type: up to the first empty
  /// field name, at most kRowCount.
  int RowCount() const;
  /// The name of the step the typing in the edit changed last makes.
  std::string RunName() const;
  CFieldEdit* Target(int index) const;
  CFieldEdit& BindEdit(int row, int lines);
  QLabel& BindLabel(int row);
  CTypeCombo& BindNames(int row);
  void FillTypeCombo();
  void SelectWorkingType();
  void SetScrollHeight(int height);
  void FocusEdit(int index);
  void ScrollIntoView(QWidget* control);
  int EditRightEdge() const;
  bool AddOrInsert(bool insert);
  void MoveTo(const std::function<void(CBibDatabase&)>& go);
  /// A type change that carries the record's fields as the database's mode
  /// names them (a phdthesis to a biblatex thesis, journal to journaltitle)
  /// shows the planned changes first and makes them as one step. False when
  /// the change has no such mapping, for the plain change to run.
  bool OfferModeMapping(int type);

  CLitmarkDoc& m_document;
  CMainFrame& m_frame;
  DialogUnits m_units;
  FieldFocusState m_focus;
  QWidget* m_pForm;  // the scrolled widget that holds the controls
  CFieldEdit* m_pKeyEdit;
  CTypeCombo* m_pTypeCombo;
  std::array<Row, kRowCount> m_rows;
  bool m_bExchanging = false;
  DialogRunner m_runDialog;
};
