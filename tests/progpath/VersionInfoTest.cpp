/*
 * Tests loading version records out of PE and ELF files and querying them. PE fixtures for two
 * architectures are checked for their fixed part and translations, then damaged one header at a
 * time. ELF files built by MakeElf are damaged one field at a time, and every load must give
 * either the exact record or an empty one, including for each truncated prefix. The program's own
 * record is checked in the test executable and against the compiled resource script. Last come
 * FileVersionInfoSize and FileVersionInfo on files without a record and on buffers smaller and
 * larger than the record.
 */
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <functional>

#include "TestFiles.h"
#include "progpath/ByteOrder.h"
#include "progpath/FileSource.h"
#include "progpath/MemorySource.h"
#include "progpath/VersionInfo.h"
#include "progpath/VersionRecord.h"
#include "progpath/VersionRecordBuilder.h"

namespace {

using TPatch = std::function<void(TBytes&)>;

struct TPatchCase {
  const char* Name;
  TPatch Patch;
};

// The root key "\" yields the record's fixed part, whose 32-bit fields the tests then read with
// ReadLe32.
TBytes Fixed(const TBytes& record) {
  TVersionValue value;
  EXPECT_TRUE(VerQueryValue(record, "\\", value));
  return TBytes(value.Bytes.begin(), value.Bytes.end());
}

std::string Value(const TBytes& record, const std::string& key) {
  TVersionValue value;
  // "(none)" keeps a missing key apart from an empty value.
  return VerQueryValue(record, key, value) ? value.Bytes : "(none)";
}

// Every prefix of "file" holds either the whole record or none of it.
void ExpectWholeRecordOrNone(const TBytes& file, const TBytes& record) {
  // Every size from 0 to the whole file, so cuts inside each header, each table and the record
  // itself are all tried.
  for (size_t size = 0; size <= file.size(); ++size) {
    TBytes found = LoadVersionRecord(TMemorySource(file.data(), size));
    ASSERT_TRUE(found.empty() || found == record)
        << "prefix of " << size << " bytes";
  }
}

// ---- PE images made by the MinGW tools from fixtures/version.rc

class PeFixtureTest : public testing::TestWithParam<std::string> {
 protected:
  PeFixtureTest() : FFile(ReadBytes(FixturePath("version", GetParam()))) {}

  // The PE header's file offset is stored at 0x3C; the optional header follows the 24 bytes of
  // signature and file header.
  size_t PeHeader() const { return ReadLe32(&FFile[0x3C]); }
  size_t OptionalHeader() const { return PeHeader() + 24; }
  size_t ResourceDirectoryEntry() const {
    bool is64 = ReadLe16(&FFile[OptionalHeader()]) == 0x20B;
    // The data directories start 96 or 112 bytes into the optional header, chosen by its magic
    // 0x20B; the resource entry is the third, at 8 bytes per entry.
    return OptionalHeader() + (is64 ? 112 : 96) + 2 * 8;
  }
  size_t ResourceSectionOffset() const {
    // The section table follows the optional header, whose size is the 16-bit field at PeHeader()
    // + 20; each section header is 40 bytes long, with its name first and its raw data offset at
    // +20.
    size_t table = OptionalHeader() + ReadLe16(&FFile[PeHeader() + 20]);
    for (size_t s = table;; s += 40)
      if (std::string(reinterpret_cast<const char*>(&FFile[s])) == ".rsrc")
        return ReadLe32(&FFile[s + 20]);
  }

