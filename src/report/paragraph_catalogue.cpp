#include "report/paragraph_catalogue.h"

#include <array>

namespace chirovista {

std::string_view SectionTitle(PalmLine line) {
  static constexpr std::array<std::string_view, kPalmLineCount> kTitles{
      " LIFE ",
      " ABILITY TO SUCCEED ",
      " YOUR LOVE LIFE ",
      " YOUR FORTUNE IN LIFE ",
      " YOUR MARRIAGE LIFE ",
      " TRAVEL AND LUCK ",
      " FAME ",
      " HEALTH "};
  return kTitles[static_cast<std::size_t>(line)];
}

std::vector<const ReadingParagraph*> SelectParagraphs(PalmLine line,
                                                      const LineMarks& marks) {
  std::vector<const ReadingParagraph*> selected;
  for (const ReadingParagraph& paragraph : kParagraphs) {
    if (paragraph.line == line &&
        marks[static_cast<std::size_t>(paragraph.option - 1)] == Mark::kYes) {
      selected.push_back(&paragraph);
    }
  }
  return selected;
}

std::vector<std::string_view> ParagraphLines(const ReadingParagraph& paragraph,
                                             Rendering rendering) {
  std::vector<std::string_view> lines;
  for (std::string_view line : paragraph.lines) {
    if (!line.empty()) lines.push_back(line);
  }
  if (rendering == Rendering::kPaper && !paragraph.paper_last_line.empty()) {
    lines.back() = paragraph.paper_last_line;
  }
  return lines;
}

int ParagraphRows(const ReadingParagraph& paragraph) {
  int lines = 0;
  for (std::string_view line : paragraph.lines) lines += line.empty() ? 0 : 1;
  return lines + 1;
}

}  // namespace chirovista
