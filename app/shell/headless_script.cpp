/*
 * Drives the application from a text script, standing in for a user. Parsing first turns the lines
 * into commands, checking each verb and the shape of its arguments, and gathers the errors without
 * running anything. The runner then carries the commands out in order and stops at the first that
 * fails. Time passes only where a command calls the frame function, so waiting means running
 * frames until a condition holds or the clock reaches a deadline. Objects are found by name when a
 * command needs them, not when the script is parsed.
 */
#include "shell/headless_script.h"

#include <map>
#include <optional>
#include <sstream>

#include "foundation/text_readers.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/scene.h"
#include "shell/application.h"
#include "shell/headless_account.h"

namespace zw {
namespace {

// The shape of what follows a verb; ParseScript picks its checks by it.
enum class Arg { None, Name, NameText, NameNumber, Number, Text };

// A new verb needs an entry here and a branch in RunOne: without the entry ParseScript rejects the
// line, without the branch the run ends in "unknown command".
const std::map<std::string, Arg>& Verbs() {
  static const std::map<std::string, Arg> verbs = {
      {"click", Arg::Name},           {"call", Arg::Name},          {"type", Arg::NameText},
      {"select", Arg::NameNumber},    {"frames", Arg::Number},      {"seconds", Arg::Number},
      {"wait-shown", Arg::NameNumber}, {"wait-hidden", Arg::NameNumber}, {"expect-shown", Arg::Name}, {"expect-hidden", Arg::Name},
      {"expect-text", Arg::NameText}, {"dump", Arg::None},          {"screenshot", Arg::Text},
      {"tap", Arg::Name},             {"keys", Arg::Text},          {"account", Arg::None},
      {"type-received", Arg::NameNumber}, {"enter", Arg::None},   {"wait-text", Arg::NameText}};
  return verbs;
}

// A count of frames or seconds: a number of the strict reader, not below 0.
bool ParseNumber(std::string_view text, double& out) {
  // On failure `out` keeps its former value.
  const std::optional<double> number = TryParseDouble(text);
  if (!number || *number < 0) return false;
  out = *number;
  return true;
}

std::string Quote(const std::string& s) { return "\"" + s + "\""; }

constexpr std::string_view kReceivedFile = "received.txt";
// How long "wait-text" waits for its text.
constexpr double kWaitTextSeconds = 60;

// The one reading of an object's text that dump, expect-text and wait-text share, so a text seen
// in a dump can be copied into an expectation. A drop-down whose value lies outside its options
// reads as "".
std::string HeldText(const SceneObject& o) {
  switch (o.kind()) {
    case ObjectKind::InputField: return o.FieldText();
    case ObjectKind::Dropdown: {
      const auto& d = o.dropdown;
      return d.value >= 0 && d.value < int(d.options.size()) ? d.options[d.value] : "";
    }
    default: return o.text();
  }
}

// Goes down the tree parent first, two spaces per level, so depth 2 is indented by four. Children
// of hidden objects are printed too; "shown-in-hidden-parent" marks an object that is itself on
// but has a hidden ancestor.
void DumpObject(const SceneObject& o, int depth, std::ostream& out) {
  out << std::string(depth * 2, ' ') << o.name() << " [" << KindName(o.kind()) << "] "
      << (o.ShownInTree() ? "shown" : (o.shown() ? "shown-in-hidden-parent" : "hidden"));
  const std::string text = HeldText(o);
  if (!text.empty()) out << " text=" << Quote(text);
  if (o.kind() == ObjectKind::Dropdown) out << " entries=" << o.dropdown.options.size();
  out << "\n";
  for (const auto& child : o.children()) DumpObject(*child, depth + 1, out);
}

}  // namespace

// A bad line is reported and skipped, and parsing goes on, so one pass finds the mistakes of the
// whole script. The returned list then holds just the good lines; the caller must look at `errors`
// before running it.
std::vector<ScriptCommand> ParseScript(std::string_view text, std::vector<std::string>& errors) {
  std::vector<ScriptCommand> commands;
  int line_no = 0;
  for (std::string_view line : Split(text, '\n')) {
    // Counted before blank lines and remarks are skipped, so the number matches the script as an
    // editor shows it.
    ++line_no;
    // Scripts with CRLF line ends leave a '\r' here, which would otherwise become part of the last
    // argument.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    if (line.empty() || line.front() == '#') continue;

    ScriptCommand c;
    c.line = line_no;
    // Exactly one space separates the parts. "click  Go" with two spaces gives an empty name and
    // is refused, while "type Field  x" keeps the second space and types " x".
    const auto sp = line.find(' ');
    c.verb = std::string(line.substr(0, sp));
    std::string_view args = sp == std::string_view::npos ? std::string_view() : line.substr(sp + 1);
    auto verb = Verbs().find(c.verb);
    if (verb == Verbs().end()) {
      errors.push_back("line " + std::to_string(line_no) + ": unknown command " + Quote(c.verb));
      continue;
    }
    auto take_name = [&]() {
      const auto s = args.find(' ');
      c.name = std::string(args.substr(0, s));
      c.rest = s == std::string_view::npos ? "" : std::string(args.substr(s + 1));
    };
    bool ok = true;
    switch (verb->second) {
      case Arg::None: ok = args.empty(); break;
      case Arg::Name: take_name(); ok = !c.name.empty() && c.rest.empty(); break;
      // An empty rest is allowed: "type Field" enters an empty text and "expect-text Label"
      // expects one.
      case Arg::NameText: take_name(); ok = !c.name.empty(); break;
      case Arg::NameNumber: take_name(); ok = !c.name.empty() && ParseNumber(c.rest, c.number); break;
      // The number's text stays in `rest` because the failure messages quote it as written.
      case Arg::Number: c.rest = std::string(args); ok = ParseNumber(c.rest, c.number); break;
      case Arg::Text: c.rest = std::string(args); ok = !c.rest.empty(); break;
    }
    if (!ok) {
      errors.push_back("line " + std::to_string(line_no) + ": " + Quote(std::string(line)) + " is not a well-formed " +
                       c.verb + " command");
      continue;
    }
    commands.push_back(std::move(c));
  }
  return commands;
}

// The root itself is not printed; its children start at depth 0.
void DumpScene(const SceneObject& root, std::ostream& out) {
  for (const auto& child : root.children()) DumpObject(*child, 0, out);
}

ScriptRunner::ScriptRunner(Application& app, std::function<void()> frame, std::function<double()> now,
                           std::function<bool(const std::string&)> screenshot)
    : app_(app), frame_(std::move(frame)), now_(std::move(now)), screenshot_(std::move(screenshot)) {}

SceneObject* ScriptRunner::Lookup(const std::string& name) { return app_.scene().FindPath(name); }

// Later commands build on the state the earlier ones left, so nothing runs after a failure.
bool ScriptRunner::Run(const std::vector<ScriptCommand>& commands, std::ostream& out, std::ostream& err) {
  for (const auto& c : commands) {
    std::string failure;
    if (!RunOne(c, out, failure)) {
      err << "script line " << c.line << ": " << c.verb << (c.name.empty() ? "" : " " + c.name) << ": " << failure
          << "\n";
      return false;
    }
  }
  return true;
}

// Carries out one command. A false result comes with `failure` filled in, which Run prints behind
// the line number and name.
bool ScriptRunner::RunOne(const ScriptCommand& c, std::ostream& out, std::string& failure) {
  Scene& scene = app_.scene();
  auto need = [&](SceneObject*& o) {
    o = Lookup(c.name);
    if (!o) failure = "no object named " + Quote(c.name);
    return o != nullptr;
  };
  SceneObject* o = nullptr;
  if (c.verb == "tap") {
    if (!need(o)) return false;
    // The window's functions are empty unless SetWindowInput was called, so they are tested before
    // use.
    if (!window_input_.tap) {
      failure = "tap needs the window (leave out --headless)";
      return false;
    }
    if (!o->ShownInTree() || !window_input_.tap(*o)) {
      failure = "the object is not on the window";
      return false;
    }
    frame_();  // the frame whose events carry the press and the release
    return true;
  }
  if (c.verb == "keys") {
    if (!window_input_.keys) {
      failure = "keys needs the window (leave out --headless)";
      return false;
    }
    if (!window_input_.keys(c.rest)) {
      failure = "the window did not take the text";
      return false;
    }
    frame_();
    return true;
  }
  if (c.verb == "click") {
    if (!need(o)) return false;
    // Unlike "tap", this runs no frame; a script adds frames or a wait where the effect takes
    // time.
    if (!scene.Click(*o)) {
      failure = "the object cannot be tapped (" + std::string(o->ShownInTree() ? "it takes no tap" : "it is hidden") + ")";
      return false;
    }
    return true;
  }
  if (c.verb == "call") {
    // A button bound to that handler, as its press would call it.
    HandlerRef found;
    // Searches the tree depth first for a matching on_click and stops at the first. A bare
    // "Handler" matches under any component, "class.Handler" under that one alone. Hidden buttons
    // are searched as well, and the button found is passed on as the sender.
    SceneObject* sender = nullptr;
    std::vector<SceneObject*> stack{&scene.root()};
    while (!stack.empty() && found.empty()) {
      SceneObject* at = stack.back();
      stack.pop_back();
      const HandlerRef& r = at->on_click;
      if (!r.empty() && (r.handler == c.name || r.component + "." + r.handler == c.name)) {
        found = r;
        sender = at;
      }
      // Pushed in reverse so that the first child is popped first and matches are found in tree
      // order.
      for (auto it = at->children().rbegin(); it != at->children().rend(); ++it) stack.push_back(it->get());
    }
    if (found.empty()) {
      failure = "no button of the screen is bound to " + Quote(c.name);
      return false;
    }
    if (!scene.Invoke(found, sender, {})) {
      failure = "the handler could not be called";
      return false;
    }
    return true;
  }
  if (c.verb == "type") {
    if (!need(o)) return false;
    if (!scene.TypeInto(*o, c.rest)) {
      failure = o->kind() != ObjectKind::InputField ? "it is not an input field" : "the field is hidden";
      return false;
    }
    return true;
  }
  if (c.verb == "enter") {
    if (!scene.focused()) {
      failure = "no field is being edited";
      return false;
    }
    scene.EndEdit();
    return true;
  }
  if (c.verb == "type-received") {
    if (!need(o)) return false;
    Files* files = app_.platform().files;
    if (!files) {
      failure = "no data folder to receive in";
      return false;
    }
    const double until = now_() + c.number;
    std::string received;
    // An empty file counts as not yet received. The file is read before the deadline is checked,
    // so a limit of 0 seconds still gets one read.
    while (!files->Read(kReceivedFile, received) || received.empty()) {
      if (now_() >= until) {
        failure = "nothing received after " + c.rest + " seconds";
        return false;
      }
      frame_();
    }
    (void)files->Delete(kReceivedFile);  // each message is typed once
    while (!received.empty() && (received.back() == '\n' || received.back() == '\r')) received.pop_back();
    // Trailing line ends are gone by now: "1234\r\n" is typed as "1234".
    if (!scene.TypeInto(*o, received)) {
      failure = o->kind() != ObjectKind::InputField ? "it is not an input field" : "the field is hidden";
      return false;
    }
    return true;
  }
  if (c.verb == "select") {
    if (!need(o)) return false;
    // The fraction is dropped: 1.9 passes index 1.
    if (!scene.SelectOption(*o, int(c.number))) {
      failure = o->kind() != ObjectKind::Dropdown ? "it is not a drop-down"
                                                  : "it has no entry " + c.rest + " or is hidden (" +
                                                        std::to_string(o->dropdown.options.size()) + " entries)";
      return false;
    }
    return true;
  }
  if (c.verb == "frames") {
    // A count of 2.7 runs two frames, and 0 runs none.
    for (long i = 0; i < long(c.number); ++i) frame_();
    return true;
  }
  if (c.verb == "seconds") {
    // The last frame may carry the clock past the deadline; the frame function must advance that
    // clock or the loop would not end.
    const double until = now_() + c.number;
    while (now_() < until) frame_();
    return true;
  }
  if (c.verb == "wait-shown" || c.verb == "wait-hidden") {
    const bool want = c.verb == "wait-shown";
    const double until = now_() + c.number;
    for (;;) {
      // Looked up anew on each turn, as the object may appear or vanish while frames run. A
      // missing object does not count as hidden, so "wait-hidden" on an unknown name fails at its
      // deadline.
      o = Lookup(c.name);
      if (o && o->ShownInTree() == want) return true;
      if (now_() >= until) break;
      frame_();
    }
    failure = o ? std::string(want ? "still hidden" : "still shown") + " after " + c.rest + " seconds"
                : "no object named " + Quote(c.name);
    return false;
  }
  if (c.verb == "expect-shown" || c.verb == "expect-hidden") {
    if (!need(o)) return false;
    const bool want = c.verb == "expect-shown";
    // A hidden parent is enough for "expect-hidden" to hold.
    if (o->ShownInTree() == want) return true;
    failure = want ? (o->shown() ? "shown itself but a parent is hidden" : "hidden") : "shown";
    return false;
  }
  if (c.verb == "wait-text") {
    const double until = now_() + kWaitTextSeconds;
    for (;;) {
      o = Lookup(c.name);
      // The whole text must be equal; containing it is not enough.
      if (o && HeldText(*o) == c.rest) return true;
      if (now_() >= until) break;
      frame_();
    }
    failure = o ? "expected " + Quote(c.rest) + " within a minute but it held " + Quote(HeldText(*o))
                : "no object named " + Quote(c.name);
    return false;
  }
  if (c.verb == "expect-text") {
    if (!need(o)) return false;
    const std::string held = HeldText(*o);
    if (held == c.rest) return true;
    failure = "expected " + Quote(c.rest) + " but it held " + Quote(held);
    return false;
  }
  if (c.verb == "dump") {
    DumpScene(scene.root(), out);
    return true;
  }
  if (c.verb == "account") {
    WriteAccount(scene, out);
    return true;
  }
  if (c.verb == "screenshot") {
    if (!screenshot_ || !screenshot_(c.rest)) {
      failure = "no window to take a screenshot of";
      return false;
    }
    return true;
  }
  // Reached by commands built without ParseScript, or by a verb listed in Verbs that has no branch
  // above.
  failure = "unknown command";
  return false;
}

}  // namespace zw
