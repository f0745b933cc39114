/*
 * Turns a wash record into display text and, separately, shifts the stored texts by one to append
 * a new one. The two halves share no state: StoreNewestWash takes a finished string and does no
 * formatting.
 */
#include "foundation/text_readers.h"
#include "wash/wash_line.h"

#include <vector>

#include "foundation/bufferme.h"
#include "foundation/flipfont.h"
#include "shell/persistent_keys.h"

namespace zw::washline {

namespace {
// A short date still gives a text: "2026-03" becomes "/03/2026 ".
std::string_view Piece(const std::vector<std::string_view>& pieces, std::size_t i) {
  return i < pieces.size() ? pieces[i] : std::string_view();
}

}  // namespace

std::string DataInversed(std::string_view d) {
  const std::vector<std::string_view> words = Split(d, ' ');
  // front() relies on Split returning at least one piece, even for an empty text.
  const std::vector<std::string_view> date = Split(words.front(), '-');
  std::string out;
  out.append(Piece(date, 2)).append("/").append(Piece(date, 1)).append("/").append(Piece(date, 0));
  out.append(" ").append(Piece(words, 1));
  return out;
}

std::string FormatWashLine(const WashLine& wash) {
  const std::string mode = flipfont::Reverse(wash.photographed ? "צילום" : "הקלדה", nullptr, true);
  return DataInversed(wash.date) + "   " + wash.vehicle_type + "\n" + wash.plate + " (" + mode + ")" + wash.service;
}

void StoreNewestWash(const std::string& line) {
  // One save for the whole shift: a stop in the middle never leaves the list half-moved.
  std::vector<std::pair<std::string, std::string>> shifted;
  // Nothing is written before SetStrings, so each read sees the old list: i = 0 takes entry 1, i =
  // 19 takes entry 20.
  for (int i = 0; i < keys::kNewestWashLine; ++i) {
    shifted.emplace_back(keys::WashLineKey(i), bufferme::GetString(keys::WashLineKey(i + 1)));
  }
  shifted.emplace_back(keys::WashLineKey(keys::kNewestWashLine), line);
  bufferme::SetStrings(shifted);
}

}  // namespace zw::washline
