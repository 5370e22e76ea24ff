// Work on two threads (fitting a large grid in two bands, reading a large
// file in two halves): what either thread raises passes on once both have
// ended, never ending the program, and what the worker reads does not change
// under it. (Memory running out on the worker, and a thread that cannot
// start, are in the reliability tests.)

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "grid/FileText.h"
#include "tests/grid/GridTestSupport.h"
#include "tests/platform/FaultyFileSystem.h"

namespace {

// Enough rows for two bands; row 1, in the calling thread's band, holds a
// cell that only the measurer measures, while the worker's band runs.
std::string TwoBandText() {
  std::string text = "head\tH\r\nx\tcaf\xC3\xA9\r\n";
  for (int row = 2; row < 140000; ++row)
    text += "r" + std::to_string(row) + "\t" +
            std::string(static_cast<size_t>(row % 41), 'm') + "\r\n";
  return text;
}

// The test measurer, with a part that can fail or change on the way.
class TMeasurer : public TTableMeasurer {
 public:
  std::function<void()> BeforeMeasuring;
  int LineWidth(TCellFont font, std::string_view line,
                TTextEncoding encoding) override {
    if (BeforeMeasuring) BeforeMeasuring();
    return TTableMeasurer::LineWidth(font, line, encoding);
  }
};

class TReports : public TProgress {
 public:
  std::function<void()> OnReport;
  void Progress(uint64_t, uint64_t) override {
    if (OnReport) OnReport();
  }
};

std::vector<int32_t> Widths(const TCellGrid& grid) {
  std::vector<int32_t> widths;
  for (int32_t col = 0; col < grid.ColCount(); ++col)
    widths.push_back(grid.ColWidths(col));
  return widths;
}

class FitOnTwoThreads : public ::testing::Test {
 protected:
  void SetUp() override {
    Grid.SetTextMeasurer(&Measurer);
    Grid.SetProgress(&Reports);
    Grid.LoadCellsFromText(TTextBuffer::CopyOf(TwoBandText()));
    Grid.SetColWidths(1, 77);
  }
  TMeasurer Measurer;
  TReports Reports;
  TCellGrid Grid;
};

TEST_F(FitOnTwoThreads, WhatTheCallingThreadRaisesPassesOnAfterTheJoin) {
  struct TCase {
    const char* Name;
    std::function<void(TMeasurer&, TReports&)> Inject;
  } cases[] = {
      {"the measurer",
       [](TMeasurer& measurer, TReports&) {
         measurer.BeforeMeasuring = [] { throw std::bad_alloc(); };
       }},
      {"the first report",
       [](TMeasurer&, TReports& reports) {
         reports.OnReport = [] { throw std::bad_alloc(); };
       }},
      {"a later report",
       [](TMeasurer&, TReports& reports) {
         reports.OnReport = [calls = 0]() mutable {
           if (++calls == 2) throw std::bad_alloc();
         };
       }},
  };
  for (const TCase& c : cases) {
    SetUp();
    const std::vector<int32_t> before = Widths(Grid);
    c.Inject(Measurer, Reports);
    EXPECT_THROW(Grid.FitColumnWidths(), std::bad_alloc) << c.Name;
    EXPECT_EQ(before, Widths(Grid)) << c.Name;
    Measurer.BeforeMeasuring = nullptr;
    Reports.OnReport = nullptr;
  }
}

// A report may let a font change through, which rebuilds the measurer's
// tables: the fit goes on with the tables it started with, on both threads.
TEST_F(FitOnTwoThreads, AReportThatChangesTheMeasurersTablesDoesNotReachIt) {
  TCellGrid reference;
  TTableMeasurer unchanged;
  reference.SetTextMeasurer(&unchanged);
  reference.LoadCellsFromText(TTextBuffer::CopyOf(TwoBandText()));
  reference.FitColumnWidths();

  Reports.OnReport = [this] {
    for (TCellFont font : {TCellFont::Grid, TCellFont::Heading}) {
      auto* table = const_cast<int32_t*>(Measurer.AsciiAdvances(font));
      for (int b = 0; b < 128; ++b) table[b] = 4096;
    }
  };
  Grid.FitColumnWidths();
  EXPECT_EQ(Widths(reference), Widths(Grid));
}

class ReadInTwoHalves : public ::testing::Test {
 protected:
  void SetUp() override {
    Text = std::string(40 << 20, 'x');  // past 32 MB: two halves at once
    WriteFile(Folder.Path("in.txt"), Text);
  }
  TTempFolder Folder;
  TFaultyFileSystem Faults;
  std::string Text;
};

TEST_F(ReadInTwoHalves, AReportThatRaisesEndsTheReadAfterTheJoin) {
  TReports reports;
  reports.OnReport = [] { throw std::runtime_error("report failed"); };
  EXPECT_THROW(ReadFileText(Folder.Path("in.txt"), &reports, Faults),
               std::runtime_error);
}

TEST_F(ReadInTwoHalves, WhatTheWorkerRaisesPassesOn) {
  Faults.ReadThrowsAt = Text.size() - 1000;  // in the worker's half
  EXPECT_THROW(ReadFileText(Folder.Path("in.txt"), nullptr, Faults),
               EStreamError);
  Faults.ReadThrowsAt = UINT64_MAX;
  EXPECT_EQ(Text.size(),
            ReadFileText(Folder.Path("in.txt"), nullptr, Faults).Size);
}

}  // namespace
