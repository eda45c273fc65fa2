#pragma once

#include "platform/qt/qt_control.h"

namespace marlin {

// A binding that knows its model and its widget by their own kinds, for the bindings of
// one kind of control to one kind of widget.
template <typename Model, typename Widget>
class QtBinding : public QtControl {
  protected:
    QtBinding(Model& model, Widget* widget, ContextMenu contextMenu = ContextMenu::Keep)
        : QtControl(model, widget, contextMenu), m_bound(model), m_view(widget) {}

    Model& m_bound;
    Widget* m_view;
};

}  // namespace marlin
