// The run loop of the machine: chains and their limit, function calls, and the refusal of code
// that would reach beyond what the machine has.
#include "tests/script/ScriptTestKit.h"

#include "PlexarFrame/script/PX_ScriptVariable.h"
#include "PlexarFrame/script/PX_Symbol.h"

#include <boost/test/unit_test.hpp>

#include <string>

using ScriptTest::Block;
using ScriptTest::Machine;
using P = PX_MachineOp;

namespace {

// Wraps a variable's slot number as the integer immediate that load and store instructions take.
PX_MachineImmediate slot(const PX_ScriptVariable* v) {
    return PX_MachineImmediate::ofInt(v->slot);
}

// int sum(int n) { if (n <= 0) return 0; return sum(n - 1) + n; }
// The parameter is read again after the recursive call, so each level needs its own n back.
// Written into b at its current position; returns the symbol, adopted by the keyword table.
::PX_Symbol* writeSum(Machine& x, Block& b) {
    // Type 1 with length 0 declares a scalar int, the same variable every level of the recursion
    // uses as its parameter.
    auto* n = x.m->declareVariable("n", 1, 0, 0);
    // A branch over the function body so the block does not fall into it; its offset 0 is patched
    // once the body's end is known.
    const int32_t over = b.jump(P::kBranch, 0);
    // The function starts at the next instruction and returns an int, marked by 'I'.
    auto* sum = x.keywords.addSymbol(new ::PX_Symbol("sum", b.next(), 'I'));
    sum->addParameter('I', n);
    // Looked up after the parameter is added, so the descriptor copied here includes n.
    const PX_FunctionDescriptor call = *x.keywords.findFunction("sum");
    // i0 = n, i1 = 1, then i0 <= i1; the +1 forms of the operations are the ones used on int
    // temporaries throughout this file.
    b.op(P::kLoadI, 0, 0, slot(n));
    b.constI(1, 0);
    b.op(P::kLessEqual + 1, 0, 1);
    // The branch taken when n > 0 is written with offset 0 and patched below to jump past the base
    // case.
    const int32_t test = b.jump(P::kBranchFalse, 0, 0);
    // Base case: the result 0 is left in i0 and the function returns.
    b.constI(0, 0);
    b.op(P::kRTS);
    // Offsets are relative to the branch itself: the distance from the branch to the first
    // instruction of the recursive case.
    x.m->instructionAt(test).immediate = PX_MachineImmediate::ofInt(b.next() - test);
    // i1 = n - 1, the argument of the recursive call.
    b.op(P::kLoadI, 1, 0, slot(n));
    b.constI(2, 1);
    b.op(P::kSub + 1, 1, 2);
    b.call(call, 0, 1); // i0 pending, argument and result in i1
    // n is loaded again after the call; this only gives the right sum if the call put this level's
    // n back.
    b.op(P::kLoadI, 2, 0, slot(n));
    b.op(P::kAdd + 1, 1, 2);
    // The result is moved into i0, the register the base case also returns in.
    b.op(P::kMove + 1, 0, 1);
    b.op(P::kRTS);
    // Patches the branch at the start so control skips the whole body and continues after it.
    x.m->instructionAt(over).immediate = PX_MachineImmediate::ofInt(b.next() - over);
    return sum;
}

} // namespace

BOOST_FIXTURE_TEST_SUITE(PX_MachineCompiler_suite, Machine)

BOOST_AUTO_TEST_CASE(an_endless_loop_stops_after_100000_chains) {
    // Each pass loads x, increments it, stores it and ends a chain at eol, then branches 4 back to
    // the load, so only the chain limit stops the loop.
    auto* x = m->declareVariable("x", 1, 0, 0);
    Block b(*m);
    b.op(P::kLoadI, 0, 0, slot(x));
    b.op(P::kPreIncrement + 1, 0);
    b.op(P::kStoreI, 0, 0, slot(x));
    b.eol();
    b.jump(P::kBranch, -4);
    BOOST_TEST(!b.run());
    BOOST_TEST(log.contains("stopped machine after 100000 instruction chains"));
    // One pass per chain, so 100001 chains leave x at 100001.
    BOOST_TEST(m->intVariables[x->slot] == 100001); // the value reached stays
    BOOST_TEST(m->chainCount == 100001);
    BOOST_TEST(m->pc == b.next());
}

