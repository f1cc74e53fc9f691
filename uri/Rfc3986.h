/// \file
/// Rfc3986: URI references read the standard way (RFC 3986), beside the
/// record's own tolerant split. Normalisation and the resolution of
/// relative references are defined on this reading, so they live here.
///
/// ```cpp
///   const IdURI::TUriReference r = IdURI::SplitReference(u"http://u@h:8/p/a?q#f");
///   r.Scheme;     // u"http"        r.HasScheme    true
///   r.Authority;  // u"u@h:8"       r.HasAuthority true
///   r.Path;       // u"/p/a"        (always there, may be empty)
///   r.Query;      // u"q"           r.HasQuery     true
///   r.Fragment;   // u"f"           r.HasFragment  true
///
///   IdURI::Normalize(u"HTTP://EXAMPLE.COM:80/./a/../b/%7euser");  // u"http://example.com/b/~user"
///   IdURI::Resolve(u"http://a/b/c/d;p?q", u"../g");              // u"http://a/b/g"
/// ```
///
/// Which characters land in which component:
///
/// ```text
///   http : // u@h:8 /p/a ? q # f
///   |__|     |___| |__|   |   |
///   Scheme   Authority    Query Fragment
///                  Path
/// ```
///
/// The split is the regular expression of the RFC's appendix B, so it never
/// fails and checks nothing: the scheme is whatever precedes the first ":"
/// that comes before any "/", "?" or "#" (so "a b:c" has the scheme "a b",
/// and "c:\\x" the scheme "c"). A delimiter that is missing leaves its
/// component undefined, which differs from an empty one: "http://h/?" has an
/// empty query, "http://h/" none, and the two recompose differently. Nothing
/// is decoded and no case is changed.
///
/// Every result is a view of the text that was split: keep that text alive
/// while the views are used.
///
/// The functions that write text take an output string whose storage is used
/// again: a loop over many URLs allocates only for a result longer than any
/// before. The output must not view the input.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "IdURI.h"

namespace IdURI {

/// The five components of a URI reference. Path is always defined (possibly
/// empty); the others are defined exactly when their Has flag is set, and
/// an undefined one is an empty view.
struct TUriReference {
  std::u16string_view Scheme;    ///< without the ":"
  std::u16string_view Authority; ///< without the "//"
  std::u16string_view Path;
  std::u16string_view Query;    ///< without the "?"
  std::u16string_view Fragment; ///< without the "#"
  bool HasScheme = false;
  bool HasAuthority = false;
  bool HasQuery = false;
  bool HasFragment = false;
};

/// The appendix-B split of AText (see the header comment). Never throws;
/// for empty text, everything is undefined and the path is empty.
TUriReference SplitReference(std::u16string_view AText) noexcept;

/// The parts of an authority: [UserInfo "\@"] Host [":" Port].
///
/// ```cpp
///   SplitAuthority(u"u:p@[::1]:8080")  // UserInfo u"u:p", Host u"[::1]", Port u"8080"
/// ```
///
/// The user information ends at the last "\@" that comes before the first
/// "[" (so a password may hold a raw "\@", and "u\@[a\@b]" keeps its bracketed
/// host). A host that begins with "[" runs up to its "]" (brackets kept:
/// this is the IP literal as written); the port is what follows the first
/// ":" after the host, so a name host ends at its first ":". A "[" without
/// "]" makes the rest the host, without port. Never throws; empty text gives
/// an empty host and nothing else.
struct TAuthority {
  std::u16string_view UserInfo; ///< without the "\@"
  std::u16string_view Host;
  std::u16string_view Port; ///< without the ":", as written (digits or not)
  bool HasUserInfo = false;
  bool HasPort = false;
};
TAuthority SplitAuthority(std::u16string_view AAuthority) noexcept;

/// The text of AReference as the RFC's section 5.3 joins it: scheme ":",
/// "//" authority, path, "?" query, "#" fragment, each delimiter written
/// when its component is defined. Recompose(SplitReference(t)) == t for every
/// text t. One repair keeps the text readable as the same components: a path
/// that begins with "//" without an authority (which only a resolution or a
/// normalisation can make) is written with "/." before it, as otherwise its
/// first segment would read as an authority. Replaces AOut.
void Recompose(const TUriReference& AReference, std::u16string& AOut);
std::u16string Recompose(const TUriReference& AReference);

/// The path without its "." and ".." segments, by the algorithm of section
/// 5.2.4: "/a/b/c/./../../g" gives "/a/g", "mid/content=5/../6" gives
/// "mid/6", and ".." above the root is dropped ("/../g" gives "/g"). Only
/// whole segments count: "/a/.b/..c" stays. Nothing is decoded first, so
/// "\%2E" is not a dot here (Normalize decodes it before). Replaces AOut.
void RemoveDotSegments(std::u16string_view APath, std::u16string& AOut);
std::u16string RemoveDotSegments(std::u16string_view APath);

/// Raised for a base URI that cannot serve as one: it has no scheme. The
/// message is "the base URI has no scheme: " followed by the base; the code
/// rtl::TErrorCode::BaseNoScheme.
class EIdBaseURIException : public TIdTossable<EIdBaseURIException, EIdURIException> {
public:
  using TIdTossable::TIdTossable;
  const char* ClassName() const noexcept override { return "EIdBaseURIException"; }
};

/// The target of the reference ARef against the base ABase, by the strict
/// algorithm of section 5.2.2 (a reference whose scheme is the base's is
/// still read as absolute: "http:g" gives "http:g"). The base's fragment is
/// ignored. ABase must have a scheme; otherwise throws EIdBaseURIException.
/// Nothing is decoded or normalised besides the removal of dot segments
/// that the algorithm makes, so the result of two unnormalised texts may
/// keep upper-case letters or escapes. Replaces AOut.
///
/// ```cpp
///   Resolve(u"http://a/b/c/d;p?q", u"g;x?y#s")   // u"http://a/b/c/g;x?y#s"
///   Resolve(u"http://a/b/c/d;p?q", u"?y")        // u"http://a/b/c/d;p?y"
///   Resolve(u"http://a/b/c/d;p?q", u"")          // u"http://a/b/c/d;p?q"
///   Resolve(u"http://a/b/c/d;p?q", u"//g")       // u"http://g"
/// ```
void Resolve(std::u16string_view ABase, std::u16string_view ARef, std::u16string& AOut);
std::u16string Resolve(std::u16string_view ABase, std::u16string_view ARef);

/// One base for many references: the base is checked and split once. Holds
/// its own copy of the base text; one object may serve many threads, as
/// Resolve changes nothing in it.
class TResolver {
public:
  /// Throws EIdBaseURIException when ABase has no scheme.
  explicit TResolver(std::u16string_view ABase);
  TResolver(const TResolver& AOther) : TResolver(AOther.FBase) {}
  TResolver& operator=(const TResolver& AOther);

