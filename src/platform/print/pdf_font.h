// The printouts' fixed-pitch TrueType font as a PDF needs it: its metrics,
// the glyph of each code page 437 character, and the font program cut down
// to the glyphs a printout uses.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace chirovista {

// A cut of the font: its program, and the six capitals that tell it from
// other cuts (the subset tag before the font's name).
struct PdfFontCut {
  std::vector<std::uint8_t> program;
  std::string tag;
};

struct PdfFontFile {
  std::string name;  // PostScript name, without a subset tag
  int units_per_em = 0;
  int advance = 0;  // every glyph's width, in font units
  int ascender = 0, descender = 0, cap_height = 0;  // font units
  std::array<int, 4> bbox{};                        // font units
  std::array<std::uint16_t, 256> glyph{};  // by code page 437 byte; 0: none
  // The font's tables the cut keeps, by tag.
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> tables;
  bool long_offsets = false;  // 'loca' in 32-bit offsets
  int glyph_count = 0;

  // The font program with only the `used` glyphs (and the glyphs those are
  // made of, and glyph 0), numbered anew in their order, its character map
  // code page 437's bytes.
  PdfFontCut Cut(const std::set<std::uint16_t>& used) const;

 private:
  struct Outlines {
    std::vector<std::uint8_t> glyf, loca;
    bool long_loca = false;
  };
  struct Metrics {
    std::vector<std::uint8_t> hmtx, hhea, maxp;
  };
  // The steps of a cut. `number` maps a kept glyph's number in the font to
  // its number in the cut.
  const std::vector<std::uint8_t>& Table(std::string_view tag) const;
  // Glyph `g`'s bytes in 'glyf', as [first, last).
  std::pair<std::size_t, std::size_t> GlyphData(std::size_t g) const;
  // `used`, glyph 0 and the parts of composite glyphs.
  std::set<std::uint32_t> Kept(const std::set<std::uint16_t>& used) const;
  Outlines CutOutlines(
      const std::map<std::uint32_t, std::uint32_t>& number) const;
  Metrics CutMetrics(
      const std::map<std::uint32_t, std::uint32_t>& number) const;
  static std::string SubsetTag(const std::set<std::uint32_t>& kept);
};

// The font at `path`, read once and kept for the life of the program; null
// when it cannot be read or is not a fixed-pitch TrueType font.
const PdfFontFile* PdfFontAt(const std::string& path);

}  // namespace chirovista
