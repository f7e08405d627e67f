/*
 * Builds the runner's master suite from one table of case names, which is expanded twice with
 * X-macros. The first expansion declares each case's source record, which PX_SELFCHECK_CASE
 * defines in the case's own unit. The second adds every record to the master suite under its table
 * name. The adding runs as the initialiser of casesRegistered, during the module's static
 * initialisation, and the constant-initialised records are already filled in by then, whatever
 * order the units are initialised in. The table alone sets the order of adding, and a case missing
 * from the table is compiled but never run.
 */
#include "SelfCheck/SelfCheck_Registry.h"

#include "SelfCheck/SelfCheck_Case.h"

// The cases in run order, one unit after another.
#define PX_SELFCHECK_CASES(X)                                                                                \
    /* paths */                                                                                              \
    X(PX_FilePath_construction)                                                                              \
    X(PX_FilePath_hasPrefix)                                                                                 \
    X(PX_FilePath_hasparent)                                                                                 \
    X(PX_FilePath_getNumSegments)                                                                            \
    X(PX_FilePath_getSubSegments)                                                                            \
    X(PX_FilePath_iterator)                                                                                  \
    X(PX_FilePath_iterator_noslash)                                                                          \
    X(PX_FilePath_parents)                                                                                   \
    X(PX_FilePath_backslashes)                                                                               \
    X(PX_FilePath_parents_doubleslashes)                                                                     \
    X(PX_FilePath_concat)                                                                                    \
    X(PX_FilePath_concat_toempty)                                                                            \
    /* the virtual file system */                                                                            \
    X(PX_Filesystem_Structure)                                                                               \
    X(PX_Filesystem_Open)                                                                                    \
    X(PX_Filesystem_List_Mounted_Filesystem)                                                                 \
    X(PX_Filesystem_List)                                                                                    \
    X(PX_Filesystem_Mount)                                                                                   \
    X(PX_Filesystem_Filter)                                                                                  \
    /* the factory's tree and the platform file system, on disk */                                           \
    X(PX_FilesystemFactory_Structure)                                                                        \
    X(PX_PlatformFilesystem_Structure)                                                                       \
    X(PX_PlatformFilesystem_ReadWrite)                                                                       \
    /* the process description and the sample delay */                                                       \
    X(PX_ProcessDescription_Version)                                                                         \
    X(PX_SampleDelay_empty)                                                                                  \
    X(PX_SampleDelay_single)                                                                                 \
    X(PX_SampleDelay_integer)                                                                                \
    X(PX_SampleDelay_nonpower_length)                                                                        \
    X(PX_SampleDelay_set)                                                                                    \
    X(PX_SampleDelay_interpolation)                                                                          \
    /* the C-runtime layer */                                                                                \
    X(px_std_Find)                                                                                           \
    X(px_std_find)                                                                                           \
    X(px_std_strlen)                                                                                         \
    X(px_std_trimWhitespace)                                                                                 \
    X(px_std_stdString_trimWhitespaces)                                                                      \
    X(px_std_stdString_split_1)                                                                              \
    X(px_std_stdString_split_2)                                                                              \
    X(px_std_toLower)                                                                                        \
    X(px_std_sprintv)                                                                                        \
    X(px_std_sprintf_va)                                                                                     \
    /* strings */                                                                                            \
    X(PX_String_construct)                                                                                   \
    X(PX_String_copyToBuffer)                                                                                \
    /* tuning files */                                                                                       \
    X(PX_TuneFile_empty)                                                                                     \
    X(PX_TuneFile_parse_tun)                                                                                 \
    X(PX_TuneFile_parse_tun_spaces)                                                                          \
    X(PX_TuneFile_parse_tun_no_exact)                                                                        \
    X(PX_TuneFile_parse_tun_no_ordinary)                                                                     \
    X(PX_TuneFile_parse_tun_other_keys)                                                                      \
    X(PX_TuneFile_parse_tun_notes_in_comments)                                                               \
    X(PX_TuneFile_parse_tun_line_ends)                                                                       \
    X(PX_TuneFile_get_type)                                                                                  \
    /* rounding and geometry */                                                                              \
    X(px_math_smart_round_3)                                                                                 \
    X(px_math_smart_round_6)                                                                                 \
    X(px_math_smart_round_pow2)                                                                              \
    X(px_math_smart_round)                                                                                   \
    X(px_vectorMath_vf_scanLineIntersection)                                                                 \
    X(px_vectorMath_outLinePath)                                                                             \
    X(px_vectorMath_getClosestPathSegmentPoints)                                                             \
    X(px_vectorMath_getShortestVecFromPointToLine)                                                           \
    /* the dictionary */                                                                                     \
    X(px_PX_SerializableDictionary_hasValue)                                                                 \
    X(px_PX_SerializableDictionary_hasKey)                                                                   \
    X(px_PX_SerializableDictionary_size)                                                                     \
    X(px_PX_SerializableDictionary_deserialize)                                                              \
    X(px_PX_SerializableDictionary_serialize)                                                                \
    /* NKS chunks, file, converter and default mapping */                                                    \
    X(MsgPackChunk_getValueWithWrongType)                                                                    \
    X(MsgPackChunk_setValueWithWrongType)                                                                    \
    X(MsgPackChunk_readWriteNKSSoundInfoChunk)                                                               \
    X(MsgPackChunk_readWriteNKSControlAssignChunk)                                                           \
    X(MsgPackChunk_MessUpControllerSections)                                                                 \
    X(NKS_File_readWrite)                                                                                    \
    X(NKS_PresetConverter_convert)                                                                           \
    X(NKS_DefaultMapping_map)                                                                                \
    /* the empty case */                                                                                     \
    X(fft)                                                                                                   \
    /* the vector unit and numbers */                                                                        \
    X(sse_enabled)                                                                                           \
    X(sse_vf_order)                                                                                          \
    X(sse_shuffle)                                                                                           \
    X(sse_reverse)                                                                                           \
    X(sse_compare)                                                                                           \
    X(sse_all_equal)                                                                                         \
    X(nan_tests)                                                                                             \
    X(VF_LOAD_CONSTANTSTest)                                                                                 \
    X(testNoteToFrequency)                                                                                   \
    X(PX_STD_getNote)                                                                                        \
    X(PX_STD_getFloatExponent)                                                                               \
    X(PX_STD_getFloatMantissa)                                                                               \
    X(PX_STD_getFloat)                                                                                       \
    X(TST_copysignf)

