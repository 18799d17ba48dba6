#pragma once

// The whole program with its record form, started as the desktop starts it
// (see frame_fixture.h), and helpers to reach the form's controls.

#include <QPushButton>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <functional>

#include "frame_fixture.h"
#include "ui/bib_list.h"
#include "ui/command_ids.h"
#include "ui/litmark_view.h"

/// Articles and a book in the default definitions; smith99 has every field
/// the tests look at.
inline constexpr char kArticlesAndBook[] =
    "@article{smith99, author = {Anna Smith}, title = {One}, journal = {Journal A}, "
    "year = {1999}, abstract = {About one}}\n"
    "@book{jones01, author = {Bert Jones}, title = {Two}, publisher = {IEEE}, year = {2001}}\n"
    "@article{brown03, author = {Carl Brown}, title = {Three}, journal = {J}, year = {2003}}\n";

class FormFixture : public FrameFixture {
 public:
  using FrameFixture::FrameFixture;

  /// Starts as `litmark ARGS...` does, with the record form.
  CMainFrame* StartForm(const QStringList& args = {}) {
    const std::size_t statusesBefore = m_messages.m_statuses.size();
    m_frame = InitInstance(*m_app, m_messages, m_chooser, args, CLitmarkView::Factory());
    ConnectStatusBar(statusesBefore);
    if (m_frame) Form().SetDialogRunner([this](QDialog& dialog) { return RunDialog(dialog); });
    return m_frame.get();
  }
  /// Starts with a file holding text open and shows its record number in
  /// the form, as Enter on the list's row does.
  CLitmarkView& OpenInForm(const std::string& text, int record = 1,
                           const std::string& name = "test.bib") {
    StartForm({ToQString(WriteFile(name, text))});
    Activate();
    CBibList& list = *Frame().ListView();
    list.setFocus();
    for (int row = 1; row < record; ++row) QTest::keyClick(&list, Qt::Key_Down);
    QTest::keyClick(&list, Qt::Key_Return);
    return Form();
  }

  CLitmarkView& Form() { return *static_cast<CLitmarkView*>(m_frame->FormView()); }
  CBibDatabase& Db() { return Doc().m_records; }
  QWidget* Edit(int row) { return Form().FieldEdit(row)->Widget(); }
  QWidget* KeyWidget() { return Form().KeyEdit()->Widget(); }
  QString Text(int row) { return Form().FieldEdit(row)->Text(); }
  /// The row of a field of the shown record's type; -1 when it has none.
  int Row(const std::string& name) {
    for (int row = 0; !Db().FieldName(row).empty(); ++row)
      if (Db().FieldName(row) == name) return row;
    return -1;
  }
  QWidget* Focused() { return QApplication::focusWidget(); }

  /// Answers the next dialog the form runs; without one, dialogs are
  /// cancelled.
  std::function<bool(QDialog&)> m_dialogAnswer;
  int m_nDialogs = 0;

 private:
  bool RunDialog(QDialog& dialog) {
    ++m_nDialogs;
    if (!m_dialogAnswer) return false;
    dialog.show();
    const bool accepted = m_dialogAnswer(dialog);
    dialog.hide();
    return accepted;
  }
};

/// Presses OK (or Find) of a shown dialog and tells whether it closed with it.
inline bool Press(QDialog& dialog, QAbstractButton* button) {
  QTest::mouseClick(button, Qt::LeftButton);
  return dialog.result() == QDialog::Accepted && !dialog.isVisible();
}
