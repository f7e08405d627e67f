// The AAX state chunk and the custom data blocks under the scripted host: the chunk's exact bytes,
// its round trip, the refusal of malformed chunks, and every block's get, set and size, with the
// sizes the host gives checked before anything is read or written.
#include "tests/host/AaxHostKit.h"

#include "PlexarFrame/core/PX_AudioMan.h"
#include "PlexarFrame/core/PX_AudioObject.h"
#include "PlexarFrame/core/PX_PluginDefinition.h"
#include "PlexarFrame/core/PX_PluginInfo.h"
#include "PlexarFrame/runtime/PX_Types.h"

#include <cstring>
#include <string>
#include <vector>

using PX_Test::AaxInstance;

namespace {

// Tests the AAX parameter model's state chunk and its custom data blocks on a scripted host
// fixture that gives each case its own model, core and log. The helpers act as the host and the
// editor do: a chunk is saved by a size query and then a GetChunk into a zeroed record of header
// plus that many bytes, and a block size is asked through the property-size block. Order matters,
// because GetChunk and the k_State block answer only after a matching size query. Each refusal is
// checked by comparing the core's state text, and where shown the change counter, before and
// after.
constexpr AAX_CTypeID kNavo = PX_FourCC("navo");

// The host's way to save: the size first, then a record of that many data bytes.
std::vector<uint8_t> saveChunk(PX_AAX_Parameters& model, const char* name = "") {
    uint32_t size = 0;
    // The size query comes first because GetChunk refuses a record that no size query prepared, as
    // the test of that rule below shows.
    BOOST_REQUIRE_EQUAL(model.GetChunkSize(kNavo, &size), AAX_SUCCESS);
    std::vector<uint8_t> bytes(AAX_kPlugInChunkHeaderSize + size, 0);
    auto* chunk = reinterpret_cast<AAX_SPlugInChunk*>(bytes.data());
    // The name is copied without its terminator; the zero fill of the vector ends it.
    std::memcpy(chunk->fName, name, std::strlen(name));
    BOOST_REQUIRE_EQUAL(model.GetChunk(kNavo, chunk), AAX_SUCCESS);
    return bytes;
}

std::string stateText(PX_AudioMan* core) {
    // The text keeps its trailing zero byte, so its size is the chunk's data size, as the
    // exact-bytes test checks.
    const std::vector<char> text = core->getStateInfo(1, nullptr);
    return std::string(text.begin(), text.end());
}

uint32_t getBlock(PX_AAX_Parameters& model, AAX_CTypeID id, std::vector<uint8_t>& data) {
    // The all-ones start shows a call that never set the written count, since a refusal must
    // report 0.
    uint32_t written = 0xFFFFFFFF;
    // Success is expected even for refused blocks: the model answers AAX_SUCCESS and reports
    // refusal by writing 0 bytes.
    BOOST_CHECK_EQUAL(model.GetCustomData(id, static_cast<uint32_t>(data.size()), data.data(), &written),
                      AAX_SUCCESS);
    return written;
}

// The size query through block 1000000, as the editor asks it.
int32_t askSize(PX_AAX_Parameters& model, AAX_CTypeID id) {
    std::vector<uint8_t> data(4);
    // The block ID goes in the first 4 bytes in native order, and the answer overwrites those same
    // bytes.
    std::memcpy(data.data(), &id, 4);
    BOOST_CHECK_EQUAL(getBlock(model, PX_AAX_Parameters::k_PropertySize, data), 4u);
    int32_t size = 0;
    std::memcpy(&size, data.data(), 4);
    return size;
}

} // namespace

BOOST_AUTO_TEST_SUITE(aax_chunk)

