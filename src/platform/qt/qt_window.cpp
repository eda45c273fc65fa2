#include "platform/qt/qt_window.h"

#include "platform/qt/qt_text.h"

namespace marlin {

namespace {

// Qt reads "[*]" in a window title as the place of its own modified mark and hides it;
// doubled, it shows as written (an unsaved table's title ends in " [*]").
QString LiteralTitle(const std::string& caption) {
    QString title = ToQt(caption);
    title.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    return title;
}

}  // namespace

QtWindow::QtWindow(Label& window, QWidget* widget) : QtBinding(window, widget) {
    if (m_bound.Caption().empty()) m_bound.SetCaption(FromQt(widget->windowTitle()));
    ApplyOwnProperties();
}

void QtWindow::ApplyOwnProperties() {
    if (widget()) widget()->setWindowTitle(LiteralTitle(m_bound.Caption()));
}

}  // namespace marlin
