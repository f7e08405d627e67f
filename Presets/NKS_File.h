// NKS_File: binds an NKS_Data to a RIFF file of form "NIKS" (libgig's RIFF module) and reads or
// writes its four chunks "NISI", "NICA", "PLID" and "PCHK", each a 32-bit little-endian version
// word followed by the body (three msgpack maps and the plug-in's state bytes). Neither the file
// nor the data is owned; both must outlive this object, which lives for one read or one write.
// Failures throw: PX_Exception kinds, msgpack::type_error / unpack_error, and RIFF::Exception,
// which is no std::exception and must be caught by name. One thread at a time.
#pragma once

#include "Presets/NKS_Data.h"

#include <libgig/RIFF.h>

#include <cstdint>
#include <string>

class NKS_File {
public:
    // A chunk above this size, or larger than the file, is refused before it is loaded.
    static constexpr uint64_t kMaxChunkSize = 64u * 1024u * 1024u;

    // Throws NullPointerException for a null data or file, FormatException "Not a NKS file" for
    // another form type.
    NKS_File(RIFF::File* file, NKS_Data* data);
    virtual ~NKS_File();
    NKS_File(const NKS_File&) = delete;
    NKS_File& operator=(const NKS_File&) = delete;

    // Adds to a "NIKS" file each of the four chunks it lacks (one byte of data), in file order.
    static void addMissingChunks(RIFF::File* file);

    // Fills the data from the file's chunks, in file order; a file shorter than its RIFF header
    // says, or a missing, too short or too large chunk throws FormatException. What was read before
    // a failure stays in the data.
    void read();
    // Packs the data into the file's chunks and saves the file under `path`, replacing what was
    // there only once the whole file is written (a temporary file renamed into place). The chunks
    // must exist (addMissingChunks).
    void write(const std::string& path);

    // The version word read from (or written into) chunk i of "NISI", "NICA", "PLID", "PCHK".
    uint32_t getVersion(int32_t i) const { return i >= 0 && i < 4 ? versions[i] : 0; }

private:
    // The chunk's data with at least its version word, which goes into versions[index].
    const uint8_t* loadBody(int32_t index, uint64_t& size);
    void storeBody(int32_t index, const void* body, std::size_t size);
    void save(const std::string& path);

    RIFF::File* file;
    NKS_Data* data;
    uint32_t versions[4] = {1, 1, 1, 1};
};