  const std::u16string& Base() const noexcept { return FBase; }
  /// The target of ARef, as the free Resolve gives it. Replaces AOut; AOut
  /// must not view ARef.
  void Resolve(std::u16string_view ARef, std::u16string& AOut) const;

private:
  std::u16string FBase;
  TUriReference FParts; // views of FBase
};

/// The normal form of a URI reference by section 6.2.2, with the port and
/// path rules of 6.2.3:
///   - the scheme and the host in lower case (ASCII letters only; the host
///     of an IP literal too, with its brackets kept);
///   - upper-case hex digits in every escape, and the escapes of unreserved
///     characters (A-Z a-z 0-9 - . _ ~) decoded, in every component but the
///     scheme and the port; nothing else is decoded, so \%2F and \%25 stay;
///   - dot segments removed (5.2.4, after the decoding, so "\%2E" counts as
///     "."), except in a relative-path reference (no scheme, no authority,
///     a path not starting with "/"), whose ".." still means something;
///   - the port left out when empty or equal to the scheme's default
///     (compared as a number, so ":080" goes for http too):
///       http 80, https 443, ws 80, wss 443, ftp 21
///   - with an authority, the empty path of an http or https URI becomes "/".
/// Everything else is copied as it stands: the case of the path, query,
/// fragment and user information, other characters (spaces, non-ASCII), and
/// a "%" that starts no escape. An escape of a hex digit right after such a
/// stray "%" (or "%" and one hex digit) stays an escape, as its decoding
/// would make a new escape out of the stray "%". So the result is its own
/// normal form: Normalize(Normalize(t)) == Normalize(t) for every text.
/// Never throws but for memory. Replaces AOut.
void Normalize(std::u16string_view AURI, std::u16string& AOut);
std::u16string Normalize(std::u16string_view AURI);

/// The default port of AScheme (lower case, as Normalize writes it) from the
/// table above, or empty text for any other scheme.
std::u16string_view DefaultPort(std::u16string_view AScheme) noexcept;

} // namespace IdURI
