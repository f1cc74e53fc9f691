// The listing ends, and from its second call on each result is shorter than
// the text it came from. Every result holds "://", is the parent by the
// rule on the slow reference parse, and the result without the trailing
// slash is the one with it, less that slash. Every line after the first
// parses to the server that the first line parses to (protocol, "://",
// host, in brackets when IPv6, and port), and so begins with it, unless
// the first line is of relative text and its server does not parse back to
// itself; then the same holds from the first line whose server does. The
// listing, which parses only until a line is its server and path as
// written, gives exactly the lines of calling GetParentURL again and
// again, fresh and with one lister for every input. A URL built from a
// server whose parts hold no delimiter lists lines that all begin with
// that server, brackets and port included.
//
// Input: one byte, then UTF-16 text. With bit 0 of the byte clear the text
// is listed as it is. With it set the text holds protocol, user, host, port
// and path, separated by "|", and the URL listed is
// protocol "://" [user "@"] host [":" port] "/" path, with the host in
// brackets when bit 1 is set, the user part when bit 2 is, and the port
// part when bit 3 is: so that ports and IPv6 hosts come up in most inputs.
#include <array>
#include <exception>
#include <string>
#include <vector>

#include "fuzz/FuzzText.h"
#include "fuzz/Reference.h"
#include "listing/ParentURL.h"
#include "rtl/Utf.h"

namespace {

// A URL built from parts, and the server every line must begin with, or
// empty when a part holds a delimiter and the server may read otherwise.
struct TBuilt {
  std::u16string url, server;
};

bool HoldsAny(std::u16string_view AText, std::u16string_view AUnits) {
  return AText.find_first_of(AUnits) != std::u16string_view::npos;
}

TBuilt Build(unsigned AOptions, std::u16string_view AText) {
  std::array<std::u16string_view, 5> parts{}; // protocol, user, host, port, path
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::size_t bar = i + 1 < parts.size() ? AText.find(u'|') : std::u16string_view::npos;
    parts[i] = AText.substr(0, bar);
    if (bar == std::u16string_view::npos) break;
    AText.remove_prefix(bar + 1);
  }
  const auto [protocol, user, host, port, path] = parts;
  const bool brackets = AOptions & 2, withUser = AOptions & 4, withPort = AOptions & 8;

  std::u16string server(protocol);
  server += u"://";
  if (brackets) server.append(u"[").append(host).append(u"]");
  else server.append(host);
  TBuilt built;
  built.url = server;
  if (withUser) built.url.insert(protocol.size() + 3, std::u16string(user) + u"@");
  if (withPort) built.url.append(u":").append(port);
  if (withPort && !port.empty()) server.append(u":").append(port);
  built.url.append(u"/").append(path);

  // "/", "\" and "?" end the authority, and the last "@" before the first
  // "[" the user part, so the user holds no "[" and, without brackets,
  // neither host nor port an "@"; a ":" in the protocol moves "://", and
  // blanks before it are trimmed. Without brackets a ":" in the host starts
  // the port, and a "[" ... "]" pair would be taken for brackets; within
  // them a "]" ends the host.
  constexpr std::u16string_view kEnds = u"/\\?";
  bool clean = !HoldsAny(protocol, u":") && (protocol.empty() || protocol.front() > u' ');
  clean = clean && (!withUser || !HoldsAny(user, u"/\\?["));
  if (brackets) clean = clean && !HoldsAny(host, u"/\\?]") && (!withPort || !HoldsAny(port, kEnds));
  else clean = clean && !HoldsAny(host, u"/\\?@:[]") && (!withPort || !HoldsAny(port, u"/\\?@[]"));
  if (clean) built.server = std::move(server);
  return built;
}

void Run(const std::u16string& text, std::u16string_view server) {
  const std::u16string_view start = rtl::Trim(text);

  // The window's loop, with the bound that termination promises: the first
  // result may be two units longer than the trimmed text (relative form),
  // and each later one is at least one shorter.
  std::u16string current(start);
  std::vector<std::u16string> lines;
  std::size_t calls = 0;
  for (;;) {
    std::u16string with = GetParentURL(current, true);
    const std::u16string without = GetParentURL(current, false);
    ++calls;
    fuzz::Check(without == with || (!with.empty() && with.back() == u'/' &&
                                    std::u16string_view(with).substr(0, with.size() - 1) == without),
                "the result without the slash is not the one with it less the slash", text);
    fuzz::Check(with == fuzz::RefParent(current, true) && without == fuzz::RefParent(current, false),
                "a result differs from the reference", text, fuzz::Show(current));
    if (with.empty()) break;
    fuzz::Check(with.find(u"://") != std::u16string::npos, "a result without ://", text);
    if (!server.empty())
      fuzz::Check(with.starts_with(server), "a line does not begin with the server", text, fuzz::Show(with));
    if (calls == 1) fuzz::Check(with.size() <= current.size() + 2, "the first result grew by more than 2", text);
    else fuzz::Check(with.size() < current.size(), "a later result is not shorter", text);
    fuzz::Check(calls <= start.size() + 3, "the listing does not end", text);
    lines.push_back(with);
    current = std::move(with);
  }

  // The lines keep the server of the first from the first line on whose
  // server, written with its path, parses back to itself: for nearly every
  // text the first line. (A first line of relative text may hold what reads
  // as user information with a "#" before a backslash; without the "#", the
  // next line reads the backslash as "/".)
  for (std::size_t j = 0; j < lines.size(); ++j) {
    const fuzz::TRefFields parsed = fuzz::RefParse(lines[j]);
    const std::u16string server = fuzz::RefServer(parsed);
    if (fuzz::RefServer(fuzz::RefParse(server + parsed.Path + parsed.Document)) != server) {
      fuzz::Check(parsed.Protocol.empty(), "a line of an absolute URL whose server does not hold", text,
                  fuzz::Show(lines[j]));
      continue;
    }
    for (std::size_t k = j + 1; k < lines.size(); ++k) {
      fuzz::Check(lines[k].starts_with(server), "a line does not begin with the server of the line it came from", text,
                  fuzz::Show(lines[k]));
      fuzz::Check(fuzz::RefServer(fuzz::RefParse(lines[k])) == server, "a line names another server than the first",
                  text, fuzz::Show(lines[k]));
    }
    break;
  }

  // The listing gives exactly those lines, fresh and with a lister that
  // listed the inputs before.
  static TParentLister reused;
  for (const bool fresh : {true, false}) {
    std::size_t seen = 0;
    auto onLine = [&](std::u16string_view ALine) {
      fuzz::Check(seen < lines.size() && ALine == lines[seen], "the listing differs from the loop", text,
                  fuzz::Show(ALine));
      ++seen;
    };
    if (fresh) ListParentURLs(text, onLine);
    else reused.List(text, onLine);
    fuzz::Check(seen == lines.size(), "the listing gave fewer lines than the loop", text);
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* AData, std::size_t ASize) {
  if (ASize == 0) return 0;
  const unsigned options = AData[0];
  const std::u16string text = fuzz::TextFromBytes(AData + 1, ASize - 1);
  if (options & 1) {
    const TBuilt built = Build(options, text);
    fuzz::MustNotThrow("the listing", built.url, [&](const std::u16string& AURL) { Run(AURL, built.server); });
  } else {
    fuzz::MustNotThrow("the listing", text, [](const std::u16string& AText) { Run(AText, {}); });
  }
  return 0;
}
