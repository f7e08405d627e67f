/*
 * Turns dotted script paths such as Module.Param.attribute into accessor objects for the compiler,
 * and evaluates such paths directly for reads, writes and method calls. Each entry point first
 * runs splitPath, which refills the shared parts buffer, so parts holds only the latest path and
 * must be read before anything splits again. resolveObject chooses among global counters, a direct
 * by-number accessor, any-module and any-parameter accessors, and PX_ParamProperty arrays whose
 * strides it derives by probing numbered long names; every accessor it creates goes to addKeyword.
 * readValue, writeValue and callMethod look the path up against the owner's modules on each call
 * instead of keeping an accessor.
 */
#include "PlexarFrame/params/ParamKeyWords.h"

#include "PlexarFrame/core/PX_AudioMan.h"
#include "PlexarFrame/core/PX_AudioObject.h"
#include "PlexarFrame/core/PX_GlobalProperty.h"
#include "PlexarFrame/core/PX_ProcessDescription.h"
#include "PlexarFrame/params/PX_AnyModuleProperty.h"
#include "PlexarFrame/params/PX_AnyParamProperty.h"
#include "PlexarFrame/params/PX_ParaMan.h"
#include "PlexarFrame/params/PX_ParamProperty.h"
#include "PlexarFrame/runtime/PX_STD.h"
#include "PlexarFrame/runtime/PX_Types.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// A trailing '@' marks a part as an array that the script indexes.
bool endsWithAt(const char* part) {
    const std::size_t n = std::strlen(part);
    return n > 0 && part[n - 1] == '@';
}

// The part without its trailing '@'.
void stem(const char* part, char (&out)[KeyWordMan::kPartSize]) {
    PX_STD::Sprintf(out, "%s", part);
    const std::size_t n = std::strlen(out);
    if (n > 0 && out[n - 1] == '@') out[n - 1] = 0;
}

} // namespace

// Maps an attribute name to the PX_ParamProperty attribute code 1 to 6. The comparison is
// case-sensitive, and any other name gives -1.
int32_t ParamKeyWords::attributeOf(const char* text) {
    static const char* const kNames[] = {"type", "id", "min", "max", "moduleID", "modSource"};
    for (int32_t i = 0; i < 6; ++i)
        if (std::strcmp(text, kNames[i]) == 0) return i + 1;
    return -1;
}

// Splits at '.' and returns the number of parts, at least 1: "A.b.c" gives 3. Characters past
// kPartSize - 1 in a part are dropped and are not carried into the next part.
int32_t ParamKeyWords::splitPath(const char* path) {
    std::memset(parts, 0, sizeof(parts));
    int32_t part = 0, length = 0;
    bool cut = false;
    for (const char* c = path ? path : ""; *c; ++c) {
        if (*c == '.') {
            // Once the last slot is reached, each further dot clears it, so the last part holds
            // only the text after the final dot.
            if (part == kMaxParts - 1) {
                PX_STD::print("Eeeek, more than 7 dots in an Object. That doesn't work here");
                std::memset(parts[part], 0, kPartSize);
            } else {
                ++part;
            }
            length = 0;
            continue;
        }
        if (length >= kPartSize - 1) {
            cut = true;
            continue;
        }
        parts[part][length++] = *c;
    }
    if (cut) PX_STD::print("ParamKeyWords: a part of '%s' was cut to %d characters", path, kPartSize - 1);
    return part + 1;
}

// Without an owner the position reads 0, and setting it does nothing.
int32_t ParamKeyWords::getReadPosition() {
    return owner ? owner->getReadPosition() : 0;
}

void ParamKeyWords::setReadPosition(int32_t position) {
    if (owner) owner->setReadPosition(position);
}