BOOST_AUTO_TEST_CASE(a_recursive_call_restores_its_parameters) {
    auto* r = m->declareVariable("r", 1, 0, 0);
    Block b(*m);
    auto* sum = writeSum(*this, b);
    // sum(4) = 4 + 3 + 2 + 1 + 0 = 10, reached through five nested calls.
    b.constI(0, 4);
    b.call(*keywords.findFunction("sum"), 0, 0);
    b.op(P::kStoreI, 0, 0, slot(r));
    BOOST_TEST(b.run());
    BOOST_TEST(m->intVariables[r->slot] == 10);
    // n was never set before the call, so 0 is the value it must be restored to after every level
    // has returned.
    BOOST_TEST(m->intVariables[sum->params[1]->slot] == 0); // n is back to its value before the call
}

// x = (1.5) + g(2): the 1.5 waits in float temporary 0 while g uses that register itself.
BOOST_AUTO_TEST_CASE(pending_temporaries_survive_a_call) {
    auto* a = m->declareVariable("a", 0, 0, 0);
    auto* x = m->declareVariable("x", 0, 0, 0);
    Block b(*m);
    // g(a) = a * 2 is placed behind a branch, as writeSum does, so it only runs when called.
    const int32_t over = b.jump(P::kBranch, 0);
    auto* g = keywords.addSymbol(new ::PX_Symbol("g", b.next(), 'F'));
    g->addParameter('F', a);
    b.op(P::kLoadF, 0, 0, slot(a));
    b.constF(1, 2.0f);
    b.op(P::kMul, 0, 1);
    b.op(P::kRTS);
    m->instructionAt(over).immediate = PX_MachineImmediate::ofInt(b.next() - over);
    // f0 = 1.5 stays pending while the argument 2.0 sits in f1; the call takes its float arguments
    // from register 1, and g overwrites f0 and f1 internally. 1.5 + g(2) = 1.5 + 4 = 5.5 only if
    // f0 is saved across the call.
    b.constF(0, 1.5f);
    b.constF(1, 2.0f);
    b.call(*keywords.findFunction("g"), 1, 0);
    b.op(P::kAdd, 0, 1);
    b.op(P::kStoreF, 0, 0, slot(x));
    BOOST_TEST(b.run());
    BOOST_TEST(m->floatVariables[x->slot] == 5.5f);
}

BOOST_AUTO_TEST_CASE(functions_of_an_earlier_block_stay_callable) {
    auto* r = m->declareVariable("r", 1, 0, 0);
    Block first(*m);
    // The first block only defines sum and jumps over it, so running it does nothing but reach its
    // stop record.
    writeSum(*this, first);
    BOOST_TEST(first.run());
    const int32_t end = m->pc;
    BOOST_TEST(m->instructionAt(end).op == P::kStop);

    Block second(*m);
    BOOST_TEST(second.first == end); // written over the "stop" record
    second.constI(0, 3);
    // sum(3) = 3 + 2 + 1 + 0 = 6, calling code that lives in the earlier block.
    second.call(*keywords.findFunction("sum"), 0, 0);
    second.op(P::kStoreI, 0, 0, slot(r));
    BOOST_TEST(second.run());
    BOOST_TEST(m->intVariables[r->slot] == 6);
}

BOOST_AUTO_TEST_CASE(endless_recursion_is_stopped) {
    auto* n = m->declareVariable("n", 1, 0, 0);
    // n starts at -5 so the check after the stop shows that every level restored it, not only the
    // deepest.
    m->intVariables[n->slot] = -5;
    Block b(*m);
    const int32_t over = b.jump(P::kBranch, 0);
    auto* h = keywords.addSymbol(new ::PX_Symbol("h", b.next(), 'I'));
    h->addParameter('I', n);
    // h(n) calls h(n + 1) with no base case, so the call depth limit is the only exit.
    b.op(P::kLoadI, 0, 0, slot(n));
    b.constI(1, 1);
    b.op(P::kAdd + 1, 0, 1);
    b.call(*keywords.findFunction("h"), 0, 0);
    b.op(P::kRTS);
    m->instructionAt(over).immediate = PX_MachineImmediate::ofInt(b.next() - over);
    b.constI(0, 0);
    b.call(*keywords.findFunction("h"), 0, 0);
    b.op(P::kStoreI, 0, 0, slot(n));
    BOOST_TEST(!b.run());
    BOOST_TEST(log.contains("ERROR function h nests deeper than 128 calls, machine stopped"));
    BOOST_TEST(m->intVariables[n->slot] == -5); // every level put its parameter back
}

