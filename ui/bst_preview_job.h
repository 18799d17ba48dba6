#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "exchange/exchange_record.h"

class QProcess;
class QTemporaryDir;
class QTimer;

/// Typesets one record with a .bst style by running bibtex in a temporary
/// folder of its own. bibtex runs as a separate process that the interface
/// never waits for: the result comes later, through the event loop.
class BstPreviewJob final : public QObject {
  Q_OBJECT

 public:
  /// The pane's text: HTML of the reference, or a message saying why there
  /// is none.
  using Done = std::function<void(const QString& html)>;

  explicit BstPreviewJob(QObject* parent = nullptr);
  ~BstPreviewJob() override;

  /// Typesets record with style: the name of a style bibtex finds
  /// ("abbrv") or the path of a .bst file. A run under way is abandoned and
  /// its done never called. done may be called before Start returns, when
  /// there is nothing to run (no bibtex on the PATH, no such file).
  void Start(const exchange::ExchangeRecord& record, const QString& style, Done done);
  bool Running() const;
  /// Ends the run under way, if there is one; its done is never called.
  void Cancel();

  /// The seconds a run may take before it is stopped.
  static constexpr int kTimeoutSeconds = 10;

 private:
  void OnFinished();

  std::unique_ptr<QTemporaryDir> m_pFolder;
  QProcess* m_pProcess = nullptr;
  QTimer* m_pTimer;
  QString m_strStyle;
  Done m_done;
};
