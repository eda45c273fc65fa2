#include "platform/log_list.h"

#include "platform/visible_text.h"

namespace marlin {

void LogList::Append(std::string line) {
    m_entries.push_back(Visible(std::move(line)));
    Notify(ChangeKind::RowsInserted, Count() - 1, Count() - 1);
}

void LogList::ReplaceLast(std::string line) {
    if (m_entries.empty()) {
        Append(std::move(line));
        return;
    }
    m_entries.back() = Visible(std::move(line));
    Notify(ChangeKind::RowsChanged, Count() - 1, Count() - 1);
}

std::string LogList::Visible(std::string line) {
    return VisibleText::Clean(line) ? line : VisibleText::Of(line);
}

void LogList::AppendAboveLast(std::string line) {
    if (m_entries.empty()) {
        Append(std::move(line));
        return;
    }
    std::string last = std::move(m_entries.back());
    ReplaceLast(std::move(line));
    Append(std::move(last));
}

void LogList::ScrollToLast() {
    Notify(ChangeKind::Scroll);
}

std::string LogList::AllText(std::string_view lineEnd) const {
    std::string text;
    for (const auto& line : m_entries) {
        text += line;
        text += lineEnd;
    }
    return text;
}

}  // namespace marlin
