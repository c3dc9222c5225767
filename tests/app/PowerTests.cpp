// The machine's sleep: only files on the network or hosted are at risk, a
// system without logind leaves the road untaken, logind's announcement is
// followed through its delay inhibitor, and the user is asked with a count-down
// of the seconds the system waits.
#include "AppFixture.h"
#include "PrivateSessionBus.h"

#include "app/OVAppSession.h"
#include "app/PowerManagement.h"
#include "headless/Clock.h"
#include "headless/ScriptedUser.h"

#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <poll.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <mutex>
#include <thread>

namespace {

using Quarn::unistring;

// systemd-logind as far as the program uses it, on a bus of the test's own:
// the delay inhibitor (a pipe whose far end shows when the program lets go of
// it), how long it waits, and its announcement of sleep. It serves from a
// thread of its own, since the program waits for its answers.
class FakeLogind {
public:
    FakeLogind(const std::string& address, uint64_t delayMicroseconds) : mDelay(delayMicroseconds) {
        std::promise<bool> ready;
        std::future<bool> started = ready.get_future();
        mThread = std::thread([this, address, &ready] { Serve(address, ready); });
        mReady = started.get();
    }
    ~FakeLogind() {
        if (mReady) g_main_context_invoke(mContext, [](gpointer loop) -> gboolean {
            g_main_loop_quit(static_cast<GMainLoop*>(loop));
            return G_SOURCE_REMOVE;
        }, mLoop);
        mThread.join();
        for (int fd : mInhibitors) close(fd);
    }
    FakeLogind(const FakeLogind&) = delete;
    FakeLogind& operator=(const FakeLogind&) = delete;

    bool IsReady() const { return mReady; }
    void AnnounceSleep(bool going) {
        g_dbus_connection_emit_signal(mConnection, nullptr, "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                                      "PrepareForSleep", g_variant_new("(b)", going), nullptr);
        g_dbus_connection_flush_sync(mConnection, nullptr, nullptr);
    }
    int InhibitorsTaken() {
        std::lock_guard lock(mMutex);
        return static_cast<int>(mInhibitors.size());
    }
    /// Whether the program still holds the inhibitor it took last.
    bool LastInhibitorHeld() {
        std::lock_guard lock(mMutex);
        if (mInhibitors.empty()) return false;
        pollfd end{mInhibitors.back(), POLLIN, 0};
        return poll(&end, 1, 0) == 0;
    }

private:
    static constexpr const char* kXml =
        "<node><interface name='org.freedesktop.login1.Manager'>"
        "<method name='Inhibit'><arg type='s' direction='in'/><arg type='s' direction='in'/>"
        "<arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='h' direction='out'/></method>"
        "<property name='InhibitDelayMaxUSec' type='t' access='read'/>"
        "<signal name='PrepareForSleep'><arg type='b'/></signal>"
        "</interface></node>";

    void Serve(const std::string& address, std::promise<bool>& ready) {
        mContext = g_main_context_new();
        g_main_context_push_thread_default(mContext);
        mLoop = g_main_loop_new(mContext, FALSE);
        mConnection = g_dbus_connection_new_for_address_sync(
            address.c_str(),
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kXml, nullptr);
        static const GDBusInterfaceVTable vtable = {Call, Property, nullptr, {nullptr}};
        bool ok = mConnection && node &&
                  g_dbus_connection_register_object(mConnection, "/org/freedesktop/login1", node->interfaces[0],
                                                    &vtable, this, nullptr, nullptr) != 0;
        if (ok) {
            GVariant* reply = g_dbus_connection_call_sync(
                mConnection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
                g_variant_new("(su)", "org.freedesktop.login1", 4u), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE,
                -1, nullptr, nullptr);
            ok = reply != nullptr;
            if (reply) g_variant_unref(reply);
        }
        ready.set_value(ok);
        if (ok) g_main_loop_run(mLoop);
        if (node) g_dbus_node_info_unref(node);
        if (mConnection) {
            g_dbus_connection_close_sync(mConnection, nullptr, nullptr);
            g_object_unref(mConnection);
        }
        g_main_loop_unref(mLoop);
        g_main_context_pop_thread_default(mContext);
        g_main_context_unref(mContext);
    }

    static void Call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* member, GVariant*,
                     GDBusMethodInvocation* invocation, gpointer data) {
        auto* self = static_cast<FakeLogind*>(data);
        int fds[2];
        if (g_strcmp0(member, "Inhibit") != 0 || pipe2(fds, O_CLOEXEC) != 0) {
            g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.Failed", "no");
            return;
        }
        GUnixFDList* list = g_unix_fd_list_new();
        const gint index = g_unix_fd_list_append(list, fds[1], nullptr);
        close(fds[1]);
        {
            std::lock_guard lock(self->mMutex);
            self->mInhibitors.push_back(fds[0]);
        }
        g_dbus_method_invocation_return_value_with_unix_fd_list(invocation, g_variant_new("(h)", index), list);
        g_object_unref(list);
    }
    static GVariant* Property(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GError**,
                              gpointer data) {
        return g_variant_new_uint64(static_cast<FakeLogind*>(data)->mDelay);
    }

