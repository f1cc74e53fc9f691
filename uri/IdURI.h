/// \file
/// IdURI: the URI record TIdURI.
///
/// ```cpp
///   TIdURI u(u"http://user:pw@host:8080/a/b/page.htm?x=1#top");
///   u.Host();       // u"host"
///   u.Path();       // u"/a/b/"          (raw: nothing is decoded)
///   u.Document();   // u"page.htm"
/// ```
///
/// Which characters of a URL land in which field:
///
/// ```text
///   http :// user : pw @ host : 8080 /a/b/ page.htm ? x=1#top
///   |__|     |__|   |_|   |__|   |__| |___| |______|   |_____|
///   Protocol Username     Host   Port Path  Document   Params
///                 Password
/// ```
///
///   A "#" counts only in the document text: http://h/a/b.htm#s gives the
///   Bookmark "s", while http://h/a?x#s leaves "x#s" in Params.
///
///   The user information ends at the last "\@" of the authority, so that
///   http://u:p\@ss\@h/ gives the Password "p\@ss" and the Host "h"; when the
///   authority holds a "[", only an "\@" before the first "[" counts, and
///   http://u\@[a\@b]/ keeps the bracketed Host "a\@b".
///
/// The parse is a tolerant splitter: it never fails, never decodes percent
/// escapes, changes no letter case and checks no field. A missing delimiter
/// gives empty fields. Text without "://" takes the relative form: only
/// Path, Document, Params and Bookmark are filled.
///
/// The way back is a plain concatenation of the stored fields, an IPv6 host
/// in brackets:
///
/// ```cpp
///   u.GetFullURI();                 // u"http://user:pw@host:8080/a/b/page.htm?x=1#top"
///   u.GetFullURI({});               // u"http://host:8080/a/b/page.htm?x=1#top"
///   u.URI();                        // the same as GetFullURI({})
///   u.GetPathAndParams();           // u"/a/b/page.htm?x=1#top"
/// ```
///
/// Percent notation works on parts (class operations, UTF-8 by default):
///
/// ```cpp
///   TIdURI::PathEncode(u"a+b c");            // u"a%2Bb%20c"
///   TIdURI::ParamsEncode(u"a+b c");          // u"a+b%20c"
///   TIdURI::URLEncode(u"http://h/a b?x y");  // u"http://h/a%20b?x%20y"
///   TIdURI::URLDecode(u"%C3%A9%u20AC+");     // u"\u00e9\u20ac+"
/// ```
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "../rtl/Encoding.h"
#include "../rtl/Exception.h"

namespace IdURI {

enum class TIdIPVersion { Id_IPv4, Id_IPv6 };
using enum TIdIPVersion;

/// The optional parts of a composed URL.
enum class TIdURIOptionalFields : std::uint8_t {
  ofAuthInfo = 0, ///< user name and password
  ofBookmark = 1, ///< the bookmark (fragment)
};
using enum TIdURIOptionalFields;

/// A set of TIdURIOptionalFields: a two-bit mask, bit 0 ofAuthInfo, bit 1
/// ofBookmark. {} is the empty set; {ofAuthInfo, ofBookmark} asks for both.
class TIdURIOptionalFieldsSet {
public:
  constexpr TIdURIOptionalFieldsSet() noexcept = default;
  constexpr TIdURIOptionalFieldsSet(std::initializer_list<TIdURIOptionalFields> AFields) noexcept {
    for (TIdURIOptionalFields f : AFields) FBits |= Bit(f);
  }
  /// The set of the low two bits of ABits; higher bits are ignored.
  static constexpr TIdURIOptionalFieldsSet FromBits(unsigned ABits) noexcept {
    TIdURIOptionalFieldsSet s;
    s.FBits = static_cast<std::uint8_t>(ABits & 3u);
    return s;
  }
  constexpr unsigned Bits() const noexcept { return FBits; }

  constexpr bool Contains(TIdURIOptionalFields AField) const noexcept { return (FBits & Bit(AField)) != 0; }
  constexpr TIdURIOptionalFieldsSet& Include(TIdURIOptionalFields AField) noexcept {
    FBits |= Bit(AField);
    return *this;
  }
  constexpr TIdURIOptionalFieldsSet& Exclude(TIdURIOptionalFields AField) noexcept {
    FBits &= static_cast<std::uint8_t>(~Bit(AField));
    return *this;
  }