PXM_ObjectAccessor* ParamKeyWords::resolveObject(const char* path) {
    if (!owner) return nullptr;
    const int32_t n = splitPath(path);
    int32_t modules[PX_ParamProperty::kMaxModules] = {};
    int32_t moduleCount = 0;
    // A part without '@' names one module. Global is also tried as a module name when none of its
    // special second parts match.
    if (!endsWithAt(parts[0])) {
        if (std::strcmp(parts[0], "Global") == 0 && n >= 2) {
            if (std::strcmp(parts[1], "numModules") == 0 || std::strcmp(parts[1], "numParameters") == 0) {
                auto* global = new PX_GlobalProperty;
                // Index 3 is 'M' in numModules and 'P' in numParameters, which gives attribute 0
                // or 1.
                global->attribute = parts[1][3] == 'M' ? 0 : 1;
                global->core = owner->getAudioMan();
                global->valueType = 1;
                return addKeyword(global);
            }
            if (std::strcmp(parts[1], "Parameter@") == 0) {
                // Two parts, or more than three, read the value. A third part must be a known
                // attribute.
                const int32_t attribute = n == 3 ? attributeOf(parts[2]) : 0;
                if (attribute < 0) return nullptr;
                auto* property = new PX_ParamProperty;
                property->direct = 1;
                // The direct accessor spans the whole table from record 0 with stride 1, so its
                // subscript is the parameter number.
                property->infoBase[0] = owner->getParameterRecord(0, false);
                property->paramCount = owner->getTableCount();
                property->paramStride = 1;
                property->attribute = attribute;
                property->owner = owner;
                property->valueType = attribute == 0 || attribute == 3 || attribute == 4 ? 0 : 1;
                return addKeyword(property);
            }
        }
        const int32_t m = owner->findModule(parts[0]);
        if (m >= 0) modules[moduleCount++] = m;
    } else {
        PX_STD::print("found Object Array: %s", parts[0]);
        if (std::strcmp(parts[0], "Module@") == 0) {
            // -1 marks Module@, so the checks below can tell it from a real module number.
            modules[moduleCount++] = -1;
        } else {
            char base[kPartSize];
            stem(parts[0], base);
            // Osc@ collects Osc1, Osc2 and so on, up to kMaxModules modules. It stops at the first
            // name not found or found as module 0. Subscript k then picks modules[k - 1].
            for (int32_t i = 1; i <= PX_ParamProperty::kMaxModules; ++i) {
                char name[kPartSize + 4];
                std::snprintf(name, sizeof(name), "%s%d", base, i);
                const int32_t m = owner->findModule(name);
                if (m < 1) break;
                modules[moduleCount++] = m;
            }
        }
    }
    // Without a module or a second part there is nothing to access.
    if (moduleCount == 0 || n < 2) return nullptr;
    const bool anyModule = modules[0] == -1;
    const bool parameterArray = std::strcmp(parts[1], "Parameter@") == 0;

    if (n == 2 && (std::strcmp(parts[1], "active") == 0 || std::strcmp(parts[1], "id") == 0 ||
                   std::strcmp(parts[1], "numParameters") == 0)) {
        auto* property = new PX_AnyModuleProperty;
        // The first letter tells the three names apart: active gives 0, id gives 1 and
        // numParameters gives 2.
        property->attribute = parts[1][0] == 'a' ? 0 : parts[1][0] == 'i' ? 1 : 2;
        property->moduleCount = moduleCount;
        std::memcpy(property->modules, modules, sizeof(modules));
        property->owner = owner;
        property->valueType = 1;
        return addKeyword(property);
    }

    int32_t attribute = 0;
    bool subParameter = false;
    // Four parts are module, parameter, sub-parameter and attribute. An unknown attribute gives -1
    // and is refused below.
    if (n == 4) {
        PX_STD::print("woah, numStrings == 4");
        if (anyModule || parameterArray) {
            PX_STD::print("Cannot directly access parameters of Module[] or Parameter[]");
            return nullptr;
        }
        attribute = attributeOf(parts[3]);
        subParameter = true;
    } else {
        // Two parts name the value, three or more take the attribute from part 2 (later parts are
        // not read); three parts without an attribute name a sub-parameter.
        PX_STD::print("woah, numStrings = %d", n);
        if (n >= 3) {
            attribute = attributeOf(parts[2]);
            if (attribute < 0 && n == 3) {
                if (parameterArray) return nullptr;
                subParameter = true;
                attribute = 0;
            }
        }
    }
    if (attribute < 0) return nullptr; // an accessor without an attribute would read nothing sensible

    // Parameter@ goes to PX_AnyParamProperty with the module list and attribute, and takes no
    // sub-parameter.
    if (parameterArray) {
        auto* property = new PX_AnyParamProperty;
        property->attribute = attribute;
        property->moduleCount = moduleCount;
        std::memcpy(property->modules, modules, sizeof(modules));
        property->owner = owner;
        property->valueType = attribute == 0 || attribute == 3 || attribute == 4 ? 0 : 1;
        return addKeyword(property);
    }
    if (anyModule) {
        PX_STD::print("Cannot directly access parameters of Module[]");
        return nullptr;
    }

    // The long names the path stands for; '@' parts count from 1.
    char first[kPartSize], second[kPartSize];
    stem(parts[1], first);
    stem(subParameter ? parts[2] : "", second);
    const bool firstArray = endsWithAt(parts[1]);
    const bool secondArray = subParameter && endsWithAt(parts[2]);
    // Builds the long name for array positions i and j. With parts Osc@ and Amp@, longName(2, 1)
    // gives "Osc2 Amp1". A part without '@' is used without a number.
    auto longName = [&](int32_t i, int32_t j, char(&out)[2 * kPartSize + 16]) {
        char a[kPartSize + 4], b[kPartSize + 4];
        if (firstArray)
            std::snprintf(a, sizeof(a), "%s%d", first, i);
        else
            std::snprintf(a, sizeof(a), "%s", first);
        if (secondArray)
            std::snprintf(b, sizeof(b), "%s%d", second, j);
        else
            std::snprintf(b, sizeof(b), "%s", second);
        if (subParameter)
            std::snprintf(out, sizeof(out), "%s %s", a, b);
        else
            std::snprintf(out, sizeof(out), "%s", a);
    };
    if (subParameter) PX_STD::print("%s must be subparametized", parts[1]);
    char name[2 * kPartSize + 16];
    longName(1, 1, name);
    // All strides and counts are measured in the first listed module, and the name at positions 1,
    // 1 must exist there.
    const int32_t base = owner->findParameterInModule(modules[0], name);
    if (base < 0) return nullptr;
    int32_t paramCount = 1, paramStride = 0, subCount = 1, subStride = 0;
    if (firstArray) {
        // Probes Name2, Name3 and onward until a name is missing. The stride comes from the second
        // entry alone: if entry 1 is number 40 and entry 2 is 45, paramStride is 5, and entry i is
        // taken to be at 40 + 5 * (i - 1).
        for (int32_t i = 2; i <= 255; ++i) {
            longName(i, 1, name);
            const int32_t number = owner->findParameterInModule(modules[0], name);
            if (number <= 0) break;
            if (i == 2) paramStride = number - base;
            paramCount = i;
        }
    }
    if (secondArray) {
        // The sub-parameter dimension is probed the same way, with the first index held at 1.
        for (int32_t j = 2; j <= 255; ++j) {
            longName(1, j, name);
            const int32_t number = owner->findParameterInModule(modules[0], name);
            if (number <= 0) break;
            if (j == 2) subStride = number - base;
            subCount = j;
        }
    }
    auto* property = new PX_ParamProperty;
    property->moduleCount = moduleCount;
    property->paramCount = paramCount;
    property->paramStride = paramStride;
    property->subCount = subCount;
    property->subStride = subStride;
    property->attribute = attribute;
    property->owner = owner;
    longName(1, 1, name);
    // Each further module's base is looked up by the same first long name. A module that lacks it
    // gets a null base, which resolve turns into an empty read for that subscript.
    for (int32_t k = 0; k < moduleCount; ++k) {
        const int32_t number = k == 0 ? base : owner->findParameterInModule(modules[k], name);
        property->infoBase[k] = number >= 0 ? owner->getParameterRecord(number, false) : nullptr;
    }
    const ParameterInfo* info = property->infoBase[0];
    PX_STD::print("found %d x %s, striding %d [%d x %d], in %d * %s", paramCount, name, paramStride, subCount,
                  subStride, moduleCount, parts[0]);
    // The value reads as an integer for the integer and parameter-reference kinds. Attributes 1,
    // 2, 5 and 6 always read as integers.
    const bool intValue = info->getKind() == k_integer || info->getKind() == k_paramRef;
    property->valueType =
        attribute == 1 || attribute == 2 || attribute == 5 || attribute == 6 || (attribute == 0 && intValue)
            ? 1
            : 0;
    return addKeyword(property);
}