BOOST_FIXTURE_TEST_CASE(the_chunk_record_has_its_exact_bytes, AaxInstance) {
    PX_AudioMan* core = model->getCore();
    const std::string text = stateText(core);
    const std::vector<uint8_t> bytes = saveChunk(*model, "Session A");
    // The record is the 56-byte header plus the state text with its zero; a 1000-byte text makes a
    // 1056-byte record.
    BOOST_REQUIRE_EQUAL(bytes.size(), 56 + text.size());
    const uint32_t size = static_cast<uint32_t>(text.size());
    // The expected header, field by field: the data size least significant byte first, then
    // version, IDs and the start of the name.
    std::vector<uint8_t> header = {static_cast<uint8_t>(size),
                                   static_cast<uint8_t>(size >> 8),
                                   static_cast<uint8_t>(size >> 16),
                                   static_cast<uint8_t>(size >> 24), // size
                                   0x01,
                                   0x00,
                                   0x00,
                                   0x00, // version 1
                                   'X',
                                   'f',
                                   'V',
                                   'N', // "NVfX", a 32-bit number in native order
                                   'R',
                                   'M',
                                   'v',
                                   'n', // the first definition's plug-in ID, "nvMR"
                                   'R',
                                   'M',
                                   'v',
                                   'n', // the core's plug-in ID
                                   'o',
                                   'v',
                                   'a',
                                   'n', // "navo"
                                   'S',
                                   'e',
                                   's',
                                   's',
                                   'i',
                                   'o',
                                   'n',
                                   ' ',
                                   'A'};
    header.resize(56, 0); // the rest of the name as the host gave it
    BOOST_CHECK_EQUAL_COLLECTIONS(bytes.begin(), bytes.begin() + 56, header.begin(), header.end());
    // The data is the core's state text with its zero padding, exactly its size.
    BOOST_CHECK(std::memcmp(bytes.data() + 56, text.data(), text.size()) == 0);
    BOOST_CHECK_EQUAL(text.compare(0, 4, "#PX="), 0);
    BOOST_CHECK_EQUAL(text.back(), '\0');
    // Both the "GetChunk" and "/ GetChunk" entries must appear in the log.
    BOOST_CHECK(log.contains("GetChunk") && log.contains("/ GetChunk"));

    int32_t count = 0;
    AAX_CTypeID id = 0;
    // Exactly one chunk ID exists, so index 0 is the only valid one and both 1 and -1 are refused.
    BOOST_CHECK_EQUAL(model->GetNumberOfChunks(&count), AAX_SUCCESS);
    BOOST_CHECK_EQUAL(count, 1);
    BOOST_CHECK_EQUAL(model->GetChunkIDFromIndex(0, &id), AAX_SUCCESS);
    BOOST_CHECK_EQUAL(id, kNavo);
    BOOST_CHECK_EQUAL(model->GetChunkIDFromIndex(1, &id), AAX_ERROR_INVALID_CHUNK_INDEX);
    BOOST_CHECK_EQUAL(model->GetChunkIDFromIndex(-1, &id), AAX_ERROR_INVALID_CHUNK_INDEX);
}

