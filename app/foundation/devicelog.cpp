/*
 * Appends dated lines to a log file per day and deletes the files that fall out of the kept
 * window. Log is static and finds the clock and the files through the current application context,
 * so it needs no component instance. Writing and clean-up both take their names from FileNameFor;
 * a change to the name format must stay in that one place, or ApplicationFocus would delete files
 * still in use.
 */
#include "foundation/devicelog.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "foundation/app_context.h"
#include "foundation/dates.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/platform.h"

namespace zw {
namespace {

constexpr int kKeptDays = 7;  // today and the 6 days before it

}  // namespace

devicelog* devicelog::myself = nullptr;
bool devicelog::lost_line_reported_ = false;

std::string devicelog::CleanDate(std::string_view d) { return dates::SlashesToUnderscores(d); }

std::string devicelog::FileNameFor(const DateTime& moment) {
  return CleanDate(dates::ShortDate(moment)) + ".log";
}

void devicelog::Log(std::string_view t) {
  Platform* platform = CurrentContext().platform;
  if (!platform || !platform->clock || !platform->files) {
    ReportLostLineOnce("no data folder is available");
    return;
  }
  // One reading of the clock, so that a line written at midnight lands in
  // the file of the day it is dated with.
  const DateTime now = platform->clock->LocalNow();
  std::string line = dates::ShortDate(now) + " " + dates::ShortTime(now) + ":";
  // The text follows the colon directly, as in "12/17/2023 4:05 PM:text".
  line.append(t);
  line.push_back('\n');

  Files& files = *platform->files;
  const std::string name = FileNameFor(now);
  const bool written = files.Exists(name) ? files.Append(name, line) : files.WriteText(name, line);
  if (!written) ReportLostLineOnce("the data folder " + files.DataFolder() + " cannot be written");
}

void devicelog::ReportLostLineOnce(std::string_view reason) {
  // Both causes of loss share this flag, so whichever comes first in a run is the one printed.
  if (lost_line_reported_) return;
  lost_line_reported_ = true;
  // A string_view need not end in a null character, so the length is passed as the precision.
  std::fprintf(stderr, "devicelog: %.*s; log lines are dropped\n", int(reason.size()), reason.data());
}

void devicelog::SendLog() { StartTask("_SendLog", _SendLog()); }

Task<> devicelog::_SendLog() { co_return; }

void devicelog::Created() { myself = this; }

void devicelog::Destroyed() {
  // An older instance going away must not clear the pointer of a newer one that has replaced it.
  if (myself == this) myself = nullptr;
}

void devicelog::ApplicationFocus(bool focus) {
  if (!focus) return;
  Platform* platform = CurrentContext().platform;
  if (!platform || !platform->clock || !platform->files) return;

  const DateTime now = platform->clock->LocalNow();
  std::array<std::string, kKeptDays> keep;
  // On 12/17/2023 this keeps 12_17_2023.log back to 12_11_2023.log.
  for (int i = 0; i < kKeptDays; ++i) keep[i] = FileNameFor(now.AddDays(-i));

  Files& files = *platform->files;
  for (const std::string& name : files.List("*.log")) {
    // Names are compared whole because, without leading zeros, their alphabetical order is not
    // their date order.
    if (std::find(keep.begin(), keep.end(), name) != keep.end()) continue;
    // A file that cannot be deleted now is tried again at the next focus.
    (void)files.Delete(name);
  }
}

void devicelog::ResetForNewRun() {
  myself = nullptr;
  lost_line_reported_ = false;
}

}  // namespace zw
