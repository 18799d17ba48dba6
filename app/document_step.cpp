/*
 * Brackets the callback with one recorder; Finish is reached only when change returns normally.
 */
#include "app/document_step.h"

#include "app/litmark_doc.h"
#include "app/undo_history.h"

void RunDocumentStep(CLitmarkDoc& document, std::string name, const std::function<void()>& change) {
  StepRecorder step(document, StepScope::kEverything, std::move(name));
  change();
  step.Finish();
}
