#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/control_model.h"

namespace marlin {

// What the list controls share: their entries and one selected index (-1: none), indices
// from 0. An index that names no entry throws std::out_of_range, worded "<owner>: no such
// <entry>".
template <typename Entry>
class EntryList : public ControlModel {
  public:
    int Count() const { return static_cast<int>(m_entries.size()); }
    int SelectedIndex() const { return m_selected; }

    void Clear() {
        m_entries.clear();
        m_selected = -1;
        Notify(ChangeKind::Reset);
    }

  protected:
    EntryList(const char* owner, const char* entryName) : m_owner(owner), m_entryName(entryName) {}

    const Entry& EntryAt(int index) const {
        CheckIndex(index);
        return m_entries[index];
    }
    Entry& EntryAt(int index) {
        CheckIndex(index);
        return m_entries[index];
    }

    // The selection follows its entry.
    void InsertEntry(int index, Entry entry) {
        if (index < 0 || index > Count())
            throw std::out_of_range(std::string(m_owner) + ": no such position");
        m_entries.insert(m_entries.begin() + index, std::move(entry));
        if (m_selected >= index) ++m_selected;
        Notify(ChangeKind::Reset);
    }

    // Removing the selected entry leaves nothing selected.
    void RemoveEntry(int index) {
        CheckIndex(index);
        m_entries.erase(m_entries.begin() + index);
        m_selected = SelectionAfterRemoval(m_selected, index);
        Notify(ChangeKind::Reset);
    }

    // Selects the entry (-1: none) and tells the views; false when it was selected already.
    bool MoveSelection(int index) {
        if (index != -1) CheckIndex(index);
        if (m_selected == index) return false;
        m_selected = index;
        Notify(ChangeKind::Selection, index, index);
        return true;
    }

    void CheckIndex(int index) const {
        if (index < 0 || index >= Count())
            throw std::out_of_range(std::string(m_owner) + ": no such " + m_entryName);
    }

    std::vector<Entry> m_entries;
    int m_selected = -1;

  private:
    const char* m_owner;
    const char* m_entryName;
};

}  // namespace marlin
