// The font read through FreeType: its tables as they stand, its metrics and
// its character map; the cut is made here, from the 'glyf' and 'loca'
// tables.
#include "platform/print/pdf_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <algorithm>
#include <map>
#include <mutex>

#include "platform/ega/cp437.h"

namespace chirovista {
namespace {

std::uint32_t Read16(const std::vector<std::uint8_t>& data, std::size_t at) {
  return at + 2 <= data.size() ? (std::uint32_t{data[at]} << 8) | data[at + 1]
                               : 0;
}
std::uint32_t Read32(const std::vector<std::uint8_t>& data, std::size_t at) {
  return (Read16(data, at) << 16) | Read16(data, at + 2);
}
void Put16(std::vector<std::uint8_t>& data, std::uint32_t value) {
  data.push_back(static_cast<std::uint8_t>(value >> 8));
  data.push_back(static_cast<std::uint8_t>(value));
}
void Put32(std::vector<std::uint8_t>& data, std::uint32_t value) {
  Put16(data, value >> 16);
  Put16(data, value & 0xFFFF);
}
void Set32(std::vector<std::uint8_t>& data, std::size_t at,
           std::uint32_t value) {
  for (int i = 0; i < 4; ++i) {
    data[at + static_cast<std::size_t>(i)] =
        static_cast<std::uint8_t>(value >> (24 - 8 * i));
  }
}
std::uint32_t Checksum(const std::vector<std::uint8_t>& data, std::size_t at,
                       std::size_t length) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < length; i += 4) sum += Read32(data, at + i);
  return sum;
}

// The font's tables the font program written keeps, in tag order: what a
// PDF's TrueType font needs without hinting (the glyphs lose their
// instructions), and its glyph names, by which a printer's filters that
// turn the PDF into PostScript know each glyph's character. Its character
// map is made anew: code page 437's bytes.
constexpr std::array<FT_ULong, 7> kKept = {TTAG_glyf, TTAG_head, TTAG_hhea,
                                           TTAG_hmtx, TTAG_loca, TTAG_maxp,
                                           TTAG_post};
constexpr std::size_t kHeadLocaFormat = 50;
// A table of the font program written, by tag.
struct FontTable {
  std::string tag;
  const std::vector<std::uint8_t>* data;
};
constexpr std::size_t kHeadChecksumAdjustment = 8;

// A composite glyph's parts, from the glyph data at [from, to): `f(at,
// length, flags)` for each, whole parts only.
constexpr std::uint32_t kMoreParts = 0x0020;
constexpr std::uint32_t kPartInstructions = 0x0100;
template <typename F>
void ForEachPart(const std::vector<std::uint8_t>& glyf, std::size_t from,
                 std::size_t to, F f) {
  constexpr std::uint32_t kWords = 0x0001, kScale = 0x0008, kXyScale = 0x0040,
                          kTwoByTwo = 0x0080;
  std::size_t at = from + 10;
  for (std::uint32_t flags = kMoreParts;
       (flags & kMoreParts) != 0 && at + 4 <= to;) {
    flags = Read16(glyf, at);
    std::size_t length = 4 + ((flags & kWords) != 0 ? 4 : 2);
    if ((flags & kScale) != 0) length += 2;
    if ((flags & kXyScale) != 0) length += 4;
    if ((flags & kTwoByTwo) != 0) length += 8;
    if (at + length > to) break;
    f(at, length, flags);
    at += length;
  }
}

// A glyph's outline without its hinting instructions: a simple glyph's
// instruction count becomes 0, a composite one loses its instructions and
// the flag that announces them.
void AppendOutline(const std::vector<std::uint8_t>& glyf, std::size_t from,
                   std::size_t to, std::vector<std::uint8_t>& out) {
  if (to - from < 10) return;  // no outline (a blank)
  const auto contours = static_cast<std::int16_t>(Read16(glyf, from));
  const auto begin = glyf.begin() + static_cast<std::ptrdiff_t>(from);
  const auto end = glyf.begin() + static_cast<std::ptrdiff_t>(to);
  if (contours >= 0) {
    const std::size_t count_at =
        from + 10 + 2 * static_cast<std::size_t>(contours);
    const std::size_t length = Read16(glyf, count_at);
    if (count_at + 2 + length > to) {
      out.insert(out.end(), begin, end);
      return;
    }
    out.insert(out.end(), begin,
               glyf.begin() + static_cast<std::ptrdiff_t>(count_at));
    Put16(out, 0);
    out.insert(
        out.end(),
        glyf.begin() + static_cast<std::ptrdiff_t>(count_at + 2 + length), end);
    return;
  }
  out.insert(out.end(), begin, begin + 10);
  ForEachPart(glyf, from, to,
              [&](std::size_t at, std::size_t length, std::uint32_t flags) {
                const std::size_t part = out.size();
                out.insert(
                    out.end(), glyf.begin() + static_cast<std::ptrdiff_t>(at),
                    glyf.begin() + static_cast<std::ptrdiff_t>(at + length));
                const std::uint32_t kept = flags & ~kPartInstructions;
                out[part] = static_cast<std::uint8_t>(kept >> 8);
                out[part + 1] = static_cast<std::uint8_t>(kept);
              });
}

