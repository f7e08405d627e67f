// The wire boss: the Wire In whose text ports are bound keeps a registry of every Wire In of its
// editor under a short id, writes the sequence text and the colour map when a cable changes, and
// applies them to every wire when they arrive from the plug-in.
#include "PX_View/editors/PX_View_Wires.h"

#include "PX_Files/PX_SerializableDictionary.h"
#include "PX_VST/common/PX_View_Interface.h"
#include "PX_View/core/PX_ViewControl_Undo.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/editors/PX_WireTexts.h"
#include "PlexarFrame/core/PX_AudioObject.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Returns the text up to its first zero byte. strnlen stops at size - 1, so the last byte is never
// read as text: an 8-byte buffer holding no zero yields at most 7 characters. An empty (unbound)
// buffer gives an empty string.
std::string textOf(const std::vector<char>& buffer) {
    return buffer.empty() ? std::string()
                          : std::string(buffer.data(), strnlen(buffer.data(), buffer.size() - 1));
}

// The limit of a text written to a buffer of that capacity.
size_t writeLimit(const std::vector<char>& buffer) {
    // Leaves room for the closing zero and caps the result at kMaxWrite. For example, a 4096-byte
    // buffer allows min(4095, kMaxWrite) characters. An unbound buffer allows 0.
    return std::min(buffer.empty() ? size_t{0} : buffer.size() - 1, PX_WireTexts::kMaxWrite);
}

} // namespace

// A wire counts as a boss once either text port has given it storage: bindTextBuffer fills the
// sequence buffer for port 1, and connectParameterPort creates the colour map for port 2.
bool PX_View_WireIn::isBoss() const {
    return !sequence.empty() || colourMap != nullptr;
}

std::string PX_View_WireIn::getSequenceText() const {
    return textOf(sequence);
}

std::string PX_View_WireIn::getColourMapText() const {
    return textOf(colourMapBuffer);
}

// A null or empty id finds nothing, so a wire that got no registry slot (wireId[0] == 0) is never
// returned. Entries whose wire has gone are null and are skipped, though they keep their ids.
PX_View_WireIn* PX_View_WireIn::findWireById(const char* id) {
    if (!id || !id[0]) return nullptr;
    for (const RegistryEntry& entry : registry)
        if (entry.wire && std::strncmp(entry.id, id, sizeof entry.id) == 0) return entry.wire;
    return nullptr;
}

//--- start-up and registration ----------------------------------------------------------------------

void PX_View_WireIn::startUp() {
    // Only the wire bound to the sequence text builds a registry. It starts counting at 1 for
    // itself, and every Wire In answers kCount with kBossCount by adding one (see receive), so
    // count covers the boss plus every other Wire In the broadcast reaches.
    if (portBound(1)) {
        int32_t count = 1;
        broadcast(kTypeViewControl, PX_WireMsg::kCount, PX_WireMsg::kBossCount, &count);
        // At least one slot is kept, so registry.data() is never null when it is passed on.
        registry.assign(static_cast<size_t>(std::max(count, 1)), RegistryEntry{});
        // The boss registers first and takes slot 0. The kRegister broadcast then lets each other
        // Wire In claim the next free slot of the same array.
        registerWith(this, count, registry.data());
        broadcast(kTypeViewControl, PX_WireMsg::kRegister, count, registry.data());
    }
    // Every wire, the boss included, looks up its stored colour in the boss's map by its id. A
    // wire that has no boss, no id or no entry takes the next colour of the shared counter.
    PX_SerializableDictionary* map = boss ? boss->colourMap.get() : nullptr;
    if (map && wireId[0] && map->hasKey(wireId)) {
        setProperty("WireColor", 0, map->get(wireId).c_str());
    } else {
        setColourIndex(++colourCounter());
    }
    // The weight preference is read before the cache request below, because requestCacheUpdate
    // depends on the natural weight being selected.
    readPreferences();
    if (style().weight == PX_WireDrawing::kWeightNatural && ready) requestCacheUpdate();
    invalidateWire();
    // setParameterValue marks the lookup as pending when the value names a source whose Wire Out
    // did not exist yet. At start-up the lookup is tried once more.
    if (sourceLookupPending) {
        const std::string wanted = sourceNameOf(value);
        if (PX_View_WireOut* jack = findSourceJack(wanted)) {
            sourceJack = jack;
            sourceLookupPending = false;
            updateWirePath(true);
            invalidateWire();
            if (viewMan) viewMan->addOverlay(this, value != 0, 0);
        } else {
            PX_STD::print("oopsie, still no Wiresource: %s - %s", name, ("Wire@" + wanted).c_str());
        }
    }
    // Returns at once on wires without a sequence buffer, so only the boss resequences here.
    reSequenceWires();
}