  /// Union, difference and intersection.
  friend constexpr TIdURIOptionalFieldsSet operator+(TIdURIOptionalFieldsSet A, TIdURIOptionalFieldsSet B) noexcept {
    return FromBits(A.FBits | B.FBits);
  }
  friend constexpr TIdURIOptionalFieldsSet operator-(TIdURIOptionalFieldsSet A, TIdURIOptionalFieldsSet B) noexcept {
    return FromBits(A.FBits & ~B.FBits);
  }
  friend constexpr TIdURIOptionalFieldsSet operator*(TIdURIOptionalFieldsSet A, TIdURIOptionalFieldsSet B) noexcept {
    return FromBits(A.FBits & B.FBits);
  }
  friend constexpr bool operator==(TIdURIOptionalFieldsSet, TIdURIOptionalFieldsSet) noexcept = default;

private:
  static constexpr std::uint8_t Bit(TIdURIOptionalFields AField) noexcept {
    return static_cast<std::uint8_t>(1u << static_cast<unsigned>(AField));
  }
  std::uint8_t FBits = 0;
};

/// Gives each exception class its own Toss. A static member cannot see the
/// name of the class it was called through, so every class of the hierarchy
/// passes itself in as TSelf; a derived class's Toss then hides its base's,
/// and EIdURIException::Toss raises an EIdURIException. A class of your own
/// derives through it too: class EMine : public TIdTossable<EMine, EIdException>.
template <class TSelf, class TBase>
class TIdTossable : public TBase {
public:
  using TBase::TBase;
  /// Raises a TSelf, built by its own constructor, with the message AMsg
  /// (and the code rtl::TErrorCode::Unspecified).
  [[noreturn]] static void Toss(std::u16string_view AMsg) { throw TSelf(AMsg); }
  /// Raises a TSelf with the code ACode, the message AMsg and, when AMsg is
  /// not in English, the English message AEnglish (see rtl::Exception).
  [[noreturn]] static void Toss(rtl::TErrorCode ACode, std::u16string_view AMsg, std::u16string_view AEnglish = {}) {
    throw TSelf(ACode, AMsg, AEnglish);
  }
};

/// Base of the URI module's exceptions. Adds no data to rtl::Exception's
/// message and code.
class EIdException : public TIdTossable<EIdException, rtl::Exception> {
public:
  explicit EIdException(std::u16string_view AMsg) : TIdTossable(AMsg) {}
  EIdException(rtl::TErrorCode ACode, std::u16string_view AMsg, std::u16string_view AEnglish = {})
      : TIdTossable(ACode, AMsg, AEnglish) {}
  const char* ClassName() const noexcept override { return "EIdException"; }
};

/// Raised by composition when the protocol or the host is empty.
class EIdURIException : public TIdTossable<EIdURIException, EIdException> {
public:
  using TIdTossable::TIdTossable;
  const char* ClassName() const noexcept override { return "EIdURIException"; }
};

/// The fields of a URL as views into its text, split as SetURI splits it:
/// for a caller that reads a few fields of many URLs and needs no copies.
struct TIdURISplit {
  std::u16string_view Protocol, Username, Password, Host, Port, Path, Document, Params, Bookmark;
  TIdIPVersion IPVersion = Id_IPv4;
};

class TIdURI {
public:
  /// An empty record: every text empty, Id_IPv4.
  TIdURI() = default;
  /// Parses AURI as SetURI does; for empty AURI no parse runs.
  explicit TIdURI(std::u16string_view AURI);

  /// Replaces every field by the split of AURI (see the header comment).
  /// Never throws. AURI itself is not modified; its normalized copy is kept.
  void SetURI(std::u16string_view AURI);

  /// Parses the UTF-8 text AURI as SetURI parses its UTF-16 form, which is
  /// decoded straight into the record's own text: a caller holding UTF-8
  /// needs no text of its own in between. Returns false, with every field
  /// emptied as in a new record, when AURI is not well-formed UTF-8 (as
  /// rtl::AppendUtf16 reads it). Never throws.
  bool SetUtf8URI(std::string_view AURI);

