#pragma once

#include <csignal>
#include <initializer_list>
#include <optional>
#include <vector>

namespace qt {

// Signals turned into bytes on a pipe, for a thread that waits on descriptors rather than in a
// handler: the handler only writes the signal's number, and keeps errno for the code it interrupted.
// A signal the process inherited as ignored (started with nohup) stays ignored. When this ends, every
// signal gets back the action it had before. One at a time per process: the handler can reach only
// what it knows without asking anyone.
class SignalPipe {
  public:
    explicit SignalPipe(std::initializer_list<int> signals);
    ~SignalPipe();
    SignalPipe(const SignalPipe&) = delete;
    SignalPipe& operator=(const SignalPipe&) = delete;

    // The end to wait on; -1 when the pipe could not be made (then no signal is watched).
    int ReadEnd() const { return ends_[0]; }
    // The next signal that arrived; nothing when none waits.
    std::optional<int> Take();
    // Gives the signal back the action it had before, so that raising it again does what it would
    // have done without this.
    void RestorePrevious(int signal);

  private:
    struct Watched {
        int signal;
        struct sigaction previous;
    };

    int ends_[2] = {-1, -1};
    std::vector<Watched> watched_;
};

}  // namespace qt
