/*
 * Sorts each read into counters and prints them as a table. Add is the only way in: photos without
 * a plate touch just noPlate_ and falseReads_, while the others go through Count into the total
 * and into the rows of their kinds. Format turns the counters into text and changes nothing.
 */
#include "accuracy_table.h"

#include <cstdio>

namespace plategen {

namespace {

void Count(ReadCounts& counts, const std::string& truth, const std::string& read) {
  ++counts.photos;
  if (read.empty()) {
    ++counts.missed;
  } else if (read == truth) {
    ++counts.exact;
  } else {
    ++counts.wrong;
  }
}

// An empty row shows 0 % instead of dividing by zero.
double Percent(int part, int whole) { return whole == 0 ? 0.0 : 100.0 * part / whole; }

std::string Line(const char* name, const ReadCounts& c) {
  char text[160];
  std::snprintf(text, sizeof text, "%-18s %6d %6d %6.1f%% %6d %5.1f%% %6d %5.1f%%\n", name, c.photos, c.exact,
                Percent(c.exact, c.photos), c.wrong, Percent(c.wrong, c.photos), c.missed, Percent(c.missed, c.photos));
  return text;
}

}  // namespace

void AccuracyTable::Add(const GeneratedPhoto& photo, const std::string& read) {
  if (photo.plate.empty()) {
    ++noPlate_;
    falseReads_ += !read.empty();
    return;
  }
  Count(all_, photo.plate, read);
  if (photo.kinds == 0) Count(plain_, photo.plate, read);
  // A photo of two kinds adds to two rows but once to all_, so the rows can sum to more than the
  // total.
  for (std::size_t i = 0; i < kHardKinds.size(); ++i) {
    if (HasKind(photo.kinds, kHardKinds[i])) Count(byKind_[i], photo.plate, read);
  }
}

const ReadCounts& AccuracyTable::ForKind(PhotoKind kind) const {
  for (std::size_t i = 0; i < kHardKinds.size(); ++i) {
    if (kHardKinds[i] == kind) return byKind_[i];
  }
  // A kind not listed in kHardKinds gets the plain counts.
  return plain_;
}

std::string AccuracyTable::Format(const std::string& title) const {
  std::string table = title + "\n";
  table += "kind               photos  exact       %  wrong     % missed     %\n";
  table += Line("all plates", all_);
  table += Line("plain", plain_);
  for (std::size_t i = 0; i < kHardKinds.size(); ++i) {
    table += Line(std::string(KindName(kHardKinds[i])).c_str(), byKind_[i]);
  }
  char text[120];
  std::snprintf(text, sizeof text, "no plate           %6d  false reads %d\n", noPlate_, falseReads_);
  table += text;
  return table;
}

}  // namespace plategen
