#include "platform/qt/qt_drop_down_list.h"

#include <QScopedValueRollback>

#include "platform/qt/qt_text.h"

namespace marlin {

QtDropDownList::QtDropDownList(DropDownList& list, QComboBox* combo) : QtBinding(list, combo) {
    m_view->setEditable(false);
    // Long history entries (query and path) must not widen the window.
    m_view->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_view->setMinimumContentsLength(12);
    connect(m_view, &QComboBox::activated, this, [this](int index) {
        if (m_applying || !ModelAlive() || index < 0 || index >= m_bound.Count()) return;
        m_bound.SetSelectedIndex(index);
    });
    Rebuild();
}

void QtDropDownList::OnChange(const ModelChange& change) {
    QtControl::OnChange(change);
    if (change.kind == ChangeKind::Reset) Rebuild();
    if (change.kind == ChangeKind::Selection) ApplySelection();
}

void QtDropDownList::Rebuild() {
    QScopedValueRollback<bool> guard(m_applying, true);
    m_view->clear();
    m_view->addItems(ToQtList(m_bound.Items()));
    ApplySelection();
}

void QtDropDownList::ApplySelection() {
    QScopedValueRollback<bool> guard(m_applying, true);
    m_view->setCurrentIndex(m_bound.SelectedIndex());
}

}  // namespace marlin