  TBytes FFile;
};

TEST_P(PeFixtureTest, FindsTheVersionResource) {
  TBytes record = LoadVersionRecord(TMemorySource(FFile));
  ASSERT_FALSE(record.empty());
  EXPECT_EQ(record.size(),
            FileVersionInfoSize(FixturePath("version", GetParam())));

  TBytes fixed = Fixed(record);
  // 52 bytes, thirteen 32-bit fields, with the signature first.
  ASSERT_EQ(52u, fixed.size());
  EXPECT_EQ(0xFEEF04BDu, ReadLe32(&fixed[0]));
  EXPECT_EQ(0x00020003u, ReadLe32(&fixed[8]));   // 2.3
  EXPECT_EQ(0x00040005u, ReadLe32(&fixed[12]));  // .4.5
  EXPECT_EQ(0x00060007u, ReadLe32(&fixed[16]));  // 6.7
  // Two translations, each a language and a code page as little-endian 16-bit values: 0x0407 and
  // 0x04B0 first, then 0x0409 and 0x04E4.
  EXPECT_EQ(std::string("\x07\x04\xB0\x04\x09\x04\xE4\x04", 8),
            Value(record, "\\VarFileInfo\\Translation"));
}

TEST_P(PeFixtureTest, ImageWithoutVersionResourceHasSizeZero) {
  EXPECT_EQ(0u, FileVersionInfoSize(FixturePath("norecord", GetParam())));
}

TEST_P(PeFixtureTest, TruncatedImageGivesTheWholeRecordOrNone) {
  ExpectWholeRecordOrNone(FFile, LoadVersionRecord(TMemorySource(FFile)));
}

TEST_P(PeFixtureTest, HeadersThatLeadOutsideGiveNoRecord) {
  // Each case damages one header that the loader follows; the load must then give no record.
  const TPatchCase cases[] = {
      {"PeHeaderPastTheEnd", [](TBytes& f) { Poke(f, 0x3C, 0xFFFFFFF0, 4); }},
      {"NoPeSignature", [&](TBytes& f) { f[PeHeader()] = 'X'; }},
      {"UnknownOptionalHeader",
       [&](TBytes& f) { Poke(f, OptionalHeader(), 0x999, 2); }},
      {"OptionalHeaderPastTheEnd",
       [&](TBytes& f) { Poke(f, PeHeader() + 20, 0xFFFF, 2); }},
      {"ResourcesInNoSection",
       [&](TBytes& f) { Poke(f, ResourceDirectoryEntry(), 0x7FFFFFF0, 4); }},
      {"EntryCountsPastTheEnd",
       [&](TBytes& f) {
         // Sets both 16-bit entry counts of the root resource directory, at +12 and +14, to
         // 0xFFFF, so the entries run past the file.
         Poke(f, ResourceSectionOffset() + 12, 0xFFFF, 2);
         Poke(f, ResourceSectionOffset() + 14, 0xFFFF, 2);
       }},
      {"TypeEntryPointsPastTheEnd",
       [&](TBytes& f) {
         // +16 skips the directory header to its first entry, whose second 32-bit field gives the
         // offset of that type's subdirectory.
         Poke(f, ResourceSectionOffset() + 16 + 4,
               0xFFFFFFF0, 4);  // the only type: 16
       }},
  };
  for (const auto& c : cases) {
    // Each case patches its own copy, so the cases do not add up.
    TBytes file = FFile;
    c.Patch(file);
    EXPECT_TRUE(LoadVersionRecord(TMemorySource(file)).empty()) << c.Name;
  }
}

INSTANTIATE_TEST_SUITE_P(Arch, PeFixtureTest,
                         testing::Values("i686", "x86_64"));

// ---- ELF files that carry a record in their version section

TBytes SmallRecord() {
  TVersionRecordBuilder builder;
  builder.AddString(u"040904E4", u"FileVersion", u"5.6.7.8");
  builder.AddTranslation(0x0409, 0x04E4);
  return builder.Build();
}

class ElfTest : public testing::TestWithParam<bool> {
 protected:
  bool Is64() const { return GetParam(); }
  // Members are initialized in declaration order, so FRecord exists before MakeElf wraps it.
  TBytes FRecord = SmallRecord();
  TElfLayout FElf = MakeElf(FRecord, Is64());
};

TEST_P(ElfTest, FindsTheVersionSection) {
  EXPECT_EQ(FRecord, LoadVersionRecord(TMemorySource(FElf.File)));
}

TEST_P(ElfTest, SectionsThatGiveNoRecord) {
  const size_t offsetField = FElf.SectionHeader + (Is64() ? 24 : 16);
  const size_t namesIndex = Is64() ? 0x3E : 0x32;
  // BigEndian and UnknownClass overwrite identification bytes 5 and 4, which MakeElf set to 1 for
  // little-endian and to 1 or 2 for the class.
  const TPatchCase cases[] = {
      {"BigEndian", [](TBytes& f) { f[5] = 2; }},
      {"UnknownClass", [](TBytes& f) { f[4] = 3; }},
      {"NoBits", [&](TBytes& f) { f[FElf.SectionHeader + 4] = 8; }},
      {"SectionPastTheEnd",
       [&](TBytes& f) { Poke(f, offsetField, f.size() - 8, 4); }},
      {"NameTablePastCount", [&](TBytes& f) { Poke(f, namesIndex, 3, 2); }},
      {"NamePastNameTable",
       [&](TBytes& f) { Poke(f, FElf.SectionHeader, 0xFFFF, 4); }},
      {"SectionTablePastTheEnd",
       [&](TBytes& f) { Poke(f, Is64() ? 0x28 : 0x20, 0xFFFFFF00, 4); }},
  };
  for (const auto& c : cases) {
    TBytes file = FElf.File;
    c.Patch(file);
    EXPECT_TRUE(LoadVersionRecord(TMemorySource(file)).empty()) << c.Name;
  }
  // A name one character short, one with a character too many, and another section's name: only
  // the exact name is found.
  for (const char* name : {".kelvane_versio", ".kelvane_versions", ".data"})
    EXPECT_TRUE(
        LoadVersionRecord(TMemorySource(MakeElf(FRecord, Is64(), name).File))
            .empty())
        << name;
  // Eight bytes that do not parse as a record, inside an otherwise correct section.
  TBytes notARecord = {'h', 'e', 'l', 'l', 'o', 0, 0, 0};
  EXPECT_TRUE(LoadVersionRecord(TMemorySource(MakeElf(notARecord, Is64()).File))
                  .empty());
}

TEST_P(ElfTest, TruncatedFileGivesTheWholeRecordOrNone) {
  ExpectWholeRecordOrNone(FElf.File, FRecord);
}

INSTANTIATE_TEST_SUITE_P(Class, ElfTest, testing::Values(false, true),
                         [](const auto& info) {
                           return info.param ? "Elf64" : "Elf32";
                         });

// The test executable is built like kelvane, with the program's own record.
const std::u16string OwnStringNames[] = {
    u"CompanyName",    u"FileDescription", u"FileVersion",      u"InternalName",
    u"LegalCopyright", u"LegalTrademarks", u"OriginalFilename", u"ProductName",
    u"ProductVersion", u"Comments"};

TEST(OwnExecutableTest, CarriesTheProgramsRecord) {
  TBytes record = LoadVersionRecord(TFileSource(KELVANE_TEST_EXECUTABLE));
  ASSERT_FALSE(record.empty());
  TBytes fixed = Fixed(record);
  ASSERT_EQ(52u, fixed.size());
  // The thirteen fixed fields in order, compared one by one so that a failure names its index.
  const uint32_t expected[] = {0xFEEF04BD, 0x00010000, 0x00010000, 0x00010000,
                               0x00010000, 0x00010000, 0x3F,       0,
                               4,          1,          0,          0,
                               0};
  for (size_t i = 0; i < 13; ++i)
    EXPECT_EQ(expected[i], ReadLe32(&fixed[4 * i])) << i;
  EXPECT_EQ("\x09\x04\xE4\x04", Value(record, "\\VarFileInfo\\Translation"));

  // Node offsets must rise in OwnStringNames order, so the strings lie in the record in that
  // order.
  size_t previous = 0;
  for (const auto& name : OwnStringNames) {
    size_t at = NodeOffset(record, name);
    EXPECT_LT(previous, at) << "strings out of order";
    previous = at;
  }
}

// The resource script that the Windows build compiles into its executable
// gives the same record as the bytes that the Linux build embeds.
TEST(OwnExecutableTest, TheResourceScriptGivesTheSameRecord) {
  TBytes bytes =
      ReadBytes(std::string(KELVANE_FIXTURE_DIR) + "/kelvane_record.bin");
  TBytes compiled =
      LoadVersionRecord(TFileSource(FixturePath("kelvane_record", "x86_64")));
  ASSERT_FALSE(compiled.empty());
  EXPECT_EQ(Fixed(bytes), Fixed(compiled));
  EXPECT_EQ(Value(bytes, "\\VarFileInfo\\Translation"),
            Value(compiled, "\\VarFileInfo\\Translation"));
  size_t previous = 0;
  for (const auto& name : OwnStringNames) {
    // Narrows each UTF-16 name one unit per char, which keeps the name since every name listed is
    // ASCII.
    std::string key =
        "\\StringFileInfo\\040904E4\\" + std::string(name.begin(), name.end());
    EXPECT_EQ(Value(bytes, key), Value(compiled, key)) << key;
    size_t at = NodeOffset(compiled, name);
    EXPECT_LT(previous, at) << "strings out of order";
    previous = at;
  }
}

// ---- Files without a record

TEST(FileVersionInfoSizeTest, FilesWithoutRecordHaveSizeZero) {
  TTempFile text({'h', 'e', 'l', 'l', 'o', '\n'});
  // An empty path, a missing file, a folder, a text file and a PE without a record.
  std::vector<std::string> paths = {"", text.Folder() + "/missing",
                                    text.Folder(), text.Path(),
                                    FixturePath("norecord", "i686")};
#ifdef _WIN32
  paths.push_back("NUL");  // a device
#else
  std::string fifo = text.Folder() + "/fifo";
  ASSERT_EQ(
      0, mkfifo(fifo.c_str(), 0600));  // opening it must not wait for a writer
  paths.push_back(fifo);
#endif
  for (const auto& path : paths)
    EXPECT_EQ(0u, FileVersionInfoSize(path)) << path;
}

TEST(FileVersionInfoTest, CopiesAsMuchAsFits) {
  std::string path = FixturePath("version", "x86_64");
  TBytes record = LoadVersionRecord(TFileSource(path));
  // small holds 10 bytes and large 4 bytes more than the record; both start as 0xEE, so bytes left
  // untouched show up.
  TBytes small(10, 0xEE), large(record.size() + 4, 0xEE);
  EXPECT_TRUE(FileVersionInfo(path, small));
  EXPECT_TRUE(FileVersionInfo(path, large));
  EXPECT_EQ(TBytes(record.begin(), record.begin() + 10), small);
  // The 4 bytes past the record in large are left out of the comparison.
  EXPECT_EQ(TBytes(record.begin(), record.end()),
            TBytes(large.begin(), large.end() - 4));
  TBytes none(10, 0xEE);
  EXPECT_FALSE(FileVersionInfo(FixturePath("norecord", "x86_64"), none));
}

}  // namespace
