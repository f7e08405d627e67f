// Test helpers for the InterCom, the MIDI assignment map and the audio preferences: a parameter
// provider with a few named groups and parameters, a virtual file system whose "/support" lies in
// a temporary folder, a module that records its InterCom messages, and a core that delivers
// InterCom messages by module name and forwards its broadcasts to the audio preferences.
#pragma once

#include "ObjectLibrary/PX_PreferencesAudio.h"
#include "PX_Files/PX_Filesystem.h"
#include "PX_Files/PX_PlatformFilesystem.h"
#include "PlexarFrame/core/PX_IAudioPreferenceCore.h"
#include "PlexarFrame/core/PX_InterComObject.h"
#include "PlexarFrame/params/PX_IParameterProvider.h"
#include "tests/core/ModuleTestKit.h"
#include "tests/support/PX_TestSupport.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace PreferencesTest {

// Groups "PCore" (module 0) and "Marlo" (module 1); parameters 0 PCore:GScale, 1 Marlo:Drive,
// 2 Marlo:Mode, 3 Marlo:Drive (a second "Drive": lines name the first).
class Provider : public PX_IParameterProvider {
public:
    Provider() {
        addGroup("PCore", "Core");
        addGroup("Marlo", "Marlo Tape");
        addParameter(0, "GScale", "GUI scale");
        addParameter(1, "Drive", "Input Drive");
        addParameter(1, "Mode", "Tape Mode");
        addParameter(1, "Drive", "Second Drive");
    }
    void addGroup(const char* shortName, const char* longName) {
        PX_ModuleNameRow row{};
        std::strncpy(row.shortName, shortName, sizeof row.shortName);
        std::strncpy(row.longName, longName, sizeof row.longName - 1);
        row.moduleIndex = static_cast<int32_t>(groups.size());
        groups.push_back(row);
    }
    void addParameter(int32_t module, const char* shortName, const char* longName) {
        ParameterInfo info(shortName, longName, k_float, 0.0f, 1.0f, 0.0f);
        info.ParamID = static_cast<int32_t>(parameters.size());
        info.moduleID = module;
        parameters.push_back(info);
    }

    ParameterInfo* getParameterInfo(int32_t number, bool) override { return &parameters.at(number); }
    int32_t getNumParameters(bool) override { return static_cast<int32_t>(parameters.size()); }
    int32_t getNumInternalParameters() override { return static_cast<int32_t>(parameters.size()); }
    int32_t getNumParameterGroups() override { return static_cast<int32_t>(groups.size()); }
    PX_ModuleNameRow* findParameterGroup(const char* name) override {
        for (PX_ModuleNameRow& row : groups)
            if (std::strncmp(row.shortName, name, sizeof row.shortName) == 0 &&
                std::strlen(name) <= sizeof row.shortName)
                return &row;
        return nullptr;
    }
    PX_ModuleNameRow* getParameterGroup(int32_t index) override {
        return index >= 0 && index < static_cast<int32_t>(groups.size()) ? &groups[index] : nullptr;
    }
    bool hasBypassParameter() override { return false; }
    void setParameterValue(int32_t, float, bool) override {}

    std::vector<PX_ModuleNameRow> groups;
    std::vector<ParameterInfo> parameters;
};

// A virtual file system with "/support" over a folder of a temporary home.
struct SupportFolder {
    PX_Test::TempHome home;
    std::string folder = home.path() + "/support";
    boost::shared_ptr<PX_Filesystem> filesystem = PX_Filesystem::create();

    SupportFolder() {
        std::filesystem::create_directories(folder);
        filesystem->mount("/support", boost::make_shared<PX_PlatformFilesystem>(folder.c_str()));
    }
    std::string read(const std::string& name) const { return home.readFile("support/" + name); }
    void write(const std::string& name, const std::string& text) const {
        home.writeFile("support/" + name, text);
    }
    bool has(const std::string& name) const { return std::filesystem::exists(folder + "/" + name); }
};

// A module that keeps the InterCom messages it receives as "subject|body".
class Listener : public PX_AudioObject {
public:
    Listener(PX_AudioMan* core, const char* name) : PX_AudioObject(core, name) {}
    int32_t getStateSize() override { return 0; }
    int32_t getParameterBlockSize() override { return 0; }
    void receiveInterComMessage(const char* subject, const char* body) override {
        heard.push_back(std::string(subject) + "|" + body);
    }
    std::vector<std::string> heard;
};

// A core as the InterCom and the audio preferences see it, with the core's answers to them
// (PX_IInterComCore, PX_IAudioPreferenceCore) replaced by recording ones: modules found by long or
// short name among its own listeners, "Preferences" messages handed to its audio preferences, its
// InterCom broadcasts (message 3) answered as the core answers them, and the coded option values
// it is given.
class Core : public ModuleTest::TestCore {
public:
    Core() : ModuleTest::TestCore(16, 0) {}
    ~Core() override {
        delete interCom;
        for (Listener* m : modules) delete m;
    }

    PX_InterComObject* makeInterCom() {
        interCom = new PX_InterComObject(this, "iCom");
        interCom->setHost(host);
        return interCom;
    }
    Listener* addModule(const char* name) {
        modules.push_back(new Listener(this, name));
        modules.back()->setHost(host);
        return modules.back();
    }

    PX_AudioObject* findModule(const char* name) override {
        lookups.push_back(name);
        for (Listener* m : modules)
            if (std::strcmp(m->getLongName(), name) == 0 || std::strcmp(m->getShortName(), name) == 0)
                return m;
        return nullptr;
    }
    void receivePreferencesMessage(const char* subject, const char* body, PX_InterComObject* from) override {
        preferenceMessages.push_back(std::string(subject) + "|" + body);
        if (preferences) preferences->receiveCom(subject, body, from, &provider, filesystem);
    }
    void receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) override {
        if (message == PX_AudioObject::kMessageInterCom) {
            if (auto* from = dynamic_cast<PX_InterComObject*>(sender)) {
                broadcasts.push_back(std::string(from->getSubject()) + "|" + from->getBody());
                PX_PreferencesAudio::receiveCoreMessage(preferences, *this, from->getSubject(),
                                                        from->getBody());
            }
        }
        ModuleTest::TestCore::receive(sender, message, argument, pointer);
    }

    void setAudioPreferenceValue(int32_t code, int32_t value) override { coded.push_back({code, value}); }
    void sendInterComMessage(const char* addressees, const char* subject, const char* body) override {
        if (interCom) interCom->sendMessage(addressees, subject, body);
    }

    // Takes every queued message off the ring, oldest first.
    std::vector<std::string> drain() {
        std::vector<std::string> texts;
        while (const char* text = static_cast<const char*>(interCom->getParameterData(1)))
            texts.push_back(text);
        return texts;
    }

    struct Coded {
        int32_t code, value;
        bool operator==(const Coded& o) const { return code == o.code && value == o.value; }
    };
    PX_InterComObject* interCom = nullptr;
    std::vector<Listener*> modules;
    std::vector<std::string> lookups;
    std::vector<std::string> preferenceMessages;
    std::vector<std::string> broadcasts;
    std::vector<Coded> coded;
    PX_PreferencesAudio* preferences = nullptr;
    Provider provider;
    PX_Filesystem* filesystem = nullptr;
};

// Writes a text into "iMSG" as the parameter manager hands it to the module.
inline void writeMessage(PX_InterComObject& interCom, const std::string& text) {
    int32_t index = PX_InterComObject::kParamMessage;
    interCom.complexParameterChanged(&index, text.c_str(), static_cast<int32_t>(text.size()));
}

} // namespace PreferencesTest
