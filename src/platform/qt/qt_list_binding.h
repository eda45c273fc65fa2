#pragma once

#include <QListWidget>

#include "platform/qt/qt_list_widget_binding.h"

namespace marlin {

// A list widget binding for one kind of list model: the model answers for its count
// and its selected row.
template <typename List>
class QtListBinding : public QtListWidgetBinding {
  protected:
    QtListBinding(List& list, QListWidget* widget) : QtListWidgetBinding(list, widget), m_list(list) {}

    int ModelCount() const override { return m_list.Count(); }
    int ModelSelectedIndex() const override { return m_list.SelectedIndex(); }

    List& m_list;
};

}  // namespace marlin
