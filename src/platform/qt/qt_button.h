#pragma once

#include <QAbstractButton>

#include "platform/button.h"
#include "platform/qt/qt_binding.h"

namespace marlin {

// Binds a Button to a QPushButton (any QAbstractButton): caption, enabled, and the
// click, press and release of the user.
class QtButton : public QtBinding<Button, QAbstractButton> {
    Q_OBJECT

  public:
    QtButton(Button& button, QAbstractButton* widget);

  protected:
    void ApplyOwnProperties() override;
};

}  // namespace marlin
