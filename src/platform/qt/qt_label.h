#pragma once

#include <QLabel>

#include "platform/label.h"
#include "platform/qt/qt_binding.h"

namespace marlin {

// Binds a Label to a QLabel: caption and text colour.
class QtLabel : public QtBinding<Label, QLabel> {
    Q_OBJECT

  public:
    QtLabel(Label& label, QLabel* widget);

  protected:
    void ApplyOwnProperties() override;

  private:
    QPalette m_formPalette;  // the colours the form gave, for a label whose colour is cleared
};

}  // namespace marlin
