// PX_FilePath: a PX_String holding a normalised path (every '/' made '\', trailing separators cut
// while more than one character remains; doubled separators inside stay) with a segment iterator
// and the path questions of the virtual file system. Segments: a root ("\", when the text begins
// with separators) and the runs between separators. Owns the narrow copy c_str hands out.
// Not for concurrent use of one object; file and folder work only, never the audio path.
#pragma once

#include "PX_Files/PX_String.h"

class PX_FilePath : public PX_String {
public:
    class iterator;

    PX_FilePath();
    PX_FilePath(const char* utf8);                    // normalised
    PX_FilePath(const char16_t* utf16);               // normalised
    PX_FilePath(const wchar_t* utf32);                // normalised
    explicit PX_FilePath(const PX_String& text);      // normalised
    PX_FilePath(const PX_FilePath& other);            // the text as it is; no narrow copy
    PX_FilePath& operator=(const PX_FilePath& other); // the text only, not normalised
    ~PX_FilePath() override;

    bool operator==(const PX_FilePath& other) const { return PX_String::operator==(other); }
    bool operator!=(const PX_FilePath& other) const { return !PX_String::operator==(other); }

    const char16_t* wc_str() const { return getBuffer(); }
    // The text as UTF-8 with every separator written as `separator`; owned by this path and
    // valid until the next c_str on it or its destruction. Sized by the converter, so paths
    // with characters beyond ASCII come out whole.
    const char* c_str(char separator = '\\') const;

    // Appends other's text, with one '\' between when neither side has a separator there.
    PX_FilePath& operator/=(const PX_FilePath& other);
    PX_FilePath operator/(const PX_FilePath& other) const;

    iterator begin() const;
    iterator end() const;

    bool has_parent_path() const; // longer than one character and beginning with a separator
    PX_FilePath parent_path() const;
    PX_FilePath filename() const;
    PX_FilePath extension() const; // after the last '.' anywhere in the text
    int getNumSegments() const;
    PX_FilePath getSubSegments(int start, int count) const;
    // True for the empty path, this path, and (for paths beginning with a separator) every
    // prefix of the parent path: whole segments only.
    bool hasPrefix(const PX_FilePath& prefix) const;

    static bool isSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

private:
    void normalise();
    mutable char* narrow_ = nullptr; // the last c_str result
};

// Walks the segments of one path object; copies each segment as it goes.
class PX_FilePath::iterator {
public:
    const PX_FilePath& operator*() const { return current_; }
    const PX_FilePath* operator->() const { return &current_; }
    iterator& operator++();
    iterator operator++(int);
    // Equal when both walk the same path object and stand at the same position.
    bool operator==(const iterator& other) const {
        return owner_ == other.owner_ && position_ == other.position_;
    }
    bool operator!=(const iterator& other) const { return !(*this == other); }

private:
    friend class PX_FilePath;
    explicit iterator(const PX_FilePath* owner, int position) : position_(position), owner_(owner) {}
    int position_;             // where the next search starts; length + 1 at the end
    PX_FilePath current_;      // the segment the iterator stands on
    const PX_FilePath* owner_; // the path walked
};
