/*
 * Settles the race between game and update with atomic compare-exchanges.
 */
#include "update/hand_over_gate.h"

bool HandOverGate::CloseForTheGame() {
    int expected = kOpen;
    // A failed exchange puts the current state in expected, so closing twice succeeds.
    return state_.compare_exchange_strong(expected, kClosedForTheGame) || expected == kClosedForTheGame;
}

bool HandOverGate::BeginHandOver() {
    int expected = kOpen;
    return state_.compare_exchange_strong(expected, kHandingOver);
}

void HandOverGate::EndFailedHandOver() {
    int expected = kHandingOver;
    state_.compare_exchange_strong(expected, kOpen);
}
