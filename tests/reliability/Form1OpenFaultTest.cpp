// File > Open under faults and bad input, through the main window. A file
// that cannot be read shows an error box with a clear text and leaves the
// window as it was; any file that can be read loads by the grid text rules,
// shows, and saves back; the program goes on either way.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFontMetricsF>
#include <QPicture>
#include <stdexcept>

#include "tests/reliability/Limits.h"
#include "tests/reliability/WindowFixture.h"

namespace {

constexpr size_t MiB = size_t(1) << 20;

// What makes File > Open fail after the file was read.
enum TOpenFault { WarningRaises, MeasurerRaises, HugeFont };

// After a failed command the program goes on: keys still move the current
// cell, and another file still opens.
bool GoesOn(TWindowFixture& w) {
  w.SG().MoveCurrent(1, 1);
  w.Key(Qt::Key_Down);
  if (w.SG().Current() != TGridCoord{1, 2}) return false;
  w.Open(w.Write("next.txt", "n\to\r\np\tq\r\n"));
  return w.TakeErrors().empty() && w.SG().Cells(1, 1) == "q";
}

}  // namespace

class TForm1OpenFaultTest : public QObject {
  Q_OBJECT

 private slots:
  // A file that exists but cannot be read: without read permission, or
  // larger than the memory that the process may use (a sparse file costs no
  // disk). The error box says why, the window stays as it was, and File >
  // Save still writes to the file that the grid came from, not over the one
  // that could not be read. (A missing file and a folder: see the window
  // tests of the Open command.)
  void unreadableFileLeavesTheWindow_data() {
    QTest::addColumn<bool>("tooLarge");
    QTest::newRow("no read permission") << false;
    QTest::newRow("larger than memory") << true;
  }
  void unreadableFileLeavesTheWindow() {
    QFETCH(bool, tooLarge);
    TWindowFixture w;
    TWindowState before = w.Prepare();
    std::string name = w.Write("failing.txt", "keep me\r\n");
    TLimits limits = TLimits::AsNobody();
    std::string error = "Cannot open file " + name + ".";
    if (tooLarge) {
      limits = TLimits::AddressSpaceOf(VirtualBytes() + 256 * MiB);
      QCOMPARE(truncate(name.c_str(), off_t(limits.AddressSpace)), 0);
      error = "Out of memory while expanding memory stream.";
    } else {
      chmod(name.c_str(), 0000);
      chmod(w.Path("data.txt").c_str(), 0666);
    }
    const std::string grid = w.GridText();
    int code = RunLimited(
        [&] {
          w.Open(name);
          if (w.TakeErrors() != std::vector<std::string>{error}) return 1;
          if (w.State() != before) return 2;
          w.Save();
          if (w.TakeMessages() != std::vector<std::string>{"File Saved!"})
            return 3;
          return GoesOn(w) ? 0 : 4;
        },
        limits);
    QCOMPARE(code, 0);
    QCOMPARE(ReadFile(w.Path("data.txt")), grid);
    struct stat st;
    QCOMPARE(stat(name.c_str(), &st), 0);
    QCOMPARE(st.st_size, off_t(tooLarge ? limits.AddressSpace : 9));
    if (!tooLarge) QCOMPARE(ReadFile(name), std::string("keep me\r\n"));
  }

  // A file that fits in memory while its rows do not: the error box says
  // why, and a later File > Save writes the grid the window still holds to
  // the file it came from, never over the file that could not be loaded.
  void rowsThatDoNotFitAreNeverSaved() {
    TWindowFixture w;
    w.Prepare();
    std::string rows;
    for (int i = 0; i < 20000000; ++i) rows += "x\n";
    std::string name = w.Write("rows.txt", rows);
    int code = RunLimited(
        [&] {
          w.Open(name);
          if (w.TakeErrors() !=
              std::vector<std::string>{
                  "Out of memory while expanding memory stream."})
            return 1;
          w.Save();
          if (w.TakeMessages() != std::vector<std::string>{"File Saved!"})
            return 2;
          return GoesOn(w) ? 0 : 3;
        },
        TLimits::AddressSpaceOf(VirtualBytes() + rows.size() + 64 * MiB));
    QCOMPARE(code, 0);
    QVERIFY(ReadFile(name) == rows);
    QCOMPARE(ReadFile(w.Path("data.txt")),
             std::string(
                 "k\tx\ty\t\r\n1\ta\tedited\t\r\n2\tc\td\t\r\n3\te\tf\t\r\n"));
  }

