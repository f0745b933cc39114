// The device log: one plain-text file per day in the data folder, named after
// the day's short date with "_" for "/" (12_17_2023.log), each line "short
// date, space, short time, ':', text, line feed". Files older than a week go
// whenever the application gains focus.
#pragma once

#include <string>
#include <string_view>

#include "platform/component.h"
#include "platform/component_registry.h"
#include "platform/date_time.h"
#include "platform/task.h"

namespace zw {

class devicelog : public Component {
  ZW_COMPONENT("devicelog")

 public:
  // The single instance, set when it is created.
  static devicelog* myself;

  // Writes one line to today's file, creating it with the first line of the
  // day. Works without an instance. When the data folder cannot be written
  // the line is dropped; the first such loss of a run is said once on stderr.
  static void Log(std::string_view t);
  // `d` with every "/" replaced by "_".
  static std::string CleanDate(std::string_view d);
  // The name of the log file for the day of `moment`.
  static std::string FileNameFor(const DateTime& moment);

  // Starts the `_SendLog` task. No server operation receives log files, so
  // the task ends at its first step without sending or showing anything.
  void SendLog();
  Task<> _SendLog();

  void Created() override;
  void Destroyed() override;
  // Gaining focus deletes every "*.log" file of the data folder that is not
  // the file of today or of the 6 days before; losing focus does nothing.
  void ApplicationFocus(bool focus) override;

  // Class-wide state back to that of a fresh run (no instance, nothing said yet).
  static void ResetForNewRun();

 private:
  static void ReportLostLineOnce(std::string_view reason);
  static bool lost_line_reported_;
};

}  // namespace zw