BOOST_FIXTURE_TEST_CASE(a_chunk_round_trips_and_marks_the_instance_unchanged, AaxInstance) {
    PX_AudioMan* core = model->getCore();
    model->UpdateParameterNormalizedValue("b", 0.25, 0); // vuref -18
    model->UpdateParameterNormalizedValue("12", 0.5, 0); // eqpre 2
    const std::vector<uint8_t> saved = saveChunk(*model);
    const auto* chunk = reinterpret_cast<const AAX_SPlugInChunk*>(saved.data());
    AAX_CBoolean equal = 1;
    BOOST_CHECK_EQUAL(model->CompareActiveChunk(chunk, &equal), AAX_SUCCESS);
    BOOST_CHECK_EQUAL(equal, 0); // two changes since the last restored chunk

    // A second, independent instance restores the chunk; its state text and the host-facing
    // normalized values of both changed parameters must match the first.
    AaxInstance other;
    PX_AudioMan* otherCore = other.model->getCore();
    BOOST_CHECK_EQUAL(other.model->SetChunk(kNavo, chunk), AAX_SUCCESS);
    BOOST_CHECK_EQUAL(stateText(otherCore), stateText(core));
    for (const char* id : {"b", "12"}) {
        double mine = -1.0, theirs = -2.0;
        model->GetParameterNormalizedValue(id, &mine);
        other.model->GetParameterNormalizedValue(id, &theirs);
        BOOST_CHECK_CLOSE(theirs, mine, 1e-4);
    }
    // Right after a restore no changes are counted, so the chunk compares equal; one more value
    // update makes it differ again.
    BOOST_CHECK_EQUAL(other.model->CompareActiveChunk(chunk, &equal), AAX_SUCCESS);
    BOOST_CHECK_EQUAL(equal, 1);
    other.model->UpdateParameterNormalizedValue("5", 0.1, 0);
    other.model->CompareActiveChunk(chunk, &equal);
    BOOST_CHECK_EQUAL(equal, 0);

    // Another chunk ID is no chunk of ours: nothing is written, read or compared.
    std::vector<uint8_t> foreign = saved;
    const std::string before = stateText(otherCore);
    // A foreign chunk ID is still answered with success, yet the state is untouched.
    BOOST_CHECK_EQUAL(
        other.model->SetChunk(PX_FourCC("xxxx"), reinterpret_cast<AAX_SPlugInChunk*>(foreign.data())),
        AAX_SUCCESS);
    BOOST_CHECK_EQUAL(stateText(otherCore), before);
    uint32_t size = 99;
    BOOST_CHECK_EQUAL(other.model->GetChunkSize(PX_FourCC("xxxx"), &size), AAX_SUCCESS);
    // The sentinel 99 survives, so GetChunkSize wrote nothing for the foreign ID.
    BOOST_CHECK_EQUAL(size, 99u);
}

BOOST_FIXTURE_TEST_CASE(malformed_chunks_are_refused_and_the_state_stays, AaxInstance) {
    PX_AudioMan* core = model->getCore();
    std::vector<uint8_t> good = saveChunk(*model);
    const int32_t size = reinterpret_cast<AAX_SPlugInChunk*>(good.data())->fSize;
    // One change after the save, so every refusal below must leave the change counter at exactly 1
    // and the state text as it is.
    model->UpdateParameterNormalizedValue("b", 0.75, 0); // the state the refusals must keep
    const std::string before = stateText(core);

    // Each case gives setChunkRecord a declared fSize and the count of record bytes it may read;
    // every pairing must be refused with AAX_ERROR_INCORRECT_CHUNK_SIZE.
    const struct {
        const char* what;
        int32_t fSize;
        // A 56-byte availability is a bare header; with fSize still the full size, the data would
        // run past it.
        std::size_t available; // bytes of the record that can be read
    } cases[] = {
        {"a size of 0", 0, good.size()},
        {"a negative size", -5, good.size()},
        {"a size beyond the record", size + 1, good.size()},
        {"a truncated record", size, good.size() - 1},
        {"a header without data", size, 56},
        {"a cut header", size, 55},
        {"nothing", size, 0},
        {"a size beyond 64 MiB", (64 << 20) + 1, (64u << 20) + 100},
        {"the largest size", 0x7FFFFFFF, good.size()},
    };
    for (const auto& c : cases) {
        BOOST_TEST_CONTEXT(c.what) {
            std::vector<uint8_t> record = good;
            reinterpret_cast<AAX_SPlugInChunk*>(record.data())->fSize = c.fSize;
            BOOST_CHECK_EQUAL(
                model->setChunkRecord(kNavo, reinterpret_cast<AAX_SPlugInChunk*>(record.data()), c.available),
                AAX_ERROR_INCORRECT_CHUNK_SIZE);
            BOOST_CHECK_EQUAL(stateText(core), before);
            BOOST_CHECK_EQUAL(model->getChangesSinceChunk(), 1);
        }
    }
    // Records of a fitting size that hold nothing of a state.
    for (const std::string& data : {std::string("#pgm="), std::string("#pgm=Only a name\n"),
                                    std::string("\x01\xff\x10 noise \xfe\x02", 12), std::string(4096, 'x')}) {
        BOOST_TEST_CONTEXT("data '" << data.substr(0, 20) << "'") {
            // The 12-byte string is built with an explicit length so its embedded bytes are kept.
            std::vector<uint8_t> record(AAX_kPlugInChunkHeaderSize + data.size(), 0);
            std::memcpy(record.data(), good.data(), AAX_kPlugInChunkHeaderSize);
            auto* chunk = reinterpret_cast<AAX_SPlugInChunk*>(record.data());
            chunk->fSize = static_cast<int32_t>(data.size());
            std::memcpy(chunk->fData, data.data(), data.size());
            BOOST_CHECK_EQUAL(model->SetChunk(kNavo, chunk), AAX_ERROR_INCORRECT_CHUNK_SIZE);
            BOOST_CHECK_EQUAL(stateText(core), before);
            BOOST_CHECK_EQUAL(model->getChangesSinceChunk(), 1);
        }
    }
    // A null chunk is refused rather than read.
    BOOST_CHECK_EQUAL(model->SetChunk(kNavo, nullptr), AAX_ERROR_INCORRECT_CHUNK_SIZE);
    // A negative size through the public SetChunk is refused, and the log names the size.
    reinterpret_cast<AAX_SPlugInChunk*>(good.data())->fSize = -1;
    BOOST_CHECK_EQUAL(model->SetChunk(kNavo, reinterpret_cast<AAX_SPlugInChunk*>(good.data())),
                      AAX_ERROR_INCORRECT_CHUNK_SIZE);
    BOOST_CHECK_EQUAL(stateText(core), before);
    BOOST_CHECK(log.contains("SetChunk: refused a state size of -1 bytes"));
}