PXM_ObjectMethod* ParamKeyWords::resolveMethod(const char*) {
    // No module of this plug-in provides method accessors.
    return nullptr;
}

int32_t ParamKeyWords::findNamedParameter(int32_t module, const char* name) {
    // "Parameter" with a number behind it names a global parameter; "Parameter0" stands for none
    // and is refused, a negative number is an ordinary name.
    const char* digits = name + 9;
    // strtol stops at the first non-digit, so Parameter12x reads as 12.
    if (std::strncmp(name, "Parameter", 9) == 0 && digits[0] >= '0' && digits[0] <= '9') {
        const long number = std::strtol(digits, nullptr, 10);
        if (number == 0) return kParameterZero;
        // A number at or past the table count gives -1, which callers treat as not found.
        return number < owner->getTableCount() ? static_cast<int32_t>(number) : -1;
    }
    return owner->findParameterInModule(module, name);
}

// Besides a missing owner or output, this returns false only for Parameter0 or an unknown
// modulator name.
bool ParamKeyWords::readValue(const char* path, float* value) {
    if (!owner || !value) return false;
    const int32_t n = splitPath(path);
    const int32_t m = owner->findModule(parts[0]);
    if (m >= 0 && n >= 2) {
        if (std::strcmp(parts[1], "id") == 0) {
            *value = static_cast<float>(m);
            return true;
        }
        // NumParameters is written with a capital N here, unlike the numParameters accessor name
        // in resolveObject.
        if (std::strcmp(parts[1], "NumParameters") == 0) {
            const int32_t modules[1] = {m};
            PX_AudioObject* module = pickListedModule(owner, modules, 1, 0);
            *value = module ? static_cast<float>(module->getNumParameters(false)) : 0.0f;
            return true;
        }
        const int32_t number = findNamedParameter(m, parts[1]);
        if (number == kParameterZero) return false;
        // A parameter that is not found only logs, then falls through to the modulator checks
        // below.
        if (number <= 0) {
            PX_STD::print("Couldn't find ParameterID");
        } else {
            const ParameterInfo* info = owner->getParameterRecord(number, false);
            const uint32_t kind = info->getKind();
            if (n == 2) {
                *value = kind == k_meter || kind == k_complex ? 0.0f : owner->getValue(number, false);
                return true;
            }
            if (std::strcmp(parts[2], "id") == 0) {
                *value = static_cast<float>(number);
                return true;
            }
            if (std::strcmp(parts[2], "type") == 0) {
                *value = static_cast<float>(kind);
                return true;
            }
            if (kind != k_complex) {
                if (std::strcmp(parts[2], "min") == 0) {
                    *value = info->minValue;
                    return true;
                }
                if (std::strcmp(parts[2], "max") == 0) {
                    *value = info->maxValue;
                    return true;
                }
                // Unlike attribute 6 of PX_ParamProperty, this does not check the kind and tests
                // only one of the two further flag bits.
                if (std::strcmp(parts[2], "isModSource") == 0) {
                    *value = (info->flags & PX_ParamFlag::ModSourceSelector) && !(info->flags & 0x100000u)
                                 ? 1.0f
                                 : 0.0f;
                    return true;
                }
            }
        }
    }
    // Any path not answered above whose first part is not Modulator reads 1 and succeeds. This
    // includes unknown modules and unknown attributes.
    if (std::strcmp(parts[0], "Modulator") != 0) {
        *value = 1.0f;
        return true;
    }
    // Modulator.count gives the number of modulation sources. Modulator.<name> gives that source's
    // index, compared case-sensitively.
    if (std::strcmp(parts[1], "count") == 0) {
        *value = static_cast<float>(owner->getNumModSources());
        return true;
    }
    if (n == 2)
        for (int32_t i = 0; i < owner->getNumModSources(); ++i)
            if (std::strcmp(owner->getModSources()[i].name, parts[1]) == 0) {
                *value = static_cast<float>(i);
                return true;
            }
    PX_STD::print("ERROR: No Modulator with that name: %s", parts[1]);
    return false;
}

