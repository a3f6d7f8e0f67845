#pragma once
// Scheduling priority of the calling thread.

namespace ThreadPriority {

// Raises the calling thread above the normal priority by as much of `steps`
// niceness steps as the system allows (the refill thread of the sound output
// must not wait behind ordinary work). Answers the steps gained: 0 where the
// system allows none, which is no failure.
int RaiseCurrent(int steps);

// The calling thread's niceness: lower runs sooner; 0 is normal.
int CurrentNiceness();

}  // namespace ThreadPriority
