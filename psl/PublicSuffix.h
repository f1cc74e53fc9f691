/// \file
/// PublicSuffix: the public suffix and the registrable domain of a host
/// name by the Public Suffix List, read from the list's own file. Portable
/// C++20: no library at run time, so that urlkit.exe carries the list as a
/// file beside itself.
///
/// ```cpp
///   const psl::TPublicSuffixList list = psl::TPublicSuffixList::Load(psl::TPublicSuffixList::DefaultPath());
///   list.PublicSuffix(u"www.example.co.uk");       // u"co.uk"
///   list.RegistrableDomain(u"www.example.co.uk");  // u"example.co.uk"
///   list.RegistrableDomain(u"co.uk");              // u""   (a public suffix has none)
///   list.PublicSuffix(u"a.b.city.kawasaki.jp");    // u"kawasaki.jp"  (an exception to *.kawasaki.jp)
///   list.PublicSuffix(u"x.unlisted");              // u"unlisted"     (the implicit rule "*")
/// ```
///
/// The rules are matched as the list's own algorithm says and libpsl does:
/// the rule with the most labels wins, an exception rule ("!") beats every
/// other and makes its parent the suffix, a wildcard ("*.") stands for any
/// one label, and a name that no rule matches has its last label as its
/// suffix. The ICANN and the private sections both count unless a call asks
/// for one of them. Every result is a view of the host passed in, so it
/// keeps the host's letter case; keep the host alive while it is used.
///
/// What counts as a host name:
///   - ASCII letters match either case. Other characters match as written:
///     the list is lower case, so a host with upper-case non-ASCII letters
///     matches only once it is mapped (idna::HostToUnicode does).
///   - An internationalised name matches in either form, Unicode
///     ("食狮.com.cn") or ACE ("xn--85x722f.com.cn"): each rule with a
///     non-ASCII label is also kept in its ACE form, made at loading by
///     Punycode. A rule is matched in one form at a time, so a host that
///     mixes the forms inside one rule's labels matches neither.
///   - One trailing "." (the root of a fully qualified name) is set aside:
///     "www.example.com." gives "com." and "example.com.".
///   - An IP address has no suffix and no registrable domain: four decimal
///     numbers 0-255 joined by "." without leading zeros (1.2.3.4), or a host
///     holding ":" or beginning with "[" (an IPv6 literal, with or without its
///     brackets). libpsl 0.21 reads such a host as a name ("192.168.1.1"
///     would give "1" and "1.1"), which no user of a URL means.
///   - Empty text, or a name with an empty label (".com", "a..com", "."),
///     has none either.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>

#include "../rtl/Exception.h"

namespace psl {

/// Which of the list's two sections a match uses.
enum class TSections : std::uint8_t {
  Icann = 1,   ///< the domains of the ICANN registries
  Private = 2, ///< the domains that companies and projects registered in the list
  All = 3,
};

/// Raised when the list cannot be read; the message is
/// "cannot read the Public Suffix List \<path\>: \<reason\>", the code
/// rtl::TErrorCode::SuffixListUnreadable.
class EPublicSuffixList : public rtl::Exception {
public:
  using rtl::Exception::Exception;
  const char* ClassName() const noexcept override { return "EPublicSuffixList"; }
};

class TPublicSuffixList {
public:
  /// A list without rules: every name's suffix is its last label.
  TPublicSuffixList() = default;

  /// The list in the file format (UTF-8): one rule per line up to its first
  /// blank, blanks before it dropped; lines that start with "//" are
  /// comments, and the markers "// ===BEGIN ICANN DOMAINS===" and
  /// "// ===BEGIN PRIVATE DOMAINS===" open the sections (a rule outside both
  /// counts as ICANN). A line that is not UTF-8 is skipped. Never throws but
  /// for memory.
  static TPublicSuffixList Parse(std::string_view AText);

  /// Reads and parses the file at APath. Throws EPublicSuffixList when it
  /// cannot be read (missing, a folder, no permission).
  static TPublicSuffixList Load(const std::filesystem::path& APath);

  /// Where the build was told the list lies: Debian's publicsuffix package's
  /// file natively. For a Windows build it is the file name that the zip
  /// carries beside the programs, to be found by the program that loads it.
  static std::u16string_view DefaultPath() noexcept;

  /// The public suffix of AHost: its last labels that the prevailing rule
  /// matches. Empty for what is no host name (see the header comment).
  std::u16string_view PublicSuffix(std::u16string_view AHost, TSections ASections = TSections::All) const noexcept;

  /// The public suffix with one more label before it; empty when AHost is a
  /// public suffix itself, or no host name.
  std::u16string_view RegistrableDomain(std::u16string_view AHost, TSections ASections = TSections::All) const noexcept;

  /// Whether AHost, all of it, is a public suffix. AImplicitRule false leaves
  /// out the rule "*" that makes every unlisted top label a suffix.
  bool IsPublicSuffix(std::u16string_view AHost, TSections ASections = TSections::All,
                      bool AImplicitRule = true) const noexcept;

  /// The rules read, each counted once (not their ACE forms).
  std::size_t RuleCount() const noexcept { return FRuleCount; }

private:
  struct THash {
    using is_transparent = void;
    std::size_t operator()(std::u16string_view AText) const noexcept;
  };
  struct TEqual {
    using is_transparent = void;
    bool operator()(std::u16string_view A, std::u16string_view B) const noexcept;
  };
  // What is known of one name: bits of TKind << (section - 1), 0 for a
  // name that only ends a longer rule (so that a search may stop where no
  // rule goes on).
  using TFlags = std::uint8_t;

  void Add(std::u16string_view ARule, bool APrivate);
  void AddName(std::u16string_view AName, TFlags AFlags);
  // Labels of the public suffix of the name AName (no empty label), 0 when
  // no rule matches and AImplicitRule is false.
  std::size_t SuffixLabels(std::u16string_view AName, TSections ASections, bool AImplicitRule) const noexcept;

  std::unordered_map<std::u16string, TFlags, THash, TEqual> FNames;
  std::size_t FRuleCount = 0;
};

/// The Punycode of one label (RFC 3492), without the "xn--": "bücher" gives
/// "bcher-kva". Code points come from the UTF-16 text; a lone surrogate
/// stands for itself. Nothing is mapped or checked, as for the list's own
/// rules, which are lower case and normalised already.
std::u16string Punycode(std::u16string_view ALabel);

} // namespace psl
