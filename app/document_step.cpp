#include "app/document_step.h"

#include "app/litmark_doc.h"

void RunDocumentStep(CLitmarkDoc& document, std::string name, const std::function<void()>& change) {
  static_cast<void>(name);  // the step has no history to be named in yet
  change();
  document.SetModifiedFlag();
}
