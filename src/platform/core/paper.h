// Paper as every edition lays a printout out: the sheet sizes, the longest
// PDF file name, the printouts' title, and a printout's bytes cut into
// sheets of 66 lines, for PDF files, print jobs and the page's paper alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace chirovista {

enum class Paper { kLetter, kA4 };

// The longest NAME.pdf a PDF target takes: its printouts, up to
// NAME-99999.pdf, fit a file name's 255 bytes with room to spare.
inline constexpr std::size_t kLongestPdfName = 255 - 8 - 6;

// The title of every printout, as PDF metadata; a print job's name adds
// the printout's number and time to it.
inline constexpr const char* kPrintoutTitle =
    "CHIROVISTA palm reading analysis";

// A sheet's lines, each in code page 437 without its line end.
using Sheet = std::vector<std::string>;

// A printout's bytes made into sheets as they come: CR LF ends a line (a
// CR alone is a character), kSheetLines lines a sheet.
class SheetSplitter {
 public:
  // Takes one byte; true when it finished a sheet, which sheet() then
  // holds until Clear().
  bool Take(std::uint8_t byte);
  // True when something came since the last sheet cleared: sheet() then
  // holds it, the line under way (if any) its last line.
  bool Finish();
  const Sheet& sheet() const { return sheet_; }
  void Clear();

 private:
  Sheet sheet_;
  std::string line_;
  bool carriage_return_ = false;  // the last byte, unless a line feed follows
  bool started_ = false;          // line_ or sheet_ has something
};

// A section's banner: exactly `width` characters, asterisks, the title
// (" LIFE ", a space at each end), asterisks; the right run takes the odd
// one.
std::string SectionBanner(std::string_view title, int width);

// Where a banner's title's words stand in `line` ("LIFE" in "*** LIFE
// ***"): their first character and the one after their last; none when
// the line is no banner.
struct BannerTitle {
  std::size_t begin = 0;
  std::size_t end = 0;
};
std::optional<BannerTitle> ReadSectionBanner(std::string_view line);

// A whole printout's sheets, the unfinished last one too.
std::vector<Sheet> SplitSheets(const std::uint8_t* bytes, std::size_t size);

}  // namespace chirovista
