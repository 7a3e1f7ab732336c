// The four properties the host keeps for a mail (priority, colour label, replied and resent marks) as the
// property command reads them from the mail's index entry, edits them in its dialog and writes them back
// through the header rewrite; and the Message-Id made up for a mail that has none.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/prompts.h"
#include "mailbox/index_file.h"

namespace retracer {

inline constexpr int kPriorityItems = 5;  // "Highest Priority" (1) ... "Lowest Priority" (5)

struct MailProperties {
  int Priority = 0;  // 1 highest ... 5 lowest, 0 none; the index may hold 6 to 9
  bool Reply = false;
  bool Resent = false;
  uint32_t Color = 0;     // 0x00BBGGRR; 0 = no colour label
  std::string MessageId;  // a Message-Id to add; empty leaves the Message-Id alone
};

// The start values from the index entry: the last digit of Value10 is the priority and the rest the colour;
// Value11's last digit is the replied mark and the rest the resent mark. A negative value (a damaged line)
// reads as nothing set.
MailProperties PropertiesFromEntry(const TBeckyIdxFormat& entry);

// The rewrite's value: resent, reply, priority, colour and Message-Id joined by ",".
std::string PropertyValue(const MailProperties& values);

// A Message-Id for a mail that has none: "<" + the mail's date as yyyymmddhhnnss + `random` as four
// hexadecimal digits + "." + the sender's address + ">". The address is taken from between angle brackets,
// or before a comment in parentheses, or the whole sender text; when that is no address a Message-Id can
// hold, its valid parts are kept and the rest made up, so the result is always a valid Message-Id.
std::string MadeUpMessageId(const TBeckyIdxFormat& entry, uint16_t random);

// True for "local@domain" with both parts dot-atoms: letters, digits and !#$%&'*+-/=?^_`{|}~, runs joined
// by single dots.
bool IsDotAtom(std::string_view text);

// What the property dialog shows and edits.
struct PropertyDialogModel final : DialogModel {
  int PriorityIndex = -1;  // the checked item of the priority group; -1 none
  bool Reply = false;
  bool Resent = false;
  uint32_t Color = 0;
  bool FabricateEnabled = false;  // only a mail without a Message-Id can get one
  bool Fabricate = false;         // "Fabricate Message-Id", unchecked at the start
  Prompts* prompts = nullptr;     // asks the colour dialog of the colour panel
};

inline constexpr int kPropertyHelpContext = 70;

// Caption colour rule of the colour panel: black, which also means no label, shows its caption in the
// highlight-text colour, every other colour in the window-text colour.
inline bool ColourCaptionInHighlightText(uint32_t colour) { return colour == 0; }

// Shows the property dialog on `values`. On OK they take the dialog's values (a priority above the last item
// shows as the last item and comes back as 5; the made-up Message-Id stays only when its box was checked);
// on Cancel they are left as they were. Returns kIdOk or kIdCancel.
int RunPropertyDialog(Prompts& prompts, MailProperties& values);

}  // namespace retracer
