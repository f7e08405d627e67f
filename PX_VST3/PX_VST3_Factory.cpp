/*
 * Provides the module's plug-in factory: one shared instance, handed out by getPluginFactory and
 * dropped from theFactory with its last release. The factory describes a single class in its three
 * record forms, all built on describeClass, and creates processors through
 * createProcessorInstance. createInstance then asks the new processor for the wanted interface and
 * drops the creation reference, so the caller ends up holding the only reference on success.
 */
#include "PX_VST3/PX_VST3_Factory.h"

#include "Marlo/Marlo_AudioMan.h"
#include "PX_VST3/PX_VST3_ComponentBase.h"
#include "PX_VST3/PX_VST3_Processor.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <atomic>
#include <cstring>
#include <new>
#include <type_traits>

namespace PX_VST3 {

namespace {

// The text of the factory and class records; copyText cuts each one to fit its fixed field.
constexpr const char* kVendor = "navo";
constexpr const char* kUrl = "https://www.navo.example";
constexpr const char* kEmail = "mailto:support@navo.example";
constexpr const char* kCategory = "Audio Module Class";
constexpr const char* kClassName = "Marlo";
constexpr uint32_t kClassFlags = 2;
constexpr const char* kSubCategories = "Fx|navo";
constexpr const char* kSdkVersion = "VST 3.6.5";

template <std::size_t N>
void copyText(char (&target)[N], const char* text) {
    // The field is zero-filled and at most N - 1 characters are copied, so for N = 4, "abcdef"
    // becomes "abc" with a terminator.
    std::memset(target, 0, N);
    std::memcpy(target, text, strnlen(text, N - 1));
}

class PX_VST3_Factory final : public IPluginFactory3 {
public:
    PX_VST3_Factory() {
        const uint32_t v = Marlo_AudioMan::kVersion;
        // The version text is the three low bytes of kVersion, high to low; for example, 0x010203
        // gives "1.2.3".
        PX_STD::Sprintf(version, "%d.%d.%d", static_cast<int32_t>((v >> 16) & 0xFF),
                        static_cast<int32_t>((v >> 8) & 0xFF), static_cast<int32_t>(v & 0xFF));
    }

    tresult queryInterface(const TUID iid, void** object) override {
        if (!object) return kInvalidArgument;
        *object = nullptr;
        // All four factory interfaces resolve to the same pointer.
        if (!FUnknown::iid.matches(iid) && !IPluginFactory::iid.matches(iid) &&
            !IPluginFactory2::iid.matches(iid) && !IPluginFactory3::iid.matches(iid))
            return kNoInterface;
        *object = static_cast<IPluginFactory3*>(this);
        addRef();
        return kResultOk;
    }
    uint32_t addRef() override { return references.add(); }
    uint32_t release() override;

    tresult getFactoryInfo(PFactoryInfo* info) override {
        if (!info) return kInvalidArgument;
        std::memset(info, 0, sizeof *info);
        copyText(info->vendor, kVendor);
        copyText(info->url, kUrl);
        copyText(info->email, kEmail);
        info->flags = PFactoryInfo::kUnicode;
        return kResultOk;
    }

    int32_t countClasses() override { return 1; }

    tresult getClassInfo(int32_t index, PClassInfo* info) override {
        // Only class 0 exists, matching countClasses.
        if (!info || index != 0) return kInvalidArgument;
        describeClass(info);
        copyText(info->name, kClassName);
        return kResultOk;
    }

    tresult getClassInfo2(int32_t index, PClassInfo2* info) override {
        if (!info || index != 0) return kInvalidArgument;
        describeClass(info);
        copyText(info->name, kClassName);
        copyText(info->version, version);
        copyText(info->sdkVersion, kSdkVersion);
        return kResultOk;
    }

    tresult getClassInfoUnicode(int32_t index, PClassInfoW* info) override {
        if (!info || index != 0) return kInvalidArgument;
        describeClass(info);
        // The Unicode record takes UTF-16 text in 64-unit fields.
        copyText16(info->name, 64, kClassName);
        copyText16(info->version, 64, version);
        copyText16(info->sdkVersion, 64, kSdkVersion);
        return kResultOk;
    }

    tresult createInstance(FIDString cid, FIDString iid, void** object) override {
        if (!object) return kInvalidArgument;
        *object = nullptr;
        if (!cid || !iid) return kInvalidArgument;
        // Any class id other than the one class answers kNoInterface.
        if (!kMarloClassUid.matches(cid)) return kNoInterface;
        FUnknown* instance = createProcessorInstance();
        if (!instance) return kOutOfMemory;
        // The new processor's count starts at 1. queryInterface adds a reference only on success,
        // and the release below drops the creation reference, so a failed query deletes the
        // processor.
        const tresult result = instance->queryInterface(iid, object);
        instance->release();
        return result;
    }

    // The factory needs nothing of the host.
    tresult setHostContext(FUnknown*) override { return kNotImplemented; }

private:
    // What the three class records share; the vendor stays empty (the factory's applies).
    template <class Info>
    static void describeClass(Info* info) {
        // The record is zero-filled first, which leaves the vendor empty. PClassInfo lacks
        // classFlags and subCategories, which the if constexpr skips.
        std::memset(info, 0, sizeof *info);
        kMarloClassUid.copyTo(info->cid);
        info->cardinality = PClassInfo::kManyInstances;
        copyText(info->category, kCategory);
        if constexpr (!std::is_same_v<Info, PClassInfo>) {
            info->classFlags = kClassFlags;
            copyText(info->subCategories, kSubCategories);
        }
    }

    RefCount references;
    char version[64] = {};
};

// The single live factory, or null before the first call to getPluginFactory and after the last
// release.
std::atomic<PX_VST3_Factory*> theFactory{nullptr};

uint32_t PX_VST3_Factory::release() {
    const uint32_t left = references.remove();
    if (left == 0) {
        PX_VST3_Factory* self = this;
        // The shared pointer is cleared only if it still points at this factory, so a later
        // getPluginFactory builds a new one.
        theFactory.compare_exchange_strong(self, nullptr);
        delete this;
    }
    return left;
}

} // namespace

IPluginFactory* getPluginFactory() {
    try {
        // Later calls share the live factory and take a reference for each caller.
        if (PX_VST3_Factory* factory = theFactory.load()) {
            factory->addRef();
            return factory;
        }
        // The new factory already holds the caller's reference from RefCount's initial count of 1.
        // An allocation failure returns null and stores nothing.
        PX_VST3_Factory* factory = new (std::nothrow) PX_VST3_Factory;
        if (factory) theFactory.store(factory);
        return factory;
    } catch (...) {
        return nullptr;
    }
}

FUnknown* createProcessorInstance() {
    PX_VST3_Processor* processor = new (std::nothrow) PX_VST3_Processor_nvMR;
    // The processor is returned through its IComponent base, the same pointer
    // queryComponentInterface gives for FUnknown.
    return processor ? static_cast<IComponent*>(processor) : nullptr;
}

} // namespace PX_VST3