BOOST_FIXTURE_TEST_CASE(a_chunk_is_written_only_into_the_room_of_its_size_query, AaxInstance) {
    // Without a size query there is nothing prepared, and the host's record is left alone.
    std::vector<uint8_t> bytes(4096, 0xEE);
    auto* chunk = reinterpret_cast<AAX_SPlugInChunk*>(bytes.data());
    // No GetChunkSize came first, so GetChunk refuses and the 0xEE fill shows not even the size
    // field was written.
    BOOST_CHECK_EQUAL(model->GetChunk(kNavo, chunk), AAX_ERROR_INCORRECT_CHUNK_SIZE);
    BOOST_CHECK_EQUAL(bytes[0], 0xEE);

    // A state that grew after the size query does not fit the record sized by it.
    uint32_t size = 0;
    model->GetChunkSize(kNavo, &size);
    std::vector<uint8_t> record(56 + size, 0);
    // The first GetChunk uses up the state prepared by the size query; the second call with the
    // same record finds nothing prepared.
    BOOST_CHECK_EQUAL(model->GetChunk(kNavo, reinterpret_cast<AAX_SPlugInChunk*>(record.data())),
                      AAX_SUCCESS);
    BOOST_CHECK_EQUAL(model->GetChunk(kNavo, reinterpret_cast<AAX_SPlugInChunk*>(record.data())),
                      AAX_ERROR_INCORRECT_CHUNK_SIZE); // one size query, one chunk
}

