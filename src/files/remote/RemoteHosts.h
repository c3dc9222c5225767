#pragma once

#include "basekit/UniversalPath.h"
#include "basekit/unistring.h"
#include "dbcore/DBError.h"
#include "dbcore/KTHost.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace Quarn {
class DBSession;
}

/// A host as the Open Remote dialog shows it: its address, the name shown
/// for it, and its file names (each ended by a carriage return, code 13), or
/// a carriage return followed by a message from the host.
struct HostInfo {
    Quarn::HostAddress address;
    Quarn::unistring displayName;
    Quarn::unistring fileNames;
    /// List every file of the host; else only the names of fileNames.
    bool showAllFiles{true};

    std::string GetAddressPortString() const { return address.GetText(); }
    bool operator==(const HostInfo&) const = default;
};

/// The program's session, as the listing worker reaches it; the program
/// installs the source at start (the files subsystem lies below it).
void SetRemoteSessionSource(std::function<Quarn::DBSession*()> source);
Quarn::DBSession* GetRemoteSession();

/// Whether an Open Remote dialog runs modally now; the workers read it from
/// their own threads.
extern std::atomic<bool> sNetSelectDialogUp;

/// The block a listing worker shares with the dialog to have the user asked
/// for a logon: the worker fills it and raises `requested`; the dialog
/// answers on its own thread and lowers it.
struct HostLogonRequest {
    bool accepted{false};
    bool asGuest{false};
    Quarn::unistring accountName;
    Quarn::unistring password;
    int attempt{0};
};

/// Lists the hosted files of one host on a thread of its own, working
/// through the logons: without an account, then by asking the user (up to
/// five times when the host refuses). Made shared: a worker the dialog
/// leaves behind while it runs ends on its own and frees itself.
class GetHostFilesThread : public std::enable_shared_from_this<GetHostFilesThread> {
public:
    static constexpr int kMaxAttempts = 5;

    GetHostFilesThread(const HostInfo& host, bool askLogonFirst);
    ~GetHostFilesThread();
    GetHostFilesThread(const GetHostFilesThread&) = delete;
    GetHostFilesThread& operator=(const GetHostFilesThread&) = delete;

    void Start();
    bool IsFinished() const { return mFinished.load(std::memory_order_acquire); }
    /// After IsFinished: the host with its file names, the paths, the error,
    /// and the logon the host accepted (to open its files with).
    const HostInfo& GetHost() const { return mHost; }
    const std::vector<Quarn::UniversalPath>& GetResults() const { return mResults; }
    Quarn::DBError GetError() const { return mError; }
    const Quarn::HostLogon& GetAcceptedLogon() const { return mAcceptedLogon; }

    /// The dialog's side of the logon hand-off (on the dialog's thread).
    bool IsLogonRequested() const { return mRequested.load(std::memory_order_acquire); }
    const HostLogonRequest& GetLogonRequest() const { return mLogon; }
    void AnswerLogon(bool accepted, bool asGuest, const Quarn::unistring& accountName,
                     const Quarn::unistring& password);
    /// Waits at most `limit` for the worker to finish or ask for a logon;
    /// true when it has. The dialog's poll gives the worker this moment, so
    /// that a tick never comes round again and again before a busy host
    /// could answer.
    bool WaitForNews(std::chrono::milliseconds limit);
    /// The dialog goes away: a worker waiting for an answer ends with 1.
    void Abandon();
    /// Waits for the thread to end (only for a finished worker, or at the end).
    void Join();

private:
    void Run();
    Quarn::DBError GetHostFileList();
    Quarn::DBError List(const Quarn::HostLogon& logon);
    bool IsDialogGone() const;

    HostInfo mHost;
    bool mAskLogonFirst;
    std::vector<Quarn::UniversalPath> mResults;
    Quarn::DBError mError;
    Quarn::HostLogon mAcceptedLogon;
    HostLogonRequest mLogon;
    std::atomic<bool> mFinished{false};
    std::atomic<bool> mRequested{false};
    std::atomic<bool> mAbandoned{false};
    std::mutex mLock;
    std::condition_variable mAnswered;
    std::condition_variable mNews;
    std::thread mThread;
};

/// The user's favourite hosts, kept in the registry under "FavHostInfo\...".
/// Observers are told after every change.
class FavoriteHostsSingleton {
public:
    /// The port of a favourite given without one.
    static constexpr const char* kDefaultPort = "5003";

    static FavoriteHostsSingleton& Get();
    /// Reads the registry again (at creation, and for tests).
    void Load();
    /// Appends the host unless an entry has the same address and display
    /// name; the observers are told only of a change.
    void Add(const HostInfo& host);
    void Remove(size_t index);
    /// Replaces the entry's host; the caller notifies afterwards.
    void Update(size_t index, const HostInfo& host);
    void Notify();
    const std::vector<HostInfo>& Hosts() const { return mHosts; }
    /// Observers are called after each change; the number removes one again.
    int AddObserver(std::function<void()> observer);
    void RemoveObserver(int id);

    static int32_t ReadLastViewType();
    static void WriteLastViewType(int32_t view);
    /// A host address as a favourite's "Address" reads: without a port, kDefaultPort.
    static bool ReadAddress(const Quarn::unistring& text, Quarn::HostAddress& address);

private:
    FavoriteHostsSingleton() = default;
    void Save() const;

    std::vector<HostInfo> mHosts;
    std::vector<std::pair<int, std::function<void()>>> mObservers;
    int mNextObserver{1};
};
