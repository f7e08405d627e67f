/*
 * Tests PresetListItem, a singly linked chain of preset entries. Each entry has a name and
 * extension taken from its file name, a favourite/junk tag and a selected flag. The Chain helper
 * builds items from a flags string, links them with setNext and frees the chain by deleting only
 * its first item. The tests cover the byte limits on name and extension, how tags and selection
 * exclude each other, walks that pass over junk unless told to include it, bulk selection and the
 * forEachSelected callback, and deleting a chain 200001 items long.
 */
#include "PX_Files/PX_File.h"
#include "Presets/PresetListItem.h"

#include <boost/test/unit_test.hpp>

#include <string>
#include <vector>

namespace {

PresetListItem* itemNamed(const std::string& fileName) {
    return new PresetListItem(new PX_File(PX_String(("\\presets\\" + fileName).c_str())), nullptr);
}

// A chain of items "p0" .. "p<n-1>"; the flags string gives each one's tag ('f', 'j' or '-').
struct Chain {
    PresetListItem* first = nullptr;
    std::vector<PresetListItem*> items;
    explicit Chain(const std::string& flags) {
        for (size_t i = 0; i < flags.size(); ++i) {
            PresetListItem* item = itemNamed("p" + std::to_string(i) + ".pxt");
            if (flags[i] == 'f') item->setFavourite(true);
            if (flags[i] == 'j') item->setJunk(true);
            if (items.empty())
                first = item;
            else
                items.back()->setNext(item);
            items.push_back(item);
        }
    }
    // Deleting the first item frees the whole chain, as the long-chain test below relies on.
    ~Chain() { delete first; }
};

// A forEachSelected callback that gets the item and two user pointers. It counts calls and adds 10
// per call, so the total is always ten times the call count.
void countCall(PresetListItem*, void* counter, void* total) {
    ++*static_cast<int*>(counter);
    *static_cast<int*>(total) += 10;
}

} // namespace

BOOST_AUTO_TEST_SUITE(PresetListItem_tests)

BOOST_AUTO_TEST_CASE(name_and_extension_come_from_the_file_name) {
    struct Case {
        std::string file, name, extension;
    };
    const std::string longName(200, 'x');
    // 126 + 2 bytes: the name limit is 127 bytes, so "é" is dropped whole and 126 'y' remain.
    const std::string straddling = std::string(126, 'y') + "é.pxt"; // "é" would end at byte 128
    const std::vector<Case> cases = {
        {"Bass.pxt", "Bass", "pxt"},
        {"a.b.fxp", "a.b", "fxp"},
        {"noext", "noext", ""},
        {".hidden", ".hidden", "hidden"}, // a '.' in front is no extension's, yet the text after it is
        {"Lead.longextension", "Lead", "longextensi"},
        {longName + ".pxt", std::string(127, 'x'), "pxt"},
        {straddling, std::string(126, 'y'), "pxt"},
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.file) {
            PresetListItem item(new PX_File(PX_String(("\\p\\" + c.file).c_str())), nullptr);
            BOOST_CHECK_EQUAL(item.getName(), c.name);
            BOOST_CHECK_EQUAL(item.getExtension(), c.extension);
            BOOST_CHECK_EQUAL(item.getTagFlags(), PresetListItem::kUntagged);
            BOOST_CHECK(!item.isSelected());
        }
    }
    // An item with no file has an empty name.
    PresetListItem empty(nullptr, nullptr);
    BOOST_CHECK_EQUAL(empty.getName(), "");
}

BOOST_AUTO_TEST_CASE(tags_exclude_each_other_and_junk_leaves_the_selection) {
    PresetListItem item(nullptr, nullptr);
    item.setSelected(1);
    item.setFavourite(true);
    BOOST_CHECK(item.isFavourite() && !item.isJunk() && item.isSelected());
    item.setJunk(true);
    // Setting junk clears the favourite tag and the selection.
    BOOST_CHECK(item.isJunk() && !item.isFavourite() && !item.isSelected());
    item.setFavourite(false);
    BOOST_CHECK_EQUAL(item.getTagFlags(), PresetListItem::kUntagged);
    item.setTagFlags(0xFF);
    // setTagFlags keeps only the low two bits of 0xFF. With both set, neither query reads true.
    BOOST_CHECK_EQUAL(item.getTagFlags(), 3); // both bits: neither favourite nor junk
    BOOST_CHECK(!item.isFavourite() && !item.isJunk());
}

