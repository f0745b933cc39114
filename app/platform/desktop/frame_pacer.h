// The timing of the real-clock frame loop. A frame comes 1/60 s after the
// last one, or sooner when an HTTP transfer is over, so that the flow
// waiting on it goes on at once instead of after the rest of a frame's sleep.
// A reply reaches the flow that waits on it over a few frames (the broker
// files it, the exchange reads it, a flow waiting on that exchange's flag
// goes on), so the frames after one whose poll found a transfer over also
// come at once, a few of them. Drawing stays at 60 Hz at most: a frame that
// comes early does not draw.
#pragma once

#include <chrono>

namespace zw {

class CurlTransport;

class FramePacer {
 public:
  // Frames that come at once after a frame whose poll found a transfer over.
  static constexpr int kFramesAfterReply = 3;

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
  int frames_at_once_ = 0;
};

}  // namespace zw