// The id is derived from the hash of the parameter's long name and its module group's long name,
// so the same parameter gets the same id on every start. A null sender, a null array or a count of
// 0 leaves the wire unregistered.
void PX_View_WireIn::registerWith(PX_View_WireIn* sender, int32_t count, RegistryEntry* entries) {
    if (!sender || !entries || count <= 0) return;
    boss = sender;
    uint32_t h = 0;
    if (portBound(0)) {
        const ParameterInfo* info = ports[0].parameter;
        h = PX_WireTexts::hashText(h, info->longName, sizeof info->longName);
        PX_View_Interface* provider = getProvider();
        if (const PX_ModuleNameRow* group = provider ? provider->getParameterGroup(info->moduleID) : nullptr)
            h = PX_WireTexts::hashText(h, group->longName, sizeof group->longName);
    }
    // Only the filled prefix is scanned. Slots are claimed in order, so the first empty slot ends
    // the used part.
    const auto taken = [&](const std::string& id) {
        for (int32_t i = 0; i < count && entries[i].wire; ++i)
            if (std::strncmp(entries[i].id, id.c_str(), sizeof entries[i].id) == 0) return true;
        return false;
    };
    std::string id = PX_WireTexts::idOfHash(h);
    // On a collision the hash is stepped up by one and the id is derived again. At most count + 1
    // retries are made, so the loop always ends.
    for (uint32_t tries = 0; taken(id) && tries <= static_cast<uint32_t>(count); ++tries)
        id = PX_WireTexts::idOfHash(++h);
    // Finds the first free slot. The slot search is the only thing that bounds how many wires can
    // register.
    int32_t slot = 0;
    while (slot < count && entries[slot].wire) ++slot;
    if (slot == count) {
        // A wire that did not answer the count (or a second boss's registry) finds no room.
        PX_STD::print("ALERT: %s finds no room in the wire registry of %s", name, sender->name);
        // Without a slot the id is cleared, so findWireById, the sequence text and the colour map
        // all pass this wire by.
        wireId[0] = 0;
        return;
    }
    std::memcpy(wireId, id.c_str(), sizeof wireId);
    std::memcpy(entries[slot].id, wireId, sizeof wireId);
    entries[slot].wire = this;
}

// Reached from setProperty("WireColor") on a wire without a boss. If some bound wire answers
// kBossSearch, a boss exists and this wire was simply never registered, so only a log line
// results. Otherwise this wire searches the provider's parameters for the two wire texts by long
// name and binds them to its own ports 1 and 2, becoming the boss.
void PX_View_WireIn::findBossLate() {
    PX_STD::print("no wire boss found!!!");
    PX_View_WireIn* found = nullptr;
    broadcast(kTypeViewControl, PX_WireMsg::kBossSearch, 0, &found);
    if (found) {
        PX_STD::print("ALERT! Wireboss was not propagated!");
        return;
    }
    PX_STD::print("nope, none here");
    PX_View_Interface* provider = getProvider();
    const ParameterInfo* sequenceParameter = nullptr;
    const ParameterInfo* mapParameter = nullptr;
    const int32_t count = provider ? provider->getNumParameters() : 0;
    for (int32_t i = 0; i < count; ++i) {
        const ParameterInfo* info = provider->getParameterInfo(i, false);
        if (!info) continue;
        if (!sequenceParameter && PX_STD::Strcmp(info->longName, "WireSequence") == 0)
            sequenceParameter = info;
        if (!mapParameter && PX_STD::Strcmp(info->longName, "WireColorMap") == 0) mapParameter = info;
    }
    if (!sequenceParameter || !mapParameter) {
        PX_STD::print("can't find wire parameters...");
        return;
    }
    // Port 1 is bound before port 2, mirroring the order of the port definitions. If the sequence
    // parameter is refused (for example, its size is out of range), this wire does not become a
    // boss.
    connectParameterPort(getPort(1), sequenceParameter);
    connectParameterPort(getPort(2), mapParameter);
    if (!portBound(1)) {
        PX_STD::print("can't find wire parameters...");
        return;
    }
    // Runs startUp as if the view had just been initialised. Now bound to port 1, this wire builds
    // the registry and gets every Wire In to register with it.
    receive(this, PX_ViewMsg::kViewInitialized, 0, nullptr);
    found = nullptr;
    // This second search only confirms the result for the log. boss itself is set by registerWith.
    broadcast(kTypeViewControl, PX_WireMsg::kBossSearch, 0, &found);
    if (boss)
        PX_STD::print("You, %s Wireboss is %s", name, boss->name);
    else
        PX_STD::print("still no boss :-(");
}

//--- the texts ---------------------------------------------------------------------------------------

