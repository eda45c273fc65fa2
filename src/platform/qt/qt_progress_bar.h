#pragma once

#include <QLabel>
#include <QProgressBar>

#include "platform/progress_bar.h"
#include "platform/qt/qt_binding.h"

namespace marlin {

// Binds a ProgressBar to a container widget (for the status bar) that it fills with a
// QProgressBar ("<name>Bar") and the rate label ("<name>Rate").
class QtProgressBar : public QtBinding<ProgressBar, QWidget> {
    Q_OBJECT

  public:
    QtProgressBar(ProgressBar& model, QWidget* container);

    QProgressBar* bar() const { return m_bar; }
    QLabel* rate() const { return m_rate; }

  protected:
    void ApplyOwnProperties() override;

  private:
    QProgressBar* m_bar;
    QLabel* m_rate;
};

}  // namespace marlin
