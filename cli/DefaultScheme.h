// --default-scheme: inputs that are not absolute URLs, read with a scheme.
//
//   WithDefaultScheme(u"//cdn.example.com/x.js", u"https", buffer)  // u"https://cdn.example.com/x.js"
//   WithDefaultScheme(u"example.com/a/b", u"https", buffer)         // u"https://example.com/a/b"
//   WithDefaultScheme(u"example.com:80/x", u"https", buffer)        // u"https://example.com:80/x"
//   WithDefaultScheme(u"mailto:a@b.example", u"https", buffer)      // u"mailto:a@b.example" (as it was)
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <CLI/CLI.hpp>

#include "cli/Run.h"

namespace urlkit {

// Whether AName is a scheme name as RFC 3986 writes one: a letter, then
// letters, digits, "+", "-" and ".".
bool IsSchemeName(std::u16string_view AName) noexcept;

// AText as --default-scheme reads it with AScheme (a scheme name). Blanks
// (code units up to U+0020) at its ends trimmed, AText has a scheme when
// the text before its first ":" (when no "/", "?" or "#" comes first) is a
// scheme name and what follows the ":" is not a port (one to five digits,
// then the end, "/", "?" or "#"): so "example.com:80/x" and
// "localhost:8080" have none, while "mailto:a@b", "urn:isbn:1" and
// "com.example.app:/cb" have one. The result is AText itself when it has a
// scheme, or when, trimmed, it is empty or begins with "/" (but not "//"),
// "?" or "#", which name no host. Otherwise
// the trimmed text after AScheme ":" when it begins with "//" (a
// protocol-relative reference), or after AScheme "://" (a host without
// scheme). The result views AText or ABuffer, which it may replace.
std::u16string_view WithDefaultScheme(std::u16string_view AText, std::u16string_view AScheme, std::u16string& ABuffer);

// Adds --default-scheme SCHEME to ACommand, with the help text ADescription
// (what the command reads with it); the value is checked to be a scheme
// name. The returned text is empty when the option is not given.
std::shared_ptr<std::string> AddDefaultScheme(CLI::App& ACommand, const std::string& ADescription);

// AEach with each input read as WithDefaultScheme reads it; AEach itself
// when AScheme is empty.
TEachInput ReadWithDefaultScheme(const std::string& AScheme, TEachInput AEach);

} // namespace urlkit
