/*
 * Shows the built-in manual in a window with Contents, Back and Close buttons. ShowTopic loads the
 * page, moves to the wanted anchor and brings the window forward; the Contents button calls it
 * with an empty topic.
 */
#include "ui/help_window.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QShortcut>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {
const QUrl kManual(QStringLiteral("qrc:/help/manual.html"));
}

// Qt::Window makes this a top-level window although it has a parent, which still deletes it.
HelpWindow::HelpWindow(QWidget* parent)
    : QWidget(parent, Qt::Window), m_pBrowser(new QTextBrowser(this)) {
  setWindowTitle(QStringLiteral("Litmark Help"));
  m_pBrowser->setOpenExternalLinks(true);

  auto* contents = new QPushButton(QStringLiteral("&Contents"), this);
  auto* back = new QPushButton(QStringLiteral("&Back"), this);
  auto* close = new QPushButton(QStringLiteral("Close"), this);
  // There is no history yet; backwardAvailable switches the button from here on.
  back->setEnabled(false);
  connect(contents, &QPushButton::clicked, this, [this] { ShowTopic({}); });
  connect(back, &QPushButton::clicked, m_pBrowser, &QTextBrowser::backward);
  connect(m_pBrowser, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
  connect(close, &QPushButton::clicked, this, &QWidget::close);
  // Esc closes it, as it closes a dialog.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, this, &QWidget::close);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(contents);
  buttons->addWidget(back);
  buttons->addStretch();
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(buttons);
  layout->addWidget(m_pBrowser);
  // Wide enough for the manual's pictures (640 pixels) beside the scroll bar;
  // a smaller screen gets a smaller window (see ScreenFitter).
  resize(720, 600);
}

void HelpWindow::ShowTopic(const QString& topic) {
  QUrl url = kManual;
  if (!topic.isEmpty()) url.setFragment(topic);
  m_pBrowser->setSource(url);
  // The address has no fragment in this case, so CurrentSource returns the bare page and the move
  // to the contents is made separately.
  if (topic.isEmpty()) m_pBrowser->scrollToAnchor(QStringLiteral("contents"));
  show();
  // For a window already open behind others, show changes nothing, so it is raised and activated
  // too.
  raise();
  activateWindow();
}

QUrl HelpWindow::CurrentSource() const { return m_pBrowser->source(); }

QString HelpWindow::PlainText() const { return m_pBrowser->toPlainText(); }
