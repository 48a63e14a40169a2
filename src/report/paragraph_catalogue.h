// The sections of the analysis and the paragraphs a reading selects.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "reading/palm_reading.h"
#include "report/paragraphs.h"

namespace chirovista {

enum class Rendering { kScreen, kPaper };

// " LIFE ", " ABILITY TO SUCCEED ", ... with a space at each end.
std::string_view SectionTitle(PalmLine line);

// The line's paragraphs whose mark is "Y", in option order.
std::vector<const ReadingParagraph*> SelectParagraphs(PalmLine line,
                                                      const LineMarks& marks);

// The paragraph's lines as the screen or the paper shows them.
std::vector<std::string_view> ParagraphLines(const ReadingParagraph& paragraph,
                                             Rendering rendering);

// The rows (or printed lines) a paragraph takes: its lines and one blank.
int ParagraphRows(const ReadingParagraph& paragraph);

// The last slot of the analysis: after it no page test is made.
constexpr bool IsLastSlot(const ReadingParagraph& paragraph) {
  return paragraph.line == PalmLine::kHealth && paragraph.option == 5;
}

}  // namespace chirovista