// The glyph names of a version 2 'post' table for the kept glyphs alone:
// the others are .notdef. Any other version is kept as it is.
std::vector<std::uint8_t> PostFor(const std::vector<std::uint8_t>& post,
                                  const std::set<std::uint32_t>& kept) {
  constexpr std::size_t kHeader = 32;
  constexpr std::uint32_t kStandardNames = 258;
  if (post.size() < kHeader + 2 || Read32(post, 0) != 0x00020000) return post;
  const std::uint32_t count = Read16(post, kHeader);
  const std::size_t names_at = kHeader + 2 + 2 * std::size_t{count};
  if (names_at > post.size()) return post;
  // The table's own names, in order.
  std::vector<std::pair<std::size_t, std::size_t>> names;
  for (std::size_t at = names_at; at < post.size();) {
    const std::size_t length = post[at];
    if (at + 1 + length > post.size()) break;
    names.emplace_back(at, 1 + length);
    at += 1 + length;
  }
  std::vector<std::uint8_t> out(post.begin(), post.begin() + kHeader + 2);
  std::vector<std::uint8_t> strings;
  std::uint32_t own = 0;
  for (std::uint32_t g = 0; g < count; ++g) {
    std::uint32_t index = Read16(post, kHeader + 2 + 2 * std::size_t{g});
    if (!kept.contains(g)) {
      index = 0;
    } else if (index >= kStandardNames) {
      const std::size_t name = index - kStandardNames;
      if (name >= names.size()) {
        index = 0;
      } else {
        const auto [at, length] = names[name];
        strings.insert(strings.end(),
                       post.begin() + static_cast<std::ptrdiff_t>(at),
                       post.begin() + static_cast<std::ptrdiff_t>(at + length));
        index = kStandardNames + own++;
      }
    }
    Put16(out, index);
  }
  out.insert(out.end(), strings.begin(), strings.end());
  return out;
}

// A symbolic font's character map: code c (at 0xF000 + c) to the glyph of
// code page 437's byte c.
std::vector<std::uint8_t> ByteMap(const std::array<std::uint16_t, 256>& glyph) {
  std::vector<std::uint8_t> map;
  Put16(map, 0);   // version
  Put16(map, 1);   // one subtable:
  Put16(map, 3);   // Windows,
  Put16(map, 0);   // symbol
  Put32(map, 12);  // right after this
  const std::size_t at = map.size();
  Put16(map, 4);  // segments to deltas
  Put16(map, 0);  // its length, below
  Put16(map, 0);  // language
  Put16(map, 4);  // two segments, twice
  Put16(map, 4);  // search range
  Put16(map, 1);  // entry selector
  Put16(map, 0);  // range shift
  for (const std::uint32_t end : {0xF0FFu, 0xFFFFu}) Put16(map, end);
  Put16(map, 0);
  for (const std::uint32_t start : {0xF000u, 0xFFFFu}) Put16(map, start);
  for (const std::uint32_t delta : {0u, 1u}) Put16(map, delta);
  Put16(map, 4);  // the glyph numbers follow the two range offsets
  Put16(map, 0);
  for (const std::uint16_t g : glyph) Put16(map, g);
  const auto length = static_cast<std::uint32_t>(map.size() - at);
  map[at + 2] = static_cast<std::uint8_t>(length >> 8);
  map[at + 3] = static_cast<std::uint8_t>(length);
  return map;
}

std::string TagName(FT_ULong tag) {
  std::string name(4, ' ');
  for (int i = 0; i < 4; ++i) {
    name[static_cast<std::size_t>(i)] = static_cast<char>(tag >> (24 - 8 * i));
  }
  return name;
}

