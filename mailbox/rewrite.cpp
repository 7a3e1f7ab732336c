// The header rewrite: copy up to the message, change its header line by line, copy the rest.
#include "mailbox/rewrite.h"

#include "core/code_page.h"
#include "core/file_ops.h"
#include "core/text.h"
#include "mailbox/exchange.h"
#include "mailbox/file_stamp.h"
#include "resources/resource_ids.h"

namespace retracer {
namespace {

// How much of a header line is held at once: enough for any field name; the rest of a longer line is
// streamed through.
constexpr size_t kLineHead = 64 * 1024;
constexpr char kCrLf[] = "\r\n";

using LineEnd = BufferedReader::LineEnd;

struct Line {
  std::string head;
  LineEnd end = LineEnd::kCrLf;
};

class HeaderRewriter {
 public:
  HeaderRewriter(BufferedReader& in, ByteSink& out) : in_(in), out_(out) {}

  RewriteStatus Run(uint64_t offset, std::string_view value, RewriteMode mode);

 private:
  bool ReadHead(Line& line) {
    line.head.clear();
    line.end = in_.ReadLinePart(line.head, kLineHead);
    return !in_.Failed();
  }
  bool Write(std::string_view text) { return out_.Write(text.data(), text.size()); }
  bool WriteField(std::string_view name, std::string_view value) {
    return Write(name) && Write(value) && Write(kCrLf);
  }
  // The line as it stands, with a CR LF (also for a last line that had none).
  bool CopyLine(const Line& line) {
    if (!Write(line.head)) return false;
    for (LineEnd end = line.end; end == LineEnd::kMore;) {
      chunk_.clear();
      end = in_.ReadLinePart(chunk_, kLineHead);
      if (in_.Failed() || !Write(chunk_)) return false;
    }
    return Write(kCrLf);
  }
  bool DropLine(const Line& line) {
    for (LineEnd end = line.end; end == LineEnd::kMore;) {
      chunk_.clear();
      end = in_.ReadLinePart(chunk_, kLineHead);
      if (in_.Failed()) return false;
    }
    return true;
  }

