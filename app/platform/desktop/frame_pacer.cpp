/*
 * Paces the loop against a steady clock, waiting inside the HTTP transport when there is one so
 * that a finished transfer can cut the wait short.
 */
#include "platform/desktop/frame_pacer.h"

#include <thread>

#include "platform/desktop/curl_transport.h"

namespace zw {

// The last draw is backdated by a frame, so an early first frame can still draw.
FramePacer::FramePacer(CurlTransport* http) : http_(http), last_frame_(Clock::now()), last_draw_(last_frame_ - kFrame) {}

bool FramePacer::WaitForNextFrame() {
  const Clock::time_point due = last_frame_ + kFrame;
  if (http_ && http_->FinishedInLastPoll() > 0) {
    // The last frame delivered a reply: the flows it woke go on now.
  } else if (http_) {
    for (Clock::time_point now = Clock::now(); now < due; now = Clock::now()) {
      // Rounded up: a remainder under 1 ms would otherwise become a zero wait and spin.
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(due - now);
      if (http_->WaitForCompletion(static_cast<int>(left.count()))) break;
    }
  } else {
    std::this_thread::sleep_until(due);
  }
  last_frame_ = Clock::now();
  if (last_frame_ - last_draw_ < kFrame) return false;
  last_draw_ = last_frame_;
  return true;
}

}  // namespace zw
