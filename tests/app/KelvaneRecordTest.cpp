// The built program carries its own version record, and the record reader
// finds it in the executable file itself.

#include <gtest/gtest.h>

#include "progpath/Progpath.h"

TEST(KelvaneRecord, TheProgramCarriesItsVersionRecord) {
  TProgpath progpath(nullptr);
  progpath.SetExecutableFile(KELVANE_EXECUTABLE);
  EXPECT_EQ("1.0.1.0", progpath.Version());
  EXPECT_EQ("1.0.0.0", progpath.ProductVersion());
  EXPECT_EQ("040904E4", progpath.CountryCode());
  for (const std::string& empty :
       {progpath.CompanyName(), progpath.FileDescription(), progpath.InternalName(),
        progpath.LegalCopyright(), progpath.LegalTradeMarks(), progpath.OriginalFilename(),
        progpath.ProductName(), progpath.Comments()})
    EXPECT_EQ("", empty);
}