BOOST_FIXTURE_TEST_CASE(block_sizes_as_the_editor_asks_for_them, AaxInstance) {
    PX_AudioMan* core = model->getCore();
    // Block IDs below this count are internal parameter indices; the count itself is the first
    // unknown ID.
    const int32_t count = core->getNumParameters(false);
    const int32_t vuref = core->findParameterInfo("vuref")->ParamID;
    const int32_t iMsg = core->findParameterInfo("iMSG")->ParamID;
    const struct {
        AAX_CTypeID id;
        int32_t size;
    } cases[] = {
        {PX_AAX_Parameters::k_ParamInfoList, count * 132},
        {PX_AAX_Parameters::k_ModuleList, core->getNumParameterGroups() * 40},
        {PX_AAX_Parameters::k_ValueText, 40},
        {PX_AAX_Parameters::k_InstanceInfo, static_cast<int32_t>(sizeof(PX_PluginInfo))},
        {PX_AAX_Parameters::k_PropertySize, 0},
        {PX_AAX_Parameters::k_ViewInterface, 0},
        {static_cast<AAX_CTypeID>(vuref), 4},
        {static_cast<AAX_CTypeID>(iMsg), 511}, // a complex parameter: its data size
        {static_cast<AAX_CTypeID>(count), 0},
        {999999, 0},
        {0xFFFFFFFF, 0},
    };
    for (const auto& c : cases) BOOST_TEST_CONTEXT(c.id) {
            BOOST_CHECK_EQUAL(askSize(*model, c.id), c.size);
        }
    // PX_PluginInfo is pinned at 172 bytes because the instance-info block copies it whole.
    BOOST_CHECK_EQUAL(sizeof(PX_PluginInfo), 172u);
    BOOST_CHECK(log.contains("GetCustomData k_ParamInfoList numParameterInfos " + std::to_string(count)));
    BOOST_CHECK(log.contains("PX_AAX_Parameters::getPropertySize: unknown block " + std::to_string(count)));

    // A size query needs the 4 bytes of the block ID.
    std::vector<uint8_t> shortData = {5, 0};
    // With fewer than 4 bytes there is no ID to read: 0 bytes are reported and the buffer keeps
    // its bytes.
    BOOST_CHECK_EQUAL(getBlock(*model, PX_AAX_Parameters::k_PropertySize, shortData), 0u);
    BOOST_CHECK(shortData == (std::vector<uint8_t>{5, 0}));
}

BOOST_FIXTURE_TEST_CASE(tables_and_records_are_copied_into_room_enough, AaxInstance) {
    PX_AudioMan* core = model->getCore();
    const int32_t count = core->getNumParameters(false), groups = core->getNumParameterGroups();
    std::vector<uint8_t> list(static_cast<std::size_t>(count) * 132);
    BOOST_CHECK_EQUAL(getBlock(*model, PX_AAX_Parameters::k_ParamInfoList, list), list.size());
    // Each 132-byte slot must equal the core's own parameter info byte for byte.
    for (int32_t n = 0; n < count; ++n)
        BOOST_CHECK(std::memcmp(list.data() + n * 132, core->getParameterInfo(n, false), 132) == 0);
    std::vector<uint8_t> modules(static_cast<std::size_t>(groups) * 40);
    BOOST_CHECK_EQUAL(getBlock(*model, PX_AAX_Parameters::k_ModuleList, modules), modules.size());
    // Only the first group's record is compared.
    BOOST_CHECK(std::memcmp(modules.data(), core->getParameterGroup(0), 40) == 0);
    std::vector<uint8_t> info(172);
    BOOST_CHECK_EQUAL(getBlock(*model, PX_AAX_Parameters::k_InstanceInfo, info), 172u);
    BOOST_CHECK(std::memcmp(info.data(), core->getPluginInfo(), 172) == 0);

    // One byte short: nothing is written.
    for (const AAX_CTypeID id : {PX_AAX_Parameters::k_ParamInfoList, PX_AAX_Parameters::k_ModuleList,
                                 PX_AAX_Parameters::k_InstanceInfo, PX_AAX_Parameters::k_ValueText}) {
        BOOST_TEST_CONTEXT(id) {
            // A buffer one byte short of the size query's answer, 39 bytes for a value text, must
            // get nothing at all.
            std::vector<uint8_t> room(static_cast<std::size_t>(askSize(*model, id)) - 1, 0xEE);
            BOOST_CHECK_EQUAL(getBlock(*model, id, room), 0u);
            BOOST_CHECK(std::all_of(room.begin(), room.end(), [](uint8_t b) { return b == 0xEE; }));
        }
    }
    uint32_t written = 7;
    // A null data pointer is answered with success and 0 written; a null written pointer still
    // answers success.
    BOOST_CHECK_EQUAL(model->GetCustomData(PX_AAX_Parameters::k_InstanceInfo, 172, nullptr, &written),
                      AAX_SUCCESS);
    BOOST_CHECK_EQUAL(written, 0u);
    BOOST_CHECK_EQUAL(model->GetCustomData(PX_AAX_Parameters::k_InstanceInfo, 172, info.data(), nullptr),
                      AAX_SUCCESS);
}