void PX_View_WireIn::receiveText(int32_t port, const float* newValue) {
    // Port 1 is the sequence and anything else is the colour map; setParameterValue calls this
    // only for ports 1 and 2.
    std::vector<char>& buffer = port == 1 ? sequence : colourMapBuffer;
    // A text that arrives for an unbound port is dropped.
    if (buffer.empty()) return;
    // A text block need not end in a zero.
    const char* text = reinterpret_cast<const char*>(newValue);
    // Capping the length at size - 1 keeps the buffer's last byte zero after the fill, so textOf
    // and the readers always find an end.
    const size_t length = strnlen(text, buffer.size() - 1);
    std::fill(buffer.begin(), buffer.end(), 0);
    std::memcpy(buffer.data(), text, length);
    if (port == 1) {
        if (length == 0) PX_STD::print("empty wire sequence set");
        // While a cable is being dragged, wires that no longer hang from a connected head are
        // unplugged at once. Otherwise the whole sequence is reapplied at the next timer tick.
        if (isWireGestureActive())
            removeOrphanWires();
        else
            resequencePending = true;
        return;
    }
    // Queued paint jobs hold copies of the old colours, so every registered wire's jobs are
    // dropped before the new map is read.
    if (length == 0 || !colourMap) return;
    for (const RegistryEntry& entry : registry)
        if (entry.wire) PX_WirePainter::removePaintWireJobs(&entry.wire->getCache());
    PX_WireTexts::readColourMap(buffer.data(), length, *colourMap);
    // Applied at the next tick, or at the first tick after the gesture.
    if (!isWireGestureActive())
        resequencePending = true;
    else
        colourMapDeferred = true;
}

// The local copy is cut at size - 1 and zero-padded. The parameter receives the text at its own
// length. Nothing is sent for an unbound port.
void PX_View_WireIn::writeText(int32_t port, const std::string& text, std::vector<char>& buffer) {
    if (buffer.empty() || !portBound(port)) return;
    std::fill(buffer.begin(), buffer.end(), 0);
    std::memcpy(buffer.data(), text.data(), std::min(text.size(), buffer.size() - 1));
    // A copy of the parameter's whole size goes out: the echo clears the buffer before it copies.
    writeParameterBlock(port, text.data(), static_cast<int32_t>(text.size()));
}

// The map text is limited by writeLimit, so it always fits into the colour map buffer with its
// closing zero.
void PX_View_WireIn::writeColourMap() {
    if (!colourMap) return;
    writeText(2, PX_WireTexts::writeColourMap(*colourMap, writeLimit(colourMapBuffer)), colourMapBuffer);
}

// Runs three passes over a copy of the registry. The first gives each wire its stored colour,
// marks it ready and unchains it. The second chains the pairs the text names. The last pass sends
// each wire missing from the map its current colour through setProperty; because the wire is now
// ready, that records the colour with the boss.
void PX_View_WireIn::reSequenceWires() {
    if (sequence.empty()) return;
    PX_STD::print("RESEQUENCE!");
    std::vector<PX_WireTexts::Chain> chains;
    // An unreadable text leaves every chain as it was. Colours are still applied, and every wire
    // is still marked ready.
    const bool readable = PX_WireTexts::readSequence(sequence.data(), sequence.size(), chains);
    // Copied first: setting a colour may write the map and reach this wire's registry again.
    const std::vector<RegistryEntry> entries = registry;
    for (const RegistryEntry& entry : entries) {
        PX_View_WireIn* w = entry.wire;
        if (!w) continue;
        if (colourMap && w->wireId[0] && colourMap->hasKey(w->wireId)) {
            int32_t index = 0;
            if (PX_WireTexts::colourIndexOf(colourMap->get(w->wireId), index))
                w->setProperty("WireColor", 0, std::to_string(index).c_str());
        }
        // Before ready, a colour change is not reported to the boss, and nextWireColour prefers
        // the colour stored in the map.
        w->ready = true;
        if (readable && w->chainPredecessor) {
            w->invalidateWire();
            w->chainPredecessor = nullptr;
            w->updateWirePath(true);
            if (style().weight == PX_WireDrawing::kWeightNatural && ready) w->requestCacheUpdate();
            w->invalidateWire();
        }
    }
    if (!readable) return;
    for (const PX_WireTexts::Chain& chain : chains) {
        PX_View_WireIn* d = findWireById(chain.first.c_str());
        PX_View_WireIn* p = findWireById(chain.second.c_str());
        // A pair is chained only when both wires are registered and carry the same value, that is,
        // the same source.
        if (!d || !p || d->value != p->value) continue;
        d->chainTo(p);
        // chainTo refuses a link that would close a ring and leaves chainPredecessor null; such a
        // wire keeps its own straight path to the jack.
        if (!d->chainPredecessor) continue;
        d->updateWirePath(true);
        d->invalidateWire();
        if (style().weight == PX_WireDrawing::kWeightNatural && d->ready) d->requestCacheUpdate();
    }
    for (const RegistryEntry& entry : entries)
        if (entry.wire && colourMap && entry.wire->wireId[0] && !colourMap->hasKey(entry.wire->wireId))
            entry.wire->setProperty("WireColor", 0, std::to_string(entry.wire->colourIndex).c_str());
}

