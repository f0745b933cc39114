#include "platform/desktop/frame_pacer.h"

#include <thread>

#include "platform/desktop/curl_transport.h"

namespace zw {

// The last draw is backdated by a frame, so an early first frame can still draw.
FramePacer::FramePacer(CurlTransport* http) : http_(http), last_frame_(Clock::now()), last_draw_(last_frame_ - kFrame) {}

bool FramePacer::WaitForNextFrame() {
  const Clock::time_point due = last_frame_ + kFrame;
  if (http_ && http_->FinishedInLastPoll() > 0) frames_at_once_ = kFramesAfterReply;
  if (frames_at_once_ > 0) {
    // A recent frame delivered a reply: the flows it wakes go on now.
    --frames_at_once_;
  } else if (http_) {
    http_->WaitUntil(due);
  } else {
    std::this_thread::sleep_until(due);
  }
  last_frame_ = Clock::now();
  if (last_frame_ - last_draw_ < kFrame) return false;
  last_draw_ = last_frame_;
  return true;
}

}  // namespace zw
