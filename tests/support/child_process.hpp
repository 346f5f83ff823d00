#pragma once
// Runs a piece of test code in a forked child, so that what it may do to the process
// (drop its user, exhaust its memory, crash) stays there. The child's answer comes back
// as text.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace pt::test {

// The child runs `prepare`, then `body`; the text `body` returns is handed back. None
// when the child could not run, `prepare` answered false, or the child did not exit
// normally (killed by a signal, aborted).
std::optional<std::string> run_in_child(const std::function<bool()>& prepare,
                                        const std::function<std::string()>& body);

// run_in_child with the child's address space capped at what the process maps when it
// forks plus `extra_bytes`: code that would build out a huge structure fails there
// instead of taking the machine's memory.
std::optional<std::string> run_with_memory_cap(std::size_t extra_bytes,
                                               const std::function<std::string()>& body);

}  // namespace pt::test
