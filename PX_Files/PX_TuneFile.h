// PX_TuneFile: a microtuning table read from a tuning text ("tun": sections "[Tuning]" and
// "[Exact Tuning]", one "note N = cents" line per tuned note). Holds the pitch of MIDI notes 0 to
// 127 in semitones (note n has pitch n when untuned). A plain value object; parsing reads text
// already in memory and touches no file. One thread at a time.
#pragma once

class PX_TuneFile {
public:
    static constexpr int kNumNotes = 128;

    PX_TuneFile(); // the identity table
    // The identity table, then parse(extension, content); fails the same assertions.
    PX_TuneFile(const char* extension, const char* content);

    void reset(); // note n has pitch n

    // True for "tun" in any letter case, with or without one leading '.'. A text of 16 or more
    // characters is the assertion "PX_STD::Strlen(EXT) < 16".
    static bool isExtensionSupported(const char* extension);

    // Reads "[Tuning]", then "[Exact Tuning]" (so exact values win). Notes the text does not name
    // keep their pitch. Null content or extension and an unsupported extension are assertions,
    // thrown before anything is read; bad lines are logged or ignored.
    void parse(const char* extension, const char* content);

    // The pitch of a note from 0 to 127 in semitones; pitches above 150 read as 150. Other notes
    // are the assertion "note >= 0 && note < 128".
    float getPitch(int note) const;
    // The name the built-in self tests use for getPitch.
    float getTargetNote(int note) const { return getPitch(note); }

private:
    void readSection(const char* section);
    void readLine(const char* line);

    float pitches_[kNumNotes];
};
