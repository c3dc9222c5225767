/*
 * Loads calculation plug-ins from shared libraries and runs their functions for formulas. A
 * library passes through loading, a check of its description, a duplicate test and its start call
 * before it joins one process-wide list, which owns it from then on. Lookup by name yields an
 * entry whose id later leads CallFunction back to the plug-in's C function. Calls the other way,
 * from plug-in to program, go through two callbacks that SetCallbacks stores; until it runs, both
 * services answer 100.
 */
#include "dbcore/DBPlugIn.h"

#include "dbcore/DBCalc.h"
#include "dbcore/DBData.h"
#include "dbcore/OVPlugInAPI.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace Quarn {

// Held by unique_ptr, so the address of `entry` given out by lookups stays put while the list
// grows. `source` points into the library's own description and is good only while the library is
// loaded.
struct DBPlugIn::Function {
    std::u16string name;
    std::u16string prototype;
    const OVPlugInFunction* source{nullptr};
    DBCalcFunction entry{};
};

namespace {

// The most functions one plug-in may bring, and the longest name it may give one.
constexpr int32_t kMaxFunctions = 1000;
constexpr size_t kMaxNameBytes = 255;

std::vector<std::unique_ptr<DBPlugIn>>& PlugIns() {
    static std::vector<std::unique_ptr<DBPlugIn>> plugIns;
    return plugIns;
}
// Only ever counts up, so the id of a removed plug-in matches nothing later instead of reaching
// another function.
int32_t sNextFunctionId = DBPlugIn::kFirstFunctionId;

DBPlugIn::StartScriptCallback sStartScript = nullptr;
DBPlugIn::EvaluateCallback sEvaluate = nullptr;

// The services as the plug-in's C interface calls them.
int32_t StartScriptService(const char* fileName, const char* scriptName, int32_t control, const char* parameter) {
    if (!sStartScript) return 100;
    // Lives only for the length of the call. A null parameter reaches the callback as a null
    // pointer, an empty string as a value.
    DBData value;
    if (parameter) (void)value.SetAsText(unistring::FromUTF8(parameter));
    return sStartScript(fileName ? unistring::FromUTF8(fileName) : unistring(),
                        scriptName ? unistring::FromUTF8(scriptName) : unistring(), control,
                        parameter ? &value : nullptr);
}

int32_t EvaluateService(const char* formula, OVPlugInValue* result) {
    if (!formula || !result) return 5;
    if (!sEvaluate) return 100;
    DBData value;
    const int32_t error = sEvaluate(unistring::FromUTF8(formula), value);
    // Static so that the pointer handed out outlives this return; the next evaluation overwrites
    // it, so a plug-in must copy text it wants to keep. It is filled after the formula has run, so
    // evaluations nested in that formula are finished with it.
    static std::string text;
    text = value.GetAsText().ToUTF8();
    result->isText = value.GetDataType() == DBData::kTypeNumber ? 0 : 1;
    result->number = value.GetAsNumber();
    result->text = text.c_str();
    return error;
}

const OVPlugInServices kServices{StartScriptService, EvaluateService};

bool IsUsableName(const char* name) {
    if (!name || !*name) return false;
    // Looks at 256 bytes at most, enough to tell a name of 255 from one too long without running
    // on to a distant terminator.
    const std::string text(name, strnlen(name, kMaxNameBytes + 1));
    if (text.size() > kMaxNameBytes) return false;
    if (!((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z'))) return false;
    // Spelled-out ranges keep the test independent of the locale: "Tax_2" passes, while "2Tax" and
    // "_Tax" already failed on their first character.
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    });
}

// A description the engine can rely on: its version, a four-character id and
// functions that each have a name, a call and a sound count of arguments.
bool IsUsable(const OVPlugInDescription* d) {
    if (!d || d->apiVersion != OV_PLUGIN_API_VERSION) return false;
    // Bytes from 0x80 up fail whether char is signed (negative, below 0x20) or unsigned (above
    // 0x7E).
    for (char c : d->id)
        if (c < 0x20 || c > 0x7E) return false;
    if (d->functionCount < 0 || d->functionCount > kMaxFunctions) return false;
    if (d->functionCount > 0 && !d->functions) return false;
    for (int32_t i = 0; i < d->functionCount; ++i) {
        const OVPlugInFunction& f = d->functions[i];
        // A maxArgs of -1 skips the upper checks; otherwise 2 to 2 is accepted and 2 to 1 refused.
        if (!IsUsableName(f.name) || !f.call || f.minArgs < 0 || f.minArgs > 255 ||
            (f.maxArgs != -1 && (f.maxArgs < f.minArgs || f.maxArgs > 255)))
            return false;
    }
    return true;
}

} // namespace

void DBPlugIn::SetCallbacks(StartScriptCallback startScript, EvaluateCallback evaluate) {
    sStartScript = startScript;
    sEvaluate = evaluate;
}

DBPlugIn* DBPlugIn::AddPlugIn(const UniversalPath& path, int32_t, int32_t* why) {
    int32_t ignored = 0;
    int32_t& reason = why ? *why : ignored;
    // Set ahead of the checks, so each early return below reports this unless it sets a reason of
    // its own.
    reason = kNotAPlugIn;
    const std::string file = path.GetPlatformFormat();
    // Only a library named by its full path: never one looked up elsewhere.
    if (!path.IsLocal() || file.empty() || file[0] != '/') return nullptr;
    // RTLD_NOW makes an unresolved symbol fail here rather than in a later call; RTLD_LOCAL keeps
    // the library's symbols from resolving those of libraries loaded after it.
    void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) return nullptr;
    auto entry = reinterpret_cast<OVPlugInEntryFunction>(dlsym(library, OV_PLUGIN_ENTRY_NAME));
    const OVPlugInDescription* description = entry ? entry() : nullptr;
    if (!IsUsable(description)) {
        dlclose(library);
        return nullptr;
    }
    const QuadChar id = QuadChar::FromBytes(description->id);
    // Tested before start, so a duplicate is let go without its code being started.
    if (Find(id)) {
        reason = kDuplicate;
        dlclose(library);
        return nullptr;
    }
    if (description->start && description->start(&kServices) != 0) {
        reason = kStartRefused;
        dlclose(library);
        return nullptr;
    }

