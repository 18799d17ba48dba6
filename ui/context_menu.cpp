#include "ui/context_menu.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QMenu>
#include <QPoint>
#include <QWidget>

#include "ui/command_table.h"
#include "ui/qt_text.h"

ContextMenu::ContextMenu(const ActionOf& actionOf, std::function<void()> beforeShow,
                         QWidget* parent)
    : QObject(parent), m_pMenu(new QMenu(parent)), m_beforeShow(std::move(beforeShow)) {
  for (const cmd::PopupLayout& popup : cmd::Popups()) {
    if (popup.name != "Edit" && popup.name != "Record") continue;
    // Both menus have a Cut, a Copy and a Paste; the titles of the two
    // sections tell them apart.
    QString title = ToQString(popup.title);
    m_pMenu->addSection(title.remove(QLatin1Char('&')));
    for (const int id : popup.items) {
      if (id == 0) {
        m_pMenu->addSeparator();
      } else if (QAction* action = actionOf(id)) {
        m_pMenu->addAction(action);
      }
    }
  }
}

void ContextMenu::AttachTo(QWidget& view, std::function<void()> prepare) {
  view.setContextMenuPolicy(Qt::CustomContextMenu);
  // A scroll area reports the click in its viewport's coordinates.
  auto* scrollArea = qobject_cast<QAbstractScrollArea*>(&view);
  QWidget* origin = scrollArea ? scrollArea->viewport() : &view;
  connect(&view, &QWidget::customContextMenuRequested, this,
          [this, origin, prepare = std::move(prepare)](const QPoint& pos) {
            if (prepare) prepare();
            Popup(origin->mapToGlobal(pos));
          });
}

void ContextMenu::Popup(const QPoint& globalPos) {
  if (m_beforeShow) m_beforeShow();
  m_pMenu->popup(globalPos);
}
