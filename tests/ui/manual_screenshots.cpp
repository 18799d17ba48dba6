// Pictures of the main window for the manual: a first start, the list, the
// record form, two files in two windows, and, when the shared corpus is at hand, the list of a real
// file with columns named after fields and a file in a Cyrillic code page.
// Not a test; run by scripts/manual-screenshots.sh on a virtual display.
//
//   manual_screenshots OUTPUT_FOLDER [CORPUS_FOLDER]

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <memory>

#include "app/desktop_interfaces.h"
#include "app/litmark_app.h"
#include "model/messages.h"
#include "ui/command_ids.h"
#include "ui/init_instance.h"
#include "ui/litmark_view.h"
#include "ui/app_commands.h"
#include "ui/main_frame.h"
#include "ui/window_list.h"

namespace {

const char kSample[] =
    "@string{cacm = {Communications of the ACM}}\n"
    "@article{knuth74, author = {Donald E. Knuth}, title = {Computer Programming as an Art}, "
    "journal = cacm, year = {1974}, volume = {17}, number = {12}, pages = {667--673}}\n"
    "@book{lamport94, author = {Leslie Lamport}, title = {{\\LaTeX}: A Document Preparation "
    "System}, publisher = {Addison-Wesley}, year = {1994}, edition = {2nd}}\n"
    "@inproceedings{dijkstra68, author = {Edsger W. Dijkstra}, title = {Go To Statement "
    "Considered Harmful}, booktitle = {Letters to the Editor}, year = {1968}}\n"
    "@article{turing36, author = {Alan M. Turing}, title = {On Computable Numbers, with an "
    "Application to the {E}ntscheidungsproblem}, journal = {Proceedings of the London "
    "Mathematical Society}, year = {1936}, volume = {42}, pages = {230--265}}\n"
    "@book{goossens93, author = {Michel Goossens and Frank Mittelbach and Alexander Samarin}, "
    "title = {The {\\LaTeX} Companion}, publisher = {Addison-Wesley}, year = {1993}}\n";

constexpr char kFourColumns[] =
    "[List Headings]\nKey=Key\nKeyLength=110\nField1=Author\nFieldLength1=220\n"
    "Field2=Title\nFieldLength2=330\nField3=Journal\nFieldLength3=200\nField4=Year\n"
    "FieldLength4=60\n";

constexpr char kTwoColumns[] =
    "[List Headings]\nKey=Key\nKeyLength=100\nField1=Author\nFieldLength1=190\n"
    "Field2=Title\nFieldLength2=330\n";

const char kClassics[] =
    "@article{shannon48, author = {Claude E. Shannon}, title = {A Mathematical Theory of "
    "Communication}, journal = {Bell System Technical Journal}, year = {1948}}\n"
    "@book{knuth84, author = {Donald E. Knuth}, title = {The {\\TeX}book}, publisher = "
    "{Addison-Wesley}, year = {1984}}\n"
    "@article{hoare69, author = {C. A. R. Hoare}, title = {An Axiomatic Basis for Computer "
    "Programming}, journal = {Communications of the ACM}, year = {1969}}\n";

class NoChooser final : public FileChooser {
 public:
  std::optional<std::string> ChooseFileToOpen(const Request&) override { return std::nullopt; }
  std::optional<std::string> ChooseFileToSave(const Request&) override { return std::nullopt; }
};

QString g_folder;

bool WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile out(path);
  return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
}

void Settle() {
  QApplication::processEvents();
  QTest::qWait(150);
}

void Save(const QPixmap& picture, const QString& name) {
  const QString path = QDir(g_folder).filePath(name + QStringLiteral(".png"));
  if (!picture.save(path)) std::fprintf(stderr, "could not write %s\n", qPrintable(path));
}

