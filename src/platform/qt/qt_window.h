#pragma once

#include <QWidget>

#include "platform/label.h"
#include "platform/qt/qt_binding.h"

namespace marlin {

// Binds a Label model to a window: its caption is the window title, and disabling it
// blocks every command in the window until it is enabled again. Binding neither shows
// nor hides the window.
class QtWindow : public QtBinding<Label, QWidget> {
    Q_OBJECT

  public:
    QtWindow(Label& window, QWidget* widget);

  protected:
    void ApplyOwnProperties() override;
};

}  // namespace marlin
