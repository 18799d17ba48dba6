#pragma once

#include <QObject>
#include <functional>

class QAction;
class QMenu;
class QPoint;
class QWidget;

/// The pop-up menu that a right-click on a view opens: the commands of the
/// Edit and Record menus. Its items are the main window's own actions, so
/// texts, shortcuts, enabling and what they run are those of the menu bar.
class ContextMenu final : public QObject {
  Q_OBJECT

 public:
  using ActionOf = std::function<QAction*(int id)>;

  /// Builds the menu from the actions actionOf gives for the commands' ids;
  /// beforeShow runs each time before it opens (where the enabling is
  /// brought up to date). The menu is a child of parent.
  ContextMenu(const ActionOf& actionOf, std::function<void()> beforeShow, QWidget* parent);

  /// Opens the menu on right-clicks on view; prepare, when given, runs
  /// first (for the list: the clicked row's record becomes current).
  void AttachTo(QWidget& view, std::function<void()> prepare = {});
  /// Opens the menu at a screen position without waiting for a choice.
  void Popup(const QPoint& globalPos);

  QMenu* Menu() const { return m_pMenu; }

 private:
  QMenu* m_pMenu;
  std::function<void()> m_beforeShow;
};