BOOST_AUTO_TEST_CASE(chain_walks_pass_over_junk_unless_asked) {
    // Items 1 and 4 are junk and item 2 is a favourite, so a walk without junk sees only 0, 2 and
    // 3.
    Chain chain("-jf-j");
    auto& it = chain.items;
    BOOST_CHECK_EQUAL(chain.first->countItems(true), 5);
    BOOST_CHECK_EQUAL(chain.first->countItems(false), 3);
    // Counting starts at the given item, and a junk starting item is not counted, leaving 2 and 3.
    BOOST_CHECK_EQUAL(it[1]->countItems(false), 2);

    BOOST_CHECK(chain.first->getNext(false) == it[2]);
    BOOST_CHECK(chain.first->getNext(true) == it[1]);
    // Item 4 is junk, so nothing non-junk follows item 3.
    BOOST_CHECK(it[3]->getNext(false) == nullptr);

    BOOST_CHECK(findPreviousPresetItem(chain.first, it[3], true) == it[2]);
    BOOST_CHECK(findPreviousPresetItem(chain.first, it[2], false) == it[0]);
    BOOST_CHECK(findPreviousPresetItem(chain.first, it[2], true) == it[1]);
    BOOST_CHECK(findPreviousPresetItem(chain.first, it[0], true) == nullptr);
    // Searching from item 1 for item 2 without junk finds nothing before item 2 except junk item
    // 1.
    BOOST_CHECK(findPreviousPresetItem(it[1], it[2], false) == nullptr); // only junk before it
    BOOST_CHECK(findPreviousPresetItem(it[2], it[0], true) == nullptr);  // not in the chain
    BOOST_CHECK(findLastPresetItem(chain.first) == it[4]);
    BOOST_CHECK(findLastPresetItem(nullptr) == nullptr);

    // Selecting without junk leaves items 1 and 4 unselected.
    chain.first->selectItems(true, false);
    BOOST_CHECK(it[0]->isSelected() && !it[1]->isSelected() && it[2]->isSelected() && !it[4]->isSelected());
    int calls = 0, total = 0;
    BOOST_CHECK_EQUAL(chain.first->forEachSelected(countCall, &calls, &total, true), 3);
    BOOST_CHECK_EQUAL(calls, 3);
    BOOST_CHECK_EQUAL(total, 30);
    // With false, all five items are visited, although only three are selected.
    BOOST_CHECK_EQUAL(chain.first->forEachSelected(countCall, &calls, &total, false), 5);
    chain.first->selectItems(true, true);
    // After selecting everything, a walk starting at item 2 visits items 2, 3 and 4.
    BOOST_CHECK_EQUAL(it[2]->forEachSelected(countCall, &calls, &total, true), 3);
    chain.first->selectItems(false, true);
    BOOST_CHECK_EQUAL(chain.first->forEachSelected(countCall, &calls, &total, true), 0);
}

BOOST_AUTO_TEST_CASE(a_long_chain_is_deleted_without_recursion) {
    PresetListItem* first = new PresetListItem(nullptr, nullptr);
    PresetListItem* last = first;
    // 200000 more items after the first. A destructor that recursed once per item would risk
    // running out of stack at this depth.
    for (int i = 0; i < 200000; ++i) {
        auto* item = new PresetListItem(nullptr, nullptr);
        last->setNext(item);
        last = item;
    }
    BOOST_CHECK_EQUAL(first->countItems(true), 200001);
    delete first;
}

BOOST_AUTO_TEST_SUITE_END()