  /// The parse without a record: normalizes AText in place, as NormalizePath
  /// does, and splits it as SetURI does into views of AText, which stay
  /// valid while AText is not changed (a Path of "/" that the URL does not
  /// spell out views a constant instead). Never throws.
  static TIdURISplit Split(std::u16string& AText);

  /// Turns backslashes into "/" from just after the first ":" (or from the
  /// start, without a ":") up to the first "?" or "#". Two separators right
  /// after that ":" (as in "c:\\x" or "http:\/") are left as written. The
  /// length never changes.
  static void NormalizePath(std::u16string& APath);

  // --- Composition: the stored fields concatenated, nothing escaped. ---

  /// Protocol "://" [Username [":" Password] "@"] Host [":" Port]
  /// GetPathAndParams() ["#" Bookmark]. User information is written only with
  /// ofAuthInfo and a non-empty Username (an empty Password writes no ":");
  /// the bookmark only with ofBookmark and when it is not empty. The host is
  /// written as stored, in brackets when IPVersion is Id_IPv6, so that
  /// http://[::1]:8/ comes back as it was; a host that begins with "["
  /// already is written as it stands. The port is left out when empty, or
  /// when it is the default port of the protocol, compared as text ("80" for
  /// HTTP, "443" for HTTPS, "21" for FTP; the protocol matched ignoring ASCII
  /// letter case, so HTTP:80 goes but http:080 stays). No "/" is inserted
  /// before the path.
  ///
  /// Throws EIdURIException with "プロトコル フィールドが空です" (code
  /// ProtocolEmpty, in English "empty protocol") when Protocol is empty
  /// (tested first), then with "ホスト フィールドが空です" (HostEmpty, "empty
  /// host") when Host is empty. Changes nothing in the record.
  std::u16string GetFullURI(TIdURIOptionalFieldsSet AOptionalFields = {ofAuthInfo, ofBookmark}) const;

  /// GetFullURI of the fields that AFields views (Split's, or a record's),
  /// written into AOut, whose storage is used again: a loop over many URLs
  /// allocates only for a URL longer than those before. AOut must not hold
  /// what AFields views. Throws as GetFullURI.
  static void GetFullURI(const TIdURISplit& AFields, TIdURIOptionalFieldsSet AOptionalFields, std::u16string& AOut);

  /// Path + Document, then "?" + Params when Params is not empty. Never throws;
  /// empty for an empty record.
  std::u16string GetPathAndParams() const;

  /// Reading URI: GetFullURI({}), so without user information and bookmark.
  /// Not a pure read: it also stores GetFullURI({ofAuthInfo, ofBookmark}) as
  /// the record's normalized text, which a failed read leaves as it was.
  /// Throws as GetFullURI.
  std::u16string URI();

  // --- Percent notation. ---
  //
  // AByteEncoding turns characters into bytes and back; null means
  // rtl::TEncoding::UTF8(). It stays the caller's and is never freed.

  /// Escapes text meant for the path or document of a URL: U+0021..U+007F
  /// are copied except the 15 characters *<>#%\"{}|\^[]`+ ; everything else
  /// (controls, space, U+0080 and above, the 15) becomes "%XX" per byte, in
  /// upper-case hex. Nothing is decoded first: "%" itself becomes %25.
  /// Throws rtl::EArgumentException "Lone surrogate at position N" (code
  /// LoneSurrogate), N the 1-based position of a lone surrogate.
  static std::u16string PathEncode(std::u16string_view ASrc, const rtl::TEncoding* AByteEncoding = nullptr);

  /// As PathEncode for text after "?", with two differences: "+" and U+0080
  /// are copied unchanged.
  static std::u16string ParamsEncode(std::u16string_view ASrc, const rtl::TEncoding* AByteEncoding = nullptr);

