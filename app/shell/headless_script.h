// Scripts of user actions for headless runs, one command a line:
//
//   click NAME              a tap on that object
//   call HANDLER            runs the handler a button of the screen is bound
//                           to, as its press would ("Handler" or "class.Handler")
//   type NAME TEXT          types into the field (replacing its text), raising its change events
//   select NAME INDEX       chooses a drop-down entry
//   frames N                runs N frames
//   seconds S               runs frames until S seconds have passed on the clock in use
//   wait-shown NAME S       runs frames until NAME is shown, failing after S seconds
//   wait-hidden NAME S      runs frames until NAME is hidden, failing after S seconds
//   expect-shown NAME       NAME is shown together with all its parents
//   expect-hidden NAME
//   expect-text NAME TEXT   the label's text, the field's text or the drop-down's entry is TEXT
//   wait-text NAME TEXT     runs frames until NAME holds TEXT as expect-text reads it,
//                           failing after a minute
//   dump                    prints the scene tree with shown states and texts
//   account                 prints a short account in logical order: who is logged in, the plate
//                           read, the verdict and the washes left, a line each
//   screenshot FILE         saves the window as drawn (when there is a window)
//   tap NAME                with a window: a press and release of the pointer at the
//                           object's centre, through the window's own input
//   keys TEXT               with a window: TEXT typed on the keyboard into the focused field
//   enter                   ends the editing of the field typed into last, as the Enter
//                           key does (its end-of-edit handler runs)
//   type-received NAME S    types into the field the message the device received (a
//                           validation code): the text of "received.txt" in the
//                           data folder, once it is there, failing after S seconds;
//                           the file is deleted, so each message is typed once
//
// NAME may be a path "parent/child". Blank lines and lines starting with "#"
// are skipped.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace zw {

class Application;
class SceneObject;

struct ScriptCommand {
  int line = 0;
  std::string verb;
  std::string name;  // the object or handler, when the verb takes one
  std::string rest;  // the text after the name (TEXT, INDEX, N, S, FILE)
  double number = 0; // the number of frames, seconds, index
};

// Parses a script. Every line that is not a command is reported with its number.
std::vector<ScriptCommand> ParseScript(std::string_view text, std::vector<std::string>& errors);

// Prints the subtree with one line per object: indentation, name, kind,
// shown state and text.
void DumpScene(const SceneObject& root, std::ostream& out);

class ScriptRunner {
 public:
  // `frame` runs one frame (advancing the clock in use); `now` reads that
  // clock's seconds; `screenshot` saves the window (false when it cannot).
  ScriptRunner(Application& app, std::function<void()> frame, std::function<double()> now,
               std::function<bool(const std::string&)> screenshot);

  // The window's own input, for "tap" and "keys"; without it those fail.
  struct WindowInput {
    std::function<bool(const SceneObject&)> tap;
    std::function<bool(const std::string&)> keys;
  };
  void SetWindowInput(WindowInput input) { window_input_ = std::move(input); }

  // Runs the commands in order. Returns true when every expectation held;
  // otherwise prints the failing line, the object and what it held to `err`.
  bool Run(const std::vector<ScriptCommand>& commands, std::ostream& out, std::ostream& err);

 private:
  bool RunOne(const ScriptCommand& c, std::ostream& out, std::string& failure);
  SceneObject* Lookup(const std::string& name);

  Application& app_;
  std::function<void()> frame_;
  std::function<double()> now_;
  std::function<bool(const std::string&)> screenshot_;
  WindowInput window_input_;
};

}  // namespace zw
