#pragma once

#include <QListWidget>

#include "platform/log_list.h"
#include "platform/qt/qt_list_binding.h"

namespace marlin {

// Binds a LogList to a QListWidget that keeps the newest line in sight. The right
// button asks the log for its context menu (the "Copy Log" popup).
class QtLogList : public QtListBinding<LogList> {
    Q_OBJECT

  public:
    QtLogList(LogList& log, QListWidget* widget);

  protected:
    void UserChoseRow(int row) override { m_list.SetSelectedIndex(row); }
    void Rebuild() override;
    void InsertRows(int first, int last) override;
    void ApplyRow(int row) override;
    void ApplyOther(ChangeKind kind) override;
};

}  // namespace marlin
