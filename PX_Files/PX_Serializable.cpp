/*
 * Writes the object through its own write() into a string-backed archive.
 */
#include "PX_Files/PX_Serializable.h"

#include "PX_Files/PX_Serialization.h"

#include <sstream>

std::string PX_Serializable::toString() const {
    std::ostringstream stream;
    PX_Serialization::OArchive archive(stream);
    write(archive);
    return stream.str();
}
