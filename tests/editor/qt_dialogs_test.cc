// The dialogs as real windows, the answers file before them, and the About
// box.
#include "host/qt/qt_dialogs.h"

#include <QAbstractItemView>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSortFilterProxyModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <sstream>

#include "commands/windows/file_dialog_routine.h"
#include "host/answer_queue.h"
#include "host/qt/dialog_geometry.h"
#include "host/qt/text_dialogs.h"
#include "host/terminal/console_dialogs.h"
#include "shell/editor/about_box.h"
#include "shell/editor/pictures.h"
#include "tests/editor/editor_test_registry.h"
#include "tests/editor/modal_helper.h"

namespace brisquel {
namespace {

using testing::WhenModalShown;

// Opens the message, input, list, file and About windows for real, acts on them and checks their
// look and their answers. A call that shows a modal window blocks, so a test first arms
// WhenModalShown, whose callback runs inside the window's event loop, copies out what it sees and
// ends the window; the comparisons follow once the call has returned. A failed check in a callback
// or in a helper like this one leaves only that function, not the test. Centring allows one pixel
// for the rounding of a rectangle's centre.
void ExpectCentred(QWidget* window) {
  QRect screen = window->screen()->geometry();
  QRect frame = window->frameGeometry();
  QVERIFY(std::abs(frame.center().x() - screen.center().x()) <= 1);
  QVERIFY(std::abs(frame.center().y() - screen.center().y()) <= 1);
}

// Puts the working directory back, so that no later test starts in a
// removed one.
class CurrentDirectoryGuard {
 public:
  // The path is read here once, so the guard has to be built before a test changes directory.
  CurrentDirectoryGuard() : saved_(QDir::currentPath()) {}
  ~CurrentDirectoryGuard() { QDir::setCurrent(saved_); }

 private:
  QString saved_;
};

// Three scripts in differing case, and two files of other types.
bool MakeFiles(const QTemporaryDir& dir) {
  // Opening for writing is enough to create each file, and leaving the loop body closes it. The
  // files stay empty, since the tests look only at their names.
  for (const char* name :
       {"lower.bsq", "UPPER.BSQ", "Mixed.Bsq", "other.txt", "README"}) {
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly)) return false;
  }
  return dir.isValid();
}

// Reads the names a view shows in column 0. The model is a tree, so the rows are counted under the
// view's root, which in a file dialog is the directory on display. Sorting without regard to case
// makes the result independent of the model's own order.
QStringList ListedNames(QAbstractItemView* view) {
  QStringList names;
  QModelIndex root = view->rootIndex();
  for (int row = 0; row < view->model()->rowCount(root); ++row) {
    names << view->model()->index(row, 0, root).data().toString();
  }
  names.sort(Qt::CaseInsensitive);
  return names;
}

// How many 2 x 2 blocks of the picture are not one colour: none when a
// picture of half the size was merely doubled.
int FineBlocks(const QImage& image) {
  int fine = 0;
  // Steps by whole blocks, aligned as doubling would lay them. An odd last row or column is left
  // out, so that the pixel at + 1 stays within the picture.
  for (int y = 0; y + 1 < image.height(); y += 2) {
    for (int x = 0; x + 1 < image.width(); x += 2) {
      QRgb p = image.pixel(x, y);
      if (image.pixel(x + 1, y) != p || image.pixel(x, y + 1) != p ||
          image.pixel(x + 1, y + 1) != p) {
        ++fine;
      }
    }
  }
  return fine;
}

// The mnemonic mark is removed from the texts, and they are sorted because the order of a box's
// buttons depends on the platform's style.
QStringList ButtonTexts(QMessageBox* box) {
  QStringList texts;
  for (QAbstractButton* button : box->buttons()) {
    texts << button->text().remove('&');
  }
  texts.sort();
  return texts;
}

class QtDialogsTest : public QObject {
  Q_OBJECT

