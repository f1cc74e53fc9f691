// The listing ends, and from its second call on each result is shorter than
// the text it came from. Every result holds "://", and the result without
// the trailing slash is the one with it, less that slash. A URL built from
// a server whose parts hold no delimiter lists lines that all begin with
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

#include "app/ParentURL.h"
#include "fuzz/FuzzText.h"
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

  // "/", "\" and "?" end the authority and the first "@" the user part; a
  // ":" in the protocol moves "://", and blanks before it are trimmed.
  // Without brackets a ":" in the host starts the port, and a "[" ... "]"
  // pair would be taken for brackets; within them a "]" ends the host.
  constexpr std::u16string_view kEnds = u"/\\?@";
  bool clean = !HoldsAny(protocol, u":") && (protocol.empty() || protocol.front() > u' ');
  clean = clean && (!withUser || !HoldsAny(user, kEnds)) && !HoldsAny(host, kEnds);
  clean = clean && (!withPort || !HoldsAny(port, kEnds));
  if (brackets) clean = clean && !HoldsAny(host, u"]");
  else clean = clean && !HoldsAny(host, u":[]") && (!withPort || !HoldsAny(port, u"[]"));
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

  // ListParentURLs gives exactly those lines.
  std::size_t seen = 0;
  ListParentURLs(text, [&](std::u16string_view ALine) {
    fuzz::Check(seen < lines.size() && ALine == lines[seen], "ListParentURLs differs from the loop", text);
    ++seen;
  });
  fuzz::Check(seen == lines.size(), "ListParentURLs gave fewer lines", text);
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
