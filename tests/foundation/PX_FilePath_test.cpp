/*
 * Specifies PX_FilePath's behaviour through its public operations. A path is built from text with
 * either separator and normalised on construction, then rendered with the separator passed to
 * c_str. The cases cover segment-wise prefix checks, segment counts and ranges, iteration from the
 * root, parent and filename splitting, joining with /= and /, and extension lookup. Segments are
 * counted with the root as the first one, which the index-based cases rely on.
 */
#include "PX_Files/PX_FilePath.h"

#include <boost/test/unit_test.hpp>

#include <string>

namespace {
typedef PX_FilePath path;

// Renders the path with the given separator, backslash by default, so expected strings are written
// in that form unless a case passes '/'.
std::string text(const PX_FilePath& p, char separator = '\\') {
    return p.c_str(separator);
}
} // namespace

BOOST_AUTO_TEST_SUITE(PX_FilePath_tests)

BOOST_AUTO_TEST_CASE(construction_normalises_separators) {
    struct Case {
        const char* given;
        char separator;
        const char* expected;
    } cases[] = {
        {"/test/fest.ext", '/', "/test/fest.ext"},
        {"test/fest.ext", '/', "test/fest.ext"},
        {"/", '/', "/"},
        {"//", '\\', "\\"},
        {"", '\\', ""},
        {"\\test\\fest.ext", '\\', "\\test\\fest.ext"},
        {"\\", '\\', "\\"},
        {"/test//fest.ext", '/', "/test//fest.ext"},
        {"/a/b///", '\\', "\\a\\b"},
        {"mixed\\and/both/", '\\', "mixed\\and\\both"},
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.given) {
            BOOST_CHECK_EQUAL(text(path(c.given), c.separator), c.expected);
        }
    }
}

BOOST_AUTO_TEST_CASE(c_str_keeps_every_byte_of_text_beyond_ascii) {
    const char* given =
        "/Pr\xC3\xA9sets/\xE6\x97\xA5\xE6\x9C\xAC/\xF0\x9F\x8E\xB9.pxt"; // "/Présets/日本/🎹.pxt"
    path p(given);
    BOOST_CHECK_EQUAL(text(p, '/'), given);
    BOOST_CHECK_EQUAL(text(p.filename()), "\xF0\x9F\x8E\xB9.pxt");
    BOOST_CHECK_EQUAL(text(p.parent_path(), '/'), "/Pr\xC3\xA9sets/\xE6\x97\xA5\xE6\x9C\xAC");
    // A copy starts without a narrow text of its own and shares nothing with the original.
    const char* kept = p.c_str('/');
    {
        path copy(p);
        BOOST_CHECK_EQUAL(std::string(copy.c_str('/')), given);
    }
    BOOST_CHECK_EQUAL(std::string(kept), given);
}

BOOST_AUTO_TEST_CASE(hasPrefix_works_on_whole_segments) {
    path p("/path/with/prefix");
    // Matching is segment-wise: "" and "/" are prefixes of any absolute path, and "/path/" equals
    // "/path" once normalised.
    for (const char* prefix : {"/path/with/prefix", "/path/with", "/path/", "/path", "/", ""}) {
        BOOST_TEST_CONTEXT(prefix) {
            BOOST_CHECK(p.hasPrefix(path(prefix)));
        }
    }
    for (const char* prefix : {"/not_path/", "/path/not_with/", "/path/not_with/prefix",
                               "/path/with/prefix/too_long", "/pa", "path"}) {
        BOOST_TEST_CONTEXT(prefix) {
            BOOST_CHECK(!p.hasPrefix(path(prefix)));
        }
    }
    BOOST_CHECK(!path("/presets2").hasPrefix(path("/presets")));
    BOOST_CHECK(path("relative/path").hasPrefix(path("relative/path")));
    // For relative paths, the whole path is accepted as a prefix of itself but its first segment
    // alone is not.
    BOOST_CHECK(!path("relative/path").hasPrefix(path("relative")));
}

BOOST_AUTO_TEST_CASE(parents_and_segment_counts) {
    BOOST_CHECK(!path("").has_parent_path());
    BOOST_CHECK(!path("foo").has_parent_path());
    BOOST_CHECK(!path("/").has_parent_path());
    BOOST_CHECK(path("/foo").has_parent_path());
    BOOST_CHECK_EQUAL(path("").getNumSegments(), 0);
    // The root counts as a segment of its own. Repeated separators count once, so "///one//two"
    // has the root, one and two, which makes 3.
    BOOST_CHECK_EQUAL(path("/").getNumSegments(), 1);
    BOOST_CHECK_EQUAL(path("/one").getNumSegments(), 2);
    BOOST_CHECK_EQUAL(path("/one/two").getNumSegments(), 3);
    BOOST_CHECK_EQUAL(path("///one//two").getNumSegments(), 3);
}

BOOST_AUTO_TEST_CASE(getSubSegments_joins_a_range_of_segments) {
    path p("/one/two/three");
    struct Case {
        int start, count;
        const char* expected;
    } cases[] = {{0, 0, ""},    {0, 1, "/"},       {0, 2, "/one"},      {0, 3, "/one/two"}, {1, 0, ""},
                 {1, 1, "one"}, {1, 2, "one/two"}, {2, 9, "two/three"}, {9, 1, ""}};
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.start << "," << c.count) {
            BOOST_CHECK(p.getSubSegments(c.start, c.count) == path(c.expected));
        }
    }
}

