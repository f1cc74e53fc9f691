// ParamsEncode: see fuzz/EncodeTarget.h for what is checked.
#include "fuzz/EncodeTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* AData, std::size_t ASize) {
  fuzz::CheckEncoder(&IdURI::TIdURI::ParamsEncode, fuzz::kParamsRule, fuzz::TextFromBytes(AData, ASize));
  return 0;
}
