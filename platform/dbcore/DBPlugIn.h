#pragma once

#include "basekit/QuadChar.h"
#include "basekit/UniversalPath.h"
#include "basekit/unistring.h"
#include "dbcore/DBError.h"

#include <memory>
#include <vector>

struct OVPlugInDescription;

namespace Quarn {

class DBData;
struct DBCalcFunction;

/// A calculation plug-in: a shared library of functions that formulas call by
/// name (platform/dbcore/OVPlugInAPI.h). The engine loads it, keeps it while
/// the program runs and calls its functions while it is enabled; a disabled
/// one's functions make a calculation's result invalid, as an unknown function
/// would.
class DBPlugIn {
public:
    static constexpr int32_t kDisabled = 0;
    static constexpr int32_t kEnabled = 1;
    /// Function ids of plug-ins begin here, above every built-in function's.
    static constexpr int32_t kFirstFunctionId = 100000;

    /// The program's two services to plug-ins (Part of the interface header).
    using StartScriptCallback = int32_t (*)(const unistring& fileName, const unistring& scriptName, int32_t control,
                                            const DBData* parameter);
    using EvaluateCallback = int32_t (*)(const unistring& formula, DBData& result);
    static void SetCallbacks(StartScriptCallback startScript, EvaluateCallback evaluate);

    /// Loads the library at a full local path as a plug-in, enabled; none (and
    /// the library let go) when it is no plug-in of this engine's interface or
    /// its start refuses. `why`, when given, says which: 0 loaded, kNotAPlugIn,
    /// kStartRefused, or kDuplicate for an identifier loaded already.
    static DBPlugIn* AddPlugIn(const UniversalPath& path, int32_t flags, int32_t* why = nullptr);
    static constexpr int32_t kNotAPlugIn = 1, kStartRefused = 2, kDuplicate = 3;
    /// Shuts the plug-in loaded from that path down and lets its library go.
    static void RemovePlugIn(const UniversalPath& path);
    static void ShutdownAll();
    /// Every loaded plug-in, in loading order.
    static std::vector<DBPlugIn*> GetPlugIns();
    static DBPlugIn* Find(QuadChar id);

    /// A plug-in function by name (letter case does not matter); none when no
    /// loaded plug-in has one, enabled or not.
    static const DBCalcFunction* FindFunction(const unistring& name);
    /// Calls the function of that id: kCalcUnknownFunction while its plug-in is
    /// disabled or gone.
    static DBError CallFunction(int32_t id, const std::vector<DBData>& args, DBData& result);

    QuadChar GetID() const { return mID; }
    const unistring& GetName() const { return mName; }
    const UniversalPath& GetPath() const { return mPath; }
    int32_t GetStatus() const { return mStatus; }
    /// The functions formulas reach through this plug-in, in its own order:
    /// one whose name a built-in or an earlier plug-in's function has is not among them.
    std::vector<const DBCalcFunction*> GetFunctions() const;
    void SetStatus(int32_t status) { mStatus = status == kEnabled ? kEnabled : kDisabled; }

    ~DBPlugIn();
    DBPlugIn(const DBPlugIn&) = delete;
    DBPlugIn& operator=(const DBPlugIn&) = delete;

private:
    DBPlugIn() = default;
    struct Function;

    void* mLibrary{nullptr};
    const OVPlugInDescription* mDescription{nullptr};
    QuadChar mID;
    unistring mName;
    UniversalPath mPath;
    int32_t mStatus{kEnabled};
    std::vector<std::unique_ptr<Function>> mFunctions;
};

} // namespace Quarn
