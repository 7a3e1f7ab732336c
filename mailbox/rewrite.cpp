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
    Inspect(line.head);
    return !in_.Failed();
  }
  // A CR or LF inside a header line means the lines do not all end with CR LF (a mailbox with bare LF or CR
  // line ends): where the header ends, and so which bytes belong to this message, cannot be told.
  void Inspect(std::string_view text) {
    if (text.find_first_of("\r\n") != std::string_view::npos) stray_ = true;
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
      Inspect(chunk_);
      if (in_.Failed() || !Write(chunk_)) return false;
    }
    return Write(kCrLf);
  }
  bool DropLine(const Line& line) {
    for (LineEnd end = line.end; end == LineEnd::kMore;) {
      chunk_.clear();
      end = in_.ReadLinePart(chunk_, kLineHead);
      Inspect(chunk_);
      if (in_.Failed()) return false;
    }
    return true;
  }

  BufferedReader& in_;
  ByteSink& out_;
  std::string chunk_;
  bool stray_ = false;  // a header line held a CR or LF of its own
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
  if (stray_) return RewriteStatus::kRefused;

  PropertyParts parts;
  if (mode == rmProperty) parts = SplitPropertyValue(value);
  bool skipping = false;  // dropping the continuation lines of a field that was dropped or replaced
  bool dateDone = false;
  while (!in_.AtEnd()) {
    if (!ReadHead(line)) return kIo;
    if (stray_) return RewriteStatus::kRefused;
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
      if (stray_) return RewriteStatus::kRefused;
      continue;
    }
    if (dateDone) {
      // The replaced Date field is complete; everything from here on is copied as it stands.
      if (!CopyLine(line)) return kIo;
      if (stray_) return RewriteStatus::kRefused;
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
    if (stray_) return RewriteStatus::kRefused;
  }
  if (!in_.CopyTo(out_) || in_.Failed()) return kIo;
  return RewriteStatus::kDone;
}

// What the header of the message at an offset says about which mail it is: read apart from the copy, so
// that a wrong offset leaves every file as it was.
struct HeaderIdentity {
  bool messageStart = false;  // the line at the offset begins with "From:"
  bool hasMessageId = false;
  std::string messageId;  // the first Message-Id field, its lines joined
  bool hasSubject = false;
  std::string subject;    // the first Subject field, its lines joined
};

// The text of a field after its colon, its continuation lines joined to it; bounded like the index's texts.
constexpr size_t kMaxFieldText = 64 * 1024;

bool ReadHeaderIdentity(ByteSource& source, uint64_t offset, HeaderIdentity& out) {
  BufferedReader reader(source, 4096);
  if (!reader.Seek(offset)) return !source.Failed();
  std::string head;
  // Reads the rest of the current line into `text` as far as the bound allows; false on a read error.
  const auto finishLine = [&](LineEnd end, std::string* text) {
    std::string chunk;
    while (end == LineEnd::kMore) {
      chunk.clear();
      end = reader.ReadLinePart(chunk, kLineHead);
      if (reader.Failed()) return false;
      if (text && text->size() < kMaxFieldText) text->append(chunk, 0, kMaxFieldText - text->size());
    }
    return true;
  };
  LineEnd end = reader.ReadLinePart(head, kLineHead);
  if (reader.Failed()) return false;
  out.messageStart = SystemCodePage().Lower(std::string_view(head).substr(0, 5)) == "from:";
  if (!out.messageStart || !finishLine(end, nullptr)) return !reader.Failed();

  std::string* field = nullptr;  // the field whose continuation lines are being joined
  while (end != LineEnd::kEndOfFile && !reader.AtEnd()) {
    head.clear();
    end = reader.ReadLinePart(head, kLineHead);
    if (reader.Failed()) return false;
    if (head.empty() && end != LineEnd::kMore) break;
    std::string* text = nullptr;
    if (head[0] == ' ' || head[0] == '\t') {
      text = field;
      if (text) text->append(head, 0, kMaxFieldText - std::min(kMaxFieldText, text->size()));
    } else {
      field = nullptr;
      const std::string name = FieldName(head);
      if ((name == "message-id" && !out.hasMessageId) || (name == "subject" && !out.hasSubject)) {
        const bool id = name == "message-id";
        (id ? out.hasMessageId : out.hasSubject) = true;
        field = text = id ? &out.messageId : &out.subject;
        text->assign(head, head.find(':') + 1);
      }
    }
    if (!finishLine(end, text)) return false;
  }
  return !reader.Failed();
}

// The bytes up to a blank taken as blanks, runs of them as one, none at the ends.
std::string CollapseBlanks(std::string_view text) {
  std::string out;
  bool blank = false;
  for (const char c : text) {
    if (static_cast<unsigned char>(c) <= 0x20) {
      blank = !out.empty();
      continue;
    }
    if (blank) out.push_back(' ');
    blank = false;
    out.push_back(c);
  }
  return out;
}

std::string WithoutBlanks(std::string_view text) {
  std::string out;
  for (const char c : text)
    if (static_cast<unsigned char>(c) > 0x20) out.push_back(c);
  return out;
}

