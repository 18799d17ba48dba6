#pragma once

#include <functional>
#include <string>

class CLitmarkDoc;

/// Makes everything change does to the document's records, macros and
/// preamble one change the user can take back, named name ("Replace All",
/// "Clean up 3 records"), and marks the document modified when change
/// changed anything. Batch commands run their whole change through here so
/// that it is one step, however many records it touches.
void RunDocumentStep(CLitmarkDoc& document, std::string name, const std::function<void()>& change);
