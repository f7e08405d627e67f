// PX_FilePath: construction and separators, the prefix test, parents, segments, the segment
// iterator, file names and concatenation.
#include "PX_Files/PX_FilePath.h"
#include "SelfCheck/Framework/SelfCheck_PathPrint.h"
#include "SelfCheck/SelfCheck_Case.h"

namespace {
// path here is PX_FilePath, not std::filesystem::path.
typedef PX_FilePath path;
}

PX_SELFCHECK_CASE(PX_FilePath_construction) {
    path p("/test/fest.ext");
    // c_str('/') renders with the given separator. Without an argument, separators print as
    // backslashes (see concat below).
    BOOST_CHECK_EQUAL(p.c_str('/'), "/test/fest.ext");
    path p2("test/fest.ext");
    BOOST_CHECK_EQUAL(p2.c_str('/'), "test/fest.ext");
    path p3("/");
    BOOST_CHECK_EQUAL(p3.c_str('/'), "/");
    path p4("");
    BOOST_CHECK_EQUAL(p4.c_str(), "");
}

PX_SELFCHECK_CASE(PX_FilePath_hasPrefix) {
    path p("/path/with/prefix");
    BOOST_CHECK(p.hasPrefix(path("/path/with/prefix")));
    BOOST_CHECK(p.hasPrefix(path("/path/with")));
    BOOST_CHECK(p.hasPrefix(path("/path/")));
    BOOST_CHECK(p.hasPrefix(path("/path")));
    BOOST_CHECK(p.hasPrefix(path("/")));
    // The empty path is a prefix of every path. A trailing separator on the prefix ("/path/")
    // still matches, and a prefix longer than the path fails.
    BOOST_CHECK(p.hasPrefix(path("")));
    BOOST_CHECK(!p.hasPrefix(path("/not_path/")));
    BOOST_CHECK(!p.hasPrefix(path("/path/not_with/")));
    BOOST_CHECK(!p.hasPrefix(path("/path/not_with/prefix")));
    BOOST_CHECK(!p.hasPrefix(path("/path/with/prefix/too_long")));
}

// A bare name and the root alone have no parent; "/foo" has the root as parent.
PX_SELFCHECK_CASE(PX_FilePath_hasparent) {
    path p("");
    BOOST_CHECK(!p.has_parent_path());
    path p2("foo");
    BOOST_CHECK(!p2.has_parent_path());
    path p3("/");
    BOOST_CHECK(!p3.has_parent_path());
    path p4("/foo");
    BOOST_CHECK(p4.has_parent_path());
}

PX_SELFCHECK_CASE(PX_FilePath_getNumSegments) {
    // The root counts as a segment: "/one" is "/" plus "one", giving 2. The empty path has 0.
    BOOST_CHECK_EQUAL(path("/one").getNumSegments(), 2);
    BOOST_CHECK_EQUAL(path("/one/two").getNumSegments(), 3);
    BOOST_CHECK_EQUAL(path("/").getNumSegments(), 1);
    BOOST_CHECK_EQUAL(path("").getNumSegments(), 0);
}

PX_SELFCHECK_CASE(PX_FilePath_getSubSegments) {
    path p("/one/two/three");
    // getSubSegments(start, count) takes count segments from index start, with index 0 being the
    // root. So (0, 2) gives "/one", while (1, 2) gives the relative "one/two".
    BOOST_CHECK_EQUAL(p.getSubSegments(0, 0), path(""));
    BOOST_CHECK_EQUAL(p.getSubSegments(0, 1), path("/"));
    BOOST_CHECK_EQUAL(p.getSubSegments(0, 2), path("/one"));
    BOOST_CHECK_EQUAL(p.getSubSegments(0, 3), path("/one/two"));
    BOOST_CHECK_EQUAL(p.getSubSegments(1, 0), path(""));
    BOOST_CHECK_EQUAL(p.getSubSegments(1, 1), path("one"));
    BOOST_CHECK_EQUAL(p.getSubSegments(1, 2), path("one/two"));
}

PX_SELFCHECK_CASE(PX_FilePath_iterator) {
    path p("/test/fest.ext");
    path::iterator begin = p.begin();
    // The root comes out as its own first element, matching getNumSegments.
    BOOST_CHECK_EQUAL((*begin).c_str('/'), "/");
    BOOST_CHECK(begin != p.end());
    ++begin;
    BOOST_CHECK_EQUAL((*begin).c_str(), "test");
    BOOST_CHECK(begin != p.end());
    ++begin;
    BOOST_CHECK_EQUAL((*begin).c_str(), "fest.ext");
    BOOST_CHECK(begin != p.end());
    ++begin;
    BOOST_CHECK(begin == p.end());
}

