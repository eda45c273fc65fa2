#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/entry_list.h"

namespace marlin {

// A drop-down list of text entries with one selected index (-1: none). Selecting an
// entry, by the user or by the program, runs the open action with its index: the
// histories reopen their file that way, also when the same entry is chosen again.
class DropDownList : public EntryList<std::string> {
  public:
    DropDownList() : EntryList("DropDownList", "entry") {}

    const std::string& Item(int index) const { return EntryAt(index); }
    const std::vector<std::string>& Items() const { return m_entries; }

    void AddItem(std::string text);
    // The selection follows its entry.
    void InsertItem(int index, std::string text) { InsertEntry(index, std::move(text)); }
    // Removing the selected entry selects none.
    void RemoveItem(int index) { RemoveEntry(index); }

    // Runs the open action for any index >= 0; -1 only clears the selection.
    void SetSelectedIndex(int index);
    // Marks an entry selected without opening it: the entry names what is already shown.
    void ShowAsSelected(int index);
    std::string SelectedText() const;

    void SetOpenAction(std::function<void(int index)> action) { m_open = std::move(action); }

  private:
    std::function<void(int)> m_open;
};

}  // namespace marlin
