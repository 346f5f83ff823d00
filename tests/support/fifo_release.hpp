#pragma once
// For FIFO attacks: a call that opens a FIFO in the ordinary (blocking) way waits for
// the other end for good. The call runs on a thread of its own; when it has not ended
// within `limit`, the FIFO is opened from both ends once so it can end, and the test
// goes on with a failure instead of hanging.
#include <chrono>
#include <functional>
#include <string>

namespace pt::test {

// Whether `call` ended within `limit` by itself.
bool ends_within(std::chrono::milliseconds limit, const std::string& fifo,
                 const std::function<void()>& call);

}  // namespace pt::test
