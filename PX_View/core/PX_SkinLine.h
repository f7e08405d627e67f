// The skin text format's line record and attribute table. A skin is text of records, one a line:
// a keyword and attributes name='value'. tokenizeLine splits a line into a PX_SkinLine; the
// attribute table names the attributes each record reads and how a value converts (text,
// decimal, unsigned, float list, hexadecimal). Values are bounded: a numeric value of more than
// 127 characters is not converted, and of more than 16 numbers the first 16 are kept (both
// logged). editor thread only; no allocation while reading a line.
#pragma once

#include "PX_Files/PX_TokenLine.h"
#include "PX_Files/PX_VirtualTextFile.h"

#include <cstdint>

struct PX_PropertyDescriptor;

// One tokenised line of a skin, reused for every line of a parse.
using PX_SkinLine = PX_TokenLine;

// One row of the attribute table.
struct PX_SkinAttribute {
    enum Type : int32_t { kInteger = 0, kUnsigned = 1, kFloatList = 2, kText = 3, kHex = 4 };
    char name[32];
    int32_t index;
    int32_t type;
};

namespace PX_Skin {

// Rows of the attribute table by record.
enum Attribute : int32_t {
    kControlType = 0,
    kControlName = 1,
    kControlBounds = 2,
    kControlInset = 3,
    kControlParent = 4,
    kControlLayerMask = 5,
    kControlPrototype = 6,
    kGraphicName = 7,
    kGraphicPath = 8,
    kGraphicType = 9,
    kGraphicFileName = 10,
    kPropertyControl = 11,
    kPropertyName = 12,
    kPropertyId = 13,
    kPropertyValue = 14,
    kGrPropertyGraphic = 15,
    kGrPropertyName = 16,
    kGrPropertyId = 17,
    kGrPropertyValue = 18,
    kColourName = 22,
    kColourRgba = 23,
    kColourLocation = 24,
    kElementName = 25,
    kElementParent = 26,
    kElementRgba = 27,
    kElementLocation = 28,
    kListenerControl = 29,
    kListenerPort = 30,
    kListenerListenTo = 31,
    kListenerExtPort = 32,
    kParameterControl = 33,
    kParameterPort = 34,
    kParameterModule = 35,
    kParameterParameter = 36,
    kParameterValueString = 37,
    kIncludeFileName = 38,
    kAlternativeFileName = 39,
    kAlternativeName = 40,
    kThemeName = 41,
    kDefaultType = 42,
    kDefaultProperty = 43,
    kDefaultId = 44,
    kDefaultValue = 45,
};

constexpr int32_t kNumAttributes = 46;

// The row of that index; none outside the table.
const PX_SkinAttribute* getAttributeRow(int32_t index);

// The value of the attribute row `index` in the line: the token after the first token 0 to
// separatorCount - 1 equal to the row's name. Numeric rows also convert the value's blank-separated
// pieces into the line's ints, floats or hex (from element 0; a piece that does not convert, or a
// float that is not finite, leaves its element 0). count: 0 when absent, 1 for a text, else the
// number of pieces converted. None when absent, or when a numeric value is too long to convert.
const char* getSkinAttribute(PX_SkinLine& line, int32_t index, int32_t* count);

// A file name a skin may name beside its own (INCLUDE, ALTERNATIVE, the default skin): not empty,
// not rooted (no leading separator, no drive), no "." or ".." segment, no empty segment, at most
// 255 characters. Refusals are logged with the record's keyword.
bool isSafeScriptName(const char* fileName, const char* keyword);

// A pane name that can name a pane file: not empty, no separator, not "." or "..".
bool isSafePaneName(const char* paneName);

// The PROPERTY line of one of the control's descriptors: nothing while the member holds the
// descriptor's default, unless atDefault asks for the line anyway; nothing without a member.
void writePropertyLine(PX_VirtualFile* writer, const char* controlName, const PX_PropertyDescriptor& d,
                       bool atDefault);

} // namespace PX_Skin

// The skin writer writes into a text in memory and replaces the file with the whole text at the end.
using PX_SkinTextFile = PX_VirtualTextFile;