  BufferedReader& in_;
  ByteSink& out_;
  std::string chunk_;
};

// The lower-cased name of a field's first line: the text before the first colon without trailing blanks;
// empty when the line has no colon.
std::string FieldName(std::string_view head) {
  const size_t colon = head.find(':');
  if (colon == std::string_view::npos) return std::string();
  std::string_view name = head.substr(0, colon);
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
  return SystemCodePage().Lower(name);
}

bool Usable(const std::string& part, bool zeroIsUnset) { return !part.empty() && !(zeroIsUnset && part == "0"); }

RewriteStatus HeaderRewriter::Run(uint64_t offset, std::string_view value, RewriteMode mode) {
  constexpr RewriteStatus kIo = RewriteStatus::kIoError;
  if (!in_.CopyTo(out_, offset) || in_.Failed()) return kIo;

  Line line;
  if (!ReadHead(line)) return kIo;
  if (SystemCodePage().Lower(std::string_view(line.head).substr(0, 5)) != "from:") return RewriteStatus::kNoMessage;
  if (!CopyLine(line)) return kIo;

  PropertyParts parts;
  if (mode == rmProperty) parts = SplitPropertyValue(value);
  bool skipping = false;  // dropping the continuation lines of a field that was dropped or replaced
  bool dateDone = false;
  while (!in_.AtEnd()) {
    if (!ReadHead(line)) return kIo;
    if (line.head.empty() && line.end != LineEnd::kMore) {
      // The empty line that ends the header: what was not yet written goes right before it.
      bool ok = true;
      if (mode == rmThread && !value.empty()) {
        ok = WriteField("In-Reply-To: ", value) && WriteField("References: ", value);
      } else if (mode == rmProperty) {
        if (!parts.MsgId.empty()) ok = ok && WriteField("Message-Id: ", parts.MsgId);
        if (Usable(parts.Reply, true)) ok = ok && WriteField("X-Becky-Reply:", parts.Reply);
        if (Usable(parts.Resent, true)) ok = ok && WriteField("X-Becky-Resent:", parts.Resent);
        if (Usable(parts.Priority, false)) ok = ok && WriteField("X-Priority:", parts.Priority);
        if (Usable(parts.Color, true)) ok = ok && WriteField("X-Becky-Color:", parts.Color);
      }
      if (!ok || !Write(kCrLf)) return kIo;
      break;
    }
    const char first = line.head[0];
    if (first == ' ' || first == '\t') {
      if (!(skipping ? DropLine(line) : CopyLine(line))) return kIo;
      continue;
    }
    if (dateDone) {
      // The replaced Date field is complete; everything from here on is copied as it stands.
      if (!CopyLine(line)) return kIo;
      break;
    }
    skipping = false;
    const std::string name = FieldName(line.head);
    // Replaces the field by `field` + `part` when the part is usable, else drops it; a part is used once.
    const auto treat = [&](std::string& part, const char* field, bool zeroIsUnset) {
      skipping = true;
      const bool ok = Usable(part, zeroIsUnset) ? WriteField(field, part) : true;
      part.clear();
      return ok && DropLine(line);
    };
    bool ok = true;
    if (mode == rmThread && (name == "in-reply-to" || name == "references")) {
      skipping = true;
      ok = DropLine(line);
    } else if (mode == rmDate && name == "date") {
      skipping = dateDone = true;
      ok = WriteField("Date:", value) && DropLine(line);
    } else if (mode == rmProperty && name == "x-becky-reply") {
      ok = treat(parts.Reply, "X-Becky-Reply:", true);
    } else if (mode == rmProperty && name == "x-becky-resent") {
      ok = treat(parts.Resent, "X-Becky-Resent:", true);
    } else if (mode == rmProperty && name == "x-becky-color") {
      ok = treat(parts.Color, "X-Becky-Color:", true);
    } else if (mode == rmProperty && name == "x-priority") {
      ok = treat(parts.Priority, "X-Priority:", false);
    } else if (mode == rmProperty && name == "message-id" && !parts.MsgId.empty()) {
      ok = treat(parts.MsgId, "Message-Id: ", false);
    } else {
      ok = CopyLine(line);
    }
    if (!ok) return kIo;
  }
  if (!in_.CopyTo(out_) || in_.Failed()) return kIo;
  return RewriteStatus::kDone;
}

// True when the line at `offset` begins a message; read apart from the copy, so that a wrong offset
// leaves every file as it was.
bool MessageStartsAt(ByteSource& source, uint64_t offset) {
  BufferedReader reader(source, 256);
  if (!reader.Seek(offset)) return false;
  std::string head;
  reader.ReadLinePart(head, 5);
  return !reader.Failed() && SystemCodePage().Lower(head) == "from:";
}

}  // namespace

PropertyParts SplitPropertyValue(std::string_view value) {
  PropertyParts p;
  std::string* fields[] = {&p.Resent, &p.Reply, &p.Priority, &p.Color};
  for (std::string* f : fields) {
    const size_t comma = value.find(',');
    if (comma == std::string_view::npos) {
      // A missing comma leaves this part and the following ones empty; the Message-Id takes the rest.
      p.MsgId = std::string(value);
      return p;
    }
    *f = std::string(value.substr(0, comma));
    value.remove_prefix(comma + 1);
  }
  p.MsgId = std::string(value);
  return p;
}

RewriteStatus RewriteMessage(BufferedReader& in, ByteSink& out, uint64_t offset, std::string_view value,
                             RewriteMode mode) {
  return HeaderRewriter(in, out).Run(offset, value, mode);
}

int32_t RewriteMailHeader(const std::string& MbxPath, const TBeckyIdxFormat& entry, const std::string& Value,
                          int Mode, const RewriteOptions& options) {
  if (Mode < rmThread || Mode > rmProperty || entry.Offset < 0) return -1;
  if (MbxPath.empty() || !fs::IsFile(MbxPath)) return -1;
  MailboxStorage& storage = options.storage ? *options.storage : FileMailboxStorage();
  const auto fail = [&] {
    if (options.showMessage) options.showMessage(IDS_MBX_INTERNAL_ERROR);
    return -1;
  };

  const FileStamp before = StampOf(MbxPath);
  std::unique_ptr<ByteSource> source = storage.OpenRead(MbxPath);
  if (!source) return -1;
  const uint64_t offset = static_cast<uint64_t>(entry.Offset);
  if (!MessageStartsAt(*source, offset)) return source->Failed() ? fail() : -1;
  if (!source->Seek(0)) return fail();

  const std::string backup = fs::ChangeExtension(MbxPath, kBackupExtension);
  std::unique_ptr<ByteSink> sink = storage.Create(backup);
  if (!sink) return -1;
  BufferedReader reader(*source, options.bufferSize);
  const RewriteStatus status = RewriteMessage(reader, *sink, offset, Value, static_cast<RewriteMode>(Mode));
  const bool finished = sink->Finish();
  sink.reset();
  source.reset();
  // The copy only stands for the mailbox if nobody wrote to the mailbox meanwhile.
  if (status == RewriteStatus::kDone && finished && StampOf(MbxPath) == before) return 0;
  // A backup that is not a complete copy must never be exchanged for the mailbox.
  fs::Remove(backup);
  return status == RewriteStatus::kNoMessage ? -1 : fail();
}

}  // namespace retracer
