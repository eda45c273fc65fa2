#include "platform/check_list.h"

#include <algorithm>

namespace marlin {

const std::string& CheckList::Item(int index) const {
    return EntryAt(index).text;
}

std::vector<std::string> CheckList::Items() const {
    std::vector<std::string> items;
    items.reserve(m_entries.size());
    for (const auto& entry : m_entries) items.push_back(entry.text);
    return items;
}

int CheckList::Find(std::string_view text) const {
    for (int i = 0; i < Count(); ++i) {
        if (m_entries[i].text == text) return i;
    }
    return -1;
}

void CheckList::AddItem(std::string text, bool checked) {
    m_entries.push_back({std::move(text), checked});
    Notify(ChangeKind::RowsInserted, Count() - 1, Count() - 1);
}

void CheckList::InsertItem(int index, std::string text, bool checked) {
    InsertEntry(index, {std::move(text), checked});
}

void CheckList::SetItem(int index, std::string text) {
    CheckListEntry& entry = EntryAt(index);
    if (entry.text == text) return;
    entry.text = std::move(text);
    Notify(ChangeKind::RowsChanged, index, index);
}

void CheckList::SetItems(std::vector<std::string> items) {
    m_entries.clear();
    m_entries.reserve(items.size());
    for (auto& text : items) m_entries.push_back({std::move(text), false});
    m_selected = -1;
    Notify(ChangeKind::Reset);
}

bool CheckList::Checked(int index) const {
    return EntryAt(index).checked;
}

void CheckList::SetChecked(int index, bool checked) {
    CheckListEntry& entry = EntryAt(index);
    if (entry.checked == checked) return;
    entry.checked = checked;
    Notify(ChangeKind::RowsChanged, index, index);
    if (m_itemCheck) m_itemCheck(index);
}

void CheckList::SetAllChecked(bool checked) {
    for (int i = 0; i < Count(); ++i) SetChecked(i, checked);
}

int CheckList::CheckedCount() const {
    return static_cast<int>(std::count_if(m_entries.begin(), m_entries.end(),
                                          [](const CheckListEntry& entry) { return entry.checked; }));
}

void CheckList::SetSelectedIndex(int index) {
    if (MoveSelection(index) && index >= 0 && m_click) m_click();
}

void CheckList::ClickSelected() {
    if (m_selected >= 0 && m_click) m_click();
}

std::string CheckList::SelectedText() const {
    return m_selected >= 0 ? m_entries[m_selected].text : std::string();
}

void CheckList::SetCheckBoxes(bool on) {
    SetProperty(m_checkBoxes, on, ChangeKind::Reset);
}

void CheckList::SetBold(bool bold) {
    SetProperty(m_bold, bold);
}

void CheckList::DoubleClick() {
    if (m_doubleClick) m_doubleClick();
}

}  // namespace marlin