    // From here the destructor closes the library, so no path below does it by hand.
    std::unique_ptr<DBPlugIn> plugIn(new DBPlugIn);
    plugIn->mLibrary = library;
    plugIn->mDescription = description;
    plugIn->mID = id;
    plugIn->mName = description->name ? unistring::FromUTF8(description->name) : unistring();
    plugIn->mPath = path;
    for (int32_t i = 0; i < description->functionCount; ++i) {
        const OVPlugInFunction& source = description->functions[i];
        const unistring name = unistring::FromUTF8(source.name);
        // A built-in function or another plug-in's keeps its name.
        if (FindCalcFunction(name)) continue;
        auto function = std::make_unique<Function>();
        function->name = name;
        function->prototype = source.prototype ? unistring::FromUTF8(source.prototype) : name;
        function->source = &source;
        // Skipped names use up no id, so the functions kept from one plug-in are numbered
        // consecutively.
        function->entry = DBCalcFunction{sNextFunctionId++, function->name, function->prototype, 21,
                                         source.minArgs, source.maxArgs, 0, {}, {}};
        plugIn->mFunctions.push_back(std::move(function));
    }
    reason = 0;
    PlugIns().push_back(std::move(plugIn));
    return PlugIns().back().get();
}

DBPlugIn::~DBPlugIn() {
    // Must come before dlclose: both the description and the shutdown code lie in the library.
    if (mDescription && mDescription->shutdown) mDescription->shutdown();
    if (mLibrary) dlclose(mLibrary);
}

// Destroys the plug-in, so pointers to it or its function entries must not be used afterwards; a
// path that matches none changes nothing.
void DBPlugIn::RemovePlugIn(const UniversalPath& path) {
    std::erase_if(PlugIns(), [&](const std::unique_ptr<DBPlugIn>& p) { return p->mPath == path; });
}

void DBPlugIn::ShutdownAll() {
    // The last loaded goes first.
    while (!PlugIns().empty())
        PlugIns().pop_back();
}

std::vector<DBPlugIn*> DBPlugIn::GetPlugIns() {
    std::vector<DBPlugIn*> plugIns;
    for (const auto& p : PlugIns())
        plugIns.push_back(p.get());
    return plugIns;
}

DBPlugIn* DBPlugIn::Find(QuadChar id) {
    for (const auto& p : PlugIns())
        if (p->mID.GetValue() == id.GetValue()) return p.get();
    return nullptr;
}

std::vector<const DBCalcFunction*> DBPlugIn::GetFunctions() const {
    std::vector<const DBCalcFunction*> functions;
    for (const auto& f : mFunctions)
        functions.push_back(&f->entry);
    return functions;
}

// Ignores the status: a disabled plug-in's function is still found, and the failure comes from
// CallFunction. Both names are folded, and the earliest loaded match wins.
const DBCalcFunction* DBPlugIn::FindFunction(const unistring& name) {
    const unistring wanted = FoldCase(name);
    for (const auto& p : PlugIns())
        for (const auto& f : p->mFunctions)
            if (FoldCase(unistring(f->name)) == wanted) return &f->entry;
    return nullptr;
}

DBError DBPlugIn::CallFunction(int32_t id, const std::vector<DBData>& args, DBData& result) {
    for (const auto& p : PlugIns()) {
        for (const auto& f : p->mFunctions) {
            if (f->entry.id != id) continue;
            if (p->mStatus != kEnabled) return DBError(kCalcUnknownFunction);
            // Sized up front because `values` keeps pointers into these strings, which growing the
            // vector could move.
            std::vector<std::string> texts(args.size());
            std::vector<OVPlugInValue> values(args.size());
            for (size_t i = 0; i < args.size(); ++i) {
                const bool number = args[i].GetDataType() == DBData::kTypeNumber;
                texts[i] = args[i].GetAsText().ToUTF8();
                values[i] = OVPlugInValue{number ? 0 : 1, number ? args[i].GetAsNumber() : 0.0, texts[i].c_str()};
            }
            OVPlugInValue answer{0, 0.0, nullptr};
            // A nonzero return leaves `result` untouched.
            if (f->source->call(values.data(), static_cast<int32_t>(values.size()), &answer) != 0)
                return DBError(kCalcUnknownFunction);
            // The text is converted at once, so the plug-in need keep it only until here; a null
            // text becomes an empty one.
            if (answer.isText)
                (void)result.SetAsText(answer.text ? unistring::FromUTF8(answer.text) : unistring());
            else
                result.SetAsNumber(answer.number);
            return DBError();
        }
    }
    return DBError(kCalcUnknownFunction);
}

} // namespace Quarn
