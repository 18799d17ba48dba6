#pragma once

// A document with a record list view on it, in a temporary folder of its
// own: settings file, definitions file and .bib files all live there.

#include <QDir>
#include <QFile>
#include <QTest>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/find_values.h"
#include "app/litmark_doc.h"
#include "app/settings_file.h"
#include "app/desktop_interfaces.h"
#include "bibtex/bib_writer.h"
#include "bibtex/default_definitions.h"
#include "recording_messages.h"
#include "scripted_chooser.h"
#include "test_folder.h"
#include "ui/bib_list.h"
#include "ui/list_view_host.h"
#include "ui/record_table_model.h"
#include "ui/qt_text.h"

/// The frame as the list sees it: counts the calls and keeps a clipboard.
class FakeListHost final : public ListViewHost {
 public:
  void OnViewRecord() override {
    ++m_nViewRecord;
    if (m_pList) m_bViewRecordFound = m_pList->SelectFocusedRecord();
  }
  void ShowLoadedCount(bool show) override { m_loadedCount.push_back(show); }
  void PutClipboardText(const std::string& text, bool citation) override {
    m_strClipboard = text;
    m_bCitation = citation;
    ++m_nPuts;
  }
  std::string GetClipboardText() override { return m_strClipboard; }

  CBibList* m_pList = nullptr;  // when set, View Record asks it like the frame does
  int m_nViewRecord = 0;
  bool m_bViewRecordFound = false;
  std::vector<bool> m_loadedCount;
  std::string m_strClipboard;
  bool m_bCitation = false;
  int m_nPuts = 0;
};

/// Five article records k1 ... k5 with authors and titles of their own.
inline constexpr char kFiveRecords[] =
    "@article{k1, author={Anna Smith}, title={One}, year={2001}}\n"
    "@article{k2, author={Bert Jones}, title={Two}, year={2002}}\n"
    "@article{k3, author={Carl Brown}, title={Three}, year={2003}}\n"
    "@article{k4, author={Dora SMITH}, title={Four}, year={2004}}\n"
    "@article{k5, author={Emil White}, title={Five}, year={2005}}\n";

class ListFixture : public TestFolder {
 public:
  /// ini is the settings file's text (may be empty: no settings file).
  explicit ListFixture(const std::string& ini = {}) {
    QVERIFY(FolderIsValid());
    if (!ini.empty()) WriteFile("litmark.ini", ini);
    WriteFile("Litmark.bib", std::string(kDefaultDefinitions));
    m_settings.SetPath(Path("litmark.ini"));
    m_document = std::make_unique<CLitmarkDoc>(m_settings, m_messages, m_chooser, m_cursor,
                                               Path("Litmark.bib"));
    QVERIFY(m_document->OnNewDocument());
  }

  /// The view, created on first use; the frame would show it at once.
  CBibList& List() {
    if (!m_list) {
      m_list = std::make_unique<CBibList>(*m_document, m_findValues, m_host);
      m_list->resize(640, 400);
      m_list->show();
    }
    return *m_list;
  }
  void DestroyList() { m_list.reset(); }


  /// Opens a .bib text as the document and fills the list, as the frame
  /// does after Open.
  void Open(const std::string& bibText, const std::string& name = "test.bib") {
    QVERIFY(m_document->OnOpenDocument(WriteFile(name, bibText)));
    m_document->SetPathName(Path(name));
    List().OnInitialUpdate();
  }

  CBibDatabase& Db() { return m_document->m_records; }
  std::vector<std::string> Keys() {
    std::vector<std::string> keys;
    for (int i = 0; i < Db().GetCount(); ++i) keys.push_back(Db().RecordAt(i)->m_strKey);
    return keys;
  }
  /// The texts of a row as the list shows them.
  QStringList RowTexts(int row) {
    QStringList texts;
    const RecordTableModel& model = List().Model();
    for (int column = 0; column < model.columnCount(); ++column)
      texts << model.data(model.index(row, column)).toString();
    return texts;
  }
  std::vector<std::string> RowKeys() {
    std::vector<std::string> keys;
    const RecordTableModel& model = List().Model();
    for (int row = 0; row < model.rowCount(); ++row)
      keys.push_back(ToStdString(model.data(model.index(row, 0)).toString()));
    return keys;
  }
  /// The writer's text of record number n (from 1).
  std::string RecordTextOf(int number) {
    Db().GoToNumber(number, true);
    return RecordText(Db());
  }
  /// Selects exactly these rows (from 0), in the order given.
  void SelectRows(const std::vector<int>& rows) {
    CBibList& list = List();
    list.selectionModel()->clearSelection();
    for (int row : rows)
      list.selectionModel()->select(list.Model().index(row, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
  std::vector<int> SelectedRows() {
    std::vector<int> rows;
    const std::vector<char> mask = List().SelectedRowMask();
    for (std::size_t i = 0; i < mask.size(); ++i)
      if (mask[i]) rows.push_back(static_cast<int>(i));
    return rows;
  }
  int FocusedRow() { return List().currentIndex().isValid() ? List().currentIndex().row() : -1; }
  /// Focuses a row without selecting, as the keyboard's Ctrl+arrows do.
  void FocusRow(int row) {
    List().selectionModel()->setCurrentIndex(List().Model().index(row, 0),
                                             QItemSelectionModel::NoUpdate);
  }

  CSettingsFile m_settings;
  RecordingMessages m_messages;
  ScriptedChooser m_chooser;
  NoWaitCursor m_cursor;
  std::unique_ptr<CLitmarkDoc> m_document;
  FindValues m_findValues;
  FakeListHost m_host;

 private:
  std::unique_ptr<CBibList> m_list;
};
