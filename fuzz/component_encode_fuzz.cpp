// ComponentEncode: see fuzz/EncodeTarget.h for what is checked.
#include "fuzz/EncodeTarget.h"
#include "uri/Component.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* AData, std::size_t ASize) {
  fuzz::CheckEncoder(&IdURI::ComponentEncode, fuzz::kComponentRule, fuzz::TextFromBytes(AData, ASize));
  return 0;
}
