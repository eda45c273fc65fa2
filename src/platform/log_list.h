#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/entry_list.h"

namespace marlin {

// The request log: text lines, newest last. Views keep the newest line in sight.
class LogList : public EntryList<std::string> {
  public:
    LogList() : EntryList("LogList", "line") {}

    const std::string& Line(int index) const { return EntryAt(index); }
    const std::vector<std::string>& Lines() const { return m_entries; }
    // The newest line, or the empty text.
    std::string Last() const { return m_entries.empty() ? std::string() : m_entries.back(); }

    void Append(std::string line);
    // Rewrites the newest line; on an empty log it appends instead.
    void ReplaceLast(std::string line);
    // Adds a line just above the newest one, which a running loop keeps rewriting with its
    // progress; on an empty log it appends.
    void AppendAboveLast(std::string line);
    void ScrollToLast();

    void SetSelectedIndex(int index) { MoveSelection(index); }
    // Selects the newest line.
    void SelectLast() { SetSelectedIndex(Count() - 1); }

    // Every line followed by the line end, as Copy Log puts it on the clipboard.
    std::string AllText(std::string_view lineEnd = "\r\n") const;

  private:
    // Text from the service reaches the log; no control character is kept (see VisibleText).
    static std::string Visible(std::string line);
};

}  // namespace marlin
