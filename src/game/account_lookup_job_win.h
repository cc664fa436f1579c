#pragma once
// The game window's three questions to the platform's account interface
// (the account name, the server name, the GM chat page), asked on a worker
// thread so that a slow or silent platform never holds the window.
//
// Who owns what. The job is shared (std::shared_ptr) by the window and
// the worker. The worker gets the request addresses whole, signed on the
// interface thread, and touches nothing of the window: it reads the replies
// (all the reply parsing happens here), keeps what they name in the job and
// posts a bare notice, no data, to the window. The window takes the
// results out of the job on its own thread. Either side may let go of the
// job at any time; the last one deletes it, so nothing leaks and neither
// ever waits for the other.
//
// No post to a dead window. The window stops listening (StopListening)
// before its handle goes; the worker posts only while the window listens,
// and both happen under the job's lock. A notice already queued dies with
// the window's queue entries and carries nothing that would leak.
//
// One deadline for all three. Each request gets what is left of it for its
// connection, sending, each wait and its body; a request that would start
// after it is not made. WinINet bounds no wait of a host name's
// resolution, so the window keeps the deadline too: at the deadline it
// takes what has arrived and stops listening. A worker still inside a name
// look-up then ends whenever the system gives it back, finds nobody
// listening and drops what it has.
#include <windows.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>

// The addresses of the three requests, made on the interface thread.
struct AccountLookupRequests {
    std::string accountName;  // signed request of type 1
    std::string serverName;   // urlplatform and the raw server key
    std::string chatPage;     // signed request of type 2
};

// What the replies named, in UTF-8, each at most once.
struct AccountLookupResults {
    std::optional<std::string> userName;
    std::optional<std::string> serverName;
    std::optional<std::string> chatPage;  // a web address
    bool finished = false;                // every request has been made or given up
};

class AccountLookupJob {
public:
    // Starts the worker. `window` gets `notice` (no parameters) each time
    // results are added, while it listens; the deadline counts from now.
    // Returns the window's share of the job and, in `thread`, the worker's
    // handle (the caller closes it; null when the thread could not be made,
    // and the job is then finished with no results).
    static std::shared_ptr<AccountLookupJob> Start(AccountLookupRequests requests, HWND window, UINT notice,
                                                   DWORD deadlineMs, HANDLE* thread);

    // The results added since the last call (finished stays once set).
    AccountLookupResults Take();
    // The window goes, or stops waiting: no more notices, and the worker
    // gives up at its next step.
    void StopListening();

    AccountLookupJob(AccountLookupRequests requests, HWND window, UINT notice, DWORD deadlineMs);

private:
    static unsigned __stdcall Run(void* share);
    void AskAll();
    // The reply to `url`, in what is left of the deadline; nothing once
    // the window stopped listening.
    std::optional<std::string> Ask(const std::string& url);
    DWORD TimeLeft() const;
    bool Listening();
    // Adds results under the lock and tells the window, if it still listens.
    template <typename Change>
    void Publish(Change change);

    const AccountLookupRequests requests_;
    const DWORD startTick_;
    const DWORD deadlineMs_;
    const UINT notice_;
    std::mutex lock_;  // guards what follows
    HWND window_;      // null once the window stopped listening
    AccountLookupResults results_;
};