BOOST_FIXTURE_TEST_CASE(value_texts_of_integer_parameters, AaxInstance) {
    PX_AudioMan* core = model->getCore();
    const int32_t pbUp = core->findParameterInfo("PBUp")->ParamID;   // integer, 1..12, no texts
    const int32_t pForm = core->findParameterInfo("PForm")->ParamID; // integer, 0..2, three texts
    const int32_t vuref = core->findParameterInfo("vuref")->ParamID; // float
    const char* const* texts = nullptr;
    BOOST_REQUIRE_EQUAL(core->getValueStrings(pForm, &texts, false), 3);
    const struct {
        int32_t index;
        float value;
        std::string text;
    } cases[] = {
        {pbUp, 3.7f, "3"},          {pForm, 1.0f, texts[1]}, {pForm, 0.0f, texts[0]},
        {pForm, 5.0f, "5"},         {pForm, -1.0f, "-1"},    {pForm, 2.9f, texts[2]},
        {vuref, 3.0f, "unchanged"}, {-1, 1.0f, "unchanged"}, {100000, 1.0f, "unchanged"},
    };
    for (const auto& c : cases) {
        BOOST_TEST_CONTEXT(c.index << " " << c.value) {
            // The request is sent in the data buffer and its text field is read back from the same
            // bytes.
            PX_AAX_Parameters::ValueTextRequest request{c.index, c.value, "unchanged"};
            std::vector<uint8_t> data(sizeof request);
            std::memcpy(data.data(), &request, sizeof request);
            BOOST_CHECK_EQUAL(getBlock(*model, PX_AAX_Parameters::k_ValueText, data), 40u);
            std::memcpy(&request, data.data(), sizeof request);
            BOOST_CHECK_EQUAL(std::string(request.text), c.text);
        }
    }
}

BOOST_FIXTURE_TEST_CASE(the_state_block_is_a_copy_of_the_size_query, AaxInstance) {
    PX_AudioMan* core = model->getCore();
    std::vector<uint8_t> data(1 << 16, 0xEE);
    // Before any size query the k_State block gives nothing and the refusal is logged.
    BOOST_CHECK_EQUAL(getBlock(*model, PX_AAX_Parameters::k_State, data), 0u);
    BOOST_CHECK(log.contains("can not get k_State prior to size query"));

    // The size query takes a copy of the state text; the block later returns that copy.
    const int32_t size = askSize(*model, PX_AAX_Parameters::k_State);
    const std::string atQuery = stateText(core);
    BOOST_REQUIRE_EQUAL(size, static_cast<int32_t>(atQuery.size()));
    // The host's chunk traffic and a changed value in between: the editor still gets its text.
    uint32_t chunkSize = 0;
    // Chunk traffic, a changed value and a fresh state text in between must not replace the copy
    // from the query.
    model->GetChunkSize(kNavo, &chunkSize);
    model->UpdateParameterNormalizedValue("b", 0.9, 0);
    stateText(core);
    BOOST_CHECK_EQUAL(getBlock(*model, PX_AAX_Parameters::k_State, data), static_cast<uint32_t>(size));
    BOOST_CHECK(std::memcmp(data.data(), atQuery.data(), atQuery.size()) == 0);
    // One byte less than the queried size is refused with 0 written.
    std::vector<uint8_t> tooSmall(static_cast<std::size_t>(size) - 1);
    BOOST_CHECK_EQUAL(getBlock(*model, PX_AAX_Parameters::k_State, tooSmall), 0u);

    // Setting the block restores it and brings the host's values along.
    BOOST_CHECK_EQUAL(
        model->SetCustomData(PX_AAX_Parameters::k_State, static_cast<uint32_t>(size), atQuery.data()),
        AAX_SUCCESS);
    BOOST_CHECK_EQUAL(stateText(core), atQuery);
    double vuref = 0.0;
    model->GetParameterNormalizedValue("b", &vuref);
    BOOST_CHECK_CLOSE(vuref, 0.5, 1e-4); // -12 of -24..0
    // A zero size or a null pointer is answered with success but restores nothing, so the text
    // stays the restored one.
    BOOST_CHECK_EQUAL(model->SetCustomData(PX_AAX_Parameters::k_State, 0, atQuery.data()), AAX_SUCCESS);
    BOOST_CHECK_EQUAL(model->SetCustomData(PX_AAX_Parameters::k_State, 10, nullptr), AAX_SUCCESS);
    BOOST_CHECK_EQUAL(stateText(core), atQuery);
}

