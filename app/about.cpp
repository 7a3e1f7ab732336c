// The About box.
#include "app/about.h"

#include "core/text.h"
#include "resources/resource_ids.h"

namespace retracer {

void ShowAbout(Prompts& prompts, const std::string& programVersion, const std::string& hookVersion,
               const std::function<bool()>& openDocument) {
  if (programVersion.empty() || hookVersion.empty()) {
    ShowErrorMessage(prompts, IDS_NO_VERSION_INFO);
    return;
  }
  const std::string text = FormatText(prompts.Text(IDS_ABOUT_TEXT), {programVersion, hookVersion});
  if (prompts.ShowMessageBox(text, prompts.Text(IDS_VERSION_CAPTION), 0, kMbYesNo | kMbIconInformation) != kIdYes)
    return;
  if (!openDocument()) ShowErrorMessage(prompts, IDS_NO_DOCUMENTS);
}

}  // namespace retracer
