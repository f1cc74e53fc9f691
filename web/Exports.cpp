// The page's way into the library: C functions over text in the module's
// memory. A batch of many inputs crosses at once, so that the crossing
// costs little beside the work, and it crosses as UTF-8, as urlkit reads
// and writes it: the browser's own encoder and decoder convert a batch in
// one call each, several times faster than a copy code unit by code unit,
// and a lone surrogate of a JavaScript string arrives as U+FFFD, as it
// would in a UTF-8 line.
//
// Each call takes the first bytes of urllist_input's buffer: records that
// end at LF, CRLF or a CR alone, a last one without its end counting too,
// as urlkit reads its lines. It returns a TResult: the output, as urlkit
// prints it for those records, and the failed records. The worker is the
// one caller, so the buffers are the module's own and each call overwrites
// the last one's result.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include "cli/Errors.h"
#include "cli/ParseRecord.h"
#include "listing/ParentURL.h"
#include "rtl/Exception.h"
#include "rtl/Utf.h"
#include "uri/Component.h"
#include "uri/IdURI.h"
#include "uri/Rfc3986.h"

namespace {

// What a call gives back, read by the page as six 32-bit words.
struct TResult {
  const char* Text = nullptr; // UTF-8
  std::uint32_t TextSize = 0; // in bytes
  // One line per failed record: its index in the batch, the offset in the
  // text, in UTF-16 code units, where its output would have stood, and the
  // message, joined by tabs. UTF-8.
  const char* Errors = nullptr;
  std::uint32_t ErrorsSize = 0;
  std::uint32_t Records = 0; // records of the batch that were run
  std::uint32_t Stopped = 0; // 1 when the listing limit ended the batch early
};

// What one job may list, in UTF-16 code units, each line counted with its
// LF: a pasted megabyte of real URLs lists a few million units, but a
// megabyte of slashes would list half a million lines of up to a million
// units each, more than a tab can hold. The job stops at the limit with
// EListingTooLong, the window's own message.
constexpr std::size_t kLineLimit = std::size_t{1} << 20;
constexpr std::size_t kJobLimit = std::size_t{1} << 25;

std::string GInput;
std::u16string GRecords; // the input as UTF-16
std::string GText;
std::size_t GTextUnits = 0; // GText's length in UTF-16 code units
std::string GErrors;
TResult GResult;
IdURI::TIdURI GURI;
TParentLister GLister;
std::string GLine;
std::u16string GScratch;

void AddError(std::size_t ARecord, std::string_view AMessage) {
  GErrors.append(std::to_string(ARecord)).push_back('\t');
  GErrors.append(std::to_string(GTextUnits)).push_back('\t');
  GErrors.append(AMessage).push_back('\n');
}

void AddError(std::size_t ARecord, std::u16string_view AMessage) { AddError(ARecord, rtl::Utf16ToUtf8(AMessage)); }

// Appends a line and its LF to the output. A lone surrogate becomes
// U+FFFD, one code unit too, so the units counted are the line's.
void AppendLine(std::u16string_view ALine) {
  rtl::AppendUtf8(GText, ALine);
  GText.push_back('\n');
  GTextUnits += ALine.size() + 1;
}

// Runs AEach on each record of the first ABytes bytes of the input, in
// order, with the record's index. An rtl::Exception, or the memory running
// out, fails that record alone, and with AEmptyLine the record still gets
// its line, empty, as urlkit writes one record per input; AEach returns
// false to end the batch after its record.
template <class TEach>
const TResult* RunRecords(std::size_t ABytes, bool AEmptyLine, TEach AEach) {
  GText.clear();
  GTextUnits = 0;
  GErrors.clear();
  GResult = TResult{};
  GRecords.clear();
  std::size_t record = 0;
  bool go = rtl::AppendUtf16(GRecords, std::string_view(GInput).substr(0, ABytes));
  if (!go) AddError(0, u"invalid UTF-8"); // TextEncoder never writes it
  const std::u16string_view input = GRecords;
  std::size_t at = 0;
  while (go && at < input.size()) {
    std::size_t end = input.find_first_of(u"\r\n", at);
    if (end == std::u16string_view::npos) end = input.size();
    const std::u16string_view text = input.substr(at, end - at);
    at = end;
    if (at < input.size()) at += input[at] == u'\r' && at + 1 < input.size() && input[at + 1] == u'\n' ? 2 : 1;
    try {
      go = AEach(text, record);
    } catch (const rtl::Exception& e) {
      AddError(record, urlkit::ErrorText(e)); // in English with its code, as urlkit words it
      if (AEmptyLine) {
        GText.push_back('\n');
        ++GTextUnits;
      }
    } catch (const std::bad_alloc&) {
      AddError(record, u"out of memory");
      go = false;
    }
    ++record;
  }
  GResult.Text = GText.data();
  GResult.TextSize = static_cast<std::uint32_t>(GText.size());
  GResult.Errors = GErrors.data();
  GResult.ErrorsSize = static_cast<std::uint32_t>(GErrors.size());
  GResult.Records = static_cast<std::uint32_t>(record);
  GResult.Stopped = go ? 0 : 1;
  return &GResult;
}

} // namespace