BOOST_AUTO_TEST_CASE(iterating_yields_the_root_then_each_segment) {
    path p("/test/fest.ext");
    PX_FilePath::iterator it = p.begin();
    BOOST_CHECK_EQUAL(text(*it, '/'), "/");
    BOOST_CHECK(it != p.end());
    ++it;
    BOOST_CHECK_EQUAL(text(*it), "test");
    ++it;
    BOOST_CHECK_EQUAL(text(*it), "fest.ext");
    BOOST_CHECK(it != p.end());
    ++it;
    BOOST_CHECK(it == p.end());
    // Incrementing past the end stays at end() instead of running off.
    ++it;
    BOOST_CHECK(it == p.end()); // advancing at the end stays there

    path q("test/fest.ext");
    it = q.begin();
    BOOST_CHECK_EQUAL(text(*it), "test");
    ++it;
    BOOST_CHECK_EQUAL(text(*it), "fest.ext");
    ++it;
    BOOST_CHECK(it == q.end());

    path empty("");
    BOOST_CHECK(empty.begin() == empty.end());
    path same("/test/fest.ext");
    // Equality of iterators depends on the path object they came from, not on its text.
    BOOST_CHECK(p.begin() != same.begin()); // iterators of two path objects never compare equal
}

BOOST_AUTO_TEST_CASE(parents_and_file_names_also_with_a_doubled_separator) {
    for (const char* given : {"/test/fest.ext", "/test//fest.ext"}) {
        BOOST_TEST_CONTEXT(given) {
            path p(given);
            BOOST_CHECK_EQUAL(text(p, '/'), given);
            BOOST_CHECK(p.has_parent_path());
            BOOST_CHECK_EQUAL(text(p.filename()), "fest.ext");
            path parent = p.parent_path();
            BOOST_CHECK_EQUAL(text(parent, '/'), "/test");
            BOOST_CHECK(parent.has_parent_path());
            BOOST_CHECK_EQUAL(text(parent.filename()), "test");
            path grandparent = parent.parent_path();
            BOOST_CHECK_EQUAL(text(grandparent, '/'), "/");
            BOOST_CHECK(!grandparent.has_parent_path());
            // The root's filename is the root itself, and its parent is the empty path.
            BOOST_CHECK_EQUAL(text(grandparent.filename(), '/'), "/");
            BOOST_CHECK(grandparent.parent_path() == path(""));
        }
    }
    BOOST_CHECK(path("").filename() == path(""));
}

BOOST_AUTO_TEST_CASE(joining_adds_one_separator_between_plain_segments_only) {
    path p("/test");
    p /= "foo.ext";
    BOOST_CHECK_EQUAL(text(p, '/'), "/test/foo.ext");
    // Joining an empty path changes nothing.
    p /= path();
    BOOST_CHECK_EQUAL(text(p, '/'), "/test/foo.ext");
    p /= "/";
    // A joined "/" is appended as a literal separator, and a second one doubles it. Joining never
    // collapses separators after construction.
    BOOST_CHECK_EQUAL(text(p, '/'), "/test/foo.ext/");
    p /= "/";
    BOOST_CHECK_EQUAL(text(p, '/'), "/test/foo.ext//");
    path p2 = p / "bar";
    BOOST_CHECK_EQUAL(text(p, '/'), "/test/foo.ext//");
    // Because p already ends in separators, "bar" is appended without adding another. Operator /
    // returns a new path and leaves p unchanged, as the line above checks.
    BOOST_CHECK_EQUAL(text(p2, '/'), "/test/foo.ext//bar");
    BOOST_CHECK_EQUAL(text(p2), "\\test\\foo.ext\\\\bar");

    path p3("test"), p4("test2");
    p3 /= p4;
    BOOST_CHECK_EQUAL(text(p3, '/'), "test/test2");
    BOOST_CHECK_EQUAL(text(p4), "test2");
    p3 = p4;
    p3 /= p4;
    BOOST_CHECK_EQUAL(text(p3, '/'), "test2/test2");
    BOOST_CHECK_EQUAL(text(p4), "test2");
    // Joining a path onto itself must read the right-hand side before modifying it, otherwise the
    // result would not be "test2/test2".
    p4 /= p4; // joining a path to itself
    BOOST_CHECK_EQUAL(text(p4, '/'), "test2/test2");

    path empty;
    // Joining onto an empty path adds no leading separator.
    empty /= path("Test.pxt");
    BOOST_CHECK_EQUAL(text(empty), "Test.pxt");
}

BOOST_AUTO_TEST_CASE(extension_is_the_text_after_the_last_dot_anywhere) {
    BOOST_CHECK_EQUAL(text(path("/a/b.txt").extension()), "txt");
    // The search for the last dot crosses segment boundaries, so everything after it, including a
    // separator, is returned; it renders here with the default backslash.
    BOOST_CHECK_EQUAL(text(path("a.b/c").extension()), "b\\c");
    BOOST_CHECK_EQUAL(text(path("/a/b.").extension()), "");
    BOOST_CHECK_EQUAL(text(path("/a/b").extension()), "");
}

BOOST_AUTO_TEST_SUITE_END()