// A font file of `tables`: its table directory, then each table on a
// 4-byte boundary, with their checksums and the whole file's.
std::vector<std::uint8_t> FontFileOf(const std::vector<FontTable>& tables,
                                     bool long_loca) {
  const auto n = static_cast<std::uint32_t>(tables.size());
  std::uint32_t power = 1, log2 = 0;
  while (power * 2 <= n) {
    power *= 2;
    ++log2;
  }
  std::vector<std::uint8_t> file;
  Put32(file, 0x00010000);
  Put16(file, n);
  Put16(file, power * 16);
  Put16(file, log2);
  Put16(file, n * 16 - power * 16);
  const std::size_t directory = file.size();
  file.resize(directory + 16 * std::size_t{n});
  std::size_t head_at = 0;
  for (std::uint32_t i = 0; i < n; ++i) {
    const auto& [tag, kept_table] = tables[i];
    const std::vector<std::uint8_t>& table = *kept_table;
    const std::size_t at = file.size();
    file.insert(file.end(), table.begin(), table.end());
    if (tag == "head" && table.size() >= kHeadLocaFormat + 2) {
      head_at = at;
      Set32(file, at + kHeadChecksumAdjustment, 0);
      file[at + kHeadLocaFormat] = 0;
      file[at + kHeadLocaFormat + 1] = long_loca ? 1 : 0;
    }
    while (file.size() % 4 != 0) file.push_back(0);
    const std::size_t record = directory + 16 * static_cast<std::size_t>(i);
    for (std::size_t c = 0; c < 4; ++c) file[record + c] = tag[c];
    Set32(file, record + 4, Checksum(file, at, table.size()));
    Set32(file, record + 8, static_cast<std::uint32_t>(at));
    Set32(file, record + 12, static_cast<std::uint32_t>(table.size()));
  }
  if (head_at != 0) {
    Set32(file, head_at + kHeadChecksumAdjustment,
          0xB1B0AFBA - Checksum(file, 0, file.size()));
  }
  return file;
}

const PdfFontFile* Load(const std::string& path) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return nullptr;
  FT_Face face = nullptr;
  auto* font = new PdfFontFile;
  bool ok = FT_New_Face(library, path.c_str(), 0, &face) == 0 &&
            FT_IS_SFNT(face) && FT_Load_Char(face, 'M', FT_LOAD_NO_SCALE) == 0;
  if (ok) {
    font->units_per_em = face->units_per_EM;
    font->advance = static_cast<int>(face->glyph->advance.x);
    font->ascender = face->ascender;
    font->descender = face->descender;
    font->cap_height = face->ascender;
    if (const auto* os2 =
            static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        os2 != nullptr && os2->version >= 2 && os2->sCapHeight > 0) {
      font->cap_height = os2->sCapHeight;
    }
    font->bbox = {
        static_cast<int>(face->bbox.xMin), static_cast<int>(face->bbox.yMin),
        static_cast<int>(face->bbox.xMax), static_cast<int>(face->bbox.yMax)};
    const char* name = FT_Get_Postscript_Name(face);
    font->name = name != nullptr ? name : "Font";
    font->glyph_count = static_cast<int>(face->num_glyphs);
    for (std::size_t b = 0; b < font->glyph.size(); ++b) {
      font->glyph[b] = static_cast<std::uint16_t>(
          FT_Get_Char_Index(face, kCp437ToUnicode[b]));
    }
    for (const FT_ULong tag : kKept) {
      FT_ULong length = 0;
      if (FT_Load_Sfnt_Table(face, tag, 0, nullptr, &length) != 0) {
        ok = ok && tag == TTAG_post;  // the only one that may be missing
        continue;
      }
      std::vector<std::uint8_t> table(length);
      ok = ok && FT_Load_Sfnt_Table(face, tag, 0, table.data(), &length) == 0;
      font->tables.emplace_back(TagName(tag), std::move(table));
    }
  }
  if (face != nullptr) FT_Done_Face(face);
  FT_Done_FreeType(library);
  if (ok) {
    for (const auto& [tag, table] : font->tables) {
      if (tag == "head") {
        font->long_offsets = Read16(table, kHeadLocaFormat) != 0;
      }
    }
  }
  if (!ok || font->advance <= 0 || font->units_per_em <= 0) {
    delete font;
    return nullptr;
  }
  return font;
}

}  // namespace

const PdfFontFile* PdfFontAt(const std::string& path) {
  static std::mutex guard;
  // Never destroyed, as the fonts in it are not.
  static auto* const fonts =
      new std::map<std::string, const PdfFontFile*, std::less<>>;
  const std::lock_guard lock(guard);
  if (const auto it = fonts->find(path); it != fonts->end()) return it->second;
  // One that cannot be read is tried again next time: it may have been
  // installed since.
  const PdfFontFile* font = Load(path);
  if (font != nullptr) fonts->emplace(path, font);
  return font;
}

const std::vector<std::uint8_t>& PdfFontFile::Table(
    std::string_view tag) const {
  static const std::vector<std::uint8_t> kNone;
  for (const auto& [own, table] : tables) {
    if (own == tag) return table;
  }
  return kNone;
}

