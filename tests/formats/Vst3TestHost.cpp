/*
 * Loads the built VST3 library once and drives one component and controller pair as a host would,
 * each creation, state load and value read posted to the shared UI thread. A thread-local depth
 * counter marks when the UI thread is inside one of these calls. The plug-in calls back through
 * restartComponent, which checks the process lock, refreshes the shadow values and records a
 * notice. Notices and shadow values are shared with the test thread under recordLock.
 * Vst3ByteStream is the in-memory stream used for saved and loaded state.
 */
#include "Vst3TestHost.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>

using namespace Steinberg;

namespace
{
// The UI thread's calls into the plug-in that are running now.
thread_local int hostCallDepth = 0;

// Each calling thread counts its own nesting, so restartComponent on the UI thread can tell
// whether one of these host calls is still running.
struct HostCall
{
    HostCall()  { ++hostCallDepth; }
    ~HostCall() { --hostCallDepth; }
};

// The built library, loaded once and kept loaded, as JUCE's own host keeps its modules:
// the plug-in's own message thread may outlive its instances.
IPluginFactory* pluginFactory()
{
    // Initialised once, safely across threads, and a failure is kept as null, so every later
    // instance sees the same result; the library is never closed.
    static IPluginFactory* const factory = []() -> IPluginFactory*
    {
        void* library = dlopen (WOBBLOR_VST3_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            return nullptr;

        using ModuleEntry = bool (*) (void*);
        auto entry = reinterpret_cast<ModuleEntry> (dlsym (library, "ModuleEntry"));
        auto getFactory = reinterpret_cast<GetFactoryProc> (dlsym (library, "GetPluginFactory"));

        // A library whose ModuleEntry fails yields no factory, and every instance is then invalid.
        if (entry == nullptr || getFactory == nullptr || ! entry (library))
            return nullptr;

        return getFactory();
    }();

    return factory;
}

// Ardour's host context, by name.
class ArdourApplication final : public Vst::IHostApplication
{
public:
    tresult PLUGIN_API getName (Vst::String128 name) override
    {
        const char* text = "Ardour";
        // The bound includes the terminating zero, so the name ends with a null character.
        for (size_t i = 0; i <= std::strlen (text); ++i)
            name[i] = (Vst::TChar) text[i];
        return kResultOk;
    }

    // Component and controller are connected directly: no messages to create.
    tresult PLUGIN_API createInstance (TUID, TUID, void** obj) override
    {
        *obj = nullptr;
        // Refusing means the plug-in cannot ask the host to create messages or attribute lists.
        return kResultFalse;
    }

    uint32 PLUGIN_API addRef() override  { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    tresult PLUGIN_API queryInterface (const TUID queried, void** obj) override
    {
        if (FUnknownPrivate::iidEqual (queried, Vst::IHostApplication_iid) || FUnknownPrivate::iidEqual (queried, FUnknown_iid))
        {
            *obj = static_cast<Vst::IHostApplication*> (this);
            return kResultOk;
        }

        *obj = nullptr;
        return kNoInterface;
    }
};

ArdourApplication application;

template <typename Interface>
Interface* queryFrom (FUnknown* object, const TUID wanted)
{
    void* found = nullptr;
    // Null when the object is null or does not answer for the interface.
    return object != nullptr && object->queryInterface (wanted, &found) == kResultOk ? static_cast<Interface*> (found) : nullptr;
}
} // namespace

//==============================================================================
tresult PLUGIN_API Vst3ByteStream::read (void* buffer, int32 numBytes, int32* numBytesRead)
{
    // Clamped to what is left, and a negative request reads nothing: with 10 bytes at position 8,
    // a request for 5 copies 2; reading at the end still succeeds with 0 bytes.
    const auto count = std::min ((size_t) std::max (numBytes, 0), bytes.size() - position);
    std::memcpy (buffer, bytes.data() + position, count);
    position += count;

    if (numBytesRead != nullptr)
        *numBytesRead = (int32) count;

    return kResultOk;
}

tresult PLUGIN_API Vst3ByteStream::write (void* buffer, int32 numBytes, int32* numBytesWritten)
{
    const auto count = (size_t) std::max (numBytes, 0);
    // Writing inside the data overwrites without shrinking it: with 10 bytes at position 4,
    // writing 3 leaves the size at 10.
    bytes.resize (std::max (bytes.size(), position + count));
    std::memcpy (bytes.data() + position, buffer, count);
    position += count;

    if (numBytesWritten != nullptr)
        *numBytesWritten = (int32) count;

    return kResultOk;
}

tresult PLUGIN_API Vst3ByteStream::seek (int64 pos, int32 mode, int64* result)
{
    // Modes other than current and end count from the start; a target before 0 or past the end is
    // refused and leaves the position unchanged.
    const auto base = mode == kIBSeekCur ? (int64) position : mode == kIBSeekEnd ? (int64) bytes.size() : 0;

    if (base + pos < 0 || base + pos > (int64) bytes.size())
        return kInvalidArgument;

    position = (size_t) (base + pos);

    if (result != nullptr)
        *result = (int64) position;

    return kResultOk;
}

tresult PLUGIN_API Vst3ByteStream::tell (int64* pos)
{
    if (pos == nullptr)
        return kInvalidArgument;

    *pos = (int64) position;
    return kResultOk;
}

tresult PLUGIN_API Vst3ByteStream::queryInterface (const TUID queried, void** obj)
{
    if (FUnknownPrivate::iidEqual (queried, IBStream_iid) || FUnknownPrivate::iidEqual (queried, FUnknown_iid))
    {
        *obj = static_cast<IBStream*> (this);
        return kResultOk;
    }

    *obj = nullptr;
    return kNoInterface;
}

//==============================================================================
Vst3TestInstance::Vst3TestInstance (Vst3HostThread& uiThread, bool offerLoop, int parameterCount)
    : ui (uiThread), offerRunLoop (offerLoop), parameters (parameterCount)
{
    // Blocks until create has run on the UI thread, so the instance is complete, or known invalid,
    // once the constructor returns.
    ui.call ([this] { create(); });
}

Vst3TestInstance::~Vst3TestInstance()
{
    ui.call ([this] { destroy(); });
}

void Vst3TestInstance::create()
{
    const HostCall call;
    auto* factory = pluginFactory();
    if (factory == nullptr)
        return;

    // Takes the first class in the audio effect category and stops as soon as a component was
    // created.
    for (int32 i = 0; i < factory->countClasses() && component == nullptr; ++i)
    {
        PClassInfo info {};
        if (factory->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
            factory->createInstance (info.cid, Vst::IComponent_iid, reinterpret_cast<void**> (&component));
    }

    TUID controllerClass {};
    // Any failure here returns with controller still null, which is what isValid() reports.
    if (component == nullptr || component->initialize (&application) != kResultOk
        || component->getControllerClassId (controllerClass) != kResultOk
        || factory->createInstance (controllerClass, Vst::IEditController_iid, reinterpret_cast<void**> (&controller)) != kResultOk)
        return;

    controller->initialize (&application);
    controller->setComponentHandler (this);

    componentPoint = queryFrom<Vst::IConnectionPoint> (component, Vst::IConnectionPoint_iid);
    controllerPoint = queryFrom<Vst::IConnectionPoint> (controller, Vst::IConnectionPoint_iid);
    if (componentPoint != nullptr && controllerPoint != nullptr)
    {
        // Connected in both directions so component and controller can message each other without
        // host messages.
        componentPoint->connect (controllerPoint);
        controllerPoint->connect (componentPoint);
    }

    for (int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info {};
        // If several parameters carry the program-change flag, the last one found wins.
        if (controller->getParameterInfo (i, info) == kResultOk && (info.flags & Vst::ParameterInfo::kIsProgramChange) != 0)
            programId = info.id;
    }

    // Ardour's synchronize_states.
    Vst3ByteStream state;
    component->getState (&state);
    // getState left the position at the end, so the stream is rewound before the controller reads
    // it.
    state.seek (0, IBStream::kIBSeekSet, nullptr);
    controller->setComponentState (&state);

    // Starting shadow values, before any restart has refreshed them.
    shadow = readValues();
}

void Vst3TestInstance::destroy()
{
    const HostCall call;

    // Disconnected before either point is released.
    if (componentPoint != nullptr && controllerPoint != nullptr)
    {
        componentPoint->disconnect (controllerPoint);
        controllerPoint->disconnect (componentPoint);
    }

    for (auto* point : { componentPoint, controllerPoint })
        if (point != nullptr)
            point->release();

    if (controller != nullptr)
    {
        // The handler is detached before terminate, so the plug-in has nothing of ours to call
        // back into once it is torn down.
        controller->setComponentHandler (nullptr);
        controller->terminate();
        controller->release();
    }

    if (component != nullptr)
    {
        component->terminate();
        component->release();
    }
}

std::vector<double> Vst3TestInstance::readValues()
{
    std::vector<double> values;

    // Uses each index from 0 to parameters - 1 as the parameter id itself; it is not marked as a
    // host call, so that is left to its callers.
    for (int id = 0; id < parameters; ++id)
        values.push_back (controller->getParamNormalized ((Vst::ParamID) id));

    return values;
}

void Vst3TestInstance::setParamNormalized (Vst::ParamID id, double value)
{
    const HostCall call;
    // Marked as a host call, so a restart made from inside it is recorded with insideHostCall set.
    controller->setParamNormalized (id, value);
}

void Vst3TestInstance::loadState (Vst3ByteStream& state)
{
    const HostCall call;
    // Component and controller read the same bytes, so the stream is rewound before each of them.
    state.seek (0, IBStream::kIBSeekSet, nullptr);
    component->setState (&state);
    state.seek (0, IBStream::kIBSeekSet, nullptr);
    controller->setComponentState (&state);
}

void Vst3TestInstance::saveState (Vst3ByteStream& state)
{
    const HostCall call;
    component->getState (&state);
}

std::vector<double> Vst3TestInstance::controllerValues()
{
    const HostCall call;
    return readValues();
}

double Vst3TestInstance::showValue (int index)
{
    const HostCall call;
    Vst::ParameterInfo info {};
    controller->getParameterInfo (index, info);
    // Only the shadow read holds recordLock; both calls into the controller run outside it and
    // outside the process lock.
    const double held = [&] { const std::lock_guard<std::mutex> records (recordLock); return shadow[(size_t) index]; }();
    return controller->normalizedParamToPlain (info.id, held);
}

std::vector<RestartNotice> Vst3TestInstance::notices()
{
    const std::lock_guard<std::mutex> records (recordLock);
    return restarts;
}

void Vst3TestInstance::forgetNotices()
{
    const std::lock_guard<std::mutex> records (recordLock);
    restarts.clear();
}

std::vector<double> Vst3TestInstance::shadowValues()
{
    const std::lock_guard<std::mutex> records (recordLock);
    return shadow;
}

//==============================================================================
tresult PLUGIN_API Vst3TestInstance::beginEdit (Vst::ParamID)                      { ++editCount; return kResultOk; }
// Each begin, perform and end counts as one edit, so a program load that reports any automation
// shows up as a non-zero count.
tresult PLUGIN_API Vst3TestInstance::performEdit (Vst::ParamID, Vst::ParamValue)   { ++editCount; return kResultOk; }
tresult PLUGIN_API Vst3TestInstance::endEdit (Vst::ParamID)                        { ++editCount; return kResultOk; }

// Ardour's restartComponent: under the process lock, new values are read back into the
// shadow values it shows and automates from.
tresult PLUGIN_API Vst3TestInstance::restartComponent (int32 flags)
{
    RestartNotice notice;
    notice.flags = flags;
    notice.onUiThread = ui.isCurrent();
    notice.insideHostCall = notice.onUiThread && hostCallDepth > 0;
    notice.when = std::chrono::steady_clock::now();

    // Checked in order: the same thread holding the lock counts as a deadlock without trying to
    // take it, otherwise another holder is waited on for two seconds, and only then are values
    // read.
    if (lock.heldByThisThread())
        notice.selfDeadlock = true;   // where Ardour hangs for good
    else if (! lock.tryLockFor (std::chrono::seconds (2)))
        notice.lockTimedOut = true;
    else
    {
        if ((flags & Vst::kParamValuesChanged) != 0)
        {
            // The plug-in is read before recordLock is taken, so that lock is never held during a
            // call into the plug-in.
            auto values = readValues();
            const std::lock_guard<std::mutex> records (recordLock);
            shadow = std::move (values);
        }

        lock.unlock();
    }

    const std::lock_guard<std::mutex> records (recordLock);
    restarts.push_back (notice);
    // The notice is recorded in all three cases; only a deadlock or a timeout makes the plug-in
    // see a failure.
    return notice.selfDeadlock || notice.lockTimedOut ? kResultFalse : kResultOk;
}

tresult PLUGIN_API Vst3TestInstance::queryInterface (const TUID queried, void** obj)
{
    if (FUnknownPrivate::iidEqual (queried, Vst::IComponentHandler_iid) || FUnknownPrivate::iidEqual (queried, FUnknown_iid))
    {
        *obj = static_cast<Vst::IComponentHandler*> (this);
        return kResultOk;
    }

    // The shared UI thread's run loop is offered only when this instance was told to offer it, so
    // a plug-in without it has no way to defer its restart to the host's loop.
    if (offerRunLoop && FUnknownPrivate::iidEqual (queried, Linux::IRunLoop_iid))
    {
        *obj = static_cast<Linux::IRunLoop*> (&ui);
        return kResultOk;
    }

    *obj = nullptr;
    return kNoInterface;
}
