// A host that leaves without letting go: loads a plug-in module with dlopen, makes an instance and
// its editor, and calls exit(0) with both alive, as a host does that exits on an error; its own
// clean-up (registered before the module was loaded, as a host's statics are made before it loads
// a plug-in) then closes the editor and releases the instance after the module's static
// destructors have run. The module's process-wide state must outlive its instances, so the
// process ends with status 0 and without a sanitizer report.
//   module_exit_loader vst3 MODULE [attach]   the VST 3 processor, initialised and active, and
//                                             its view (sized; attached to a window of $DISPLAY
//                                             with "attach")
//   module_exit_loader vst2 MODULE [attach]   the VST 2.4 effect, open and resumed (its editor
//                                             open in a window of $DISPLAY with "attach")
// And a host that lets go as it should, twice over:
//   module_exit_loader vst3|vst2 MODULE cycles  loads the module, makes an instance, activates,
//                                             deactivates and releases it and unloads the module;
//                                             then all of it once more. Exits 0.
#include "PX_VST/common/PX_VST2_Interfaces.h"
#include "PX_VST3/PX_VST3_Factory.h"
#include "PX_VST3/PX_VST3_Interfaces.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>

using namespace PX_VST3;

namespace {

// Kept where a leak checker sees them: the instances are alive, not lost.
void* module = nullptr;
IPluginFactory* factory = nullptr;
FUnknown* instance = nullptr;
IComponent* component = nullptr;
IEditController* controller = nullptr;
IPlugView* view = nullptr;
PX_VST2::AEffect* effect = nullptr;
Display* display = nullptr;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "module_exit_loader: %s\n", what);
    std::exit(2);
}

unsigned long hostWindow() {
    display = XOpenDisplay(nullptr);
    if (!display) fail("no display");
    const unsigned long window =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 400, 300, 0, 0, 0);
    XMapWindow(display, window);
    XSync(display, False);
    return window;
}

template <class I>
I* query(FUnknown* object) {
    void* answer = nullptr;
    if (object->queryInterface(reinterpret_cast<const char*>(I::iid.bytes), &answer) != kResultOk)
        return nullptr;
    return static_cast<I*>(answer);
}

void vst3(bool attach) {
    using GetFactory = IPluginFactory* (*)();
    auto getFactory = reinterpret_cast<GetFactory>(dlsym(module, "GetPluginFactory"));
    factory = getFactory ? getFactory() : nullptr;
    if (!factory) fail("no factory");
    void* object = nullptr;
    if (factory->createInstance(reinterpret_cast<const char*>(kMarloClassUid.bytes),
                                reinterpret_cast<const char*>(IComponent::iid.bytes), &object) != kResultOk)
        fail("no instance");
    instance = static_cast<FUnknown*>(object);
    component = static_cast<IComponent*>(object);
    if (component->initialize(nullptr) != kResultOk) fail("initialize failed");
    component->setActive(true);
    controller = query<IEditController>(instance);
    if (!controller) fail("no controller");
    view = controller->createView("editor");
    if (!view) fail("no view");
    ViewRect size{};
    view->getSize(&size);
    if (attach) {
        const unsigned long window = hostWindow();
        if (view->attached(reinterpret_cast<void*>(window), kPlatformTypeX11EmbedWindowID) != kResultOk)
            fail("attached failed");
    }
}

intptr_t hostCallback(PX_VST2::AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    return opcode == PX_VST2::audioMasterVersion ? 2400 : 0;
}

void vst2(bool attach) {
    using Main = PX_VST2::AEffect* (*)(PX_VST2::HostCallback);
    auto main = reinterpret_cast<Main>(dlsym(module, "VSTPluginMain"));
    if (!main || !(effect = main(&hostCallback))) fail("no effect");
    effect->dispatcher(effect, PX_VST2::effOpen, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, PX_VST2::effMainsChanged, 0, 1, nullptr, 0.0f);
    if (attach) {
        const unsigned long window = hostWindow();
        effect->dispatcher(effect, PX_VST2::effEditOpen, 0, 0, reinterpret_cast<void*>(window), 0.0f);
        effect->dispatcher(effect, PX_VST2::effEditIdle, 0, 0, nullptr, 0.0f);
    }
}

// The host's clean-up at exit: what its statics' destructors do with the plug-in they hold.
void letGo() {
    if (view) {
        view->removed();
        view->release();
    }
    if (component) {
        component->setActive(false);
        component->terminate();
        component->release();
    }
    if (effect) {
        effect->dispatcher(effect, PX_VST2::effEditClose, 0, 0, nullptr, 0.0f);
        effect->dispatcher(effect, PX_VST2::effMainsChanged, 0, 0, nullptr, 0.0f);
        effect->dispatcher(effect, PX_VST2::effClose, 0, 0, nullptr, 0.0f);
    }
    view = nullptr;
    instance = nullptr;
    component = nullptr;
    effect = nullptr;
}

// One load of the module with one instance that is made, switched on and off and released.
void cycle(const char* api, const char* path) {
    module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!module) fail(dlerror());
    if (std::strcmp(api, "vst3") == 0) {
        using Entry = bool (*)(void*);
        using Exit = bool (*)();
        auto entry = reinterpret_cast<Entry>(dlsym(module, "ModuleEntry"));
        auto exit = reinterpret_cast<Exit>(dlsym(module, "ModuleExit"));
        if (!entry || !exit || !entry(module)) fail("no module entry");
        vst3(false);
        view->release();
        view = nullptr;
        controller->release();
        controller = nullptr;
        component->setActive(false);
        component->terminate();
        component->release();
        component = nullptr;
        instance = nullptr;
        factory->release();
        factory = nullptr;
        exit();
    } else {
        vst2(false);
        effect->dispatcher(effect, PX_VST2::effMainsChanged, 0, 0, nullptr, 0.0f);
        effect->dispatcher(effect, PX_VST2::effClose, 0, 0, nullptr, 0.0f);
        effect = nullptr;
    }
    if (dlclose(module) != 0) fail(dlerror());
    module = nullptr;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) fail("usage: module_exit_loader vst3|vst2 MODULE [attach|cycles]");
    if (argc > 3 && std::strcmp(argv[3], "cycles") == 0) {
        cycle(argv[1], argv[2]);
        cycle(argv[1], argv[2]);
        return 0;
    }
    const bool attach = argc > 3 && std::strcmp(argv[3], "attach") == 0;
    std::atexit(&letGo);
    module = dlopen(argv[2], RTLD_NOW | RTLD_LOCAL);
    if (!module) fail(dlerror());
    if (std::strcmp(argv[1], "vst3") == 0)
        vst3(attach);
    else
        vst2(attach);
    std::exit(0); // with everything alive
}
