// The clipboard keys of the main window's grid when the desktop clipboard
// fails them: it holds no text, holds only what is not text, cannot be
// opened, or does not take the block. A paste then changes nothing, a copy
// or a cut reports nothing, and a cut whose copy failed keeps its cells. The
// cell editor's own paste of no text inserts nothing.

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include "sheet/QtClipboard.h"
#include "tests/reliability/WindowFixture.h"

namespace {

// The desktop clipboard, failing in one way.
class TFailingClipboard : public TQtClipboard {
 public:
  bool Opens = true;
  bool Takes = true;
  bool Open() override { return Opens && TQtClipboard::Open(); }
  bool Put(TClipboardFormat format, const std::string& block) override {
    return Takes && TQtClipboard::Put(format, block);
  }
};

void PutOnDesktop(QMimeData* data) {
  QGuiApplication::clipboard()->setMimeData(data);
}

}  // namespace

class TClipboardFaultTest : public QObject {
  Q_OBJECT

 private:
  // Selects (1, 2) to (2, 3) of the prepared window: "c d" over "e f".
  static TWindowState Selected(TWindowFixture& w) {
    w.Prepare();
    w.SG().MoveCurrent(1, 2);
    w.Key(Qt::Key_Right, Qt::ShiftModifier);
    w.Key(Qt::Key_Down, Qt::ShiftModifier);
    return w.State();
  }
  static void ExpectNothingReported(TWindowFixture& w) {
    QCOMPARE(w.TakeMessages(), std::vector<std::string>());
    QCOMPARE(w.TakeErrors(), std::vector<std::string>());
  }

 private slots:
  void pasteOfNoTextChangesNothing_data() {
    QTest::addColumn<int>("what");
    QTest::newRow("the clipboard is empty") << 0;
    QTest::newRow("only an image") << 1;
    QTest::newRow("only data of another kind") << 2;
    QTest::newRow("an empty text") << 3;
    QTest::newRow("a text that starts with NUL") << 4;
  }
  void pasteOfNoTextChangesNothing() {
    QFETCH(int, what);
    TWindowFixture w;
    TWindowState before = Selected(w);
    auto* data = new QMimeData;
    switch (what) {
      case 0:
        break;
      case 1: {
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::red);
        data->setImageData(image);
        break;
      }
      case 2:
        data->setData("application/octet-stream", QByteArray("\x01\x02", 2));
        break;
      case 3:
        data->setText(QString());
        break;
      case 4:
        data->setData(TQtClipboard::GridTextMimeType,
                      QByteArray("\0a\tb\t\r\n", 7));
        break;
    }
    PutOnDesktop(data);
    if (what == 0) QGuiApplication::clipboard()->clear();
    w.Key(Qt::Key_Insert, Qt::ShiftModifier);
    QVERIFY(w.State() == before);
    ExpectNothingReported(w);
  }

  // Data without a single format is what the X clipboard gives once the
  // program that filled it has ended.
  void editorPasteOfNoTextInsertsNothing_data() {
    QTest::addColumn<int>("what");
    QTest::newRow("data without a format") << 0;
    QTest::newRow("only an image") << 1;
    QTest::newRow("an empty text") << 2;
  }
  void editorPasteOfNoTextInsertsNothing() {
    QFETCH(int, what);
    TWindowFixture w;
    w.Prepare();
    w.Form().show();
    auto* data = new QMimeData;
    if (what == 1) data->setImageData(QImage(4, 4, QImage::Format_RGB32));
    if (what == 2) data->setText(QString());
    PutOnDesktop(data);
    w.SG().MoveCurrent(1, 1);
    w.Key(Qt::Key_Z);  // opens the editor
    QVERIFY(w.SG().EditorMode());
    w.Key(Qt::Key_Insert, Qt::ShiftModifier);
    w.Key(Qt::Key_V, Qt::ControlModifier);
    w.Key(Qt::Key_Tab);
    QCOMPARE(w.SG().Cells(1, 1), std::string("z"));
    QCOMPARE(w.SG().Current(), (TGridCoord{2, 1}));
    ExpectNothingReported(w);
  }

  void clipboardThatCannotBeOpened() {
    TWindowFixture w;
    TWindowState before = Selected(w);
    QGuiApplication::clipboard()->setText("x\ty\t\r\n");
    TFailingClipboard closed;
    closed.Opens = false;
    w.SG().SetClipboard(&closed);

    w.Key(Qt::Key_Insert, Qt::ShiftModifier);  // paste
    QVERIFY(w.State() == before);
    w.Key(Qt::Key_Insert, Qt::ControlModifier);  // copy
    w.Key(Qt::Key_Delete, Qt::ShiftModifier);    // cut
    QVERIFY(w.State() == before);
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("x\ty\t\r\n"));
    ExpectNothingReported(w);
    w.SG().SetClipboard(nullptr);
  }

  void cutWhoseBlockIsNotTakenKeepsTheCells() {
    TWindowFixture w;
    TWindowState before = Selected(w);
    TFailingClipboard refusing;
    refusing.Takes = false;
    w.SG().SetClipboard(&refusing);
    w.Key(Qt::Key_Delete, Qt::ShiftModifier);
    QVERIFY(w.State() == before);
    ExpectNothingReported(w);

    // Once the clipboard takes it, the same cut empties the cells.
    refusing.Takes = true;
    w.Key(Qt::Key_Delete, Qt::ShiftModifier);
    QCOMPARE(w.SG().Cells(1, 2), std::string());
    QCOMPARE(w.SG().Cells(2, 3), std::string());
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QString("c\td\t\r\ne\tf\t\r\n"));
    w.SG().SetClipboard(nullptr);
  }
};

KELVANE_WINDOW_TEST_MAIN(TClipboardFaultTest)
#include "ClipboardFaultTest.moc"
