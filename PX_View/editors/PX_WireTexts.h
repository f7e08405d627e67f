// The two texts in which the wire boss stores the patch bay in the plug-in's state: the sequence
// text (which Wire In a cable passes through: entries "<id>>" "<predecessor id>:") and the colour
// map (the dictionary text of wire id to colour index). Both arrive from presets and host states,
// so the readers take any bytes: a text that is not exactly what the writer makes is refused whole
// with a log line, and the caller changes nothing. Wire ids are three characters of 0-9, a-z, A-Z
// made from a hash of the wire's parameter and module names. Pure functions, any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class PX_SerializableDictionary;

namespace PX_WireTexts {

constexpr size_t kIdSize = 4;                // three characters and a zero
constexpr size_t kMaxSequenceLength = 10000; // a longer sequence text is refused
constexpr size_t kMaxWrite = 4999;           // texts written to the plug-in are cut at whole entries here
constexpr uint32_t kColourMapEntries = 128;
constexpr int32_t kColours = 6;

using WireId = std::string;
using Chain = std::pair<WireId, WireId>; // {wire, predecessor}

// h = h x 37 + c over the signed characters of the text, modulo 2 to the 32.
uint32_t hashText(uint32_t h, const char* text, size_t length);
// The three id characters of the hash, least significant digit first.
WireId idOfHash(uint32_t h);
bool isId(const std::string& text);
// The index of a colour text: a whole decimal number (at most 10 digits, optional sign) taken
// modulo 6 into 0 to 5; false for anything else.
bool colourIndexOf(const std::string& text, int32_t& index);
// ((i % 6) + 6) % 6.
int32_t colourIndex(int64_t i);

// Reads a sequence text of `length` bytes (up to its first zero) into its chains: empty, or entries
// of an id, '>', an id, ':'. False (logged, chains empty) for a text longer than 10000 characters
// or any other form.
bool readSequence(const char* text, size_t length, std::vector<Chain>& chains);
// Appends "<wire>><predecessor>:" entries while the text stays within `limit` characters; answers
// false (logged) when an entry did not fit.
bool writeSequence(const std::vector<Chain>& chains, size_t limit, std::string& text);
// Reads a colour-map text (up to its first zero) into the map: every entry a wire id and a colour
// text, at most 128 entries, in the writer's own form. False (logged, the map unchanged) otherwise.
bool readColourMap(const char* text, size_t length, PX_SerializableDictionary& map);
// The map's text cut at whole entries to `limit` characters.
std::string writeColourMap(const PX_SerializableDictionary& map, size_t limit);

} // namespace PX_WireTexts
