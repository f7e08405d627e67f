/*
 * Reads, checks and writes the controller-assignment body as MsgPack. parseArray turns each page
 * found under the key into eight slots. validateExtra walks pages and slots and throws on the
 * first rule broken. write validates, then emits the map header, the page-array header, and each
 * page's header followed by its slots. addPage and getParameter let the editor grow pages and fill
 * slots in place.
 */
#include "Presets/ControllerAssignmetChunk.h"

#include "PlexarFrame/runtime/PX_STD.h"
#include "Presets/NKS_ChunkProperties.h"
#include "Presets/PX_Exception.h"

#include <stdexcept>

ControllerAssignmetChunk::ControllerAssignmetChunk() : MsgPackChunk(&ControllerAssignmetChunkProperty::NI8) {}

ControllerAssignmetChunk::~ControllerAssignmetChunk() = default;

// Every new or padded slot starts from this one, so a slot carries a name even before anything is
// assigned to it.
ParameterAssignmetChunk ControllerAssignmetChunk::unassignedSlot() {
    ParameterAssignmetChunk slot;
    slot.setStringValue(&ParameterAssignmetChunkProperty::NAME, "unassigned");
    return slot;
}

int32_t ControllerAssignmetChunk::write(std::ostream& out) {
    doValidateState();
    msgpack::sbuffer head;
    MsgPackWriter writer(head);
    writer.pack_map(1);
    MsgPackForms::packString(writer, ControllerAssignmetChunkProperty::NI8.getName());
    writer.pack_array(MsgPackForms::count(pages.size()));
    out.write(head.data(), static_cast<std::streamsize>(head.size()));
    // written sums the bytes of this head, each page's array header and what each slot's write
    // reports, and is the value returned.
    int32_t written = static_cast<int32_t>(head.size());
    for (std::vector<ParameterAssignmetChunk>& page : pages) {
        msgpack::sbuffer pageHead;
        MsgPackWriter(pageHead).pack_array(MsgPackForms::count(page.size())); // always 8: 0x98
        out.write(pageHead.data(), static_cast<std::streamsize>(pageHead.size()));
        written += static_cast<int32_t>(pageHead.size());
        for (ParameterAssignmetChunk& slot : page) written += slot.write(out);
    }
    return written;
}

bool ControllerAssignmetChunk::validateExtra() {
    // An empty chunk is refused by exception, while a slot failing its own validation only makes
    // the result false.
    if (pages.empty()) throw ValueNotSetException("no pages!");
    for (std::vector<ParameterAssignmetChunk>& page : pages) {
        // lastSection is reset for each page, so equal sections at the end of one page and the
        // start of the next are allowed.
        std::string lastSection;
        for (ParameterAssignmetChunk& slot : page) {
            if (!slot.doValidateState()) return false;
            // Slots without a section are skipped and leave lastSection as it was, so sections A,
            // none, A on one page still throw, while A, B, A does not.
            if (!slot.hasValue(&ParameterAssignmetChunkProperty::SECTION)) continue;
            std::string section = slot.getStringProperty(&ParameterAssignmetChunkProperty::SECTION);
            if (!lastSection.empty() && lastSection == section)
                throw NotStandardConformException(
                    "Two controllers with same section name next to each other, on the same page. NI really "
                    "doesn't like that.. Death by snu snu!!");
            lastSection = std::move(section);
        }
    }
    return true;
}

bool ControllerAssignmetChunk::parseArray(const std::string& key, const msgpack::object& array) {
    // Arrays under any other key are ignored and still count as parsed.
    if (key != ControllerAssignmetChunkProperty::NI8.getName()) return true;
    for (const msgpack::object& element : array.as<std::vector<msgpack::object>>()) {
        // A page that is not itself an array stops parsing with a type error; pages already read
        // stay in pages.
        if (element.type != msgpack::type::ARRAY) throw msgpack::type_error();
        std::vector<ParameterAssignmetChunk> page;
        // A page of 10 slots reads only the first 8; one of 5 reads 5 and gets 3 unassigned slots
        // added below.
        const uint32_t slots = std::min<uint32_t>(element.via.array.size, kSlotsPerPage);
        for (uint32_t i = 0; i < slots; ++i) {
            ParameterAssignmetChunk slot = unassignedSlot();
            // Each map is parsed over an unassigned slot, so the slot starts out named
            // "unassigned".
            slot.parseMap(element.via.array.ptr[i]);
            page.push_back(std::move(slot));
        }
        // A short page is made whole, so that it is written as the eight slots it announces.
        while (page.size() < kSlotsPerPage) page.push_back(unassignedSlot());
        pages.push_back(std::move(page));
    }
    return true;
}

void ControllerAssignmetChunk::addPage() {
    pages.emplace_back(kSlotsPerPage, unassignedSlot());
}

ParameterAssignmetChunk* ControllerAssignmetChunk::getParameter(int32_t page, int32_t slot) {
    if (page < 0 || static_cast<std::size_t>(page) >= pages.size())
        throw IndexOutOfBoundsException(formatString("Error: index %d out of bounds, only %d pages exist",
                                                     page, static_cast<int>(pages.size())));
    // Slot 8 and above is logged and rejected here; a negative slot passes this test and is caught
    // by the size check below as std::out_of_range.
    if (slot >= kSlotsPerPage) {
        PX_STD::print("Too many param on page %d, param %d", page, slot);
        throw IndexOutOfBoundsException(
            formatString("Error: index %d out of bounds, only 8 params exist", slot));
    }
    std::vector<ParameterAssignmetChunk>& slots = pages[static_cast<std::size_t>(page)];
    if (slot < 0 || static_cast<std::size_t>(slot) >= slots.size())
        throw std::out_of_range("invalid vector<T> subscript");
    return &slots[static_cast<std::size_t>(slot)];
}

std::string ControllerAssignmetChunk::toString() const {
    // Only the page count goes to the log; the returned text holds the pages and their slots.
    PX_STD::print("number of pages %d:\n", static_cast<int>(pages.size()));
    std::string text;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        text += formatString("page %d:\n", static_cast<int>(p));
        for (std::size_t s = 0; s < pages[p].size(); ++s) {
            text += formatString("param %d:\n", static_cast<int>(s));
            text += pages[p][s].toString();
            text += "\n";
        }
    }
    return text;
}
