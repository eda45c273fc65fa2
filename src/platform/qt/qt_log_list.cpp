#include "platform/qt/qt_log_list.h"

#include <QScopedValueRollback>

#include "platform/qt/qt_text.h"

namespace marlin {

QtLogList::QtLogList(LogList& log, QListWidget* widget) : QtListBinding(log, widget) {
    m_widget->setWordWrap(false);
    Rebuild();
}

void QtLogList::Rebuild() {
    QScopedValueRollback<bool> guard(m_applying, true);
    m_widget->clear();
    m_widget->addItems(ToQtList(m_list.Lines()));
    ApplySelection();
    m_widget->scrollToBottom();
}

void QtLogList::InsertRows(int first, int last) {
    for (int i = first; i <= last && i < m_list.Count(); ++i) m_widget->addItem(ToQt(m_list.Line(i)));
    m_widget->scrollToBottom();
}

void QtLogList::ApplyRow(int row) {
    m_widget->item(row)->setText(ToQt(m_list.Line(row)));
}

void QtLogList::ApplyOther(ChangeKind kind) {
    if (kind == ChangeKind::Scroll) m_widget->scrollToBottom();
}

}  // namespace marlin
