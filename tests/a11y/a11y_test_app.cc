// A small Qt program for the accessibility tests: a menu bar with nested
// pop-ups, separators and an empty pop-up, and a form of named controls.
// Whatever a script makes it do is appended to the log file, one line per
// action, so the tests can check it from outside.
//
//   a11y_test_app LOG_FILE [TITLE]
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTextStream>
#include <QThread>
#include <QVBoxLayout>

namespace {

QString log_path;

void Log(const QString& line) {
  QFile file(log_path);
  if (!file.open(QIODevice::Append | QIODevice::Text)) return;
  QTextStream(&file) << line << '\n';
}

void AddLogged(QMenu* menu, const QString& text) {
  QString name = QString(text).remove('&');
  QObject::connect(menu->addAction(text), &QAction::triggered,
                   [name] { Log("menu " + name); });
}

void BuildMenus(QMainWindow& window) {
  QMenu* file = window.menuBar()->addMenu("&File");
  AddLogged(file, "&New");
  QAction* open = file->addAction("&Open...");
  QObject::connect(open, &QAction::triggered, [&window] {
    Log("menu Open");
    auto* dialog = new QDialog(&window);
    dialog->setWindowTitle("Open Something");
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(dialog);
    auto* close = new QPushButton("Close", dialog);
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    layout->addWidget(close);
    dialog->open();  // window-modal, without a nested event loop
  });
  file->addSeparator();
  QMenu* recent = file->addMenu("&Recent");
  AddLogged(recent, "First");
  QMenu* second = recent->addMenu("Second");
  AddLogged(second, "Deep");
  AddLogged(second, "Deeper");
  file->addSeparator();
  QAction* quit = file->addAction("E&xit");
  QObject::connect(quit, &QAction::triggered, [] {
    Log("menu Exit");
    QApplication::quit();
  });

  QMenu* edit = window.menuBar()->addMenu("&Edit");
  AddLogged(edit, "&Copy");
  AddLogged(edit, "&Paste");
  // Stops answering anyone for a while, as a hung program does.
  QObject::connect(edit->addAction("Hang"), &QAction::triggered, [] {
    Log("menu Hang");
    QThread::sleep(15);
  });

  window.menuBar()->addMenu("&Empty");
}

void BuildForm(QMainWindow& window) {
  auto* central = new QWidget(&window);
  auto* form = new QFormLayout(central);
  auto* start = new QPushButton("Start", central);
  QObject::connect(start, &QPushButton::clicked, [] { Log("clicked Start"); });
  form->addRow(start);
  auto* name = new QLineEdit(central);
  auto* label = new QLabel("&Name:", central);
  label->setBuddy(name);
  form->addRow(label, name);
  auto* city = new QLineEdit("Lisbon", central);
  form->addRow("City:", city);
  auto* verbose = new QCheckBox("Verbose", central);
  QObject::connect(verbose, &QCheckBox::toggled,
                   [](bool on) { Log(on ? "verbose on" : "verbose off"); });
  form->addRow(verbose);
  auto* apply = new QPushButton("Apply", central);
  QObject::connect(apply, &QPushButton::clicked, [name, city] {
    Log("applied name=" + name->text() + " city=" + city->text());
  });
  form->addRow(apply);
  window.setCentralWidget(central);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) return 2;
  log_path = QString::fromLocal8Bit(argv[1]);
  QMainWindow window;
  window.setWindowTitle(argc > 2 ? QString::fromLocal8Bit(argv[2])
                                 : QString("Accessible Test Program"));
  BuildMenus(window);
  BuildForm(window);
  window.resize(420, 300);
  window.show();
  Log("ready");
  return app.exec();
}