// A Message-Id as the index keeps it: the first "<...>" of the field (a comment after it is no part of
// it), or without angle brackets the field's text without blanks.
std::string IdOf(std::string_view text) {
  const size_t open = text.find('<');
  const size_t close = open == std::string_view::npos ? open : text.find('>', open);
  if (close != std::string_view::npos) return std::string(text.substr(open, close - open + 1));
  return WithoutBlanks(text);
}

// True when the message is the one the index entry describes. A Message-Id decides; without one, the
// subject does, as far as the header holds it as plain text (the index keeps it decoded, so an encoded or
// escape-coded subject cannot be compared and is taken on trust).
bool IsEntrysMessage(const HeaderIdentity& header, const TBeckyIdxFormat& entry) {
  const std::string wantedId = IdOf(entry.MessageId);
  if (!wantedId.empty()) return header.hasMessageId && IdOf(header.messageId) == wantedId;
  if (header.messageId.find('<') != std::string::npos) return false;
  // A subject longer than what was read of it cannot be compared either.
  if (header.subject.size() >= kMaxFieldText) return true;
  const std::string subject = CollapseBlanks(header.subject);
  if (subject.find("=?") != std::string::npos || subject.find('\x1b') != std::string::npos) return true;
  return subject == CollapseBlanks(entry.Subject);
}

bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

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

Status RewriteHeader(const std::string& MbxPath, const TBeckyIdxFormat& entry, const std::string& Value, int Mode,
                     const RewriteOptions& options) {
  // An offset the index did not give as a plain number (kOffsetInvalid) must never stand for mail 1, and a
  // line break in the value would end the header early and turn the rest of it into body text.
  if (Mode < rmThread || Mode > rmProperty || entry.Offset < 0 || HasLineBreak(Value))
    return Status(StatusCode::kRefused);
  if (MbxPath.empty() || !fs::IsFile(MbxPath)) return Status(StatusCode::kNoMailbox);
  MailboxStorage& storage = options.storage ? *options.storage : FileMailboxStorage();
  const auto fail = [&](Status status) {
    if (options.showMessage) options.showMessage(IDS_MBX_INTERNAL_ERROR);
    return status;
  };

  const FileStamp before = StampOf(MbxPath);
  Status status;
  std::unique_ptr<ByteSource> source = storage.OpenRead(MbxPath, status);
  if (!source) return status.ok() ? Status(StatusCode::kOpenFailed) : status;
  const uint64_t offset = static_cast<uint64_t>(entry.Offset);
  HeaderIdentity header;
  if (!ReadHeaderIdentity(*source, offset, header)) return fail(source->Error());
  if (!header.messageStart) return Status(StatusCode::kNotAMessage);
  if (!IsEntrysMessage(header, entry)) return Status(StatusCode::kRefused);
  if (!source->Seek(0)) return fail(Status(StatusCode::kIoError));

  // The backup in place may be the only copy of the text before the previous change: it is replaced only
  // by a copy known to be complete.
  const std::string backup = fs::ChangeExtension(MbxPath, kBackupExtension);
  const std::string fresh = fs::ChangeExtension(MbxPath, kNewBackupExtension);
  std::unique_ptr<ByteSink> sink = storage.Create(fresh, status);
  if (!sink) return status.ok() ? Status(StatusCode::kOpenFailed) : status;
  BufferedReader reader(*source, options.bufferSize);
  const RewriteStatus rewritten = RewriteMessage(reader, *sink, offset, Value, static_cast<RewriteMode>(Mode));
  const Status readError = reader.Failed() ? source->Error() : Status();
  const Status writeError = rewritten == RewriteStatus::kIoError && readError.ok() ? sink->Error() : Status();
  const bool finished = sink->Finish();
  const Status finishError = finished ? Status() : sink->Error();
  sink.reset();
  source.reset();
  // The copy only stands for the mailbox if nobody wrote to the mailbox meanwhile.
  if (rewritten == RewriteStatus::kDone && finished && StampOf(MbxPath) == before) {
    status = storage.MoveReplace(fresh, backup);
    if (status) return Status::Ok();
    storage.Remove(fresh);
    return fail(status);
  }
  storage.Remove(fresh);
  switch (rewritten) {
    case RewriteStatus::kNoMessage: return Status(StatusCode::kNotAMessage);
    case RewriteStatus::kRefused: return Status(StatusCode::kRefused);
    case RewriteStatus::kIoError: return fail(!readError.ok() ? readError : writeError);
    case RewriteStatus::kDone: break;
  }
  return fail(!finishError.ok() ? finishError : Status(StatusCode::kIoError));
}

int32_t RewriteMailHeader(const std::string& MbxPath, const TBeckyIdxFormat& entry, const std::string& Value,
                          int Mode, const RewriteOptions& options) {
  return RewriteHeader(MbxPath, entry, Value, Mode, options).ok() ? 0 : -1;
}

int ToolMessageFor(const Status& status, int toolInternalError) {
  switch (status.code()) {
    case StatusCode::kOk: return 0;
    case StatusCode::kIndexUnusable: return IDS_INDEX_NOT_FOUND;
    case StatusCode::kMailNotFound: return IDS_MAIL_NOT_IN_INDEX;
    case StatusCode::kRefused: return IDS_MBX_REFUSED;
    default: return toolInternalError;
  }
}

}  // namespace retracer
