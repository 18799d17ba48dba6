/*
 * Proposes citation keys, applies the keys the user confirmed and merges records that look like
 * duplicates. Each change to the records runs inside m_change, so that the views follow it, and
 * inside a document step, so that it can be taken back as one. Both handlers call m_chosen before
 * they read the database, because that call stores the views' pending edits. The key pattern and
 * folding come from the settings, and the duplicate search loops between its list and the merge
 * dialog.
 */
#include "ui/record_key_commands.h"

#include "app/document_step.h"
#include "app/litmark_doc.h"
#include "app/settings_file.h"
#include "app/settings_keys.h"
#include "bibtex/duplicate_finder.h"
#include "bibtex/key_proposals.h"
#include "bibtex/record_merge.h"
#include "model/messages.h"
#include "model/text.h"
#include "ui/command_ids.h"
#include "ui/find_duplicates_dialog.h"
#include "ui/generate_keys_dialog.h"
#include "ui/merge_records_dialog.h"

namespace {

// Only the exact text "German" selects that folding; an empty or unknown setting gives the plain
// one.
KeyFolding FoldingOf(const CSettingsFile& settings) {
  return settings::Get(settings, settings::kKeyFold) == "German" ? KeyFolding::kGerman
                                                                 : KeyFolding::kPlain;
}

}  // namespace

std::string ProposedKey(const CBibDatabase& records, const CSettingsFile& settings) {
  if (!records.IsOnRecord()) return {};
  const KeyGenerator generator(records, settings::Get(settings, settings::kKeyPattern),
                               FoldingOf(settings));
  // An error in the generator, like having no current record, gives an empty key instead of a
  // message.
  if (generator.Error()) return {};
  const std::vector<KeyProposal> proposals =
      ProposeKeys(records, {records.m_posCurrent}, generator);
  return proposals.empty() ? std::string() : proposals.front().newKey;
}

RecordKeyCommands::RecordKeyCommands(CLitmarkDoc& document, CSettingsFile& settings,
                                     Messages& messages, QWidget& parent,
                                     const DialogRunner& runDialog, ChosenRecords chosen,
                                     ChangeRecords change)
    : m_document(document),
      m_settings(settings),
      m_messages(messages),
      m_parent(parent),
      m_runDialog(runDialog),
      m_chosen(std::move(chosen)),
      m_change(std::move(change)) {}

void RecordKeyCommands::OnGenerateKeys() {
  const std::vector<int> records = m_chosen();
  if (records.empty()) return;
  CBibDatabase& db = m_document.m_records;
  const std::string pattern = settings::Get(m_settings, settings::kKeyPattern);
  CGenerateKeysDlg dialog(db, records, pattern, FoldingOf(m_settings), &m_parent);
  if (!m_runDialog(dialog)) return;
  // The pattern is saved before the chosen keys are looked at, so a changed one is kept even when
  // no key was picked. A failed write is reported, and the keys are applied all the same.
  if (dialog.Pattern() != pattern &&
      !m_settings.WriteProfileString(settings::kKeyPattern.section, settings::kKeyPattern.key,
                                     dialog.Pattern()))
    TellOfFailedSettingsWrite(m_settings, m_messages);
  const std::vector<KeyProposal> chosen = dialog.Chosen();
  if (chosen.empty()) return;
  // One step of the undo history, when there is one: what ApplyKeys returns
  // is enough to change every key and crossref back.
  AppliedKeys applied;
  m_change([&] {
    RunDocumentStep(
        m_document,
        "Generate " + text::Counted(static_cast<long long>(chosen.size()), "key", "keys"),
        [&] { applied = ApplyKeys(db, chosen); });
  });
}

void RecordKeyCommands::OnFindDuplicates() {
  m_chosen();  // the views' pending edits are stored
  CBibDatabase& db = m_document.m_records;
  for (;;) {
    // Searched anew each round, because a merge can change the record indexes that the former
    // groups hold.
    std::vector<DuplicateGroup> groups = FindDuplicates(db);
    // This also ends the loop after a merge that leaves no further group.
    if (groups.empty()) {
      m_messages.Message("No records that are likely the same work were found.");
      return;
    }
    CFindDuplicatesDlg list(db, groups, &m_parent);
    // A negative index means that no group was chosen; it must not reach the lookup in groups
    // below.
    if (!m_runDialog(list) || list.ChosenGroup() < 0) return;
    const std::vector<int> group = groups[list.ChosenGroup()].records;
    CMergeRecordsDlg merge(db, group, MergeFieldsOf(db, group), &m_parent);
    // Cancelling the merge leaves the records unchanged and goes back to the list, not out of the
    // command.
    if (!m_runDialog(merge)) continue;
    // One step of the undo history, when there is one: the group's records
    // as they were and the crossrefs that followed.
    m_change([&] {
      RunDocumentStep(
          m_document,
          "Merge " + text::Counted(static_cast<long long>(group.size()), "record", "records"),
          [&] { MergeRecords(db, group, merge.Kept(), merge.Fields(), merge.Chosen()); });
    });
  }
}

// For an id of neither command the result is false and state stays as the caller passed it.
bool RecordKeyCommands::QueryCommand(int id, CommandState& state) {
  switch (id) {
    case cmd::GenerateKeys:
    case cmd::FindDuplicates:
      state = CommandState{};
      return true;
    default:
      return false;
  }
}

void RecordKeyCommands::ExecuteCommand(int id) {
  switch (id) {
    case cmd::GenerateKeys:
      OnGenerateKeys();
      break;
    case cmd::FindDuplicates:
      OnFindDuplicates();
      break;
    default:
      break;
  }
}