    uint64_t mDelay;
    bool mReady{false};
    std::thread mThread;
    GMainContext* mContext{nullptr};
    GMainLoop* mLoop{nullptr};
    GDBusConnection* mConnection{nullptr};
    std::mutex mMutex;
    std::vector<int> mInhibitors;
};

// Serves the program's bus connections, as its pump does while it waits,
// until the condition holds or a few seconds have gone.
template <class Condition> bool PumpUntil(Condition condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The count-down dialog, noting each text its count-down item shows.
class WatchedSleepDlg : public CAllowSleepDlg {
public:
    using CAllowSleepDlg::CAllowSleepDlg;
    std::vector<unistring> shown;

protected:
    void OnTimer(UINT_PTR id) {
        CAllowSleepDlg::OnTimer(id);
        if (!::IsWindow(m_hWnd)) return;
        const unistring text = GetDlgItemText(kTextItem);
        if (shown.empty() || shown.back() != text) shown.push_back(text);
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(WatchedSleepDlg, CAllowSleepDlg)
ON_WM_TIMER()
END_MESSAGE_MAP()

unistring SleepText(int seconds) {
    return u"The computer goes to sleep in " + unistring::FromNumber(seconds) +
           u" seconds. Files shared from here or opened over the network may be damaged unless they are closed first.";
}

class PowerTest : public AppFixture {
protected:
    void TearDown() override {
        StopPowerManagement();
        unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
        AppFixture::TearDown();
    }
};

TEST_F(PowerTest, LocalFilesAreNotAtRiskAndABusWithoutLogindIsNoSleepWatch) {
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.IsRunning());
    // A system bus that has no logind on it.
    setenv("DBUS_SYSTEM_BUS_ADDRESS", bus.GetAddress().c_str(), 1);
    PlaceSolution();
    StartProgram();
    EXPECT_FALSE(StartPowerManagement());
    OVPowerMng power;
    EXPECT_FALSE(power.CollectFilesAtRisk());
    EXPECT_TRUE(power.GetFilesAtRisk().empty());
}

TEST_F(PowerTest, LogindsSleepIsFollowedThroughItsInhibitorAndLocalFilesStayOpen) {
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.IsRunning());
    FakeLogind logind(bus.GetAddress(), 3'000'000);
    ASSERT_TRUE(logind.IsReady());
    setenv("DBUS_SYSTEM_BUS_ADDRESS", bus.GetAddress().c_str(), 1);
    PlaceSolution();
    StartProgram();
    // Start-up took the delay inhibitor.
    ASSERT_EQ(logind.InhibitorsTaken(), 1);
    EXPECT_TRUE(logind.LastInhibitorHeld());

    // Before sleep: no file is at risk, so nobody is asked; the inhibitor is
    // let go and the local file stays open.
    logind.AnnounceSleep(true);
    EXPECT_TRUE(PumpUntil([&] { return !logind.LastInhibitorHeld(); }));
    EXPECT_TRUE(Testing::ScriptedUser::GetTranscript().empty());
    EXPECT_EQ(mApp->GetSession()->GetFileUserList().AtomicCountOfItems(), 1u);
    // Awake again, it is taken anew.
    logind.AnnounceSleep(false);
    EXPECT_TRUE(PumpUntil([&] { return logind.InhibitorsTaken() == 2; }));
    EXPECT_TRUE(logind.LastInhibitorHeld());
}

TEST_F(PowerTest, TheUserIsAskedWithTheSecondsTheSystemWaitsCountedDown) {
    PlaceSolution();
    StartProgram();
    struct Case {
        int seconds;      // what the system waits
        int button;       // the user's answer; 0: no answer until the time is up
        int shown;        // the seconds the dialog shows first
        int result;
    };
    const Case cases[] = {
        {12, CAllowSleepDlg::kKeepOpen, 12, CAllowSleepDlg::kKeepOpen},
        {5, CAllowSleepDlg::kCloseFiles, 5, CAllowSleepDlg::kCloseFiles},
        // A system that waits longer is still answered within half a minute.
        {90, CAllowSleepDlg::kKeepOpen, 30, CAllowSleepDlg::kKeepOpen},
        {0, CAllowSleepDlg::kKeepOpen, 1, CAllowSleepDlg::kKeepOpen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        Testing::ScriptedUser::Reset();
        Testing::ScriptedUser::Queue(Testing::Answer::Button(c.button));
        CAllowSleepDlg dialog(c.seconds);
        EXPECT_EQ(dialog.DoModal(), c.result);
        ASSERT_EQ(Testing::ScriptedUser::GetTranscript().size(), 1u);
        EXPECT_EQ(Testing::ScriptedUser::GetTranscript()[0].shown.id, CAllowSleepDlg::kTemplate);
        EXPECT_EQ(Testing::ScriptedUser::GetTranscript()[0].shown.text, SleepText(c.shown));
    }

    // Left alone, the count-down moves in steps of five and, when the time is
    // up, the files are closed: the system sleeps whatever the answer.
    Testing::ScriptedUser::Reset();
    Testing::ScriptedUser::Queue(Testing::Answer::Button(0));
    WatchedSleepDlg dialog(12);
    const int64_t start = Testing::Clock::GetMilliseconds();
    EXPECT_EQ(dialog.DoModal(), CAllowSleepDlg::kCloseFiles);
    EXPECT_GE(Testing::Clock::GetMilliseconds() - start, 12'000);
    EXPECT_EQ(dialog.shown, (std::vector<unistring>{SleepText(12), SleepText(10), SleepText(5)}));
}

} // namespace
