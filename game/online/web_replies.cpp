/*
 * Turns reply text into checked values. ParseServerList cuts the text into rows and takes its
 * numbers from ParseDecimal; the other functions judge a version or an identifier, or format a
 * date. Unusable input gives nullopt, false or a shorter list.
 */
#include "game/online/web_replies.h"

#include <cstdio>

namespace game {

std::optional<int> ParseDecimal(std::string_view s) {
  bool negative = !s.empty() && s.front() == '-';
  if (negative) s.remove_prefix(1);
  // Nine digits reach at most 999999999, which fits a 32-bit int, so the loop below needs no
  // overflow check. A lone "-" is empty by now and is refused.
  if (s.empty() || s.size() > 9) return std::nullopt;
  int v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return negative ? -v : v;
}

std::vector<WebServerRow> ParseServerList(std::string_view reply, size_t maxRows) {
  std::vector<WebServerRow> rows;
  size_t start = 0;
  while (start <= reply.size() && rows.size() < maxRows) {
    size_t end = reply.find('~', start);
    if (end == std::string_view::npos) end = reply.size();
    std::string_view piece = reply.substr(start, end - start);
    std::vector<std::string_view> f;
    size_t p = 0;
    // Stops at five fields or at the last bar. An empty piece still yields one empty field, so
    // f[0] below exists in every case.
    while (f.size() < 5) {
      size_t bar = piece.find('|', p);
      f.push_back(piece.substr(p, bar == std::string_view::npos ? std::string_view::npos : bar - p));
      if (bar == std::string_view::npos) break;
      p = bar + 1;
    }
    if (!f[0].empty()) {
      if (f.size() < 5) break;
      std::optional<int> port = ParseDecimal(f[2]), players = ParseDecimal(f[3]);
      if (!port || !players || *port < 1 || *port > 65535 || *players < 0 || *players > 1000000) break;
      rows.push_back({std::string(f[0]), std::string(f[1]), *port, *players, std::string(f[4])});
    }
    if (end == reply.size()) break;
    start = end + 1;
  }
  return rows;
}

bool VersionIsNumeric(std::string_view version) {
  std::string digits;
  for (char c : version) {
    if (c != '.') digits += c;
  }
  if (digits.empty() || digits.size() > 18) return false;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

bool ValidStoreIdentifier(std::string_view id) {
  if (id.empty() || id.size() > 100) return false;
  for (char c : id) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_';
    if (!ok) return false;
  }
  return true;
}

std::string ShortDate(int year, int month, int day) {
  char buf[32];
  // The remainders keep each part to two digits: 2024, 3, 5 gives "05.03.24".
  std::snprintf(buf, sizeof buf, "%02d.%02d.%02d", day % 100, month % 100, year % 100);
  return buf;
}

}  // namespace game
