#include "ovengine/OVSession.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Quarn;

namespace {

class ProgramRuntime : public ScriptRuntimeBase {
public:
    ProgramRuntime(OVSession* session, bool& gone) : ScriptRuntimeBase(session), mGone(gone) {}
    ~ProgramRuntime() override { mGone = true; }

private:
    bool& mGone;
};

// A program's session supplies its own runtime, as the application's does.
class ProgramSession : public OVSession {
public:
    explicit ProgramSession(bool& runtimeGone) : mRuntimeGone(runtimeGone) {}

    int made{0};

protected:
    ScriptRuntimeBase* CreateScriptRuntime() override {
        ++made;
        return new ProgramRuntime(this, mRuntimeGone);
    }

private:
    bool& mRuntimeGone;
};

} // namespace

TEST(OVSession, ScriptRuntimeIsMadeOnceThroughTheProgramsSession) {
    bool runtimeGone = false;
    auto session = std::make_unique<ProgramSession>(runtimeGone);
    ScriptRuntimeBase* runtime = session->GetScriptRuntime();
    ASSERT_NE(dynamic_cast<ProgramRuntime*>(runtime), nullptr);
    EXPECT_EQ(session->GetScriptRuntime(), runtime);
    EXPECT_EQ(session->made, 1);
    EXPECT_EQ(runtime->GetSession(), session.get());

    EXPECT_FALSE(runtimeGone);
    session.reset();
    EXPECT_TRUE(runtimeGone) << "the runtime lives as long as its session";
}

TEST(OVSession, EngineSessionMakesAPlainRuntime) {
    OVSession session;
    ScriptRuntimeBase* runtime = session.GetScriptRuntime();
    ASSERT_NE(runtime, nullptr);
    EXPECT_EQ(runtime->GetSession(), &session);
    EXPECT_FALSE(runtime->IsRunning());
    EXPECT_TRUE(runtime->AllowAbort());
}