BOOST_AUTO_TEST_CASE(a_missing_callback_stops_the_run) {
    auto* x = m->declareVariable("x", 1, 0, 0);
    Block b(*m);
    b.constI(0, 1);
    b.op(P::kStoreI, 0, 0, slot(x));
    b.eol();
    // The second chain's first instruction loses its handler; the first chain has already stored 1
    // into x, and the run stops when it reaches the hole, naming its index.
    const int32_t hole = b.constI(0, 2);
    b.op(P::kStoreI, 0, 0, slot(x));
    m->instructionAt(hole).handler = nullptr;
    BOOST_TEST(!b.run());
    BOOST_TEST(log.contains("stopped machine after missing callback in " + std::to_string(hole)));
    BOOST_TEST(m->intVariables[x->slot] == 1);
}

BOOST_AUTO_TEST_CASE(a_chain_without_end_is_stopped) {
    Block b(*m);
    // A branch with offset 0 targets itself, so the chain at 0 never reaches an eol.
    b.jump(P::kBranch, 0);
    BOOST_TEST(!b.run());
    BOOST_TEST(log.contains("stopped machine after endless instruction chain in 0"));
}

BOOST_AUTO_TEST_CASE(the_block_is_listed_before_it_runs) {
    Block b(*m);
    b.constI(3, 7);
    // A branch of offset 1 at index 1 is listed with its target 2 in parentheses; the eol at 3 is
    // added to the block when it runs.
    b.jump(P::kBranch, 1);
    b.op(P::kAdd + 1, 3, 4);
    BOOST_TEST(b.run());
    for (const char* line : {"0:\t 3 Load #i 0", "1:\t branch 1 (2)", "2:\t 3 i+i 4", "3:\t eol"})
        BOOST_TEST(log.contains(line), line);
}

// Code that would reach beyond the machine's files is refused before any of its block runs.
BOOST_AUTO_TEST_CASE(blocks_beyond_the_machine_are_refused_before_they_run) {
    auto* x = m->declareVariable("x", 1, 0, 0);
    // Each case names what it breaks, writes the offending code into the block and gives the part
    // of the log message expected.
    struct Case {
        const char* what;
        void (*write)(Block&, PX_MachineCompiler&);
        const char* message;
    };
    const Case cases[] = {
        {"temporary 128", [](Block& b, PX_MachineCompiler&) { b.constF(128, 1.0f); },
         "uses temporaries beyond the 128"},
        {"right operand 200", [](Block& b, PX_MachineCompiler&) { b.op(P::kAdd, 0, 200); },
         "uses temporaries beyond the 128"},
        {"built-in arguments past the end",
         [](Block& b, PX_MachineCompiler& m) { b.call(*m.keywords->findFunction("max"), 127, 0); },
         "uses temporaries beyond the 128"},
        {"variable slot 256", [](Block& b, PX_MachineCompiler&) { b.slotOp(P::kLoadF, 0, 256); },
         "addresses slot 256, which does not exist"},
        {"array slot 16", [](Block& b, PX_MachineCompiler&) { b.slotOp(P::kStoreIElement, 0, 16); },
         "addresses slot 16, which does not exist"},
        {"jump out of the block", [](Block& b, PX_MachineCompiler&) { b.jump(P::kBranch, -3); },
         "outside its block"},
        {"object access without an object", [](Block& b, PX_MachineCompiler&) { b.op(P::kLoadObjF, 0); },
         "has no object"},
        {"method call on a property",
         [](Block& b, PX_MachineCompiler& m) {
             b.op(P::kCallObjF, 0, 0,
                  PX_MachineImmediate::ofPointer(m.keywords->resolveObject("Gain@.Level")));
         },
         "has no method to call"},
        {"handler of another operation",
         [](Block& b, PX_MachineCompiler& m) {
             // Emits directly on the machine an add carrying the jump operation's handler, which
             // the check must catch.
             m.emit(P::kAdd, 0, 0, 0, {}, ::PX_MachineOp::table()[P::kJump].handler);
             (void)b;
         },
         "carries the handler of another operation"},
    };
    for (const Case& c : cases) {
        // The log is cleared for each case so the messages checked belong to that case alone.
        log.clear();
        Block b(*m);
        // The block first stores 99 into x; x staying 0 proves the check ran before any
        // instruction of the block did.
        b.constI(0, 99);
        b.op(P::kStoreI, 0, 0, slot(x));
        c.write(b, *m);
        BOOST_TEST(!b.run(), c.what);
        BOOST_TEST(log.contains(c.message), c.what);
        BOOST_TEST(log.contains("block not run"), c.what);
        BOOST_TEST(m->intVariables[x->slot] == 0, c.what);
    }
}

