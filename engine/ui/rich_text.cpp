/*
 * Turns marked-up text into runs of equal style with a single left-to-right scan. Parser::Run cuts
 * the input at angle brackets, ApplyTag pushes or pops the stack of open tags, and Append gives
 * each piece the style that stack describes at that moment. Markup that ApplyTag refuses goes
 * through Append as well, so its characters are kept.
 */
#include "engine/ui/rich_text.h"

#include <cstdlib>

namespace engine {

namespace {

enum class Tag { Color, Bold, Italic, Size };

// One open tag with its value; color counts only for Color and size only for Size.
struct Open {
  Tag tag;
  Color color;
  float size = 0;
};

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::optional<Tag> TagByName(std::string_view name) {
  std::string n = Lower(name);
  if (n == "color") return Tag::Color;
  if (n == "b") return Tag::Bold;
  if (n == "i") return Tag::Italic;
  if (n == "size") return Tag::Size;
  return std::nullopt;
}

// Reads an opening tag's body ("color=yellow", "b"); nullopt when it is not one we accept.
std::optional<Open> ParseOpening(std::string_view body) {
  size_t eq = body.find('=');
  // Without '=', eq is npos and substr returns the whole body.
  std::string_view name = body.substr(0, eq);
  auto tag = TagByName(name);
  if (!tag) return std::nullopt;
  Open o{*tag, {}, 0};
  if (*tag == Tag::Bold || *tag == Tag::Italic) {
    if (eq != std::string_view::npos) return std::nullopt;
    return o;
  }
  if (eq == std::string_view::npos) return std::nullopt;
  std::string_view value = body.substr(eq + 1);
  if (*tag == Tag::Color) {
    auto c = ParseColor(value);
    if (!c) return std::nullopt;
    o.color = *c;
    return o;
  }
  std::string v(value);
  if (v.empty()) return std::nullopt;
  char* end = nullptr;
  float size = std::strtof(v.c_str(), &end);
  // The number must fill the whole value, so 12px is refused. !(size > 0) also refuses NaN.
  if (end != v.c_str() + v.size() || !(size > 0) || size > 10000) return std::nullopt;
  o.size = size;
  return o;
}

class Parser {
 public:
  std::vector<TextRun> Run(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
      if (text[i] != '<') {
        size_t next = text.find('<', i);
        if (next == std::string_view::npos) next = text.size();
        Append(text.substr(i, next - i));
        i = next;
        continue;
      }
      size_t close = text.find('>', i + 1);
      size_t nextOpen = text.find('<', i + 1);
      // In "a < <b>x</b>" the first '<' meets another '<' before any '>', so it is literal and <b>
      // is still found.
      if (close == std::string_view::npos || (nextOpen != std::string_view::npos && nextOpen < close)) {
        Append(text.substr(i, 1));  // a lone '<' is a character
        ++i;
        continue;
      }
      std::string_view body = text.substr(i + 1, close - i - 1);
      if (ApplyTag(body)) {
        i = close + 1;
      } else {
        Append(text.substr(i, close + 1 - i));
        i = close + 1;
      }
    }
    // Moves the result out, so a Parser serves for one Run.
    return std::move(runs_);
  }

 private:
  bool ApplyTag(std::string_view body) {
    if (!body.empty() && body[0] == '/') {
      auto tag = TagByName(body.substr(1));
      // Only the innermost tag can close: in <b><i>x</b> the </b> is refused and stays as text.
      if (!tag || stack_.empty() || stack_.back().tag != *tag) return false;
      stack_.pop_back();
      return true;
    }
    auto open = ParseOpening(body);
    if (!open) return false;
    stack_.push_back(*open);
    return true;
  }

  // Goes from the outermost tag to the innermost, so an inner colour or size overrides an outer
  // one, and popping it brings the outer one back.
  TextRun Style() const {
    TextRun r;
    for (const Open& o : stack_) {
      switch (o.tag) {
        case Tag::Color: r.color = o.color; break;
        case Tag::Bold: r.bold = true; break;
        case Tag::Italic: r.italic = true; break;
        case Tag::Size: r.size = o.size; break;
      }
    }
    return r;
  }

  void Append(std::string_view s) {
    if (s.empty()) return;
    TextRun style = Style();
    // Merges with the previous run when the style is the same, so a<b></b>c gives one run, ac.
    if (!runs_.empty()) {
      TextRun& last = runs_.back();
      if (last.color == style.color && last.bold == style.bold && last.italic == style.italic &&
          last.size == style.size) {
        last.text.append(s);
        return;
      }
    }
    style.text.assign(s);
    runs_.push_back(std::move(style));
  }

  std::vector<Open> stack_;
  std::vector<TextRun> runs_;
};

}  // namespace

std::vector<TextRun> ParseRichText(std::string_view text) { return Parser().Run(text); }

std::string StripRichText(std::string_view text) {
  std::string out;
  for (const TextRun& r : ParseRichText(text)) out += r.text;
  return out;
}

}  // namespace engine
