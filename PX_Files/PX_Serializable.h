// PX_Serializable: the interface of objects that write themselves into a binary archive
// (PX_Serialization) and read themselves back. The object owns its fields; the archive is the
// caller's. Which thread calls is the subclass's business; the base keeps no state.
#pragma once

#include <string>

namespace PX_Serialization {
class OArchive;
class IArchive;
} // namespace PX_Serialization

class PX_Serializable {
public:
    // The archive bytes of the object: write() into a fresh archive over a string. May allocate.
    virtual std::string toString() const;
    virtual void write(PX_Serialization::OArchive& archive) const = 0;
    virtual void read(PX_Serialization::IArchive& archive) = 0;
    // Declared last so that the three operations keep the first slots of the table.
    virtual ~PX_Serializable() = default;
};
