#include "platform/qt/qt_button.h"

#include "platform/qt/qt_text.h"

namespace marlin {

QtButton::QtButton(Button& button, QAbstractButton* widget) : QtBinding(button, widget) {
    if (m_bound.Caption().empty()) m_bound.SetCaption(FromQt(m_view->text()));
    ApplyOwnProperties();
    connect(m_view, &QAbstractButton::clicked, this, [this] {
        if (ModelAlive()) m_bound.Click();
    });
    connect(m_view, &QAbstractButton::pressed, this, [this] {
        if (ModelAlive()) m_bound.Press();
    });
    connect(m_view, &QAbstractButton::released, this, [this] {
        if (ModelAlive()) m_bound.Release();
    });
}

void QtButton::ApplyOwnProperties() {
    m_view->setText(ToQt(m_bound.Caption()));
}

}  // namespace marlin
