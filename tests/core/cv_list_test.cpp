/*
 * Checks how a linked list that deletes its elements removes, sorts, finds and moves them.
 * Elements report their deletion or release to a log owned by the test, and Order joins their
 * names from first to last, so each result is compared as plain text. The log has to outlive the
 * elements that point to it.
 */
#include "engine/core/cv_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ov::core;

namespace {

// An element that records its deletion and release.
struct Item : CVListBase
{
    Item(std::string n, int32_t kind, float key, std::vector<std::string>* log)
        : CVListBase(kind), name(std::move(n)), log(log)
    {
        SetSortKey(key);
    }
    ~Item() override
    {
        // Tests that don't look at the log pass null, and a kept element drops its log before it
        // goes out of scope.
        if (log != nullptr) {
            log->push_back("delete " + name);
        }
    }
    // Has no null check: an element marked kept needs a log for as long as a list may release it.
    void Release() override { log->push_back("release " + name); }
    std::string name;
    std::vector<std::string>* log;
};

std::string Order(const CVList& list)
{
    std::string out;
    for (CVListBase* e = list.GetFirst(); e != nullptr; e = e->GetNext()) {
        out += static_cast<Item*>(e)->name;
    }
    return out;
}

TEST(CVList, RemoveAllByKindTakesMatchingAndUngrouped)
{
    std::vector<std::string> log;
    CVList list;
    list.AddTail(new Item("a", 3, 0, &log));
    list.AddTail(new Item("b", -1, 0, &log));
    list.AddTail(new Item("c", 5, 0, &log));
    // Kind -1 belongs to no group and goes with whichever kind is removed, so b leaves with a.
    list.RemoveAll(3);
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(Order(list), "c");
    EXPECT_EQ(log, (std::vector<std::string>{"delete a", "delete b"}));
}

TEST(CVList, RemoveAllReleasesKeptElements)
{
    std::vector<std::string> log;
    Item kept("k", -1, 0, &log);
    // This element lives on the stack, so the list must call Release on it instead of deleting it.
    kept.SetKept(true);
    {
        CVList list;
        list.AddTail(new Item("a", 1, 0, &log));
        list.AddTail(&kept);
        // Here -1 means every kind: a is of kind 1 and goes too.
        list.RemoveAll(-1);
        EXPECT_EQ(list.GetCount(), 0);
        EXPECT_EQ(list.GetFirst(), nullptr);
    }
    EXPECT_EQ(kept.GetOwner(), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"delete a", "release k"}));
    kept.log = nullptr;
}

TEST(CVList, SortMovesEqualKeysBeforePivot)
{
    struct Case
    {
        std::vector<std::pair<std::string, float>> items;
        std::string expected;
    };
    // The order is ascending but not stable: A and B share key 5 and come out as B, A.
    const Case cases[] = {
        {{{"A", 5}, {"B", 5}, {"C", 1}}, "CBA"},
        {{{"A", 1}}, "A"},
        {{}, ""},
        {{{"d", 4}, {"b", 2}, {"e", 5}, {"a", 1}, {"c", 3}}, "abcde"},
    };
    for (const auto& c : cases) {
        CVList list;
        for (const auto& [name, key] : c.items) {
            list.AddTail(new Item(name, -1, key, nullptr));
        }
        list.Sort();
        EXPECT_EQ(Order(list), c.expected);
    }
}

TEST(CVList, LookupsMovesAndSelfRemoval)
{
    CVList a, b;
    auto* x = new Item("x", 1, 0, nullptr);
    auto* y = new Item("y", 2, 0, nullptr);
    auto* z = new Item("z", 1, 0, nullptr);
    a.AddTail(x);
    a.AddTail(y);
    a.AddTail(z);
    EXPECT_EQ(a.GetAt(-1), nullptr);
    EXPECT_EQ(a.GetAt(3), nullptr);
    EXPECT_EQ(a.GetAt(2), z);
    // With a kind given, the index counts only elements of that kind: x is 0 and z is 1.
    EXPECT_EQ(a.GetAt(1, 1), z);
    EXPECT_EQ(a.GetAt(2, 1), nullptr);
    EXPECT_EQ(a.GetCount(1), 2);
    EXPECT_EQ(x->GetNext(1), z);
    EXPECT_EQ(z->GetIndex(), 2);

    b.AddTail(y); // moves
    EXPECT_EQ(a.GetCount(), 2);
    EXPECT_EQ(Order(a), "xz");
    EXPECT_EQ(y->GetOwner(), &b);

    // The second argument goes in front of the first, and is taken out of b on the way.
    a.InsertBefore(x, y);
    EXPECT_EQ(Order(a), "yxz");
    EXPECT_EQ(b.GetCount(), 0);

    delete x; // unlinks itself
    EXPECT_EQ(Order(a), "yz");
    EXPECT_EQ(a.GetCount(), 2);
}

} // namespace
