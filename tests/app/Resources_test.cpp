// The resources urllist.exe carries, read from the file as data.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "GuiTest.h"

namespace {

// Gives the wide path that the Windows calls take: "/src/app/x" becomes "Z:\src\app\x", while a
// path that already has a drive letter only gets its slashes turned.
std::u16string BuildPath(const char* APath) {
  std::u16string path = *rtl::Utf8ToUtf16(APath);
  if (!path.empty() && path.front() == u'/') path = u"Z:" + path; // Wine's drive for the Unix root
  for (char16_t& c : path)
    if (c == u'/') c = u'\\';
  return path;
}

// Reads in binary so that line ends stay as stored, since the callers compare the result byte for
// byte with a resource. A file that cannot be opened gives an empty string.
std::string ReadSource(const char* ARelative) {
  const std::u16string path = BuildPath((std::string(URLLIST_SOURCE_DIR) + "/" + ARelative).c_str());
  std::ifstream in(reinterpret_cast<const wchar_t*>(path.c_str()), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class Resources : public ::testing::Test {
protected:
  void SetUp() override {
    // Mapped as data, the program's own code does not run; only its resources can be looked up.
    module = LoadLibraryExW(forms::W(BuildPath(URLLIST_EXE)), nullptr,
                            LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_TRUE(module);
  }
  void TearDown() override {
    // TearDown runs even when the assertion in SetUp failed, so the handle may still be null here.
    if (module) FreeLibrary(module);
  }
  // Returns a copy, which stays valid after the module is freed. A resource that is not found
  // gives an empty string.
  std::string Bytes(const wchar_t* AName, const wchar_t* AType) const {
    HRSRC r = FindResourceW(module, AName, AType);
    if (!r) return {};
    const void* p = LockResource(LoadResource(module, r));
    // The size is passed because binary resources can hold zero bytes.
    return std::string(static_cast<const char*>(p), SizeofResource(module, r));
  }
  HMODULE module = nullptr;
};

#pragma pack(push, 2)
// Packed to 14 bytes; default alignment would pad it to 16 and every entry after the first would
// be read from the wrong place.
struct GroupIconEntry {
  BYTE width, height, colors, reserved;
  WORD planes, bitCount;
  DWORD bytes;
  WORD id;
};
#pragma pack(pop)

TEST_F(Resources, MainIconHasFiveSizesAt32Bits) {
  const std::string group = Bytes(L"MAINICON", RT_GROUP_ICON);
  ASSERT_GE(group.size(), 6u);
  const WORD count = *reinterpret_cast<const WORD*>(group.data() + 4);
  ASSERT_EQ(count, 5);
  // Five entries make 6 + 5 * 14 = 76 bytes. The exact match keeps the loop's reads inside the
  // group.
  ASSERT_EQ(group.size(), 6u + count * sizeof(GroupIconEntry));
  std::string sizes;
  for (WORD i = 0; i < count; ++i) {
    const auto* e = reinterpret_cast<const GroupIconEntry*>(group.data() + 6 + i * sizeof(GroupIconEntry));
    // The width is one byte, so 256 is stored as 0.
    const int size = e->width == 0 ? 256 : e->width;
    sizes += std::to_string(size) + " ";
    EXPECT_EQ(e->bitCount, 32) << size;
    // The group holds only the directory; each image is a resource of its own, found by the
    // entry's id.
    const std::string image = Bytes(MAKEINTRESOURCEW(e->id), RT_ICON);
    ASSERT_EQ(image.size(), e->bytes) << size;
    if (size == 256) {
      EXPECT_EQ(image.substr(0, 8), "\x89PNG\r\n\x1a\n"); // stored as PNG
    } else {
      const auto* bih = reinterpret_cast<const BITMAPINFOHEADER*>(image.data());
      EXPECT_EQ(bih->biBitCount, 32) << size;
      EXPECT_EQ(bih->biWidth, size);
      EXPECT_EQ(bih->biHeight, 2 * size); // colour and mask
    }
  }
  // The order of the entries counts too, largest first.
  EXPECT_EQ(sizes, "256 48 32 24 16 ");
}

TEST_F(Resources, ManifestFormDefinitionAndVersion) {
  const std::string manifest = Bytes(MAKEINTRESOURCEW(1), RT_MANIFEST);
  EXPECT_EQ(manifest, ReadSource("app/urllist.manifest"));
  for (const char* part :
       {"name=\"Microsoft.Windows.Common-Controls\"", "version=\"6.0.0.0\"", "publicKeyToken=\"6595b64144ccf1df\"",
        "level=\"asInvoker\"", "uiAccess=\"false\"", "name=\"urllist\""})
    EXPECT_NE(manifest.find(part), std::string::npos) << part;
  EXPECT_EQ(Bytes(L"TFORM1", RT_RCDATA), ReadSource("app/Unit1.form"));

  const std::string version = Bytes(MAKEINTRESOURCEW(1), RT_VERSION);
  ASSERT_FALSE(version.empty());
  // Finds the fixed block by its signature, 0xFEEF04BD, whose bytes lie in the file lowest first.
  const auto* fixed =
      reinterpret_cast<const VS_FIXEDFILEINFO*>(version.data() + version.find(std::string("\xBD\x04\xEF\xFE", 4)));
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
  // Version strings are UTF-16, so the search covers two bytes for each character.
  const std::u16string product = u"urllist";
  EXPECT_NE(version.find(std::string(reinterpret_cast<const char*>(product.data()), product.size() * 2)),
            std::string::npos);
}

} // namespace
