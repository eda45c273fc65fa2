#pragma once

#include <functional>
#include <string>

#include "platform/captioned_control.h"

namespace marlin {

// A menu item, a submenu or a popup menu: caption, check mark, and the enabled and
// visible switches of the base. The model holds the check mark; choosing a checkable
// item does not flip it by itself, the item's action decides (so a command that
// "flips its check mark" does so exactly once).
class MenuItem : public CaptionedControl {
  public:
    using CaptionedControl::CaptionedControl;

    bool Checked() const { return m_checked; }
    void SetChecked(bool checked);

    void SetAction(std::function<void()> action) { m_action = std::move(action); }
    // The user chose the item (views call this; tests too).
    void Click();

    // Shows this menu as a popup at the mouse. With a view bound the call returns when
    // the popup has closed; without one it only counts.
    void ShowPopup();
    int PopupCount() const { return m_popupCount; }

  private:
    bool m_checked = false;
    int m_popupCount = 0;
    std::function<void()> m_action;
};

}  // namespace marlin
