// The page's way into the library: C functions over UTF-16 text in the
// module's memory. A JavaScript string is UTF-16 too, so a batch of inputs
// goes in with one copy and its results come out with one decode, and a
// batch is many inputs, so that the crossing costs little beside the work.
//
// Each call takes the text that urllist_input's buffer holds: records that
// end at LF, CRLF or a CR alone, a last one without its end counting too,
// as urlkit reads its lines. It returns a TResult: the output text, as
// urlkit prints it for those records, and the failed records. The worker
// is the one caller, so the buffers are the module's own and each call
// overwrites the last one's result.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include "app/ParentURL.h"
#include "cli/ParseRecord.h"
#include "rtl/Exception.h"
#include "rtl/Utf.h"
#include "uri/IdURI.h"

namespace {

// What a call gives back, read by the page as six 32-bit words.
struct TResult {
  const char16_t* Text = nullptr;
  std::uint32_t TextSize = 0;
  // One line per failed record: its index in the batch, the offset in Text
  // where its output would have stood, and the message, joined by tabs.
  const char16_t* Errors = nullptr;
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

std::u16string GInput;
std::u16string GText;
std::u16string GErrors;
TResult GResult;
IdURI::TIdURI GURI;
TParentLister GLister;
std::string GLine;
std::u16string GScratch;

void AddError(std::size_t ARecord, std::u16string_view AMessage) {
  GErrors.append(rtl::Decimal(ARecord)).append(1, u'\t');
  GErrors.append(rtl::Decimal(GText.size())).append(1, u'\t');
  GErrors.append(AMessage).append(1, u'\n');
}

// Runs AEach on each record of the first AUnits code units of the input,
// in order, with the record's index. An rtl::Exception, or the memory
// running out, fails that record alone; AEach returns false to end the
// batch after its record.
template <class TEach>
const TResult* RunRecords(std::size_t AUnits, TEach AEach) {
  GText.clear();
  GErrors.clear();
  GResult = TResult{};
  const std::u16string_view input = std::u16string_view(GInput).substr(0, AUnits);
  std::size_t at = 0;
  std::size_t record = 0;
  bool go = true;
  while (go && at < input.size()) {
    std::size_t end = input.find_first_of(u"\r\n", at);
    if (end == std::u16string_view::npos) end = input.size();
    const std::u16string_view text = input.substr(at, end - at);
    at = end;
    if (at < input.size()) at += input[at] == u'\r' && at + 1 < input.size() && input[at + 1] == u'\n' ? 2 : 1;
    try {
      go = AEach(text, record);
    } catch (const rtl::Exception& e) {
      AddError(record, e.Message());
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

void AppendLine(std::u16string_view ALine) { GText.append(ALine).append(1, u'\n'); }

} // namespace

extern "C" {

// A buffer for at least AUnits code units of input, for the next call;
// null when the memory runs out. Its content is kept up to AUnits.
char16_t* urllist_input(std::size_t AUnits) {
  try {
    if (GInput.size() < AUnits) GInput.resize(AUnits);
    return GInput.data();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// urlkit parents, with --strict when AStrict is not 0: each record's
// enclosing directory URLs, one per line, and an empty line before each
// record's listing but the first's. AFirst is 0 when the job's records
// before this batch are already listed, so that its first listing gets its
// empty line too. AListed is what the job listed before this batch, in code
// units: past kJobLimit, the record that reaches it fails with
// EListingTooLong and the batch stops (Stopped). Its lines so far stay.
const TResult* urllist_parents(std::size_t AUnits, int AFirst, int AStrict, std::size_t AListed) {
  const std::size_t before = AListed;
  return RunRecords(AUnits, [&](std::u16string_view AText, std::size_t ARecord) {
    if (ARecord > 0 || AFirst == 0) GText.push_back(u'\n');
    if (AStrict != 0) {
      GURI.SetURI(rtl::Trim(AText)); // as the listing reads it
      if (GURI.Protocol().empty() || GURI.Host().empty()) throw rtl::Exception(u"not an absolute URL");
    }
    try {
      GLister.List(AText, [&](std::u16string_view ALine) {
        if (ALine.size() > kLineLimit || before + GText.size() + ALine.size() + 1 > kJobLimit)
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
const TResult* urllist_parse(std::size_t AUnits) {
  return RunRecords(AUnits, [](std::u16string_view AText, std::size_t) {
    GURI.SetURI(AText);
    GLine.clear();
    urlkit::AppendParseRecord(GLine, GURI, AText, GScratch);
    GLine.push_back('\n');
    rtl::AppendUtf16(GText, GLine); // the record is UTF-8 that AppendJsonString wrote
    return true;
  });
}

// urlkit encode (AMode 0 --path, 1 --params, 2 --url) and decode (AMode
// 3): one line per record; a record that cannot be encoded fails with the
// library's message and prints nothing.
const TResult* urllist_percent(std::size_t AUnits, int AMode) {
  return RunRecords(AUnits, [AMode](std::u16string_view AText, std::size_t) {
    switch (AMode) {
    case 0: AppendLine(IdURI::TIdURI::PathEncode(AText)); break;
    case 1: AppendLine(IdURI::TIdURI::ParamsEncode(AText)); break;
    case 2: AppendLine(IdURI::TIdURI::URLEncode(AText)); break;
    default: IdURI::TIdURI::URLDecode(AText, GScratch); AppendLine(GScratch);
    }
    return true;
  });
}

} // extern "C"