  void rowsThatDoNotFitLeaveTheGrid() {
    TWindowFixture w;
    TWindowState before = w.Prepare();
    std::string rows;
    for (int i = 0; i < 20000000; ++i) rows += "x\n";
    std::string name = w.Write("rows.txt", rows);
    int code = RunLimited(
        [&] {
          w.Open(name);
          return w.State() == before ? 0 : 1;
        },
        TLimits::AddressSpaceOf(VirtualBytes() + rows.size() + 64 * MiB));
    QCOMPARE(code, 0);
  }

  // File > Open is all or nothing: a failure at any step after the file was
  // read (a warning that cannot be shown, the measurer failing, a cell too
  // wide for a column; a cancelled Open's fitting too) shows the error and
  // puts back the grid (cells, counts, fixed counts, widths, current cell
  // and selection), the check marks, and the name File > Save writes to.
  void aFailureAtAnyStepLeavesTheWindow_data() {
    QTest::addColumn<std::string>("bytes");  // empty: the dialog is cancelled
    QTest::addColumn<int>("fault");
    QTest::addColumn<std::string>("error");
    std::string wide;
    for (int i = 0; i < 793; ++i) wide += "f\t";
    QTest::newRow("a warning cannot be shown")
        << wide + "\r\nx\r\n"
        << int(WarningRaises)
        << std::string("Out of memory while expanding memory stream.");
    QTest::newRow("the measurer raises while fitting")
        << std::string("a\tb\r\nc\tcaf\xC3\xA9\r\n") << int(MeasurerRaises)
        << std::string("Measuring failed.");
    QTest::newRow("the measurer raises fitting a cancelled Open")
        << std::string() << int(MeasurerRaises)
        << std::string("Measuring failed.");
    QTest::newRow("a cell too wide for a column")
        << std::string("h\th\r\nx\t") << int(HugeFont)
        << std::string(EGridLimitError::CellTooWide().what()) + ".";
  }
  void aFailureAtAnyStepLeavesTheWindow() {
    QFETCH(std::string, bytes);
    QFETCH(int, fault);
    QFETCH(std::string, error);
    TWindowFixture w;
    TWindowState before = w.Prepare();
    const std::string grid = w.GridText();
    const std::string name = w.Form().OD1->FileName();

    class TFailingMeasurer : public TTextMeasurer {
     public:
      int LineWidth(TCellFont, std::string_view, TTextEncoding) override {
        throw std::runtime_error("Measuring failed");
      }
      int LineHeight(TCellFont) override { return 13; }
    } failing;
    TTextMeasurer* measurer = w.SG().TextMeasurer();
    if (fault == WarningRaises) w.Ui().MessagesRaise = true;
    if (fault == MeasurerRaises) w.SG().SetTextMeasurer(&failing);
    if (fault == HugeFont) {
      QFont font = w.SG().font();
      font.setPixelSize(2000);
      w.SG().setFont(font);
      qreal advance = QFontMetricsF(w.SG().font()).horizontalAdvance('W');
      bytes += std::string(size_t(2147483648.0 * 1.01 / advance), 'W');
    }
    if (bytes.empty()) {
      w.Click(w.Form().Open1);  // no answer: cancelled
    } else {
      w.Open(w.Write("failing.txt", bytes));
    }
    w.Ui().MessagesRaise = false;
    w.SG().SetTextMeasurer(measurer);

    QCOMPARE(w.TakeErrors(), std::vector<std::string>{error});
    QVERIFY(w.State() == before);
    QCOMPARE(w.Form().OD1->FileName(), name);
    w.Save();
    QCOMPARE(w.TakeMessages(), std::vector<std::string>{"File Saved!"});
    QCOMPARE(ReadFile(w.Path("data.txt")), grid);
    QVERIFY(GoesOn(w));
  }

  // A column fitted to a cell of 50 MB is far wider than the window: what
  // shows is drawn, not the whole text (which took seconds, and memory, on
  // every paint). A picture keeps every text drawn into it.
  void aHugeCellDrawsWhatShows() {
    TWindowFixture w;
    w.Open(w.Write("huge.txt", std::string(50 * MiB, 'x')));
    w.Show();
    QPicture picture;
    w.SG().viewport()->render(&picture);
    QVERIFY(picture.size() > 0);
    QVERIFY2(picture.size() < int(MiB), std::to_string(picture.size()).c_str());
  }