// The kHandOver message (from = to = wire) makes each wire chained directly behind `wire` take
// that wire's source jack again. If the wire has no source, they are unplugged. The boss then
// writes one chain per chained wire that has an id, along with its colour. The colour map is
// written before the sequence.
void PX_View_WireIn::rebuildWireSequence(PX_View_WireIn* wire) {
    const std::vector<RegistryEntry> entries = registry;
    for (const RegistryEntry& entry : entries)
        if (entry.wire && entry.wire != wire && entry.wire->chainPredecessor == wire && wire)
            entry.wire->receive(wire, PX_WireMsg::kHandOver, 0, wire);
    if (registry.empty() || sequence.empty()) return;
    std::vector<PX_WireTexts::Chain> chains;
    for (const RegistryEntry& entry : registry) {
        PX_View_WireIn* x = entry.wire;
        if (!x || !x->chainPredecessor || !x->wireId[0] || !x->chainPredecessor->wireId[0]) continue;
        chains.emplace_back(x->wireId, x->chainPredecessor->wireId);
        if (colourMap) colourMap->set(x->wireId, std::to_string(x->colourIndex));
    }
    std::string text;
    PX_WireTexts::writeSequence(chains, writeLimit(sequence), text);
    PX_STD::print("%s", text.c_str());
    writeColourMap();
    writeText(1, text, sequence);
}

// A chain is recoloured only one link deep: direct followers of `wire` get its colour in the map,
// in their own index and on screen. Followers of those followers are left as they are.
void PX_View_WireIn::notifyBossAboutWireColourChange(PX_View_WireIn* wire) {
    if (!colourMap || !wire) return;
    for (const RegistryEntry& entry : registry) {
        PX_View_WireIn* x = entry.wire;
        if (!x || x == wire || x->chainPredecessor != wire) continue;
        // A chain is one cable of one colour.
        if (x->wireId[0]) colourMap->set(x->wireId, std::to_string(wire->colourIndex));
        x->colourIndex = wire->colourIndex;
        x->setWireColour(wire->getColour(3));
    }
    if (wire->wireId[0]) colourMap->set(wire->wireId, std::to_string(wire->colourIndex));
    writeColourMap();
}

// The wire's id is removed from the map, and the shortened map is sent at once.
void PX_View_WireIn::notifyBossAboutWireColourRemoval(PX_View_WireIn* wire) {
    PX_STD::print("PX_View_WireIn::notifyBossAboutWireColourRemoval");
    if (!colourMap || !wire) return;
    colourMap->remove(wire->wireId);
    writeColourMap();
}

// Maps each chained wire's id to its predecessor's id. Then, from every connected head that is
// itself unchained, it removes all the entries that lead back to that head. What remains hangs
// from no connected wire, and those wires are unplugged. Example: A is a connected head, B is
// behind A, C is behind B, and D is behind an unconnected E. The map {B:A, C:B, D:E} loses B and
// then C, so D is unplugged.
void PX_View_WireIn::removeOrphanWires() {
    PX_SerializableDictionary chained(kOrphanEntries);
    for (const RegistryEntry& entry : registry)
        if (entry.wire && entry.wire->chainPredecessor && entry.wire->wireId[0])
            chained.set(entry.wire->wireId, entry.wire->chainPredecessor->wireId);
    for (const RegistryEntry& entry : registry) {
        PX_View_WireIn* head = entry.wire;
        if (!head || !head->isConnected() || head->chainPredecessor) continue;
        // The wires hanging from the head, and those hanging from them (removeChainedEntries).
        std::vector<std::string> reached{head->wireId};
        while (!reached.empty()) {
            const std::string id = reached.back();
            reached.pop_back();
            // getKeyForValue yields one key at a time. Removing each key before asking again lets
            // the next follower of the same id come up.
            for (std::string key = chained.getKeyForValue(id); !key.empty();
                 key = chained.getKeyForValue(id)) {
                chained.remove(key);
                reached.push_back(key);
            }
        }
    }
    PX_STD::print("orphan wires:\n");
    for (const std::string& key : chained.getKeys()) {
        PX_STD::print("will remove orphan wire: %s\n", key.c_str());
        PX_View_WireIn* wire = findWireById(key.c_str());
        if (!wire) continue;
        // Every removal joins the open undo group of the first: they undo as one step.
        wire->unplug();
    }
}