std::pair<std::size_t, std::size_t> PdfFontFile::GlyphData(
    std::size_t g) const {
  const std::vector<std::uint8_t>& glyf = Table("glyf");
  const std::vector<std::uint8_t>& loca = Table("loca");
  const std::uint32_t from =
      long_offsets ? Read32(loca, 4 * g) : 2 * Read16(loca, 2 * g);
  const std::uint32_t to =
      long_offsets ? Read32(loca, 4 * (g + 1)) : 2 * Read16(loca, 2 * (g + 1));
  return {std::min<std::size_t>(from, glyf.size()),
          std::min<std::size_t>(std::max(from, to), glyf.size())};
}

std::set<std::uint32_t> PdfFontFile::Kept(
    const std::set<std::uint16_t>& used) const {
  const std::vector<std::uint8_t>& glyf = Table("glyf");
  const auto count = static_cast<std::uint32_t>(glyph_count);
  std::set<std::uint32_t> kept(used.begin(), used.end());
  kept.insert(0);
  std::vector<std::uint32_t> todo(kept.begin(), kept.end());
  while (!todo.empty()) {
    const std::uint32_t g = todo.back();
    todo.pop_back();
    if (g >= count) continue;
    const auto [from, to] = GlyphData(g);
    if (to - from < 10 || static_cast<std::int16_t>(Read16(glyf, from)) >= 0) {
      continue;
    }
    ForEachPart(
        glyf, from, to,
        [&](std::size_t at, std::size_t /*length*/, std::uint32_t /*flags*/) {
          const std::uint32_t part = Read16(glyf, at + 2);
          if (kept.insert(part).second) todo.push_back(part);
        });
  }
  return kept;
}

PdfFontFile::Outlines PdfFontFile::CutOutlines(
    const std::set<std::uint32_t>& kept) const {
  const std::vector<std::uint8_t>& glyf = Table("glyf");
  const auto count = static_cast<std::uint32_t>(glyph_count);
  Outlines cut;
  std::vector<std::uint32_t> offsets;
  for (std::uint32_t g = 0; g < count; ++g) {
    offsets.push_back(static_cast<std::uint32_t>(cut.glyf.size()));
    if (!kept.contains(g)) continue;
    const auto [from, to] = GlyphData(g);
    AppendOutline(glyf, from, to, cut.glyf);
    while (cut.glyf.size() % 4 != 0) cut.glyf.push_back(0);
  }
  offsets.push_back(static_cast<std::uint32_t>(cut.glyf.size()));
  // Half-offsets in 16 bits where they fit (they mostly do): a smaller
  // table.
  cut.long_loca = cut.glyf.size() >= 0x20000;
  for (const std::uint32_t offset : offsets) {
    if (cut.long_loca) {
      Put32(cut.loca, offset);
    } else {
      Put16(cut.loca, offset / 2);
    }
  }
  return cut;
}

std::vector<std::uint8_t> PdfFontFile::CutMetrics(
    const std::set<std::uint32_t>& kept) const {
  // The other glyphs' side bearings are of no use: zeros pack to nothing.
  std::vector<std::uint8_t> hmtx = Table("hmtx");
  const std::uint32_t long_metrics = Read16(Table("hhea"), 34);
  const auto count = static_cast<std::uint32_t>(glyph_count);
  for (std::uint32_t g = long_metrics; g < count; ++g) {
    const std::size_t at =
        4 * std::size_t{long_metrics} + 2 * std::size_t{g - long_metrics};
    if (!kept.contains(g) && at + 2 <= hmtx.size()) hmtx[at] = hmtx[at + 1] = 0;
  }
  return hmtx;
}

std::vector<std::uint8_t> PdfFontFile::Cut(
    const std::set<std::uint16_t>& used) const {
  const std::set<std::uint32_t> kept = Kept(used);
  const Outlines outlines = CutOutlines(kept);
  const std::vector<std::uint8_t> hmtx = CutMetrics(kept);
  const std::vector<std::uint8_t> post = PostFor(Table("post"), kept);
  const std::vector<std::uint8_t> cmap = ByteMap(glyph);
  std::vector<FontTable> cut;
  cut.push_back({"cmap", &cmap});
  for (const auto& [tag, original] : tables) {
    cut.push_back({tag, tag == "glyf"   ? &outlines.glyf
                        : tag == "loca" ? &outlines.loca
                        : tag == "hmtx" ? &hmtx
                        : tag == "post" ? &post
                                        : &original});
  }
  return FontFileOf(cut, outlines.long_loca);
}

}  // namespace chirovista
