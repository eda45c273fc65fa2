#pragma once

#include <string>

#include "platform/control_model.h"

namespace marlin {

// A control that shows one caption: a button's text, a label's, a menu item's, a
// window's title.
class CaptionedControl : public ControlModel {
  public:
    CaptionedControl() = default;
    explicit CaptionedControl(std::string caption) : m_caption(std::move(caption)) {}

    const std::string& Caption() const { return m_caption; }
    void SetCaption(std::string caption) { SetProperty(m_caption, std::move(caption)); }

  private:
    std::string m_caption;
};

}  // namespace marlin