 private slots:
  void MessageBoxShowsStyle_data() {
    QTest::addColumn<int>("style");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("default_button");
    QTest::newRow("OK only") << int(mb::kOk) << QStringList({"OK"})
                             << int(QMessageBox::NoIcon) << "OK";
    // The second of Yes, No and Cancel is No; the expected list is in alphabetical order, not in
    // that of the box.
    QTest::newRow("yes no cancel, question, second default")
        << int(mb::kYesNoCancel | mb::kIconQuestion | mb::kDefButton2)
        << QStringList({"Cancel", "No", "Yes"}) << int(QMessageBox::Question)
        << "No";
    QTest::newRow("abort retry ignore, stop, third default")
        << int(mb::kAbortRetryIgnore | mb::kIconStop | mb::kDefButton3)
        << QStringList({"Abort", "Ignore", "Retry"})
        << int(QMessageBox::Critical) << "Ignore";
    QTest::newRow("retry cancel, exclamation")
        << int(mb::kRetryCancel | mb::kIconExclamation)
        << QStringList({"Cancel", "Retry"}) << int(QMessageBox::Warning)
        << "Retry";
    // The style asks for a third button where there are only two, and the default falls back to
    // the first, OK.
    QTest::newRow("OK cancel, information, default past the end")
        << int(mb::kOkCancel | mb::kIconInformation | mb::kDefButton3)
        << QStringList({"Cancel", "OK"}) << int(QMessageBox::Information)
        << "OK";
  }
  void MessageBoxShowsStyle() {
    QFETCH(int, style);
    QFETCH(QStringList, buttons);
    QFETCH(int, icon);
    QFETCH(QString, default_button);
    // With neither an answer queue nor console dialogs, each question goes straight to a window.
    QtDialogs dialogs(nullptr, nullptr);
    QString seen_text, seen_caption, seen_default;
    QStringList seen_buttons;
    // Not a value of QMessageBox::Icon. NoIcon is 0, so starting from 0 would let the "OK only"
    // row pass this check even if the callback had never looked at the box.
    int seen_icon = -1;
    // Armed before MessageBox, which returns only when the box is closed. The callback may hold
    // references to the locals because it runs during that call.
    WhenModalShown([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      QVERIFY(box != nullptr);
      seen_text = box->text();
      seen_caption = box->windowTitle();
      seen_buttons = ButtonTexts(box);
      seen_icon = box->icon();
      seen_default = box->defaultButton()->text().remove('&');
      box->defaultButton()->click();
    });
    DialogButton pressed =
        dialogs.MessageBox("Go on?", "Job", static_cast<uint16_t>(style));
    QCOMPARE(seen_text, QString("Go on?"));
    QCOMPARE(seen_caption, QString("Job"));
    QCOMPARE(seen_buttons, buttons);
    QCOMPARE(seen_icon, icon);
    QCOMPARE(seen_default, default_button);
    // Turns the returned code back into its word, so that the answer is checked against the button
    // clicked and not just against the box's look.
    QCOMPARE(QString(ButtonWord(pressed).data()).remove('&'), default_button);
  }

  void MessageBoxIsWideEnoughForItsCaption() {
    QtDialogs dialogs(nullptr, nullptr);
    int width = 0, room = 0;
    WhenModalShown([&](QWidget* modal) {
      width = modal->width();
      room = CaptionRoom(modal->windowTitle(), modal->font());
      qobject_cast<QMessageBox*>(modal)->buttons().front()->click();
    });
    dialogs.MessageBox("ok", "Brisquel check: a caption longer than its text",
                       mb::kOk);
    // Checks the measure before using it: were CaptionRoom to return next to nothing, the
    // comparison of the width below would hold for a box of any size.
    QVERIFY(room > QFontMetrics(QApplication::font())
                       .horizontalAdvance("Brisquel check: a caption"));
    QVERIFY2(width >= room,
             qPrintable(QString("%1 < %2").arg(width).arg(room)));
  }

