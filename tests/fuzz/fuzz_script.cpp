// Fuzz target of the script compiler and machine (PX_MachineCompiler::compileAndRun): the input is
// a script text of blocks ended by "?>", compiled and run one after the other in one machine, as
// the state text reader does. The keyword table knows one subscripted property (*Gain[i].Level*),
// one method (*Mixer.scale(x, n)*) and reads and writes any value. A script's endless loop is cut
// by the machine's own bound of instruction chains per run; the target bounds the blocks, and a
// block cut by that bound is the input's last.
// Properties: each block consumes a part of the text and leaves the code position in the code
// area; nothing of a block that fails to compile runs (no write, no method call).
#include "tests/fuzz/FuzzSupport.h"

#include "PlexarFrame/script/PX_MachineCompiler.h"
#include "tests/script/ScriptKeyWords.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* kName = "script";
constexpr int kMaxBlocks = 16;
constexpr size_t kMaxText = 64 * 1024;

} // namespace

PX_FUZZ_TARGET(script) {
    FuzzSupport::prepareProcess();
    if (size > kMaxText) return 0;
    const std::string text = FuzzSupport::textOf(data, size);
    const int32_t length = static_cast<int32_t>(std::strlen(text.c_str()));
    // One keyword table and one machine for the process (making the machine's code area per input
    // would be most of the work). init empties the machine and the front of its code area before
    // each input; the rest of the code area is cleared after it, and dumpVariables empties the
    // keyword table, so each input meets the machine as new.
    static ScriptTest::TestKeyWords* keywords = new ScriptTest::TestKeyWords();
    static PX_MachineCompiler* machine = new PX_MachineCompiler();
    keywords->readPosition = 0;
    machine->init(keywords);
    int32_t position = 0;
    for (int block = 0; block < kMaxBlocks && position < length; ++block) {
        const int effectsBefore = ScriptTest::effects;
        const int32_t consumed = machine->compileAndRun(text.c_str() + position, 1, 0);
        FuzzSupport::check(machine->lastError == 0 || ScriptTest::effects == effectsBefore, kName,
                           "nothing of a block that fails to compile runs");
        FuzzSupport::check(consumed >= 0 && consumed <= length - position, kName,
                           "a block consumes a part of the text");
        FuzzSupport::check(machine->pc >= 0 && machine->pc < PX_MachineCompiler::kCodeSize, kName,
                           "the code position stays in the code area");
        // A block that ran into the machine's bound of chains (an endless loop) ends the input:
        // one such run is the most an input may cost.
        if (consumed <= 0 || machine->chainCount > PX_MachineCompiler::kMaxChains) break;
        position += consumed;
    }
    std::fill(machine->code.get() + PX_MachineCompiler::kClearedCode,
              machine->code.get() + PX_MachineCompiler::kCodeSize, PX_MachineInstruction{});
    machine->dumpVariables();
    return 0;
}