/// The program started in a program directory of its own with the given
/// settings, opening file (none: a new document).
class Session {
 public:
  Session(const QByteArray& ini, const QString& file) {
    qputenv("LITMARK_HOME", m_home.path().toUtf8());
    if (!ini.isEmpty()) WriteBytes(QDir(m_home.path()).filePath(QStringLiteral("litmark.ini")), ini);
    m_app = std::make_unique<CLitmarkApp>(m_messages, m_chooser, m_cursor);
    QStringList args;
    if (!file.isEmpty()) args << file;
    m_frame = InitInstance(*m_app, m_messages, m_chooser, args, CLitmarkView::Factory());
    if (m_frame) {
      m_frame->activateWindow();
      // A window the window manager never activates is pictured all the same.
      if (!QTest::qWaitForWindowActive(m_frame.get())) qWarning("the window did not become active");
    }
    Settle();
  }
  ~Session() {
    m_frame.reset();
    // The windows opened besides the first go before the application.
    std::vector<QPointer<CMainFrame>> others;
    for (QWidget* window : QApplication::topLevelWidgets())
      if (auto* frame = qobject_cast<CMainFrame*>(window)) others.emplace_back(frame);
    for (const QPointer<CMainFrame>& frame : others) delete frame.data();
    m_app.reset();
    qunsetenv("LITMARK_HOME");
  }
  CMainFrame* Frame() { return m_frame.get(); }
  QString Home() const { return m_home.path(); }

 private:
  QTemporaryDir m_home;
  SilentMessages m_messages;
  NoChooser m_chooser;
  NoWaitCursor m_cursor;
  std::unique_ptr<CLitmarkApp> m_app;
  std::unique_ptr<CMainFrame> m_frame;
};

/// The list of file with the given settings, the window at size.
void PictureList(const QByteArray& ini, const QString& file, const QSize& size, const QString& name) {
  Session session(ini, file);
  if (!session.Frame()) return;
  session.Frame()->resize(size);
  Settle();
  Save(session.Frame()->grab(), name);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: manual_screenshots OUTPUT_FOLDER [CORPUS_FOLDER]\n");
    return 2;
  }
  g_folder = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(g_folder);
  QTemporaryDir samples;
  const QString sample = QDir(samples.path()).filePath(QStringLiteral("sample.bib"));
  if (!WriteBytes(sample, kSample)) return 1;

  {
    // A first start: the whole screen, to show where the window opens.
    Session session({}, {});
    if (!session.Frame()) return 1;
    Save(session.Frame()->screen()->grabWindow(0), QStringLiteral("first-start"));
  }
  PictureList({}, sample, QSize(760, 300), QStringLiteral("list"));
  {
    Session session(QByteArray("[Field Heights]\nField2=2\n"), sample);
    if (!session.Frame()) return 1;
    session.Frame()->resize(760, 470);
    session.Frame()->RunCommand(cmd::ViewRecord);
    Settle();
    Save(session.Frame()->grab(), QStringLiteral("form"));
  }

  {
    // Two files in two windows, the second one's Window menu open: the
    // whole screen, with the window manager's frames.
    const QString second = QDir(samples.path()).filePath(QStringLiteral("classics.bib"));
    if (!WriteBytes(second, kClassics)) return 1;
    Session session(kTwoColumns, sample);
    CMainFrame* first = session.Frame();
    if (!first) return 1;
    first->setGeometry(60, 60, 700, 380);
    Settle();
    first->Application().OpenFile(second.toStdString(), true, true);
    Settle();
    CMainFrame* other = windows::Current();
    if (!other || other == first) return 1;
    other->setGeometry(380, 300, 760, 400);
    windows::Activate(*other);
    Settle();
    QMenu* windowMenu = nullptr;
    for (QAction* action : other->menuBar()->actions())
      if (action->text() == QStringLiteral("&Window")) windowMenu = action->menu();
    if (windowMenu) {
      other->menuBar()->setActiveAction(windowMenu->menuAction());
      Settle();
    }
    Save(other->screen()->grabWindow(0), QStringLiteral("two-windows"));
    if (windowMenu) windowMenu->close();
  }

  if (argc > 2) {
    const QDir corpus(QString::fromLocal8Bit(argv[2]));
    const QString xampl = corpus.filePath(QStringLiteral("texlive-base__bibtex-xampl.bib"));
    if (QFile::exists(xampl))
      PictureList(kFourColumns, xampl, QSize(1000, 560), QStringLiteral("xampl-columns"));
    const QString cyrillic = corpus.filePath(QStringLiteral("texlive-lang-cyrillic__gost-cp1251-ex24.bib"));
    if (QFile::exists(cyrillic))
      PictureList(kFourColumns, cyrillic, QSize(1000, 400), QStringLiteral("cyrillic"));
  }
  return 0;
}
