#include "platform/qt/qt_label.h"

#include "platform/qt/qt_text.h"

namespace marlin {

QtLabel::QtLabel(Label& label, QLabel* widget) : QtBinding(label, widget), m_formPalette(widget->palette()) {
    if (m_bound.Caption().empty()) m_bound.SetCaption(FromQt(m_view->text()));
    ApplyOwnProperties();
}

void QtLabel::ApplyOwnProperties() {
    m_view->setText(ToQt(m_bound.Caption()));
    QPalette palette = m_formPalette;
    if (const auto rgb = m_bound.ForeColor()) palette.setColor(QPalette::WindowText, QColor::fromRgb(*rgb));
    m_view->setPalette(palette);
}

}  // namespace marlin
