#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/check_list.h"
#include "platform/drop_down_list.h"
#include "platform/log_list.h"

namespace marlin {
namespace {

// One list control with three entries, driven through its own interface.
struct ListCase {
    std::string noSuchEntry;  // the text an index outside the list throws with
    std::function<std::unique_ptr<ControlModel>()> make;
    std::function<void(ControlModel&, int)> read;
    std::function<void(ControlModel&, int)> select;
    std::function<int(ControlModel&)> selected;
    std::function<void(ControlModel&)> clear;
};

template <typename List>
ListCase CaseOf(std::string noSuchEntry, std::function<void(List&)> fill,
                std::function<void(List&, int)> read) {
    return {noSuchEntry,
            [fill] {
                auto list = std::make_unique<List>();
                fill(*list);
                return list;
            },
            [read](ControlModel& list, int index) { read(static_cast<List&>(list), index); },
            [](ControlModel& list, int index) { static_cast<List&>(list).SetSelectedIndex(index); },
            [](ControlModel& list) { return static_cast<List&>(list).SelectedIndex(); },
            [](ControlModel& list) { static_cast<List&>(list).Clear(); }};
}

std::vector<ListCase> Cases() {
    return {
        CaseOf<CheckList>(
            "CheckList: no such item",
            [](CheckList& list) {
                list.SetItems({"a", "b", "c"});
            },
            [](CheckList& list, int index) { list.Item(index); }),
        CaseOf<DropDownList>(
            "DropDownList: no such entry",
            [](DropDownList& list) {
                for (const char* text : {"a", "b", "c"}) list.AddItem(text);
            },
            [](DropDownList& list, int index) { list.Item(index); }),
        CaseOf<LogList>(
            "LogList: no such line",
            [](LogList& list) {
                for (const char* text : {"a", "b", "c"}) list.Append(text);
            },
            [](LogList& list, int index) { list.Line(index); }),
    };
}

std::string ThrownText(const std::function<void()>& call) {
    try {
        call();
    } catch (const std::out_of_range& error) {
        return error.what();
    }
    return "(nothing thrown)";
}

TEST(EntryListTest, AnIndexOutsideTheListNamesTheListAndWhatItHolds) {
    for (const ListCase& c : Cases()) {
        SCOPED_TRACE(c.noSuchEntry);
        auto list = c.make();
        for (const int index : {-1, 3}) EXPECT_EQ(ThrownText([&] { c.read(*list, index); }), c.noSuchEntry);
        for (const int index : {-2, 3}) EXPECT_EQ(ThrownText([&] { c.select(*list, index); }), c.noSuchEntry);
        EXPECT_EQ(c.selected(*list), -1);  // a refused selection leaves the old one
    }
}

TEST(EntryListTest, TheViewsHearOfASelectionOnlyWhenItMovesAndOfAClearOnce) {
    for (const ListCase& c : Cases()) {
        SCOPED_TRACE(c.noSuchEntry);
        auto list = c.make();
        std::vector<ModelChange> heard;
        Subscription subscription =
            list->Subscribe([&](const ModelChange& change) { heard.push_back(change); });

        c.select(*list, 2);
        c.select(*list, 2);
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0].kind, ChangeKind::Selection);
        EXPECT_EQ(heard[0].first, 2);

        c.clear(*list);
        ASSERT_EQ(heard.size(), 2u);
        EXPECT_EQ(heard[1].kind, ChangeKind::Reset);
        EXPECT_EQ(c.selected(*list), -1);
        EXPECT_EQ(ThrownText([&] { c.read(*list, 0); }), c.noSuchEntry);
    }
}

}  // namespace
}  // namespace marlin
