#pragma once
// Whether this run may still hand over to a downloaded update. A hand-over
// ends the process; once the player has reached the game, that would end
// the game without a word (and after the player closed the launcher, it
// would reopen the program), so the update then waits for the next start.
// The update thread and the interface thread both ask; exactly one wins.
#include <atomic>

class HandOverGate {
public:
    // No hand-over from now on: the game window is about to open (or the
    // player closed the launcher, and the program ends); a download that
    // completes later is staged for the next start. False while a
    // hand-over is under way (the process is about to end, unless it fails).
    bool CloseForTheGame();
    // The update thread is about to hand over: true when it may, and the
    // game window can no longer open in this run.
    bool BeginHandOver();
    // The hand-over could not start its batch: the game may open after all.
    void EndFailedHandOver();
    bool IsClosedForTheGame() const { return state_ == kClosedForTheGame; }

private:
    enum State { kOpen, kClosedForTheGame, kHandingOver };
    std::atomic<int> state_{kOpen};
};
