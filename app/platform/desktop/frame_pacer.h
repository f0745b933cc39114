// The timing of the real-clock frame loop. A frame comes 1/60 s after the
// last one, or sooner when an HTTP transfer is over, so that the flow
// waiting on it goes on at once instead of after the rest of a frame's sleep;
// the frame after one whose poll found a transfer over also comes at once,
// for the flows that the finished exchange wakes. Drawing stays at 60 Hz at
// most: a frame that comes early does not draw.
#pragma once

#include <chrono>

namespace zw {

class CurlTransport;

class FramePacer {
 public:
  // `http` may be null (no network): frames then come every 1/60 s.
  explicit FramePacer(CurlTransport* http);

  // Returns when the next frame is due; true when that frame may draw.
  bool WaitForNextFrame();

 private:
  using Clock = std::chrono::steady_clock;
  static constexpr Clock::duration kFrame = std::chrono::microseconds(16667);

  CurlTransport* http_;
  Clock::time_point last_frame_;
  Clock::time_point last_draw_;
};

}  // namespace zw
