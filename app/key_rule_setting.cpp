/*
 * Builds a key rule from two settings; a fold value other than "German", an empty one included,
 * gives plain folding.
 */
#include "app/key_rule_setting.h"

#include "app/settings_keys.h"

exchange::KeyRule KeyRuleOf(const CSettingsFile& settings) {
  exchange::KeyRule rule;
  rule.pattern = settings::Get(settings, settings::kKeyPattern);
  rule.folding = settings::Get(settings, settings::kKeyFold) == "German" ? KeyFolding::kGerman
                                                                         : KeyFolding::kPlain;
  return rule;
}
