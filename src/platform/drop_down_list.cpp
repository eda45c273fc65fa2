#include "platform/drop_down_list.h"

namespace marlin {

void DropDownList::AddItem(std::string text) {
    m_entries.push_back(std::move(text));
    Notify(ChangeKind::Reset);
}

void DropDownList::SetSelectedIndex(int index) {
    ShowAsSelected(index);
    if (index >= 0 && m_open) m_open(index);
}

void DropDownList::ShowAsSelected(int index) {
    MoveSelection(index);
}

std::string DropDownList::SelectedText() const {
    return m_selected >= 0 ? m_entries[m_selected] : std::string();
}

}  // namespace marlin