BOOST_FIXTURE_TEST_CASE(parameter_blocks_by_internal_index, AaxInstance) {
    PX_AudioMan* core = model->getCore();
    const int32_t pbUp = core->findParameterInfo("PBUp")->ParamID;
    const int32_t iMsg = core->findParameterInfo("iMSG")->ParamID;  // complex, no data in the core
    const int32_t meta = core->findParameterInfo("MetaA")->ParamID; // complex, 128 bytes
    std::vector<uint8_t> data(4);
    // A float parameter's block is its value as 4 raw bytes in native order.
    BOOST_CHECK_EQUAL(getBlock(*model, static_cast<AAX_CTypeID>(pbUp), data), 4u);
    float value = 0.0f;
    std::memcpy(&value, data.data(), 4);
    BOOST_CHECK_EQUAL(value, core->getParameterValue(pbUp, false));

    value = 7.0f;
    BOOST_CHECK_EQUAL(model->SetCustomData(static_cast<AAX_CTypeID>(pbUp), 4, &value), AAX_SUCCESS);
    BOOST_CHECK_EQUAL(core->getParameterValue(pbUp, false), 7.0f);
    const float other = 9.0f;
    // Only a 4-byte set is applied; 3 bytes are answered with success and the value stays 7.
    BOOST_CHECK_EQUAL(model->SetCustomData(static_cast<AAX_CTypeID>(pbUp), 3, &other), AAX_SUCCESS);
    BOOST_CHECK_EQUAL(core->getParameterValue(pbUp, false), 7.0f);

    std::vector<uint8_t> complex(511, 0xEE);
    // A complex parameter with no data in the core is answered with its full 511 bytes, all zero,
    // and a log entry.
    BOOST_CHECK_EQUAL(getBlock(*model, static_cast<AAX_CTypeID>(iMsg), complex), 511u);
    BOOST_CHECK(std::all_of(complex.begin(), complex.end(), [](uint8_t b) { return b == 0; }));
    BOOST_CHECK(log.contains("comnplex Param "));

    std::vector<uint8_t> author(128, 0);
    std::memcpy(author.data(), "Someone", 7);
    // 127 bytes, one short of the 128-byte data, are ignored; exactly 128 are taken.
    BOOST_CHECK_EQUAL(model->SetCustomData(static_cast<AAX_CTypeID>(meta), 127, author.data()), AAX_SUCCESS);
    BOOST_CHECK(std::strcmp(static_cast<const char*>(core->getComplexParameterData(meta)), "Someone") != 0);
    BOOST_CHECK_EQUAL(model->SetCustomData(static_cast<AAX_CTypeID>(meta), 128, author.data()), AAX_SUCCESS);
    BOOST_CHECK_EQUAL(static_cast<const char*>(core->getComplexParameterData(meta)), "Someone");
    std::vector<uint8_t> back(128);
    BOOST_CHECK_EQUAL(getBlock(*model, static_cast<AAX_CTypeID>(meta), back), 128u);
    BOOST_CHECK(back == author);

    // Blocks the data model does not have are logged and answered with nothing.
    const AAX_CTypeID beyond = static_cast<AAX_CTypeID>(core->getNumParameters(false));
    BOOST_CHECK_EQUAL(getBlock(*model, beyond, data), 0u);
    BOOST_CHECK_EQUAL(model->SetCustomData(beyond, 4, &value), AAX_SUCCESS);
    BOOST_CHECK(log.contains("PX_AAX_Parameters::SetCustomData: unknown block " + std::to_string(beyond)));
    // An ID far from every known block also gives nothing.
    BOOST_CHECK_EQUAL(getBlock(*model, 2000000, data), 0u);
}

BOOST_AUTO_TEST_SUITE_END()
