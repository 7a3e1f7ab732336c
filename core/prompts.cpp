// The message-box forms every command uses.
#include "core/prompts.h"

#include "resources/resource_ids.h"

namespace retracer {

void ShowErrorMessage(Prompts& prompts, unsigned textId, int helpContext) {
  prompts.ShowMessageBox(prompts.Text(textId), prompts.Text(IDS_ERROR_CAPTION), helpContext, kMbIconError);
}

}  // namespace retracer
