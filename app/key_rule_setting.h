#pragma once

#include "exchange/new_records.h"

class CSettingsFile;

/// The key pattern and folding of "Keys"/"Pattern" and "Keys"/"Fold", with
/// which Generate Keys, imports and Add from Identifier make keys.
exchange::KeyRule KeyRuleOf(const CSettingsFile& settings);
