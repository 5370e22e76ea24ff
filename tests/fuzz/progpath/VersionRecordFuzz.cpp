// Feeds arbitrary bytes to the version record reader, both as an executable
// file and as a bare record, and asks the keys that the program asks.

#include <cstdint>
#include <string>
#include <vector>

#include "progpath/MemorySource.h"
#include "progpath/VersionInfo.h"
#include "progpath/VersionRecord.h"

namespace {

void QueryLikeTheProgram(const std::vector<uint8_t>& block) {
  VersionRecordLength(block.data(), block.size());
  TVersionValue value;
  VerQueryValue(block, "\\", value);
  std::string code = "040904E4";
  if (VerQueryValue(block, "\\VarFileInfo\\Translation", value) &&
      value.Bytes.size() >= 4) {
    const char* digits = "0123456789ABCDEF";
    code.clear();
    for (int i : {1, 0, 3, 2}) {
      auto b = static_cast<uint8_t>(value.Bytes[i]);
      code += {digits[b >> 4], digits[b & 15]};
    }
  }
  for (const char* name :
       {"CompanyName", "FileDescription", "FileVersion", "InternalName",
        "LegalCopyright", "LegalTradeMarks", "OriginalFilename", "ProductName",
        "ProductVersion", "Comments"})
    VerQueryValue(block, "\\StringFileInfo\\" + code + "\\" + name, value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QueryLikeTheProgram(LoadVersionRecord(TMemorySource(data, size)));
  // A copy of exactly "size" bytes, so that a read past the end is caught.
  QueryLikeTheProgram(std::vector<uint8_t>(data, data + size));
  return 0;
}