extern "C" {

// A buffer for at least ABytes bytes of UTF-8 input, for the next call;
// null when the memory runs out.
char* urllist_input(std::size_t ABytes) {
  try {
    if (GInput.size() < ABytes) GInput.resize(ABytes);
    return GInput.data();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// urlkit parents, with --strict when AStrict is not 0: each record's
// enclosing directory URLs, one per line, and an empty line before each
// record's listing but the first's. AFirst is 0 when the job's records
// before this batch are already listed, so that its first listing gets its
// empty line too. AListed is what the job listed before this batch, in
// UTF-16 code units: past kJobLimit, the record that reaches it fails with
// EListingTooLong and the batch stops (Stopped). Its lines so far stay.
const TResult* urllist_parents(std::size_t ABytes, int AFirst, int AStrict, std::size_t AListed) {
  return RunRecords(ABytes, false, [&](std::u16string_view AText, std::size_t ARecord) {
    if (ARecord > 0 || AFirst == 0) {
      GText.push_back('\n');
      ++GTextUnits;
    }
    if (AStrict != 0) {
      GURI.SetURI(rtl::Trim(AText)); // as the listing reads it
      if (GURI.Protocol().empty() || GURI.Host().empty())
        throw urlkit::EUrlkitError("not-absolute", u"not an absolute URL");
    }
    try {
      GLister.List(AText, [&](std::u16string_view ALine) {
        if (ALine.size() > kLineLimit || AListed + GTextUnits + ALine.size() + 1 > kJobLimit)
          throw EListingTooLong(kLineLimit, kJobLimit);
        AppendLine(ALine);
      });
    } catch (const EListingTooLong& e) {
      AddError(ARecord, e.Message()); // where the listing stopped
      return false;
    }
    return true;
  });
}

// urlkit parse: one JSON object per record and line.
const TResult* urllist_parse(std::size_t ABytes) {
  return RunRecords(ABytes, true, [](std::u16string_view AText, std::size_t) {
    GURI.SetURI(AText);
    const std::string_view line = urlkit::WriteParseRecord(GLine, GURI, AText, GScratch);
    GText.append(line).push_back('\n');
    // Its code units: one per lead byte, and a second for a 4-byte sequence.
    for (const char c : line) {
      const auto byte = static_cast<unsigned char>(c);
      GTextUnits += ((byte & 0xC0) != 0x80 ? 1 : 0) + ((byte & 0xF8) == 0xF0 ? 1 : 0);
    }
    ++GTextUnits;
    return true;
  });
}

// urlkit encode (AMode 0 --path, 1 --params, 2 --url, 4 --component),
// decode (AMode 3) and normalize (AMode 5): one line per record; a record
// that fails gets the library's message and an empty line, and so does a
// decoded text that holds a line break, which would split its line.
const TResult* urllist_percent(std::size_t ABytes, int AMode) {
  return RunRecords(ABytes, true, [AMode](std::u16string_view AText, std::size_t) {
    switch (AMode) {
    case 0: AppendLine(IdURI::TIdURI::PathEncode(AText)); break;
    case 1: AppendLine(IdURI::TIdURI::ParamsEncode(AText)); break;
    case 2: AppendLine(IdURI::TIdURI::URLEncode(AText)); break;
    case 4: AppendLine(IdURI::ComponentEncode(AText)); break;
    case 5: // blanks at both ends trimmed first, as urlkit normalize reads a URL
      IdURI::Normalize(rtl::Trim(AText), GScratch);
      AppendLine(GScratch);
      break;
    default:
      IdURI::TIdURI::URLDecode(AText, GScratch);
      if (GScratch.find_first_of(u"\r\n") != std::u16string::npos)
        throw urlkit::EUrlkitError("holds-line-break", u"decoded text holds a line break; use -z");
      AppendLine(GScratch);
    }
    return true;
  });
}

} // extern "C"