namespace PX_SelfCheck::Cases {
// Declares each record with external linkage, so the names used in registerCases refer to the
// definitions in the case units. A table name with no matching PX_SELFCHECK_CASE leaves a
// reference that nothing defines, so the link fails before anything runs.
#define PX_DECLARE_SOURCE(name) extern const CaseSource name##_source;
// Each entry becomes extern const CaseSource <name>_source; inside PX_SelfCheck::Cases. That is
// the namespace and suffix the case macro uses for its record, so renaming either on one side only
// breaks the link.
PX_SELFCHECK_CASES(PX_DECLARE_SOURCE)
#undef PX_DECLARE_SOURCE
} // namespace PX_SelfCheck::Cases

namespace {

// Wraps the case's body caller in a Boost test case that carries the table name and the case's own
// file and line, which the runner uses in its reports, then appends it to the master suite.
// Calling this in table order is what makes the table's order the order of adding.
void add(const PX_SelfCheck::CaseSource& source, const char* name) {
    // master_test_suite() is the runner's root suite. Every case is added directly under it, so
    // there is no sub-suite per unit and names must differ across all units.
    boost::unit_test::framework::master_test_suite().add(
        boost::unit_test::make_test_case(source.run, name, source.file, source.line));
}

// Expands the table into one add call per entry, top to bottom. It returns true only so that the
// call can serve as the initialiser of a bool at namespace scope.
bool registerCases() {
// #name turns the macro argument into the string used as the case's name, so the reported name is
// exactly the table entry, which is also the struct name given to PX_SELFCHECK_CASE.
#define PX_REGISTER(name) add(PX_SelfCheck::Cases::name##_source, #name);
    // Each entry becomes add(PX_SelfCheck::Cases::<name>_source, "<name>"); the ## joins the name
    // to the same _source suffix the case macro gives its record.
    PX_SELFCHECK_CASES(PX_REGISTER)
#undef PX_REGISTER
    return true;
}

} // namespace

namespace PX_SelfCheck {
// Initialising this namespace-scope constant with a function call makes it dynamic initialisation,
// so registerCases runs once before main, after every constant-initialised record is set. The
// entry reads this flag, which keeps this unit, and the case units it references, in a module that
// links the self-check library.
const bool casesRegistered = registerCases();
} // namespace PX_SelfCheck
