#include "game/account_lookup_job_win.h"

#include <algorithm>
#include <utility>

#include "game/account_fetch_win.h"
#include "game/account_request.h"
#include "platform/worker_thread_win.h"
#include "support/web_address.h"

AccountLookupJob::AccountLookupJob(AccountLookupRequests requests, HWND window, UINT notice, DWORD deadlineMs)
    : requests_(std::move(requests)),
      startTick_(GetTickCount()),
      deadlineMs_(deadlineMs),
      notice_(notice),
      window_(window) {}

std::shared_ptr<AccountLookupJob> AccountLookupJob::Start(AccountLookupRequests requests, HWND window, UINT notice,
                                                          DWORD deadlineMs, HANDLE* thread) {
    auto job = std::make_shared<AccountLookupJob>(std::move(requests), window, notice, deadlineMs);
    // The worker's own share, handed over with the thread.
    auto* workerShare = new std::shared_ptr<AccountLookupJob>(job);
    *thread = StartWaitableWorkerThread(&AccountLookupJob::Run, workerShare);
    if (!*thread) {
        delete workerShare;
        std::lock_guard<std::mutex> hold(job->lock_);
        job->results_.finished = true;
        // Nothing will be asked: the window ends the lookups now, not at the deadline.
        PostMessageW(window, notice, 0, 0);
    }
    return job;
}

unsigned __stdcall AccountLookupJob::Run(void* share) {
    std::unique_ptr<std::shared_ptr<AccountLookupJob>> job(static_cast<std::shared_ptr<AccountLookupJob>*>(share));
    (*job)->AskAll();
    return 0;
}

void AccountLookupJob::AskAll() {
    // One after the other, as the platform has always been asked; each
    // result reaches the window as soon as it is known.
    std::optional<std::string> reply = Ask(requests_.accountName);
    std::optional<std::string> userName = reply ? UserNameFromReply(*reply) : std::nullopt;
    Publish([&](AccountLookupResults& r) { r.userName = std::move(userName); });

    reply = Ask(requests_.serverName);
    std::optional<std::string> serverName = reply ? ServerNameFromReply(*reply) : std::nullopt;
    Publish([&](AccountLookupResults& r) { r.serverName = std::move(serverName); });

    reply = Ask(requests_.chatPage);
    std::optional<std::string> chatPage = reply ? DataMemberFromReply(*reply, "gsurl") : std::nullopt;
    // The chat page gets window.external: only a web address, never a file or a share.
    if (chatPage && !IsWebAddress(*chatPage)) chatPage.reset();
    Publish([&](AccountLookupResults& r) {
        r.chatPage = std::move(chatPage);
        r.finished = true;
    });
}

std::optional<std::string> AccountLookupJob::Ask(const std::string& url) {
    DWORD left = TimeLeft();
    if (left == 0 || !Listening()) return std::nullopt;
    return FetchAccountReply(url, left);
}

DWORD AccountLookupJob::TimeLeft() const {
    DWORD spent = GetTickCount() - startTick_;
    return spent >= deadlineMs_ ? 0 : deadlineMs_ - spent;
}

bool AccountLookupJob::Listening() {
    std::lock_guard<std::mutex> hold(lock_);
    return window_ != nullptr;
}

template <typename Change>
void AccountLookupJob::Publish(Change change) {
    std::lock_guard<std::mutex> hold(lock_);
    if (!window_) return;  // nobody listens: what arrived goes with the job
    change(results_);
    PostMessageW(window_, notice_, 0, 0);
}

AccountLookupResults AccountLookupJob::Take() {
    std::lock_guard<std::mutex> hold(lock_);
    AccountLookupResults taken = std::move(results_);
    results_ = {};
    results_.finished = taken.finished;
    return taken;
}

void AccountLookupJob::StopListening() {
    std::lock_guard<std::mutex> hold(lock_);
    window_ = nullptr;
}
