/*
 * Turns a rotation matrix into a quaternion and computes an elastic easing curve that overshoots
 * its end value and settles on it. Both are pure calculations without shared state.
 */
#include <algorithm>
#include <cmath>

#include "foundation/helper.h"

namespace zw {
namespace {

constexpr float kTwoPi = 6.2831855f;

float SignOf(float value) { return value >= 0.0f ? 1.0f : -1.0f; }

// Rounding can push the sum slightly below zero, where the root would be NaN.
float HalfRoot(float value) { return 0.5f * std::sqrt(std::max(0.0f, value)); }

}  // namespace

Helper::Quaternion Helper::QuaternionFromMatrix(const Matrix4x4& matrix) {
  const auto& m = matrix.m;
  Quaternion q;
  q.w = HalfRoot(1.0f + m[0][0] + m[1][1] + m[2][2]);
  q.x = HalfRoot(1.0f + m[0][0] - m[1][1] - m[2][2]);
  q.y = HalfRoot(1.0f - m[0][0] + m[1][1] - m[2][2]);
  q.z = HalfRoot(1.0f - m[0][0] - m[1][1] + m[2][2]);
  // The root gives only a size; the sign comes from the off-diagonal difference, with `w` kept
  // non-negative.
  q.x *= SignOf(q.x * (m[2][1] - m[1][2]));
  q.y *= SignOf(q.y * (m[0][2] - m[2][0]));
  q.z *= SignOf(q.z * (m[1][0] - m[0][1]));
  return q;
}

float Helper::ElasticeaseOut(float t, float b, float c, float d, float a, float p) {
  if (t == 0.0f) return b;
  const float s = t / d;
  if (s == 1.0f) return b + c;
  if (p == 0.0f) p = d * 0.3f;
  float q;
  // An amplitude below the change would put asin's argument outside its range, so the change
  // itself is used, with a quarter-period shift.
  if (a == 0.0f || a < std::fabs(c)) {
    a = c;
    q = p / 4.0f;
  } else {
    q = p / kTwoPi * std::asin(c / a);
  }
  return a * std::pow(2.0f, -10.0f * s) * std::sin((s * d - q) * kTwoPi / p) + c + b;
}

}  // namespace zw