  // Files that can be read, however odd: each loads by the rules, shows,
  // saves back as expected, and shows no box.
  void oddFilesLoadShowAndSaveBack_data() {
    QTest::addColumn<std::string>("bytes");
    QTest::addColumn<int>("cols");
    QTest::addColumn<int>("rows");
    QTest::addColumn<std::string>("saved");  // what File > Save writes

    std::string binary("MZ\x90\x00\x03\x00\x00\x00\x04\x00\xff\xff", 12);
    QTest::newRow("binary, a NUL early")
        << binary << 1 << 1 << std::string("MZ\x90\t\r\n");
    QTest::newRow("a NUL ends the text")
        << std::string("a\tb\r\nc\0d\te\r\nf\r\n", 16) << 2 << 2
        << std::string("a\tb\t\r\nc\t\t\r\n");
    QTest::newRow("0 bytes")
        << std::string() << 1 << 1 << std::string("\t\r\n");

    std::string line(50 * MiB, 'x');
    for (size_t i = 0; i < line.size(); i += 4096) line[i] = 'W';
    QTest::newRow("one line of 50 MB without a line end")
        << line << 1 << 1 << line + "\t\r\n";

    std::string empty;
    for (int i = 0; i < 3000000; ++i) empty += "\r\n";
    QTest::newRow("3,000,000 empty lines")
        << empty << 1 << 1 << std::string("\t\r\n");

    std::string wide, wideSaved;
    for (int i = 0; i < 100000; ++i) {
      wide += (i ? "\tf" : "f") + std::to_string(i);
      wideSaved += "f" + std::to_string(i) + "\t";
    }
    wide += "\r\nsecond\tline\r\n";
    wideSaved += "\r\nsecond\tline" + std::string(99999, '\t') + "\r\n";
    QTest::newRow("100,000 fields in the first line")
        << wide << 100000 << 2 << wideSaved;

    // Not UTF-8: lone continuation bytes, a cut sequence, an overlong form,
    // a surrogate, bytes of another code page.
    std::string bytes =
        "\x80\x81\t\xc3\t\xc0\xaf\t\r\n"
        "\xed\xa0\x80\tcaf\xe9\t\xff\xfe\t\r\n"
        "\xe2\x82\t\xf0\x9f\x98\t\xc3\xa9t\xc3\xa9\t\r\n";
    QTest::newRow("bytes that are not UTF-8") << bytes << 3 << 3 << bytes;
  }
  void oddFilesLoadShowAndSaveBack() {
    QFETCH(std::string, bytes);
    QFETCH(int, cols);
    QFETCH(int, rows);
    QFETCH(std::string, saved);
    TWindowFixture w;
    w.Prepare();
    w.Show();
    w.Open(w.Write("odd.txt", bytes));
    QCOMPARE(w.TakeErrors(), std::vector<std::string>());
    QCOMPARE(w.TakeMessages(), std::vector<std::string>());
    QCOMPARE(w.SG().ColCount(), cols);
    QCOMPARE(w.SG().RowCount(), rows);
    w.Show();

    // Browse the cells with the editor open, and leave them unedited. (Qt's
    // text box takes many seconds to lay out a line of 50 MB, so that cell
    // is only shown.)
    w.SG().MoveCurrent(0, 0);
    for (int step = 0; step < 12 && bytes.size() < 1000000; ++step) {
      w.Key(Qt::Key_F2);
      w.Key(Qt::Key_Escape);
      w.Key(Qt::Key_Tab);
    }
    w.Key(Qt::Key_End);
    w.Key(Qt::Key_End, Qt::ControlModifier);
    w.Show();

    w.Save();
    QCOMPARE(w.TakeMessages(), std::vector<std::string>{"File Saved!"});
    std::string written = ReadFile(w.Path("odd.txt"));
    QCOMPARE(written.size(), saved.size());
    QVERIFY(written == saved);
  }
};

KELVANE_WINDOW_TEST_MAIN(TForm1OpenFaultTest)
#include "Form1OpenFaultTest.moc"