  void EscapeAnswersCancel() {
    QtDialogs dialogs(nullptr, nullptr);
    WhenModalShown(
        [](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
    // Cancel has to be among the buttons here, as Qt gives Escape a meaning only when the box has
    // a button to stand for it.
    QCOMPARE(dialogs.MessageBox("x", "y", mb::kYesNoCancel),
             DialogButton::kCancel);
  }

  void InputDialogIsLaidOutAndAnswers() {
    QtDialogs dialogs(nullptr, nullptr);
    QString title, prompt, name, initial;
    WhenModalShown([&](QWidget* modal) {
      name = modal->objectName();
      title = modal->windowTitle();
      prompt = modal->findChild<QLabel*>("prompt")->text();
      auto* entry = modal->findChild<QLineEdit*>("entry");
      initial = entry->text();
      // Focus shows only once the window is active, which under load can
      // come after the dialog is first seen.
      QTRY_VERIFY_WITH_TIMEOUT(entry->hasFocus(), 15000);
      ExpectCentred(modal);
      entry->setText("typed");
      QTest::keyClick(entry, Qt::Key_Return);
    });
    std::string text = "default";
    QVERIFY(dialogs.InputBox("Your name?", "Ask", &text));
    QCOMPARE(text, std::string("typed"));
    QCOMPARE(name, QString("UserInputBox"));
    QCOMPARE(title, QString("Ask"));
    QCOMPARE(prompt, QString("Your name?"));
    QCOMPARE(initial, QString("default"));

    WhenModalShown([](QWidget* modal) {
      modal->findChild<QPushButton*>("cancel")->click();
    });
    // Cancelling returns false and also empties the string, which still held "typed" from the
    // first round.
    QVERIFY(!dialogs.InputBox("Again?", "", &text));
    QCOMPARE(text, std::string());
  }

  void ListDialogChoosesSeveral() {
    QtDialogs dialogs(nullptr, nullptr);
    QStringList shown;
    WhenModalShown([&](QWidget* modal) {
      QCOMPARE(modal->objectName(), QString("UserArrayBoxBox"));
      ExpectCentred(modal);
      auto* list = modal->findChild<QListWidget*>("list");
      QCOMPARE(list->selectionMode(), QAbstractItemView::MultiSelection);
      for (int i = 0; i < list->count(); ++i) shown << list->item(i)->text();
      // Under MultiSelection, selecting one item leaves the others as they are, so items 0 and 2
      // both stay chosen.
      list->item(0)->setSelected(true);
      list->item(2)->setSelected(true);
      modal->findChild<QPushButton*>("ok")->click();
    });
    std::vector<int> chosen;
    QVERIFY(dialogs.ListBox("Pick", "Files", {"a", "b", "c"}, true, &chosen));
    QCOMPARE(shown, QStringList({"a", "b", "c"}));
    QCOMPARE(chosen, std::vector<int>({0, 2}));

    WhenModalShown(
        [](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
    // The vector still holds 0 and 2 from the first round; a cancelled list must clear it.
    QVERIFY(!dialogs.ListBox("Pick", "", {"a"}, true, &chosen));
    QVERIFY(chosen.empty());
  }

  void AnswersComeFirstThenTheRealDialog() {
    // Taken in order: "No" presses a button of the message box, and the next entry becomes the
    // text of the input box.
    AnswerQueue answers({"No", "from the file"});
    std::ostringstream err;
    ConsoleDialogs console({&answers, nullptr, &err, nullptr});
    QtDialogs dialogs(&answers, &console);
    int windows = 0;
    // No callback is armed for this call or the next. Should either open a window after all,
    // nothing would close it and the test would hang.
    QCOMPARE(dialogs.MessageBox("Q?", "C", mb::kYesNo), DialogButton::kNo);
    std::string text;
    QVERIFY(dialogs.InputBox("P", "C", &text));
    QCOMPARE(text, std::string("from the file"));
    // Used up: now a window asks.
    WhenModalShown([&](QWidget* modal) {
      ++windows;
      // Yes, because the queue's answer was No: the result shows which of the two sources replied.
      qobject_cast<QMessageBox*>(modal)->button(QMessageBox::Yes)->click();
    });
    QCOMPARE(dialogs.MessageBox("Q?", "C", mb::kYesNo), DialogButton::kYes);
    QCOMPARE(windows, 1);
  }

  void FileTypesBecomeNameFilters_data() {
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("patterns");
    QTest::addColumn<QString>("filter");
    // The description already carries its patterns in brackets; they are replaced, not added a
    // second time.
    QTest::newRow("own pattern list replaced") << "Brisquel Files (*.BSQ)"
                                               << "*.BSQ"
                                               << "Brisquel Files (*.BSQ)";
    // Semicolons separate the patterns on the way in, spaces in Qt's name filters.
    QTest::newRow("several patterns") << "Texts"
                                      << "*.TXT;*.DOC"
                                      << "Texts (*.TXT *.DOC)";
    QTest::newRow("description differs from patterns") << "All Files (*.*)"
                                                       << "*"
                                                       << "All Files (*)";
    // An empty pattern list lets every name through instead of none.
    QTest::newRow("no pattern") << "Any"
                                << ""
                                << "Any (*)";
  }
  void FileTypesBecomeNameFilters() {
    QFETCH(QString, description);
    QFETCH(QString, patterns);
    QFETCH(QString, filter);
    QCOMPARE(QtNameFilter(description.toStdString(), patterns.toStdString()),
             filter);
  }

  void FileDialogSetUpMatchesPatternsWithoutRegardToCase_data() {
    QTest::addColumn<QString>("patterns");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("upper-case pattern")
        << "*.BSQ" << QStringList({"lower.bsq", "Mixed.Bsq", "UPPER.BSQ"});
    QTest::newRow("lower-case patterns")
        << "*.bsq;*.TXT"
        << QStringList({"lower.bsq", "Mixed.Bsq", "other.txt", "UPPER.BSQ"});
    // README has no dot, so a literal reading of *.* would miss it; the pattern has to stand for
    // all names.
    QTest::newRow("all files, also without extension")
        << "*.*"
        << QStringList(
               {"lower.bsq", "Mixed.Bsq", "other.txt", "README", "UPPER.BSQ"});
  }
  void FileDialogSetUpMatchesPatternsWithoutRegardToCase() {
    QFETCH(QString, patterns);
    QFETCH(QStringList, listed);
    CurrentDirectoryGuard guard;
    QTemporaryDir dir;
    QVERIFY(MakeFiles(dir));
    QVERIFY(QDir::setCurrent(dir.path()));
    FileDialogRequest request;
    request.filters = {{"Files", patterns.toStdString()}};
    QFileDialog dialog;
    ConfigureFileDialog(request, &dialog);
    // Both sides are made canonical because the temporary directory may be reached through a
    // symbolic link.
    QCOMPARE(dialog.directory().canonicalPath(),
             QDir(dir.path()).canonicalPath());
    // The dialog's model lists in the background; the same patterns and
    // flags through a plain directory listing give its result at once.
    auto* model = dialog.findChild<QFileSystemModel*>();
    QVERIFY(model != nullptr);
    // False means that files which do not match are hidden; otherwise the dialog would list them
    // greyed.
    QVERIFY(!model->nameFilterDisables());
    QStringList names = QDir(dir.path())
                            .entryList(model->nameFilters(), model->filter(),
                                       QDir::Name | QDir::IgnoreCase);
    QCOMPARE(names, listed);
  }

  void FileDialogStartsInTheCurrentDirectory() {
    CurrentDirectoryGuard guard;
    QTemporaryDir current, visited;
    QVERIFY(QDir::setCurrent(current.path()));
    FileDialogRequest request;
    {
      // QFileDialog remembers the last directory visited for the whole process, and a later dialog
      // may open there. This one leaves such a trace and is gone before the second is built, which
      // must still start in the current directory.
      QFileDialog before;
      ConfigureFileDialog(request, &before);
      before.setDirectory(visited.path());  // the user browsed elsewhere
    }
    QFileDialog dialog;
    ConfigureFileDialog(request, &dialog);
    QCOMPARE(dialog.directory().canonicalPath(),
             QDir(current.path()).canonicalPath());
  }

  void FileDialogListsMatchesAndReturnsTheChoice() {
    CurrentDirectoryGuard guard;
    QTemporaryDir dir;
    QVERIFY(MakeFiles(dir));
    QVERIFY(QDir::setCurrent(dir.path()));
    QtDialogs dialogs(nullptr, nullptr);
    QString title;
    bool confirm_overwrite = false;
    WhenModalShown([&](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      QVERIFY(dialog != nullptr);
      title = dialog->windowTitle();
      confirm_overwrite =
          !dialog->testOption(QFileDialog::DontConfirmOverwrite);
      // The object names are those Qt gives the parts of its own file dialog. A native dialog of
      // the platform would have no such children, and the checks for null would fail.
      auto* view = dialog->findChild<QAbstractItemView*>("listView");
      QVERIFY(view != nullptr);
      QTRY_COMPARE_WITH_TIMEOUT(
          ListedNames(view),
          QStringList({"lower.bsq", "Mixed.Bsq", "UPPER.BSQ"}), 15000);
      // Typed into the name field: selectFile() leaves the field alone
      // while it has the focus, which it gets once the window is active.
      auto* name_field = dialog->findChild<QLineEdit*>("fileNameEdit");
      QVERIFY(name_field != nullptr);
      // Typed without an extension on purpose: the dialog has to supply the .BSQ that the results
      // below expect.
      name_field->setText("picked");
      auto* buttons = dialog->findChild<QDialogButtonBox*>("buttonBox");
      QVERIFY(buttons != nullptr);
      QPushButton* save = buttons->button(QDialogButtonBox::Save);
      QVERIFY(save != nullptr && save->isEnabled());
      save->click();
    });
    std::string name, path;
    QCOMPARE(RunFileDialog(dialogs, file_dialog::kSaveAs, &name, &path),
             file_dialog::kChosen);
    QCOMPARE(title, QString("Brisquel - Save File As"));
    QVERIFY(confirm_overwrite);
    // An absolute path, not a canonical one: the dialog only picks a name and creates no file, and
    // Qt returns an empty canonical path for a file that does not exist.
    QCOMPARE(QString::fromStdString(path),
             QFileInfo(dir.filePath("picked.BSQ")).absoluteFilePath());
    QCOMPARE(name, std::string("picked.BSQ"));
  }

  void FileDialogOpensWideEnoughForItsColumns() {
    CurrentDirectoryGuard guard;
    QTemporaryDir dir;
    QVERIFY(MakeFiles(dir));
    QVERIFY(QDir::setCurrent(dir.path()));
    QFileDialog dialog;
    ConfigureFileDialog(FileDialogRequest(), &dialog);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* view = dialog.findChild<QTreeView*>("treeView");
    QVERIFY(view != nullptr);
    QVERIFY(view->isVisible());
    QHeaderView* header = view->header();
    // Name, Size, Type and Date Modified side by side, none cut.
    QCOMPARE(header->count() - header->hiddenSectionCount(), 4);
    // The header's length is the sum of its visible columns. If it exceeded the viewport, the last
    // column would be cut off or need scrolling.
    QVERIFY2(header->length() <= view->viewport()->width(),
             qPrintable(QString("%1 > %2")
                            .arg(header->length())
                            .arg(view->viewport()->width())));
    QFontMetrics metrics(view->font());
    QVERIFY(header->sectionSize(0) >=
            metrics.horizontalAdvance("a script name of thirty letters"));
    // Month, day and hour all have two digits, which makes this about as long as a date in the
    // short format gets.
    QString date = QLocale().toString(
        QDateTime(QDate(2024, 12, 28), QTime(23, 59)), QLocale::ShortFormat);
    QVERIFY(header->sectionSize(3) >= metrics.horizontalAdvance(date));
  }

  void PicturesAreSharpAtTwiceTheScale() {
    QPixmap icon = ProgramIcon().pixmap(QSize(32, 32), 2.0);
    QCOMPARE(icon.size(), QSize(64, 64));
    QCOMPARE(icon.devicePixelRatio(), 2.0);
    // 64 x 64 pixels make 1024 blocks. A 32 x 32 picture scaled up by doubling would score 0, so
    // more than 20 shows that detail was drawn at the larger size.
    QVERIFY(FineBlocks(icon.toImage()) > 20);
    QPixmap logo = CompanyLogo(2.0);
    QCOMPARE(logo.size(), QSize(320, 160));
    QCOMPARE(logo.deviceIndependentSize(), QSizeF(160, 80));
    QVERIFY(FineBlocks(logo.toImage()) > 100);
    // The window manager is offered the icon at every usual size.
    QVERIFY(ProgramIcon().availableSizes().contains(QSize(256, 256)));
  }

  void FileDialogCancelled() {
    QtDialogs dialogs(nullptr, nullptr);
    bool read_only_box = false;
    WhenModalShown([&](QWidget* modal) {
      read_only_box = modal->findChild<QWidget*>("readOnly") != nullptr;
      qobject_cast<QDialog*>(modal)->reject();
    });
    FileDialogRequest request;
    request.read_only_box = true;
    // Unlike InputBox, which empties its string when cancelled, FileDialog must leave the path
    // alone.
    std::string path = "unchanged";
    QVERIFY(!dialogs.FileDialog(request, &path));
    QCOMPARE(path, std::string("unchanged"));
    QVERIFY(read_only_box);
  }

  void AboutBoxShowsItsLinesAndEndsOnEveryKey_data() {
    QTest::addColumn<int>("how");  // 0 OK, 1 Escape, 2 Close
    QTest::newRow("OK") << 0;
    QTest::newRow("Escape") << 1;
    QTest::newRow("Close") << 2;
  }
  void AboutBoxShowsItsLinesAndEndsOnEveryKey() {
    QFETCH(int, how);
    QStringList lines;
    QString title;
    WhenModalShown([&](QWidget* modal) {
      title = modal->windowTitle();
      for (QLabel* label : modal->findChildren<QLabel*>()) {
        // A label that shows only a picture has no text and is passed over.
        if (!label->text().isEmpty()) lines << label->text();
      }
      ExpectCentred(modal);
      auto* ok = modal->findChild<QPushButton*>();
      QCOMPARE(ok->text(), QString("OK!"));
      QVERIFY(ok->isDefault());
      if (how == 0) ok->click();
      if (how == 1) QTest::keyClick(modal, Qt::Key_Escape);
      if (how == 2) modal->close();
    });
    AboutBox box;
    // The same result for all three ways out. A plain QDialog would give Rejected for Escape and
    // Close.
    QCOMPARE(box.exec(), int(QDialog::Accepted));
    QCOMPARE(title, QString("About Brisquel"));
    QVERIFY(lines.contains("Brisquel Version 1.25"));
    QVERIFY(lines.contains("For Windows 3.XX"));
    QVERIFY(lines.contains("Release Date 29-Dec-92"));
    QCOMPARE(CompanyLogo().size(), QSize(160, 80));
    QVERIFY(!ProgramIcon().isNull());
  }
};

testing::RegisterEditorTest<QtDialogsTest> registered;

}  // namespace
}  // namespace brisquel

#include "qt_dialogs_test.moc"
