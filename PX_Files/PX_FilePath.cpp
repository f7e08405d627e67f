/*
 * Normalises text into the framework's path form and answers path questions by walking segments.
 * begin sets the iterator on the root or first run, and operator++ copies each later run into
 * current_. parent_path, filename, getSubSegments and getNumSegments are built on that walk, and
 * hasPrefix climbs parent_path, so it matches whole segments only.
 */
#include "PX_Files/PX_FilePath.h"

#include <cstring>

//--- iterator ------------------------------------------------------------------------------

PX_FilePath::iterator& PX_FilePath::iterator::operator++() {
    // A null buffer counts as length 0. Reaching n only means the last segment has been copied;
    // the next step moves to n + 1, which is end. Example "a\b": "a" leaves position 1, "b" leaves
    // 3, then end is 4.
    const char16_t* text = owner_->getBuffer();
    int n = text ? owner_->length() : 0;
    if (position_ > n) return *this;
    int i = position_;
    while (i < n && isSeparator(text[i])) ++i;
    if (i >= n) {
        position_ = n + 1;
        return *this;
    }
    int startOfSegment = i;
    while (i < n && !isSeparator(text[i])) ++i;
    PX_String segment;
    segment.appendChars(text + startOfSegment, i - startOfSegment);
    current_ = PX_FilePath(segment);
    position_ = i;
    return *this;
}

PX_FilePath::iterator PX_FilePath::iterator::operator++(int) {
    iterator before = *this;
    ++*this;
    return before;
}

//--- construction --------------------------------------------------------------------------

PX_FilePath::PX_FilePath() = default;

PX_FilePath::PX_FilePath(const char* utf8) : PX_String(utf8) {
    normalise();
}

PX_FilePath::PX_FilePath(const char16_t* utf16) : PX_String(utf16) {
    normalise();
}

PX_FilePath::PX_FilePath(const wchar_t* utf32) : PX_String(utf32) {
    normalise();
}

PX_FilePath::PX_FilePath(const PX_String& text) : PX_String(text) {
    normalise();
}

// Each object frees its own narrow copy in the destructor, so copying the pointer would free it
// twice.
PX_FilePath::PX_FilePath(const PX_FilePath& other) : PX_String(other) {}

PX_FilePath& PX_FilePath::operator=(const PX_FilePath& other) {
    PX_String::operator=(other);
    return *this;
}

PX_FilePath::~PX_FilePath() {
    delete[] narrow_;
}

// Example "/a/b//" becomes "\a\b": slashes are turned, then a terminator is written after "b". A
// lone "/" stays "\" because one character is always kept.
void PX_FilePath::normalise() {
    if (!hasStorage()) return;
    int n = length();
    for (int i = 0; i < n; ++i)
        if ((*this)[i] == u'/') (*this)[i] = u'\\';
    int keep = n;
    while (keep > 1 && isSeparator((*this)[keep - 1])) --keep;
    if (keep < n) (*this)[keep] = 0;
}

const char* PX_FilePath::c_str(char separator) const {
    // Frees the previous copy first, so a pointer from an earlier call dangles after this one.
    delete[] narrow_;
    narrow_ = nullptr;
    int bytes = multiByteLength(0);
    narrow_ = new char[static_cast<size_t>(bytes) + 1];
    toMultiByte(narrow_, bytes, 0);
    if (separator != '\\')
        for (char* p = narrow_; *p; ++p)
            if (*p == '\\' || *p == '/') *p = separator;
    return narrow_;
}

//--- joining -------------------------------------------------------------------------------

PX_FilePath& PX_FilePath::operator/=(const PX_FilePath& other) {
    // Read other's state first: it may be this path.
    bool otherEmpty = other.isEmpty();
    // Example: "\a" / "b" gives "\a\b", while "\" / "a" gives "\a" and "a" / "\b" gives "a\b" with
    // nothing added.
    bool otherStartsWithSeparator = !otherEmpty && isSeparator(other[0]);
    bool needsSeparator =
        !isEmpty() && !isSeparator((*this)[length() - 1]) && !otherEmpty && !otherStartsWithSeparator;
    if (otherEmpty) return *this;
    // Copied before appending, since other may be this path and would change during append.
    PX_String tail(other);
    if (needsSeparator) appendChar(u'\\');
    append(tail);
    return *this;
}

PX_FilePath PX_FilePath::operator/(const PX_FilePath& other) const {
    PX_FilePath result(*this);
    result /= other;
    return result;
}

//--- segments ------------------------------------------------------------------------------

PX_FilePath::iterator PX_FilePath::begin() const {
    int n = hasStorage() ? length() : 0;
    // An empty path yields an iterator already equal to end(). A leading run of separators becomes
    // the single root segment "\" and the walk resumes after it.
    if (n == 0) return iterator(this, 1);
    if (isSeparator((*this)[0])) {
        int k = 0;
        while (k < n && isSeparator((*this)[k])) ++k;
        iterator it(this, k);
        it.current_ = PX_FilePath("\\");
        return it;
    }
    iterator it(this, 0);
    ++it;
    return it;
}

PX_FilePath::iterator PX_FilePath::end() const {
    return iterator(this, (hasStorage() ? length() : 0) + 1);
}

bool PX_FilePath::has_parent_path() const {
    return hasStorage() && length() > 1 && isSeparator((*this)[0]);
}

// Joins every segment but the last: "\a\b" gives "\a", "\a" gives "\", and "\" or an empty path
// gives an empty path.
PX_FilePath PX_FilePath::parent_path() const {
    PX_FilePath result;
    iterator it = begin(), stop = end();
    if (it == stop) return result;
    PX_FilePath held = *it;
    for (++it; it != stop; ++it) {
        result /= held;
        held = *it;
    }
    return result;
}

PX_FilePath PX_FilePath::filename() const {
    PX_FilePath last;
    for (iterator it = begin(), stop = end(); it != stop; ++it) last = *it;
    return last;
}

PX_FilePath PX_FilePath::extension() const {
    if (!hasStorage()) return PX_FilePath();
    int dot = findLast(u'.');
    // Example: "\a\b.wav" gives "wav", and "\a\b." gives an empty path.
    if (dot < 0 || dot == length() - 1) return PX_FilePath();
    return PX_FilePath(PX_String(getBuffer() + dot + 1));
}

int PX_FilePath::getNumSegments() const {
    int count = 0;
    for (iterator it = begin(), stop = end(); it != stop; ++it) ++count;
    return count;
}

PX_FilePath PX_FilePath::getSubSegments(int start, int count) const {
    iterator it = begin(), stop = end();
    // Segment 0 is the root of an absolute path: getSubSegments(0, 2) of "\a\b" gives "\a".
    // Running past the end just stops.
    for (int i = 0; i < start && it != stop; ++i) ++it;
    PX_FilePath result;
    for (int i = 0; i < count && it != stop; ++i, ++it) result /= *it;
    return result;
}

bool PX_FilePath::hasPrefix(const PX_FilePath& prefix) const {
    PX_FilePath current(*this);
    for (;;) {
        // Example: "\patches\x" climbs to "\patches" and matches, but "\pat" never equals a
        // parent. A path without a leading separator has no parent, so only equality or the empty
        // prefix match it.
        if (prefix.isEmpty() || current == prefix) return true;
        if (!current.has_parent_path()) return false;
        current = current.parent_path();
    }
}