// Returns false only for Parameter0 and for meters or complex parameters. Unknown modules or
// parameters, and paths with an attribute, at most log and then return true.
bool ParamKeyWords::writeValue(const char* path, float value) {
    if (!owner) return true;
    const int32_t n = splitPath(path);
    const int32_t m = owner->findModule(parts[0]);
    if (m < 0 || n < 2) return true;
    const int32_t number = findNamedParameter(m, parts[1]);
    if (number == kParameterZero) return false;
    if (number <= 0) {
        PX_STD::print("ERROR: Can't find writable Parameter %s in Module %s", parts[1], parts[0]);
        return true;
    }
    ParameterInfo* info = owner->getParameterRecord(number, false);
    const uint32_t kind = info->getKind();
    if (n >= 3) {
        PX_STD::print("ERROR: Can't write to %s.%s.%s", parts[0], parts[1], parts[2]);
        return true;
    }
    if (kind == k_meter || kind == k_complex) {
        PX_STD::print("ERROR: Can't write numerical value to  %s.%s", parts[0], parts[1]);
        return false;
    }
    // Integer parameters are truncated toward zero first: 3.7 becomes 3 and -2.5 becomes -2.
    if (kind == k_integer) value = static_cast<float>(static_cast<int32_t>(value));
    owner->clearReadMark(number);
    owner->setParameter(number, value, 44100.0f, true);
    return true;
}

// Finds the module and parameter, but no method is ever run, so every call returns false. The
// three extra arguments are unused.
bool ParamKeyWords::callMethod(const char* path, std::intptr_t, std::intptr_t, std::intptr_t) {
    if (!owner) return false;
    const int32_t n = splitPath(path);
    if (n < 3) return false;
    const int32_t m = owner->findModule(parts[0]);
    if (m < 0) return false;
    const int32_t number = findNamedParameter(m, parts[1]);
    if (number <= 0) {
        PX_STD::print("ERROR: Can't find method for %s in Module %s", parts[1], parts[0]);
        return false;
    }
    // No module of this plug-in implements complex methods.
    PX_STD::print("ERROR: No method for %s.%s.%s", parts[0], parts[1], parts[2]);
    PX_STD::print("ERROR: No method for %s.%s", parts[0], parts[1]);
    return false;
}
