#pragma once

// Checks that a command's change is one step of the undo history, as a user
// finds it: the Undo menu item names it, one Ctrl+Z on the focused control
// brings back the document's bytes and its mark of unsaved changes, and
// one Ctrl+Y makes the change again.

#include <QApplication>
#include <QtTest>
#include <string>

#include "bibtex/bib_writer.h"
#include "form_fixture.h"
#include "ui/command_ids.h"

/// What the user has of the document: the bytes Save would write and
/// whether the title marks unsaved changes.
struct ShownDocument {
  std::string bytes;
  bool marked = false;
};

/// The document as it stands once the events of the last input or command
/// have been handled (the title and the commands' states follow on a zero
/// timer).
inline ShownDocument ShownDocumentOf(FrameFixture& fixture) {
  QCoreApplication::processEvents();
  fixture.Frame().UpdateCommandStates();
  CLitmarkDoc& doc = fixture.Doc();
  doc.m_records.StoreRecord();  // as Save does
  return {WriteFileToString(doc.m_records), fixture.Frame().isWindowModified()};
}

/// Presses key with Ctrl on the control that has the focus.
inline void PressCtrl(Qt::Key key) {
  QWidget* focused = QApplication::focusWidget();
  QVERIFY(focused != nullptr);
  QVERIFY(!focused->window()->isModal());
  QTest::keyClick(focused, key, Qt::ControlModifier);
}

/// The command just run changed the document from before in one step
/// named step ("Replace All"): Undo says so, takes it back whole, and Redo
/// makes it again.
inline void CheckOneUndoStep(FrameFixture& fixture, const ShownDocument& before,
                             const QString& step) {
  fixture.Activate();  // the window manager's part when a dialog closes
  const ShownDocument after = ShownDocumentOf(fixture);
  QVERIFY2(after.bytes != before.bytes, "the command changed nothing");
  QVERIFY(after.marked);
  QCOMPARE(fixture.Frame().Action(cmd::EditUndo)->text(), QStringLiteral("&Undo ") + step);

  PressCtrl(Qt::Key_Z);
  const ShownDocument undone = ShownDocumentOf(fixture);
  QCOMPARE(undone.bytes, before.bytes);
  QCOMPARE(undone.marked, before.marked);
  QCOMPARE(fixture.Frame().Action(cmd::EditRedo)->text(), QStringLiteral("Re&do ") + step);

  PressCtrl(Qt::Key_Y);
  const ShownDocument redone = ShownDocumentOf(fixture);
  QCOMPARE(redone.bytes, after.bytes);
  QCOMPARE(redone.marked, after.marked);
  QCOMPARE(fixture.Frame().Action(cmd::EditUndo)->text(), QStringLiteral("&Undo ") + step);
}

/// After CheckOneUndoStep, for a change the record form shows: the field
/// shows changed, one more Ctrl+Z shows original, and leaving the field
/// then changes nothing (the form holds no stale text to store).
inline void CheckFormFollowsUndo(FormFixture& fixture, const ShownDocument& before,
                                 const std::string& field, const QString& changed,
                                 const QString& original) {
  const int row = fixture.Row(field);
  QVERIFY(row >= 0);
  QCOMPARE(fixture.Text(row), changed);
  QVERIFY(fixture.Form().Widget()->isAncestorOf(QApplication::focusWidget()));
  PressCtrl(Qt::Key_Z);
  QCoreApplication::processEvents();
  QCOMPARE(fixture.Text(row), original);
  QTest::mouseClick(fixture.Edit(row), Qt::LeftButton);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  const ShownDocument left = ShownDocumentOf(fixture);
  QCOMPARE(left.bytes, before.bytes);
  QCOMPARE(left.marked, before.marked);
}
