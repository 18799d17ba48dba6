/*
 * Carries out Add from Identifier from the stored edits to the status message. The dialog looks
 * the records up and passes them through prepare each time it lists them, so the records shown are
 * the ones added. The chosen records are then appended in one named document step, inside m_change
 * so that the views follow.
 */
#include "ui/identifier_commands.h"

#include <optional>
#include <unordered_set>

#include "app/document_step.h"
#include "app/key_rule_setting.h"
#include "app/litmark_doc.h"
#include "app/settings_file.h"
#include "app/settings_keys.h"
#include "exchange/database_exchange.h"
#include "exchange/new_records.h"
#include "exchange/simple_keys.h"
#include "model/messages.h"
#include "model/text.h"
#include "ui/command_ids.h"
#include "ui/identifier_dialog.h"
#include "ui/identifier_fetcher.h"

IdentifierCommands::IdentifierCommands(CLitmarkDoc& document, CSettingsFile& settings,
                                       Messages& messages, QWidget& parent,
                                       const DialogRunner& runDialog, StoreEdits storeEdits,
                                       ChangeRecords change)
    : m_document(document),
      m_settings(settings),
      m_messages(messages),
      m_parent(parent),
      m_runDialog(runDialog),
      m_storeEdits(std::move(storeEdits)),
      m_change(std::move(change)) {}

void IdentifierCommands::OnAddFromIdentifier() {
  // Done first so that the keys gathered from the database include what was still being typed. The
  // edits stay stored even when the dialog is cancelled.
  m_storeEdits();
  CBibDatabase& db = m_document.m_records;
  const exchange::ServiceAddresses addresses{settings::Get(m_settings, settings::kDoiAddress),
                                             settings::Get(m_settings, settings::kArxivAddress),
                                             settings::Get(m_settings, settings::kIsbnAddress)};
  const exchange::KeyRule rule = KeyRuleOf(m_settings);
  const DatabaseMode mode = m_document.Mode();
  // The file's keys, gathered at the first answer and asked at each.
  std::optional<std::unordered_set<std::string>> held;
  // Captures locals by reference, which holds because the dialog that keeps it is a local declared
  // later.
  const auto prepare = [&](std::vector<exchange::ExchangeRecord> records) {
    if (!held) held = exchange::HeldKeys(db);
    for (exchange::ExchangeRecord& record : records) exchange::FitToMode(record, mode);
    // Runs after the fitting, so the keys are made from the records as this file will hold them.
    // In the check that follows, keys are compared in lower case: "Smith90" counts as taken when
    // "smith90" is held.
    exchange::GivePatternKeys(records, *held, rule);
    // A record the pattern gives nothing still gets a key no record holds.
    exchange::GiveMissingKeys(
        records, [&](std::string_view key) { return held->contains(text::ToLower(key)); });
    return records;
  };
  // Must be declared before the dialog: it is then destroyed after it, and the dialog's destructor
  // can still cancel a running lookup.
  QtHttpFetcher fetcher;
  CAddFromIdentifierDlg dialog(
      fetcher, addresses, settings::Get(m_settings, settings::kLookupTimeout), prepare, &m_parent);
  if (!m_runDialog(dialog)) return;
  std::vector<exchange::ExchangeRecord> records = dialog.Chosen();
  if (records.empty()) return;
  // Counted now because the records are moved into the database below, and the status message
  // needs the number afterwards.
  const int count = static_cast<int>(records.size());
  const std::string name =
      count == 1 ? std::string("Add from Identifier")
                 : text::FillIn("Add %1 records from identifiers", {std::to_string(count)});
  // The inner function moves the records out, so it has to run no more than once.
  RunDocumentStep(m_document, name, [&] {
    m_change([&] {
      // Added at the end, whatever the reader's insert setting, as Add does.
      const bool append = db.m_bAppend;
      db.m_bAppend = true;
      exchange::AppendToDatabase(db, std::move(records));
      db.m_bAppend = append;
    });
  });
  m_messages.Status(count == 1 ? std::string("Added 1 record.")
                               : text::FillIn("Added %1 records.", {std::to_string(count)}));
}

// For another id, state is left as it was and the result is false.
bool IdentifierCommands::QueryCommand(int id, CommandState& state) {
  if (id != cmd::RecordAddFromIdentifier) return false;
  state = CommandState{};
  return true;
}

void IdentifierCommands::ExecuteCommand(int id) {
  if (id == cmd::RecordAddFromIdentifier) OnAddFromIdentifier();
}