  /// Parses ASrc, escapes Path and Document with PathEncode and Params with
  /// ParamsEncode, and returns the URI read back: user information and
  /// bookmark are dropped, a default port too. A "#" left in the parameters
  /// becomes %23. Throws EIdURIException for text without protocol or host
  /// (so for empty and relative text), and rtl::EArgumentException as the
  /// encoders for a lone surrogate in the path, document or params, naming
  /// its 1-based position in ASrc (not in the field the encoder was given).
  static std::u16string URLEncode(std::u16string_view ASrc, const rtl::TEncoding* AByteEncoding = nullptr);

  /// Decodes "%XX" (a byte) and "%uXXXX" (one UTF-16 code unit, turned into
  /// bytes on its own) escapes. A literal code unit below U+0080 counts as
  /// its byte; any other literal character (a surrogate pair as one, a lone
  /// surrogate as itself) as the bytes AByteEncoding gives for it, so that
  /// literal text is kept: "caf\u00e9%20x" gives u"caf\u00e9 x". The bytes of
  /// the whole text are then decoded at once, so "%C3%A9" gives U+00E9.
  /// "+" stays "+". An escape whose digits do not read as hex (trailing
  /// blanks are dropped first) is dropped silently with its 3 or 6
  /// positions, and so is a \%u code unit or a literal character that the
  /// encoding cannot write (its GetBytes throws). Never throws for any ASrc
  /// unless the encoding's GetString does; with UTF-8, bytes that are not
  /// well-formed UTF-8 (a lone \%E9, or \%C3 before a literal character) give
  /// empty text, and a lone surrogate, from \%u or literal, becomes U+FFFD.
  static std::u16string URLDecode(std::u16string_view ASrc, const rtl::TEncoding* AByteEncoding = nullptr);
  /// The same decoding into AResult, whose storage is used again: text after
  /// text is decoded without an allocation each, as long as none is longer
  /// than AResult has room for. ASrc may view AResult itself.
  static void URLDecode(std::u16string_view ASrc, std::u16string& AResult,
                        const rtl::TEncoding* AByteEncoding = nullptr);

  /// Field accessors: each reads or writes its own field and nothing else.
  /// All texts are raw, as they stand in the URL.
  const std::u16string& Bookmark() const noexcept { return FBookmark; }
  void SetBookmark(std::u16string_view AValue) { FBookmark = AValue; }
  const std::u16string& Document() const noexcept { return FDocument; }
  void SetDocument(std::u16string_view AValue) { FDocument = AValue; }
  /// The host without brackets: http://[::1]/ gives ::1.
  const std::u16string& Host() const noexcept { return FHost; }
  void SetHost(std::u16string_view AValue) { FHost = AValue; }
  const std::u16string& Password() const noexcept { return FPassword; }
  void SetPassword(std::u16string_view AValue) { FPassword = AValue; }
  /// Up to and including the last "/"; begins with "/" in the absolute form.
  const std::u16string& Path() const noexcept { return Fpath; }
  void SetPath(std::u16string_view AValue) { Fpath = AValue; }
  /// Everything after the first "?", without it.
  const std::u16string& Params() const noexcept { return FParams; }
  void SetParams(std::u16string_view AValue) { FParams = AValue; }
  /// As written, digits or not; everything after the host's ":".
  const std::u16string& Port() const noexcept { return FPort; }
  void SetPort(std::u16string_view AValue) { FPort = AValue; }
  const std::u16string& Protocol() const noexcept { return FProtocol; }
  void SetProtocol(std::u16string_view AValue) { FProtocol = AValue; }
  const std::u16string& Username() const noexcept { return FUserName; }
  void SetUsername(std::u16string_view AValue) { FUserName = AValue; }
  /// Id_IPv6 when the host was given in brackets.
  TIdIPVersion IPVersion() const noexcept { return FIPVersion; }
  void SetIPVersion(TIdIPVersion AValue) noexcept { FIPVersion = AValue; }

protected:
  // Splits FURI, normalizing it in place, into the other fields.
  void SplitStored();

  std::u16string FDocument;
  std::u16string FProtocol;
  std::u16string FURI;
  std::u16string FPort;
  std::u16string Fpath;
  std::u16string FHost;
  std::u16string FBookmark;
  std::u16string FUserName;
  std::u16string FPassword;
  std::u16string FParams;
  TIdIPVersion FIPVersion = Id_IPv4;
};

} // namespace IdURI
