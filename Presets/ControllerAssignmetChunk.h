// ControllerAssignmetChunk: the body of "NICA", one key "ni8" holding pages of eight controller
// slots. A page made here or read from a file always holds eight slots (a page of a file with
// fewer is filled up with "unassigned" slots, more are cut), so every page written is whole.
// Rules: at least one page; every slot named; on a page, two slots carrying the same section text
// with no other sectioned slot between them break the NKS rule. One thread at a time.
#pragma once

#include "Presets/MsgPackChunk.h"
#include "Presets/ParameterAssignmetChunk.h"

#include <cstdint>
#include <string>
#include <vector>

class ControllerAssignmetChunk : public MsgPackChunk {
public:
    static constexpr int32_t kSlotsPerPage = 8;

    ControllerAssignmetChunk();
    ~ControllerAssignmetChunk() override;
    ControllerAssignmetChunk(const ControllerAssignmetChunk&) = default;
    ControllerAssignmetChunk& operator=(const ControllerAssignmetChunk&) = default;

    // Validates, then {"ni8": [page, ...]}, each page an array of its slots' maps. Nothing is
    // written when validation throws.
    int32_t write(std::ostream& out) override;
    bool validateExtra() override;
    MsgPackChunk* subChunk(const std::string&) override { return nullptr; }
    bool parseArray(const std::string& key, const msgpack::object& array) override;

    // Appends a page of eight slots named "unassigned".
    void addPage();
    // The slot, owned by the chunk, to be filled through the setters. A page past the last throws
    // IndexOutOfBoundsException, as does a slot index above 7 (logged first); a negative slot
    // index throws std::out_of_range.
    ParameterAssignmetChunk* getParameter(int32_t page, int32_t slot);
    int32_t getNumPages() const { return static_cast<int32_t>(pages.size()); }

    // "page %d:" and, per slot, "param %d:" and its values; the page count goes to the log.
    std::string toString() const;

private:
    static ParameterAssignmetChunk unassignedSlot();

    std::vector<std::vector<ParameterAssignmetChunk>> pages;
};