// A call saves 32 pending values of each kind; a call with more pending is refused.
BOOST_AUTO_TEST_CASE(calls_with_more_than_32_pending_values_are_refused) {
    Block first(*m);
    writeSum(*this, first);
    BOOST_TEST(first.run());
    const PX_FunctionDescriptor sum = *keywords.findFunction("sum");

    Block fits(*m);
    // With int arguments starting at 32, temporaries 0 to 31 of each kind are pending, exactly the
    // 32 a call saves; sum(2) = 3 is returned in i32.
    fits.constI(32, 2);
    fits.call(sum, 32, 32);
    BOOST_TEST(fits.run());
    BOOST_TEST(m->intTemporaries[32] == 3);

    log.clear();
    Block refused(*m);
    // Starting the int arguments at 33 leaves 33 ints pending, one more than a call saves.
    refused.constI(33, 2);
    refused.call(sum, 0, 33);
    BOOST_TEST(!refused.run());
    BOOST_TEST(
        log.contains("ERROR instruction " + std::to_string(refused.first + 1) +
                     " calls sum with 0 float and 33 int values pending (at most 32 each), block not run"));
}

BOOST_AUTO_TEST_CASE(the_code_area_is_never_overrun) {
    m->setListing(false);
    // Fills every place but the last, which stays free for the stop record.
    for (int k = 0; k < PX_MachineCompiler::kCodeSize - 1; ++k)
        BOOST_REQUIRE(m->emit(P::kNop, 0, 0, 0, {}) == k);
    // The next emit is refused with -1, and pc stays at the last place.
    BOOST_TEST(m->emit(P::kNop, 0, 0, 0, {}) == -1);
    BOOST_TEST(log.contains("OUT OF MEMORY ERROR: code area full at 32767 instructions"));
    BOOST_TEST(m->pc == PX_MachineCompiler::kCodeSize - 1);
    // The stop still fits in the reserved last place.
    m->placeStop();
    BOOST_TEST(m->instructionAt(m->pc).op == P::kStop);
    BOOST_TEST(!m->run(0, PX_MachineCompiler::kCodeSize));
    // Asking for an instruction at kCodeSize, one past the last place, throws a C string instead
    // of reading past the area.
    BOOST_CHECK_THROW(m->instructionAt(PX_MachineCompiler::kCodeSize), const char*);
}

BOOST_AUTO_TEST_CASE(instructions_keep_their_operands_in_bytes) {
    // 300 and -1 do not fit in a byte operand, and 400 is not an operation; each is refused
    // without writing anything, so pc stays 0.
    BOOST_TEST(m->emit(P::kAdd, 0, 300, 0, {}) == -1);
    BOOST_TEST(m->emit(P::kAdd, 0, 0, -1, {}) == -1);
    BOOST_TEST(m->emit(400, 0, 0, 0, {}) == -1);
    BOOST_TEST(m->pc == 0);
    // The immediate keeps a whole pointer.
    const PX_MachineImmediate p = PX_MachineImmediate::ofPointer(m.get());
    BOOST_TEST(p.asPointer<PX_MachineCompiler>() == m.get());
    BOOST_TEST(PX_MachineImmediate::ofFloat(-2.5f).asFloat() == -2.5f);
    BOOST_TEST(PX_MachineImmediate::ofInt(-7).asInt() == -7);
}

BOOST_AUTO_TEST_SUITE_END()