PX_SELFCHECK_CASE(PX_FilePath_iterator_noslash) {
    path p("test/fest.ext");
    path::iterator begin = p.begin();
    // Without a leading separator there is no root element, only the two names.
    BOOST_CHECK_EQUAL((*begin).c_str(), "test");
    BOOST_CHECK(begin != p.end());
    ++begin;
    BOOST_CHECK_EQUAL((*begin).c_str(), "fest.ext");
    BOOST_CHECK(begin != p.end());
    ++begin;
    BOOST_CHECK(begin == p.end());
}

namespace {
// The checks after the first of "/test/fest.ext", written with one separator or two: the file
// name and the parents, which the doubled separator does not change (it adds no segment). Each
// case makes its first check itself, so that its log shows the path's own literal.
void checkParents(path& p) {
    // The walk ends at the root: its filename is the root itself and it has no parent.
    path pFile = p.filename();
    BOOST_CHECK_EQUAL(p.has_parent_path(), true);
    BOOST_CHECK_EQUAL(pFile.c_str(), "fest.ext");

    path parent = p.parent_path();
    path parentFile = parent.filename();
    BOOST_CHECK_EQUAL(parent.c_str('/'), "/test");
    BOOST_CHECK_EQUAL(parent.has_parent_path(), true);
    BOOST_CHECK_EQUAL(parentFile.c_str(), "test");

    path grandparent = parent.parent_path();
    path grandparentFile = grandparent.filename();
    BOOST_CHECK_EQUAL(grandparent.c_str('/'), "/");
    BOOST_CHECK_EQUAL(grandparent.has_parent_path(), false);
    BOOST_CHECK_EQUAL(grandparentFile.c_str('/'), "/");
}
} // namespace

PX_SELFCHECK_CASE(PX_FilePath_parents) {
    path p("/test/fest.ext");
    BOOST_CHECK_EQUAL(p.c_str('/'), "/test/fest.ext");
    checkParents(p);
}

PX_SELFCHECK_CASE(PX_FilePath_backslashes) {
    path p("\\test\\fest.ext");
    // Backslashes are parsed as separators, and printing with '\\' returns the input unchanged.
    BOOST_CHECK_EQUAL(p.c_str('\\'), "\\test\\fest.ext");
    path p2("\\");
    BOOST_CHECK_EQUAL(p2.c_str('\\'), "\\");
}

PX_SELFCHECK_CASE(PX_FilePath_parents_doubleslashes) {
    path p("/test//fest.ext");
    BOOST_CHECK_EQUAL(p.c_str('/'), "/test//fest.ext");
    checkParents(p);
}

PX_SELFCHECK_CASE(PX_FilePath_concat) {
    path p("/test");
    // /= inserts one separator. Appending an empty path changes nothing, while each "/" appended
    // adds another trailing separator, and these are kept as written.
    p /= "foo.ext";
    BOOST_CHECK_EQUAL(p.c_str('/'), "/test/foo.ext");
    p /= path();
    BOOST_CHECK_EQUAL(p.c_str('/'), "/test/foo.ext");
    p /= "/";
    BOOST_CHECK_EQUAL(p.c_str('/'), "/test/foo.ext/");
    p /= "/";
    BOOST_CHECK_EQUAL(p.c_str('/'), "/test/foo.ext//");

    // operator/ leaves p unchanged and returns a new path. The default c_str prints each separator
    // as a backslash, doubled in the literal.
    path p2 = p / "bar";
    BOOST_CHECK_EQUAL(p.c_str('/'), "/test/foo.ext//");
    BOOST_CHECK_EQUAL(p2.c_str('/'), "/test/foo.ext//bar");
    BOOST_CHECK_EQUAL(p2.c_str(), "\\test\\foo.ext\\\\bar");

    path p3("test");
    path p4("test2");
    p3 /= p4;
    BOOST_CHECK_EQUAL(p3.c_str('/'), "test/test2");
    BOOST_CHECK_EQUAL(p4.c_str(), "test2");

    // Appending p4 to a copy of it must leave p4 unchanged. Destroying a copy of p3 in the block
    // below must not affect p3.
    p3 = p4;
    p3 /= p4;
    BOOST_CHECK_EQUAL(p3.c_str('/'), "test2/test2");
    BOOST_CHECK_EQUAL(p3.c_str('/'), "test2/test2");
    BOOST_CHECK_EQUAL(p4.c_str(), "test2");
    { path copy(p3); }
    BOOST_CHECK_EQUAL(p3.c_str('/'), "test2/test2");
}

PX_SELFCHECK_CASE(PX_FilePath_concat_toempty) {
    // Appending to a default-constructed path gives the appended path alone, with no leading
    // separator.
    path p;
    p /= path("Test.pxt");
    BOOST_CHECK_EQUAL(p.c_str(), "Test.pxt");
}
